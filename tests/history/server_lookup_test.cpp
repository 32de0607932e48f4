// The factory server named by a host name, where the system's name server
// never answers: run by support/with_silent_name_server.sh, whose
// /etc/resolv.conf names 127.0.0.53 with a 3 s timeout, on which this
// program listens and stays silent. Left to libpq, the lookup would take
// the resolver's 3 s whatever the connect's bound, and hear no stop.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "history/server_connection.h"
#include "history/server_texts.h"
#include "support/mute_listener.h"
#include "support/silent_name_server.h"

namespace zmt::history {
namespace {

using test_support::MuteListener;
using test_support::SilentNameServer;

std::string FailureOf(const std::string& uri, const ServerLimits& limits) {
  auto opened = ServerConnection::Open(uri, limits);
  if (std::holds_alternative<std::unique_ptr<ServerConnection>>(opened)) return "connected";
  const ServerFailure& failure = std::get<ServerFailure>(opened);
  EXPECT_EQ(failure.kind, ServerFailure::Kind::Unreachable) << failure.detail;
  return failure.detail;
}

class ServerLookup : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(nameServer_.Bound()) << "127.0.0.53:53 is taken"; }

 private:
  SilentNameServer nameServer_;
};

const std::string kSilentAfterTwo = std::string("db.example:5432/zmt: ") +
                                    server_texts::kNameServerSilent + "2" +
                                    server_texts::kNameServerSilentWhatNow;

TEST_F(ServerLookup, ALookupThatNeverEndsEndsAtTheConnectsBound) {
  ServerLimits limits;
  limits.connect = std::chrono::milliseconds(1500);
  EXPECT_EQ(FailureOf("postgresql://db.example/zmt", limits), kSilentAfterTwo);
}

// The bound is an hour: only the stop can end the wait before the
// resolver's own timeout tells that the name is not known.
TEST_F(ServerLookup, AStopEndsALookupThatNeverEnds) {
  ServerLimits limits;
  int asked = 0;
  limits.stopped = [&asked] { return ++asked > 3; };
  limits.connect = std::chrono::hours(1);
  const std::string detail = FailureOf("postgresql://db.example/zmt", limits);
  EXPECT_EQ(detail.rfind(std::string("db.example:5432/zmt: ") + server_texts::kNameServerSilent, 0),
            0U)
      << detail;
  EXPECT_GT(asked, 3);
}

// A name the system knows without its name server still reaches the
// server, at every address and port the URI gives: the first port has
// nobody, so the connection goes on to the second.
TEST_F(ServerLookup, ANameFromTheHostsFileReachesEachOfItsPorts) {
  int closed = 0;
  {
    const MuteListener given;
    closed = given.Port();
  }
  const MuteListener mute;
  ServerLimits limits;
  limits.connect = std::chrono::milliseconds(1000);
  const std::string detail = FailureOf("postgresql://localhost:" + std::to_string(closed) +
                                           ",localhost:" + std::to_string(mute.Port()) + "/zmt",
                                       limits);
  EXPECT_NE(detail.find(server_texts::kNoAnswerWithin), std::string::npos) << detail;
  EXPECT_TRUE(mute.Knocked(0));
}

}  // namespace
}  // namespace zmt::history
