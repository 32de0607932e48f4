// zmtctl's side of the delivery to the factory's server: which server, and
// what the operator is told when it cannot take the runs. No server here:
// tests/history has the deliveries to a real one.
#include "ctl/history_sync.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "console/command_line.h"
#include "history/memory_outbox.h"
#include "support/temp_dir.h"

namespace zmt::ctl {
namespace {

// A server URI given as the option comes first. A file path, "off" or no option at all leaves the
// choice to the settings, and an empty setting there means no server, which is a valid result and
// not an error.
TEST(HistoryServerChoice, TheOptionsUriWinsAndAFileIsNoServer) {
  const std::string option = "postgresql://gyar@db.example:5433/zmt";
  const std::string settings = "postgres://pad@10.0.0.9/zmt";
  const struct {
    std::optional<std::string> history;
    std::string settingsServer;
    std::optional<std::string> chosen;
  } cases[] = {
      {option, settings, option},       {"/var/lib/zmt/history.sqlite3", settings, settings},
      {"off", settings, settings},      {std::nullopt, settings, settings},
      {std::nullopt, "", std::nullopt}, {"/var/lib/zmt/history.sqlite3", "", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto chosen = ChooseHistoryServer(c.history, c.settingsServer);
    // The message calls std::get for the error only when the assertion has failed, so it does not
    // throw on a good result.
    ASSERT_TRUE(std::holds_alternative<std::optional<std::string>>(chosen))
        << std::get<UsageError>(chosen).message;
    EXPECT_EQ(std::get<std::optional<std::string>>(chosen), c.chosen)
        << c.history.value_or("-") << " / " << c.settingsServer;
  }
}

TEST(HistoryServerChoice, AServerUriThatCannotBeReadIsTheOperatorsError) {
  // The first pair is spelled out to give the list its element type; the braces after it cannot.
  // Two rows fail in the option, and two use "off" so that the settings' address is the one read:
  // one has another scheme, the other an option that does not exist.
  for (const auto& [history, settingsServer] :
       {std::pair<std::string, std::string>{"postgresql://gyar:titok@[::1/zmt", ""},
        {"postgresql://[::1/zmt?password=titok&user=gyar", ""},
        {"off", "mysql://db.example/zmt"},
        {"off", "postgresql://db.example/zmt?no_such_option=1"}}) {
    const auto chosen = ChooseHistoryServer(history, settingsServer);
    ASSERT_TRUE(std::holds_alternative<UsageError>(chosen)) << history << " " << settingsServer;
    EXPECT_TRUE(std::get<UsageError>(chosen).message.starts_with(
        "a gyári szerver címe nem postgresql://FELHASZNÁLÓ@GÉP:PORT/ADATBÁZIS alakú: "))
        << std::get<UsageError>(chosen).message;
    // The password stands once before the host and once in the query part, and the message must
    // repeat neither.
    EXPECT_EQ(std::get<UsageError>(chosen).message.find("titok"), std::string::npos)
        << std::get<UsageError>(chosen).message;
  }
}

// What a stream got, read back.
std::string Written(std::FILE* stream) {
  std::rewind(stream);
  std::string text;
  // The int keeps EOF apart from a byte of value 0xFF. Unlike a read to the end that also closes,
  // this leaves the stream open, and the test closes it.
  for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) text += static_cast<char>(c);
  return text;
}

TEST(HistorySync, AnUnreachableServerIsOneLineAndTheRunsWait) {
  const test_support::TempDir nobody;
  // A host that is an absolute path means a folder of Unix sockets to PostgreSQL's client library.
  // This one is empty, so connecting fails without any network.
  const std::string server = "postgresql:///zmt?host=" + nobody.Path("");
  test_support::MemoryOutbox outbox;
  outbox.Add(DeviceVerdict{});
  outbox.Add(DeviceVerdict{});
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(HistorySyncCommand(outbox, server, out, err), kExitServerUnavailable);
  const std::string said = Written(err);
  EXPECT_TRUE(said.starts_with("zmtctl: a gyári szerver nem érhető el (" + nobody.Path("")))
      << said;
  EXPECT_TRUE(said.ends_with("; 2 futás vár kézbesítésre; zmtctl history --sync küldi el\n"))
      << said;
  // The first line end is also the last character, so the failure takes exactly one line.
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
  EXPECT_EQ(Written(out), "");
  // A failed delivery must take nothing out of the outbox: both runs still wait for the next sync.
  EXPECT_EQ(outbox.WaitingCount(), 2u);
  std::fclose(out);
  std::fclose(err);
}

TEST(HistorySync, WithoutAServerTheSyncSaysHowToNameOne) {
  test_support::MemoryOutbox outbox;
  outbox.Add(DeviceVerdict{});
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  // With no server named it is a usage error, not an unavailable server, and the message names
  // both places where one can be given.
  EXPECT_EQ(HistorySyncCommand(outbox, std::nullopt, out, err), kExitUsage);
  EXPECT_EQ(Written(err),
            "zmtctl: nincs megadva gyári szerver: --history "
            "postgresql://FELHASZNÁLÓ@GÉP:PORT/ADATBÁZIS vagy a beállítási fájl [HISTORY] "
            "server= kulcsa\nRészletek: zmtctl --help\n");
  EXPECT_EQ(outbox.WaitingCount(), 1u);
  std::fclose(out);
  std::fclose(err);
}

}  // namespace
}  // namespace zmt::ctl
