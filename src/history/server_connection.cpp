#include "history/server_connection.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>

#include "core/integer_text.h"
#include "core/utf8.h"
#include "history/server_hosts.h"
#include "history/server_texts.h"

namespace zmt::history {
namespace {

using Clock = std::chrono::steady_clock;

// A reason from libpq or the server, as one bounded line of the operator's
// report: the first line only, controls blanked, cut on a character.
std::string ReasonLine(const char* message) {
  constexpr std::size_t kMaxReason = 300;
  std::string_view text = message == nullptr ? "" : message;
  text = text.substr(0, text.find('\n'));
  if (text.size() > kMaxReason) {
    std::size_t cut = kMaxReason;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text = text.substr(0, cut);
  }
  return BlankControls(text, false);
}

// The server as the operator would find it: host (or socket folder), port
// and database; never the password the URI may hold.
std::string ServerPlace(const std::string& uri) {
  const auto keys = ReadServerUriKeys(uri);
  if (!keys) return "?";
  const std::string host =
      keys->host && !keys->host->empty() ? *keys->host : keys->hostaddr.value_or("");
  const std::string port = keys->port.value_or("");
  return BlankControls((host.empty() ? "localhost" : host) + ":" + (port.empty() ? "5432" : port) +
                           "/" + keys->dbname.value_or(""),
                       false);
}

// Until the connection's socket is ready for `events`; false at the
// deadline, or once `stopped` says so. A signal need not interrupt the poll
// (another thread may take it), so the wait is cut into slices that look.
bool Await(PGconn* connection, short events, Clock::time_point deadline,
           const std::function<bool()>& stopped) {
  const int socket = PQsocket(connection);
  if (socket < 0) return true;  // libpq tells what is wrong at its next call
  for (;;) {
    if (stopped && stopped()) return false;
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    if (stopped) left = std::min<std::int64_t>(left, kStopLatency.count());
    pollfd ready{socket, events, 0};
    const int count = ::poll(&ready, 1, static_cast<int>(left < INT_MAX ? left : INT_MAX));
    if (count > 0 || (count < 0 && errno != EINTR)) return true;
  }
}

std::string Seconds(std::chrono::milliseconds time) {
  return DecimalText64((time.count() + 999) / 1000);
}

// The URI as the operator may see it: a password it holds, after the user
// or as a parameter, shown as ***.
std::string WithoutPassword(std::string uri) {
  const std::size_t scheme = uri.find("://");
  if (scheme != std::string::npos) {
    const std::size_t start = scheme + 3;
    const std::size_t at = uri.find('@', start);
    const std::size_t colon = uri.find(':', start);
    if (at != std::string::npos && colon < at && uri.find('/', start) > at) {
      uri.replace(colon + 1, at - colon - 1, "***");
    }
  }
  for (std::size_t key = uri.find("password="); key != std::string::npos;
       key = uri.find("password=", key + 1)) {
    const std::size_t value = key + 9;
    uri.replace(value, std::min(uri.find('&', value), uri.size()) - value, "***");
  }
  return uri;
}

}  // namespace

std::optional<std::string> ServerUriProblem(const std::string& uri) {
  const bool named = uri.starts_with("postgresql://") || uri.starts_with("postgres://");
  char* error = nullptr;
  PQconninfoOption* options = named ? PQconninfoParse(uri.c_str(), &error) : nullptr;
  std::optional<std::string> problem;
  if (options == nullptr) {
    problem = server_texts::kBadServerUri + BlankControls(WithoutPassword(uri), false);
    if (error != nullptr) *problem += " (" + ReasonLine(WithoutPassword(error).c_str()) + ")";
  }
  PQfreemem(error);
  PQconninfoFree(options);
  return problem;
}

std::string ServerText(std::string_view text) {
  std::string valid = ValidUtf8(text);
  if (valid.find('\0') == std::string::npos) return valid;
  std::string out;
  for (const char c : valid) out += c == '\0' ? std::string("\xEF\xBF\xBD") : std::string(1, c);
  return out;
}

ServerConnection::ServerConnection(pg_conn* connection, std::string where,
                                   const ServerLimits& limits)
    : connection_(connection), where_(std::move(where)), limits_(limits) {}

ServerConnection::~ServerConnection() { PQfinish(connection_); }

ServerFailure ServerConnection::Failed(const std::string& reason) const {
  const bool gone = PQstatus(connection_) != CONNECTION_OK;
  return {gone ? ServerFailure::Kind::Unreachable : ServerFailure::Kind::Refused,
          where_ + ": " + reason};
}

std::variant<std::unique_ptr<ServerConnection>, ServerFailure> ServerConnection::Open(
    const std::string& uri, const ServerLimits& limits) {
  if (auto problem = ServerUriProblem(uri)) {
    return ServerFailure{ServerFailure::Kind::Refused, *problem};
  }
  // The URI comes first, so what follows holds whatever it says: the
  // server's own bound on a statement, and on a transaction this program
  // left open when it was killed, which would hold the runs' rows locked.
  const std::string statementMs = DecimalText64(limits.statement.count());
  const std::string serverOptions = "-c statement_timeout=" + statementMs +
                                    " -c idle_in_transaction_session_timeout=" + statementMs;
  std::vector<const char*> keys = {"dbname", "client_encoding", "options", "application_name"};
  std::vector<const char*> values = {uri.c_str(), "UTF8", serverOptions.c_str(), "zmtctl"};
  // The names are looked up within the connect's own bound.
  const auto deadline = Clock::now() + limits.connect;
  auto looked = LookUpServerHosts(uri, deadline, Seconds(limits.connect), limits.stopped);
  if (const auto* why = std::get_if<std::string>(&looked)) {
    return ServerFailure{ServerFailure::Kind::Unreachable, ServerPlace(uri) + ": " + *why};
  }
  const auto& addresses = std::get<std::optional<ServerHostKeys>>(looked);
  if (addresses) {
    keys.insert(keys.end(), {"host", "hostaddr"});
    values.insert(values.end(), {addresses->host.c_str(), addresses->hostaddr.c_str()});
    if (addresses->port) {
      keys.push_back("port");
      values.push_back(addresses->port->c_str());
    }
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  PGconn* raw = PQconnectStartParams(keys.data(), values.data(), 1);
  if (raw == nullptr) return ServerFailure{ServerFailure::Kind::Unreachable, ServerPlace(uri)};
  std::unique_ptr<ServerConnection> connection(new ServerConnection(raw, ServerPlace(uri), limits));

  PostgresPollingStatusType state = PGRES_POLLING_WRITING;
  while (state != PGRES_POLLING_OK) {
    if (state == PGRES_POLLING_FAILED || PQstatus(raw) == CONNECTION_BAD) {
      return ServerFailure{ServerFailure::Kind::Unreachable,
                           connection->where_ + ": " + ReasonLine(PQerrorMessage(raw))};
    }
    if (!Await(raw, state == PGRES_POLLING_WRITING ? POLLOUT : POLLIN, deadline, limits.stopped)) {
      return ServerFailure{
          ServerFailure::Kind::Unreachable,
          connection->where_ + ": " + server_texts::kNoAnswerWithin + Seconds(limits.connect)};
    }
    state = PQconnectPoll(raw);
  }
  if (PQsetnonblocking(raw, 1) != 0) {
    return ServerFailure{ServerFailure::Kind::Unreachable,
                         connection->where_ + ": " + ReasonLine(PQerrorMessage(raw))};
  }
  return connection;
}

std::variant<ServerRows, ServerFailure> ServerConnection::Run(const std::string& sql,
                                                              const ServerParams& params) {
  if (connection_ == nullptr) {
    return ServerFailure{ServerFailure::Kind::Unreachable, where_ + ": " + server_texts::kClosed};
  }
  if (PQstatus(connection_) != CONNECTION_OK)
    return Failed(ReasonLine(PQerrorMessage(connection_)));
  std::vector<const char*> values;
  for (const auto& param : params) values.push_back(param ? param->c_str() : nullptr);
  // The server's own bound ends a slow statement with its error first; ours
  // is for a server that fell silent altogether.
  const auto bound = limits_.statement + limits_.connect;
  const auto deadline = Clock::now() + bound;
  // A server that stopped answering mid-statement leaves the connection
  // where nothing more can be said on it: it is closed, and the server
  // rolls back what it had begun.
  const auto timedOut = [&] {
    PQfinish(connection_);
    connection_ = nullptr;
    return ServerFailure{ServerFailure::Kind::Unreachable,
                         where_ + ": " + server_texts::kNoAnswerWithin + Seconds(bound)};
  };
  if (PQsendQueryParams(connection_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                        values.data(), nullptr, nullptr, 0) != 1) {
    return Failed(ReasonLine(PQerrorMessage(connection_)));
  }
  for (;;) {
    const int flushed = PQflush(connection_);
    if (flushed == 0) break;
    if (flushed < 0) return Failed(ReasonLine(PQerrorMessage(connection_)));
    if (!Await(connection_, POLLIN | POLLOUT, deadline, limits_.stopped)) return timedOut();
    if (PQconsumeInput(connection_) != 1) return Failed(ReasonLine(PQerrorMessage(connection_)));
  }
  ServerRows rows;
  std::optional<ServerFailure> failure;
  for (;;) {
    while (PQisBusy(connection_) != 0) {
      if (!Await(connection_, POLLIN, deadline, limits_.stopped)) return timedOut();
      if (PQconsumeInput(connection_) != 1) return Failed(ReasonLine(PQerrorMessage(connection_)));
    }
    PGresult* result = PQgetResult(connection_);
    if (result == nullptr) break;
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_TUPLES_OK) {
      const int columns = PQnfields(result);
      for (int row = 0; row < PQntuples(result) && rows.size() < kMaxRows; ++row) {
        auto& rowValues = rows.emplace_back();
        for (int column = 0; column < columns; ++column) {
          if (PQgetisnull(result, row, column) != 0) {
            rowValues.emplace_back();
          } else {
            rowValues.emplace_back(
                std::string(PQgetvalue(result, row, column),
                            static_cast<std::size_t>(PQgetlength(result, row, column))));
          }
        }
      }
    } else if (status != PGRES_COMMAND_OK && !failure) {
      failure = Failed(ReasonLine(PQresultErrorMessage(result)));
    }
    PQclear(result);
  }
  if (failure) return *failure;
  return rows;
}

}  // namespace zmt::history
