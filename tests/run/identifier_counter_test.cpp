// The shared counter of identifiers: processes taking numbers at once get
// each number once, a process killed in the middle leaves a file the next
// one takes from, and a file that holds no number gives nothing.
#include "run/identifier_counter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zmt {
namespace {

using test_support::TempDir;

// Runs TakeIdentifier on a counter file in a temporary directory and checks both what a take
// returns and what the file holds afterwards. The file stores the next number to give: a take
// returns it and writes back the one after. Two tests fork children that take numbers and report
// them on a pipe, which ReadNumbers drains until the last write end closes. The others stay in one
// process and cover a held lock, refused contents, and the text parser alone.
std::uint32_t Taken(const CounterTake& take) {
  if (const auto* failed = std::get_if<CounterFailed>(&take)) ADD_FAILURE() << failed->message;
  if (std::holds_alternative<CounterBusy>(take)) ADD_FAILURE() << "busy";
  // ADD_FAILURE does not leave the function, so a failed or busy take still needs a value to
  // return; the test is already marked failed by then.
  return std::holds_alternative<std::uint32_t>(take) ? std::get<std::uint32_t>(take) : 0;
}

// Every number a child took, as it reported them on a pipe, 4 bytes each.
std::vector<std::uint32_t> ReadNumbers(int fd) {
  std::vector<std::uint32_t> numbers;
  std::uint32_t number;
  std::size_t got = 0;
  char* bytes = reinterpret_cast<char*>(&number);
  for (;;) {
    // A read may return part of a number, so got counts the bytes held and the next read fills the
    // rest: after 3 bytes it asks for 1.
    const ssize_t n = ::read(fd, bytes + got, sizeof number - got);
    // Zero means every write end is closed, the parent's own copy included, so callers close
    // theirs first or this loop never ends.
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
    if (got == sizeof number) {
      numbers.push_back(number);
      got = 0;
    }
  }
  return numbers;
}

TEST(IdentifierCounter, ProcessesTakingNumbersAtOnceGetEachNumberOnce) {
  TempDir dir;
  const std::string path = dir.Write("counter.txt", "1000\n");
  constexpr int kProcesses = 200;
  constexpr int kEach = 3;
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kProcesses; ++i) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ends[0]);
      for (int k = 0; k < kEach; ++k) {
        const CounterTake take = TakeIdentifier(path, true);
        // _exit skips the exit handlers and destructors the child copied from the parent. Code 1
        // is a take that gave no number, 2 a report that was not written whole.
        if (!std::holds_alternative<std::uint32_t>(take)) ::_exit(1);
        const std::uint32_t number = std::get<std::uint32_t>(take);
        // Writes this small are atomic on a pipe, so the numbers of 200 children cannot mix their
        // bytes.
        if (::write(ends[1], &number, sizeof number) != sizeof number) ::_exit(2);
      }
      ::_exit(0);
    }
    children.push_back(pid);
  }
  ::close(ends[1]);
  // Read before waiting, so no child can hang on a full pipe while the parent waits for it to
  // exit.
  std::vector<std::uint32_t> numbers = ReadNumbers(ends[0]);
  ::close(ends[0]);
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::sort(numbers.begin(), numbers.end());
  std::vector<std::uint32_t> expected(kProcesses * kEach);
  // 200 processes with 3 takes each give 1000 to 1599. A number given twice or skipped breaks the
  // equality after sorting, and the file must then hold 1600.
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = 1000 + i;
  EXPECT_EQ(numbers, expected);
  EXPECT_EQ(dir.Read("counter.txt"), "1600\n");
}

TEST(IdentifierCounter, AProcessKilledWhileTakingLeavesAFileTheNextOneTakesFrom) {
  TempDir dir;
  const std::string path = dir.Write("counter.txt", "7\n");
  // Killed at a different moment each time: inside the lock, between the
  // new file and its rename, or between two takes.
  for (int round = 0; round < 20; ++round) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ends[0]);
      for (;;) {
        const CounterTake take = TakeIdentifier(path, true);
        if (!std::holds_alternative<std::uint32_t>(take)) ::_exit(1);
        const std::uint32_t number = std::get<std::uint32_t>(take);
        if (::write(ends[1], &number, sizeof number) != sizeof number) ::_exit(2);
      }
    }
    ::close(ends[1]);
    // Some numbers first, so the kill lands while it is busy taking.
    std::uint32_t first = 0;
    // Blocks until the child has taken at least one number. The delay that follows grows by 150
    // microseconds a round, from 0 to 2850.
    ASSERT_EQ(::read(ends[0], &first, sizeof first), static_cast<ssize_t>(sizeof first));
    ::usleep(static_cast<useconds_t>(round * 150));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child that had left by itself with 1 or 2 would not have been killed while taking, and the
    // round would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status));
    // What the child wrote stays in the pipe after its death, and its write end is closed, so this
    // reads the rest and ends.
    std::vector<std::uint32_t> given = ReadNumbers(ends[0]);
    ::close(ends[0]);
    given.push_back(first);

    // The lock went with the process: taking does not even wait.
    const std::uint32_t next = Taken(TakeIdentifier(path, false));
    // Greater, not exactly one more: the child may have taken a number and died before reporting
    // it. Gaps are allowed, repeats are not.
    EXPECT_GT(next, *std::max_element(given.begin(), given.end())) << "round " << round;
  }
}

TEST(IdentifierCounter, ALockHeldElsewhereIsBusyWhenNotWaiting) {
  TempDir dir;
  const std::string path = dir.Write("counter.txt", "5");
  const int held = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
  // flock belongs to the open file, not to the process, so this lock also stops a take made by the
  // same process through its own open.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  EXPECT_TRUE(std::holds_alternative<CounterBusy>(TakeIdentifier(path, false)));
  ::close(held);
  // The busy take used up no number: 5 is still the next one.
  EXPECT_EQ(Taken(TakeIdentifier(path, false)), 5u);
  EXPECT_EQ(Taken(TakeIdentifier(path, false)), 6u);
  EXPECT_EQ(dir.Read("counter.txt"), "7\n");
}

TEST(IdentifierCounter, AFileWithoutANumberGivesNothingAndSaysWhatToDo) {
  struct Case {
    std::string content;  // nothing: no file at all
    bool exists;
    std::string says;
  };
  // Line breaks and control characters are shown as blanks, and long content is cut to 32
  // characters. 4294967295 parses but is not given, since the number to store after it would no
  // longer fit in 32 bits.
  const Case cases[] = {
      {"", true, "nem egy számot tartalmaz, hanem ezt: „”. Írja bele a következő"},
      {"12a\n", true, "nem egy számot tartalmaz, hanem ezt: „12a ”."},
      {"\x1B[2J", true, "hanem ezt: „ [2J”."},
      {"-1", true, "hanem ezt: „-1”"},
      {"4294967296", true, "hanem ezt: „4294967296”"},
      {"4294967295", true, "elérte a legnagyobb azonosítót (4294967295)"},
      {std::string(100, '1'), true, "hanem ezt: „" + std::string(32, '1') + "…”"},
      {"", false, "nem létezik. Hozza létre, és írja bele az első kiadandó azonosítót"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    TempDir dir;
    const std::string path = c.exists ? dir.Write("counter.txt", c.content) : dir.Path("none.txt");
    const CounterTake take = TakeIdentifier(path, false);
    ASSERT_TRUE(std::holds_alternative<CounterFailed>(take));
    const std::string& message = std::get<CounterFailed>(take).message;
    EXPECT_TRUE(message.starts_with("Az azonosítók számlálófájlja (" + path + ")")) << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << "one line";
    if (c.exists) {
      // A refused take must not rewrite the file, so the operator finds the content the message
      // quotes.
      EXPECT_EQ(dir.Read("counter.txt"), c.content) << "left as it was";
    }
  }
}

TEST(IdentifierCounter, TheTextIsADecimalNumberWithBlanksAround) {
  struct Case {
    std::string text;
    std::optional<std::uint64_t> value;
  };
  // Leading zeros stay decimal, and blanks count towards the length: 60 + 1 + 3 is 64 bytes and
  // accepted, 61 + 1 + 3 is 65 and refused.
  const Case cases[] = {
      {"0", 0},
      {" 42\r\n", 42},
      {"\t0007\n\n", 7},
      {"4294967295", 4294967295u},
      {"4294967296", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"1 2", std::nullopt},
      {"+1", std::nullopt},
      {"$10", std::nullopt},
      {"", std::nullopt},
      {"\n", std::nullopt},
      {std::string(60, ' ') + "1" + std::string(3, ' '), 1},
      {std::string(61, ' ') + "1" + std::string(3, ' '), std::nullopt},  // past 64 bytes
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCounterText(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace zmt
