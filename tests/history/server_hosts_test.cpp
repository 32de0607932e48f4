// Which of a server URI's hosts need a name server, and the keys libpq is
// handed once they have been looked up. No name is looked up here:
// server_lookup_test does that against a name server that never answers.
#include "history/server_hosts.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "history/server_texts.h"

namespace zmt::history {
namespace {

// libpq reads these when the URI is silent; a developer's own must not
// change what the cases mean.
class ServerHostsTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kNames) {
      if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
      ::unsetenv(name);
    }
  }
  void TearDown() override {
    for (const char* name : kNames) ::unsetenv(name);
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  static constexpr const char* kNames[] = {"PGHOST", "PGHOSTADDR", "PGPORT", "PGSERVICE"};
  std::vector<std::pair<std::string, std::string>> saved_;
};

using Names = std::vector<std::string>;

TEST_F(ServerHostsTest, OnlyNamesAreLookedUpAndOnlyWhereLibpqWouldLookThemUp) {
  const struct {
    const char* uri;
    const char* environment;  // NAME=value, or nothing
    Names lookUp;
    Names ports;
  } cases[] = {
      {"postgresql://db.example/zmt", nullptr, {"db.example"}, {}},
      {"postgresql://a.example:1,b.example:2,a.example:3/zmt",
       nullptr,
       {"a.example", "b.example"},
       {"1", "2", "3"}},
      {"postgresql://db.example,10.0.0.9,[::1]/zmt?port=5433", nullptr, {"db.example"}, {"5433"}},
      // Nothing to look up: a socket folder, addresses, libpq's default.
      {"postgresql:///zmt?host=/tmp/pg", nullptr, {}, {}},
      {"postgresql:///zmt?host=@abstract", nullptr, {}, {}},
      {"postgresql://127.0.0.1:5433,[fe80::1%25lo]/zmt", nullptr, {}, {}},
      {"postgresql:///zmt", nullptr, {}, {}},
      // The URI's or the environment's own addresses stand.
      {"postgresql://db.example/zmt?hostaddr=10.0.0.1", nullptr, {}, {}},
      {"postgresql://db.example/zmt", "PGHOSTADDR=10.0.0.1", {}, {}},
      // The environment names the host when the URI does not.
      {"postgresql:///zmt", "PGHOST=db.example", {"db.example"}, {}},
      {"postgresql://other.example/zmt", "PGHOST=db.example", {"other.example"}, {}},
      // A service file libpq reads may name it instead.
      {"postgresql:///zmt?service=gyar", "PGHOST=db.example", {}, {}},
      {"postgresql:///zmt", "PGSERVICE=gyar", {}, {}},
      {"postgresql://db.example/zmt?service=gyar", nullptr, {"db.example"}, {}},
      // Ports that do not pair with the hosts: libpq refuses them itself.
      {"postgresql://a.example,b.example/zmt?port=1,2,3", nullptr, {}, {"1", "2", "3"}},
      {"not a uri", nullptr, {}, {}},
  };
  for (const auto& c : cases) {
    std::string name;
    if (c.environment != nullptr) {
      const std::string set = c.environment;
      name = set.substr(0, set.find('='));
      ::setenv(name.c_str(), set.substr(set.find('=') + 1).c_str(), 1);
    }
    const ServerHosts hosts = ServerHostsOf(c.uri);
    EXPECT_EQ(hosts.lookUp, c.lookUp) << c.uri;
    if (!c.lookUp.empty()) {
      EXPECT_EQ(hosts.ports, c.ports) << c.uri;
    }
    if (!name.empty()) ::unsetenv(name.c_str());
  }
}

TEST_F(ServerHostsTest, EachAddressOfANameBecomesAHostOfItsOwn) {
  const ServerHosts hosts{{"db.example", "/run/pg", "10.0.0.9", "gone.example", "db.example"},
                          {"1", "2", "3", "4", "5"},
                          {"db.example", "gone.example"}};
  const std::vector<NameAddresses> found = {
      std::vector<std::string>{"192.0.2.7", "2001:db8::7"},
      std::string("Name or service not known"),
  };
  const auto keys = WithAddresses(hosts, found);
  ASSERT_TRUE(std::holds_alternative<ServerHostKeys>(keys));
  const auto& k = std::get<ServerHostKeys>(keys);
  // A name without addresses is passed over, as libpq passes over a host
  // it cannot reach; the socket folder keeps an empty address.
  EXPECT_EQ(k.host, "db.example,db.example,/run/pg,10.0.0.9,db.example,db.example");
  EXPECT_EQ(k.hostaddr, "192.0.2.7,2001:db8::7,,10.0.0.9,192.0.2.7,2001:db8::7");
  EXPECT_EQ(k.port, "1,1,2,3,5,5");

  // Empty addresses keep their places in the list.
  const auto sockets =
      WithAddresses({{"gone.example", "/run/pg", "/tmp"}, {}, {"gone.example"}}, {found[1]});
  ASSERT_TRUE(std::holds_alternative<ServerHostKeys>(sockets));
  EXPECT_EQ(std::get<ServerHostKeys>(sockets).host, "/run/pg,/tmp");
  EXPECT_EQ(std::get<ServerHostKeys>(sockets).hostaddr, ",");

  // One port for every host stays as the URI says it.
  const auto onePort = WithAddresses({{"db.example"}, {"6543"}, {"db.example"}}, {found[0]});
  ASSERT_TRUE(std::holds_alternative<ServerHostKeys>(onePort));
  EXPECT_EQ(std::get<ServerHostKeys>(onePort).port, std::nullopt);
}

TEST_F(ServerHostsTest, NoAddressAtAllIsToldWithTheNameAndTheResolversReason) {
  const auto keys = WithAddresses({{"gone.example\x1b[2J"}, {}, {"gone.example\x1b[2J"}},
                                  {std::string("Name or service not known")});
  ASSERT_TRUE(std::holds_alternative<std::string>(keys));
  const std::string& why = std::get<std::string>(keys);
  EXPECT_EQ(why.rfind(server_texts::kNameUnknown, 0), 0U) << why;
  EXPECT_NE(why.find("gone.example"), std::string::npos) << why;
  EXPECT_NE(why.find("Name or service not known"), std::string::npos) << why;
  EXPECT_EQ(why.find('\x1b'), std::string::npos) << why;
}

}  // namespace
}  // namespace zmt::history
