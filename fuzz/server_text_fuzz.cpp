// Any bytes a device or a settings file gave, on their way to the factory's
// server: the text sent is valid UTF-8 without a zero byte, the same text
// sent again is unchanged, and text that was already such goes as it
// came. The same bytes as a server's URI are read or refused, never more,
// and the hosts it names pair with the addresses they are given, one for one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/utf8.h"
#include "fuzz/check.h"
#include "history/server_connection.h"
#include "history/server_hosts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  const std::string sent = zmt::history::ServerText(text);
  ZMT_FUZZ_CHECK(zmt::IsUtf8(sent));
  ZMT_FUZZ_CHECK(sent.find('\0') == std::string::npos);
  ZMT_FUZZ_CHECK(zmt::history::ServerText(sent) == sent);
  if (zmt::IsUtf8(text) && text.find('\0') == std::string_view::npos) {
    ZMT_FUZZ_CHECK(sent == text);
  }
  const auto problem = zmt::history::ServerUriProblem(std::string(text));
  if (!text.starts_with("postgresql://") && !text.starts_with("postgres://")) {
    ZMT_FUZZ_CHECK(problem.has_value());
  }
  if (problem) ZMT_FUZZ_CHECK(zmt::IsUtf8(*problem));

  // Each name is given no address, one, or two, by the input's own hash;
  // no name server is asked.
  const zmt::history::ServerHosts hosts = zmt::history::ServerHostsOf(std::string(text));
  std::vector<zmt::history::NameAddresses> found;
  std::uint32_t choice = zmt::fuzz::InputHash(text);
  for (std::size_t i = 0; i < hosts.lookUp.size(); ++i, choice = choice * 3 + 1) {
    if (choice % 3 == 0) {
      found.emplace_back(std::string("Name or service not known"));
    } else {
      found.emplace_back(std::vector<std::string>(choice % 3, "192.0.2.1"));
    }
  }
  const auto keys = zmt::history::WithAddresses(hosts, found);
  if (const auto* k = std::get_if<zmt::history::ServerHostKeys>(&keys)) {
    const auto entries = [](const std::string& list) {
      return std::count(list.begin(), list.end(), ',');
    };
    ZMT_FUZZ_CHECK(entries(k->host) == entries(k->hostaddr));
    if (k->port) ZMT_FUZZ_CHECK(entries(*k->port) == entries(k->host));
  } else {
    ZMT_FUZZ_CHECK(zmt::IsUtf8(std::get<std::string>(keys)));
  }
  return 0;
}
