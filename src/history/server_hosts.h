#pragma once
// libpq looks a server's host name up inside its connect, and no deadline
// bounds that: a name server that never answers holds the bench for as long
// as the system's resolver waits, which nothing here chose. So the names are
// looked up here, on a thread of their own, under the connect's deadline and
// the operator's stop, and libpq gets the addresses (`hostaddr`) beside the
// names (`host`), which it still uses for a password file, a certificate's
// name and its own messages.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zmt::history {

// The keys of a server URI this program reads, as libpq parses it;
// nothing for a URI libpq cannot read.
struct ServerUriKeys {
  std::optional<std::string> host, hostaddr, port, dbname, service;
};
std::optional<ServerUriKeys> ReadServerUriKeys(const std::string& uri);

// libpq's `host`, `hostaddr` and `port`, each a comma list: one entry per
// address, a name repeated once for each address it has.
struct ServerHostKeys {
  std::string host;
  std::string hostaddr;
  std::optional<std::string> port;  // nothing: the URI's own stands
};

// What the URI names, as libpq would try it: the URI's own entries, else
// the environment's (PGHOST, PGPORT). `lookUp` is empty when libpq need
// look nothing up: socket folders, addresses, or a `hostaddr`, a service
// or entries libpq will refuse anyway.
struct ServerHosts {
  std::vector<std::string> hosts;
  std::vector<std::string> ports;
  std::vector<std::string> lookUp;  // the names among the hosts, once each
};
ServerHosts ServerHostsOf(const std::string& uri);

// A name's numeric addresses, or why it has none (the resolver's reason).
using NameAddresses = std::variant<std::vector<std::string>, std::string>;

// The keys for the hosts once their names have been looked up (`found`,
// one for each of `lookUp`, in order); a name without addresses is left
// out, as libpq would pass over it. Why nothing is left, if so.
std::variant<ServerHostKeys, std::string> WithAddresses(const ServerHosts& hosts,
                                                        const std::vector<NameAddresses>& found);

using LookupClock = std::chrono::steady_clock;

// The keys to add to libpq's, or nothing when it need look nothing up, or
// the operator's reason when the lookup failed, ran past `deadline`
// (`seconds` is how the deadline is told) or was stopped.
std::variant<std::optional<ServerHostKeys>, std::string> LookUpServerHosts(
    const std::string& uri, LookupClock::time_point deadline, const std::string& seconds,
    const std::function<bool()>& stopped);

}  // namespace zmt::history
