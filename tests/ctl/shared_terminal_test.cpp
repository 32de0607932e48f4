// Standard output beside the operator's prompts: what waits while a
// question is shown and when it comes out, on a stream where the prompts
// land too; and which descriptors are one terminal, on real
// pseudo-terminals, pipes and files.
#include "ctl/shared_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zmt::ctl {
namespace {

// Drives SharedTerminal through tables of cases and compares what reaches the stream with what is
// expected. Rows of Steps replay questions and writes into a memory stream that the terminal and
// the prompts both use, so the expected text shows how the two interleave. A separate test gives
// it a stream that refuses writes, to see when the failure is reported. The last one passes pairs
// of real descriptors to SameTerminal, while Descriptors keeps them open until the test ends.
constexpr const char* kPrompt = "A? ";

// Each step: "?" shows a question (its prompt written as the desk would),
// "." ends it, anything else is written; after each, the whole stream.
struct Steps {
  // Becomes the last part of the test's name, so it must be unique among the rows and hold just
  // letters, digits or underscores.
  const char* name;
  bool shared;
  std::size_t heldBytes;
  std::vector<std::string> steps;
  std::vector<std::string> screen;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages
// instead of the object's raw bytes.
void PrintTo(const Steps& row, std::ostream* os) { *os << row.name; }

class Held : public ::testing::TestWithParam<Steps> {};

TEST_P(Held, WhatGoesOutWaitsOnlyWhileAQuestionIsShownOnTheSameTerminal) {
  const Steps& row = GetParam();
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* screen = ::open_memstream(&text, &size);
  ASSERT_NE(screen, nullptr);
  {
    // Lives in an inner block so that it is destroyed before the stream it was given is closed.
    SharedTerminal terminal(screen, row.shared, row.heldBytes);
    const auto prompt = [screen] { std::fputs(kPrompt, screen); };
    ASSERT_EQ(row.steps.size(), row.screen.size());
    for (std::size_t i = 0; i < row.steps.size(); ++i) {
      const std::string& step = row.steps[i];
      if (step == "?") {
        // The callback is for repeating the prompt later; the first showing is written by the next
        // line. With a bound of 8, r1, r2 and r3 with their line ends make 9 bytes, so all three
        // go out below the prompt, the callback writes it again, and r4 is held anew until the
        // question ends.
        terminal.QuestionShown(prompt);
        prompt();
      } else if (step == ".") {
        terminal.QuestionEnded();
      } else {
        terminal.Write(step);
      }
      // A memory stream brings text and size up to date on a flush or close, and its buffer may
      // move as it grows, so the string below is built afresh after each step.
      std::fflush(screen);
      EXPECT_EQ(std::string(text, size), row.screen[i]) << "after step " << i << " " << step;
    }
    EXPECT_FALSE(terminal.Failed());
  }
  std::fclose(screen);
  std::free(text);
}

INSTANTIATE_TEST_SUITE_P(
    SharedTerminal, Held,
    ::testing::Values(Steps{"HeldWhileShownThenInOrder",
                            true,
                            SharedTerminal::kHeldBytes,
                            {"r1\n", "?", "r2\n", "r3\n", ".", "r4\n"},
                            {"r1\n", "r1\nA? ", "r1\nA? ", "r1\nA? ", "r1\nA? r2\nr3\n",
                             "r1\nA? r2\nr3\nr4\n"}},
                      Steps{"EachQuestionHoldsAnew",
                            true,
                            SharedTerminal::kHeldBytes,
                            {"?", "r1\n", ".", "?", "r2\n", ".", "."},
                            {"A? ", "A? ", "A? r1\n", "A? r1\nA? ", "A? r1\nA? ", "A? r1\nA? r2\n",
                             "A? r1\nA? r2\n"}},
                      Steps{"NothingHeldWhenNotTheSameTerminal",
                            false,
                            SharedTerminal::kHeldBytes,
                            {"?", "r1\n", "."},
                            {"A? ", "A? r1\n", "A? r1\n"}},
                      Steps{"PastTheBoundBelowThePromptAndThePromptAgain",
                            true,
                            8,
                            {"?", "r1\n", "r2\n", "r3\n", "r4\n", "."},
                            {"A? ", "A? ", "A? ", "A? \nr1\nr2\nr3\nA? ", "A? \nr1\nr2\nr3\nA? ",
                             "A? \nr1\nr2\nr3\nA? r4\n"}},
                      Steps{"OneTextPastTheBoundAlone",
                            true,
                            4,
                            {"?", "record\n", "."},
                            {"A? ", "A? \nrecord\nA? ", "A? \nrecord\nA? "}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(SharedTerminal, AWriteThatFailsIsToldWhenItIsMade) {
  // A stream open only for reading refuses every write.
  test_support::TempDir dir;
  std::FILE* readOnly = std::fopen(dir.Write("out", "").c_str(), "r");
  ASSERT_NE(readOnly, nullptr);
  SharedTerminal terminal(readOnly, true);
  // An empty callback is enough here: the three bytes written next stay held, so no prompt has to
  // be repeated.
  terminal.QuestionShown({});
  terminal.Write("r1\n");
  EXPECT_FALSE(terminal.Failed()) << "nothing has been written yet";
  terminal.QuestionEnded();
  EXPECT_TRUE(terminal.Failed());
  std::fclose(readOnly);
}

// Descriptors a test opens, closed at its end.
class Descriptors {
 public:
  ~Descriptors() {
    for (const int fd : fds_) ::close(fd);
  }
  int Keep(int fd) {
    // A failed open is reported but does not stop the test; the -1 is stored too, and closing it
    // merely returns an error.
    EXPECT_GE(fd, 0);
    fds_.push_back(fd);
    return fd;
  }
  // A pseudo-terminal's slave, and the same slave opened again by its path.
  std::pair<int, int> Terminal() {
    int master = -1;
    int slave = -1;
    char name[128] = {};
    EXPECT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    // The master stays open as long as the slave, since closing it would hang up the terminal.
    Keep(master);
    return {Keep(slave), Keep(::open(name, O_RDWR | O_NOCTTY))};
  }

 private:
  std::vector<int> fds_;
};

TEST(SharedTerminal, OnlyOneTerminalReachedTwiceIsShared) {
  Descriptors fds;
  test_support::TempDir dir;
  const auto [slave, again] = fds.Terminal();
  const auto [other, otherAgain] = fds.Terminal();
  int ends[2] = {-1, -1};
  ASSERT_EQ(::pipe(ends), 0);
  fds.Keep(ends[0]);
  fds.Keep(ends[1]);
  const int file = fds.Keep(::open(dir.Write("a", "").c_str(), O_RDWR));
  const int otherFile = fds.Keep(::open(dir.Write("b", "").c_str(), O_RDWR));
  // The same character device opened twice: matching device numbers alone would call this pair
  // shared, so the expected false also demands a check for a terminal.
  const int null = fds.Keep(::open("/dev/null", O_RDWR));
  const int nullAgain = fds.Keep(::open("/dev/null", O_RDWR));
  struct Pair {
    int first;
    int second;
    bool shared;
    const char* what;
  };
  for (const Pair& pair :
       {Pair{slave, slave, true, "one descriptor"}, Pair{slave, again, true, "opened twice"},
        Pair{slave, other, false, "two terminals"},
        Pair{otherAgain, slave, false, "two terminals, the other way"},
        Pair{slave, ends[1], false, "a pipe"}, Pair{ends[1], ends[1], false, "one pipe"},
        Pair{file, otherFile, false, "two files"},
        Pair{null, nullAgain, false, "one device that is no terminal"},
        Pair{slave, -1, false, "no descriptor"}}) {
    EXPECT_EQ(SharedTerminal::SameTerminal(pair.first, pair.second), pair.shared) << pair.what;
  }
}

}  // namespace
}  // namespace zmt::ctl
