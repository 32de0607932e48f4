#pragma once
// One connection to the factory's PostgreSQL server in which every wait is
// bounded: the connect by its own deadline (a name that resolves to a host
// that never answers, a listener that never speaks), each statement by the
// server's statement_timeout and a deadline of ours for a server that has
// stopped answering altogether. A bench waits no longer than these.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct pg_conn;

namespace zmt::history {

struct ServerLimits {
  std::chrono::milliseconds connect{5000};
  std::chrono::milliseconds statement{30000};
  // The operator asked the program to end (Ctrl-C): a wait on the server
  // ends within kStopLatency as it would at its deadline, rather than
  // holding the operator for the rest of it.
  std::function<bool()> stopped = nullptr;
};

inline constexpr std::chrono::milliseconds kStopLatency{100};

// Why the server did not take what it was given.
struct ServerFailure {
  enum class Kind {
    Unreachable,  // no connection, or it ended or fell silent: a later delivery may succeed
    Refused,      // the server answered with an error
    NewerSchema,  // the server's history is of a version this program does not know
  };
  Kind kind = Kind::Unreachable;
  std::string detail;  // one line of valid UTF-8: where and why
};

// A statement's parameters as text, or SQL NULL; never spliced into the
// statement's text, so nothing a device said is ever read as SQL.
using ServerParams = std::vector<std::optional<std::string>>;
// Rows of values as text (NULL as nothing).
using ServerRows = std::vector<std::vector<std::optional<std::string>>>;

// Whether `uri` names a server as a postgresql:// (or postgres://) URI
// that libpq reads; nothing when it does, else why not.
std::optional<std::string> ServerUriProblem(const std::string& uri);

class ServerConnection {
 public:
  ~ServerConnection();
  ServerConnection(const ServerConnection&) = delete;
  ServerConnection& operator=(const ServerConnection&) = delete;

  static std::variant<std::unique_ptr<ServerConnection>, ServerFailure> Open(
      const std::string& uri, const ServerLimits& limits);

  // At most kMaxRows rows come back: every statement here asks for one
  // row or for one a run.
  std::variant<ServerRows, ServerFailure> Run(const std::string& sql,
                                              const ServerParams& params = {});

  static constexpr std::size_t kMaxRows = 100000;

  const std::string& Where() const { return where_; }

 private:
  ServerConnection(pg_conn* connection, std::string where, const ServerLimits& limits);
  ServerFailure Failed(const std::string& reason) const;

  pg_conn* connection_;
  std::string where_;  // the server as the operator reads it: host, port, database; no password
  ServerLimits limits_;
};

// A text as the server's UTF-8 takes it: each byte that begins no
// character becomes U+FFFD, and so does a zero byte, which a text column
// cannot hold.
std::string ServerText(std::string_view text);

}  // namespace zmt::history
