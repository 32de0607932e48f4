#include "history/server_hosts.h"

#include <libpq-fe.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "core/utf8.h"
#include "history/server_connection.h"
#include "history/server_texts.h"

namespace zmt::history {
namespace {

// libpq splits its lists at every comma, without escapes or trimming.
std::vector<std::string> CommaList(const std::string& text) {
  std::vector<std::string> entries;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    entries.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) return entries;
    start = comma + 1;
  }
}

std::string Joined(const std::vector<std::string>& entries) {
  std::string text;
  for (std::size_t i = 0; i < entries.size(); ++i) text += (i == 0 ? "" : ",") + entries[i];
  return text;
}

// What libpq takes as a socket folder, or leaves to its default.
bool LooksUpNothing(const std::string& host) {
  return host.empty() || host.front() == '/' || host.front() == '@';
}

// An address as written needs no name server; asking with AI_NUMERICHOST
// never asks one.
bool IsAddress(const std::string& host) {
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST;
  addrinfo* found = nullptr;
  const bool numeric = ::getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0;
  if (found != nullptr) ::freeaddrinfo(found);
  return numeric;
}

// The name's addresses in the resolver's order, as libpq would try them.
NameAddresses AddressesOf(const std::string& name) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const int error = ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
  if (error != 0) {
    return std::string(error == EAI_SYSTEM ? std::generic_category().message(errno)
                                           : ::gai_strerror(error));
  }
  std::vector<std::string> addresses;
  for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
    char text[NI_MAXHOST];
    // Numeric, so a scope (fe80::1%eth0) stays and nothing is asked.
    if (::getnameinfo(entry->ai_addr, entry->ai_addrlen, text, sizeof text, nullptr, 0,
                      NI_NUMERICHOST) == 0 &&
        std::find(addresses.begin(), addresses.end(), text) == addresses.end()) {
      addresses.emplace_back(text);
    }
  }
  ::freeaddrinfo(list);
  if (addresses.empty()) return std::string(::gai_strerror(EAI_NONAME));
  return addresses;
}

// Shared with the thread that looks up, which may outlive the wait: a
// resolver that never answers keeps it until the system's own timeout.
struct Lookup {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::vector<NameAddresses> found;
};

}  // namespace

std::optional<ServerUriKeys> ReadServerUriKeys(const std::string& uri) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(uri.c_str(), &error);
  PQfreemem(error);
  if (options == nullptr) return std::nullopt;
  ServerUriKeys keys;
  for (const PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
    if (o->val == nullptr) continue;
    const std::string_view key = o->keyword;
    if (key == "host") keys.host = o->val;
    if (key == "hostaddr") keys.hostaddr = o->val;
    if (key == "port") keys.port = o->val;
    if (key == "dbname") keys.dbname = o->val;
    if (key == "service") keys.service = o->val;
  }
  PQconninfoFree(options);
  return keys;
}

ServerHosts ServerHostsOf(const std::string& uri) {
  ServerHosts result;
  auto keys = ReadServerUriKeys(uri);
  if (!keys) return result;
  const auto fromEnvironment = [](std::optional<std::string>& value, const char* name) {
    const char* set = std::getenv(name);
    if (!value && set != nullptr) value = set;
  };
  // A service file may name the host; libpq reads it, not this program.
  fromEnvironment(keys->service, "PGSERVICE");
  if (!keys->host && keys->service) return result;
  fromEnvironment(keys->host, "PGHOST");
  fromEnvironment(keys->hostaddr, "PGHOSTADDR");
  fromEnvironment(keys->port, "PGPORT");
  if (!keys->host || (keys->hostaddr && !keys->hostaddr->empty())) return result;
  result.hosts = CommaList(*keys->host);
  if (keys->port) result.ports = CommaList(*keys->port);
  // Ports that do not pair with the hosts: libpq says so itself.
  if (result.ports.size() > 1 && result.ports.size() != result.hosts.size()) return result;
  std::unordered_set<std::string> named;
  for (const std::string& entry : result.hosts) {
    if (LooksUpNothing(entry) || named.contains(entry) || IsAddress(entry)) continue;
    named.insert(entry);
    result.lookUp.push_back(entry);
  }
  return result;
}

std::variant<ServerHostKeys, std::string> WithAddresses(const ServerHosts& hosts,
                                                        const std::vector<NameAddresses>& found) {
  std::unordered_map<std::string, const NameAddresses*> foundFor;
  for (std::size_t i = 0; i < hosts.lookUp.size() && i < found.size(); ++i) {
    foundFor.emplace(hosts.lookUp[i], &found[i]);
  }
  std::vector<std::string> host, hostaddr, port;
  std::string firstWhy;
  const bool portEach = hosts.ports.size() > 1 && hosts.ports.size() == hosts.hosts.size();
  for (std::size_t i = 0; i < hosts.hosts.size(); ++i) {
    const std::string& entry = hosts.hosts[i];
    const auto named = foundFor.find(entry);
    std::vector<std::string> addresses;
    if (named == foundFor.end()) {
      // A socket folder or the default keeps an empty address; an address
      // stands for itself.
      addresses.push_back(LooksUpNothing(entry) ? "" : entry);
    } else {
      const NameAddresses& of = *named->second;
      if (const auto* why = std::get_if<std::string>(&of)) {
        if (firstWhy.empty()) {
          firstWhy = server_texts::kNameUnknown + BlankControls(entry, false) + " (" +
                     BlankControls(ValidUtf8(*why), false) + ")";
        }
        continue;
      }
      addresses = std::get<std::vector<std::string>>(of);
    }
    for (const std::string& address : addresses) {
      host.push_back(entry);
      hostaddr.push_back(address);
      if (portEach) port.push_back(hosts.ports[i]);
    }
  }
  if (host.empty()) return firstWhy;
  ServerHostKeys keys{Joined(host), Joined(hostaddr), std::nullopt};
  if (portEach) keys.port = Joined(port);
  return keys;
}

std::variant<std::optional<ServerHostKeys>, std::string> LookUpServerHosts(
    const std::string& uri, LookupClock::time_point deadline, const std::string& seconds,
    const std::function<bool()>& stopped) {
  const ServerHosts hosts = ServerHostsOf(uri);
  if (hosts.lookUp.empty()) return std::nullopt;
  auto lookup = std::make_shared<Lookup>();
  try {
    std::thread([lookup, names = hosts.lookUp] {
      std::vector<NameAddresses> found;
      found.reserve(names.size());
      for (const std::string& name : names) found.push_back(AddressesOf(name));
      const std::lock_guard lock(lookup->mutex);
      lookup->found = std::move(found);
      lookup->done = true;
      lookup->finished.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: libpq looks the names up itself, unbounded as
    // before, rather than no delivery at all.
    return std::nullopt;
  }
  std::unique_lock lock(lookup->mutex);
  for (;;) {
    if (lookup->done) break;
    const auto now = LookupClock::now();
    if ((stopped && stopped()) || now >= deadline) {
      return server_texts::kNameServerSilent + seconds + server_texts::kNameServerSilentWhatNow;
    }
    auto until = deadline;
    if (stopped) until = std::min(until, now + kStopLatency);
    lookup->finished.wait_until(lock, until);
  }
  auto keys = WithAddresses(hosts, lookup->found);
  if (auto* why = std::get_if<std::string>(&keys)) return *why;
  return std::get<ServerHostKeys>(std::move(keys));
}

}  // namespace zmt::history
