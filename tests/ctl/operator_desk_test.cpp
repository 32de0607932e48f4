// The operator's desk on a real pipe and the virtual clock: one question
// at a time, each naming its device; answers that do not read are asked
// again; a timeout counts from when the question is shown; the input's end
// ends every question at once. What goes to a terminal the prompts share
// waits while a question is shown; the line end after a typed answer is
// the desk's only where the input does not echo it.
#include "ctl/operator_desk.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "event/headless/headless_loop.h"

namespace zmt::ctl {
namespace {

// The test types into one end of a pipe and the desk reads the other; the prompts collect in
// memory. Ask notes each reply in `heard` and its time in `replyTimes`. The desk acts on the
// loop's virtual clock, so typed bytes and timeouts take effect when a test calls Advance.
class Desk : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::pipe(ends_), 0);
    prompts_ = ::open_memstream(&promptText_, &promptSize_);
    desk_.emplace(
        loop_, [this] { return loop_.Now(); }, ends_[0], prompts_);
  }
  void TearDown() override {
    // The desk goes first, as it uses the stream and the pipe. The buffer of open_memstream may be
    // freed only after fclose, which can still write to it.
    desk_.reset();
    std::fclose(prompts_);
    std::free(promptText_);
    ::close(ends_[0]);
    // CloseInput leaves -1 here, so the descriptor is not closed twice.
    if (ends_[1] >= 0) ::close(ends_[1]);
  }

  OperatorQuestion Question(std::string label, std::string text, AnswerKind kind,
                            std::int64_t timeoutMs = 60000) {
    OperatorQuestion q;
    q.label = std::move(label);
    // The number counts up from 2301, so each question in a test has a link of its own to be
    // recognised by.
    q.link = "tcp:127.0.0.1:230" + std::to_string(asked_++);
    q.text = std::move(text);
    q.kind = kind;
    q.unit = kind == AnswerKind::Value ? "dBm" : "";
    q.timeoutMs = timeoutMs;
    return q;
  }
  OperatorQuestions::Id Ask(OperatorQuestion q) {
    return desk_->Ask(std::move(q), [this](OperatorReply reply) {
      heard.push_back(reply.answer ? "answer " + reply.typed : "none: " + reply.failure);
      replyTimes.push_back(loop_.Now());
    });
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(::write(ends_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // This is the pipe's only writing end, so closing it is what the desk reads as the end of input.
  void CloseInput() {
    ::close(ends_[1]);
    ends_[1] = -1;
  }
  std::string Prompts() {
    // The text pointer and size of a memory stream are up to date only after a flush.
    std::fflush(prompts_);
    return std::string(promptText_, promptSize_);
  }
  std::size_t Count(const std::string& text) {
    const std::string all = Prompts();
    std::size_t n = 0;
    for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }

  // Standard output on the prompts' own stream, as one terminal shows both.
  SharedTerminal& Terminal() {
    // Made at the first call, so tests that never ask for it run a desk with no output to hold
    // back. A test must call this before the question is shown.
    if (!terminal_) {
      terminal_.emplace(prompts_, true);
      desk_->HoldWhileAsking(*terminal_);
    }
    return *terminal_;
  }

  headless::HeadlessLoop loop_;
  std::vector<std::string> heard;
  std::vector<std::int64_t> replyTimes;
  std::optional<OperatorDesk> desk_;
  std::optional<SharedTerminal> terminal_;

 private:
  int ends_[2] = {-1, -1};
  std::FILE* prompts_ = nullptr;
  char* promptText_ = nullptr;
  std::size_t promptSize_ = 0;
  int asked_ = 1;
};

TEST_F(Desk, QuestionsComeOneAtATimeEachNamingItsDevice) {
  OperatorQuestion first = Question("egyes", "Világít a LED?", AnswerKind::YesNo);
  first.identifier = "12648430";
  Ask(first);
  Ask(Question("", "Mennyi a teljesítmény?", AnswerKind::Value));
  loop_.Advance(200);
  EXPECT_EQ(Prompts(),
            "[egyes | tcp:127.0.0.1:2301 | azonosító: 12648430] Világít a LED? "
            "(igen/nem; 60 s): ");
  Type("talán\n");
  loop_.Advance(100);
  EXPECT_TRUE(heard.empty()) << "an answer that does not read is asked again";
  EXPECT_EQ(Count("Világít a LED?"), 2u);
  EXPECT_NE(Prompts().find("Nem értelmezhető válasz: „talán”; igen vagy nem"), std::string::npos);
  EXPECT_EQ(Count("Mennyi"), 0u) << "the second waits until the first is answered";
  // Both answers arrive in one write. The carriage return is dropped from the first, and the
  // second line, typed before its question was shown, is kept for it.
  Type("Igen\r\n9,5 dBm\n");
  loop_.Advance(100);
  EXPECT_EQ(heard, (std::vector<std::string>{"answer Igen", "answer 9,5 dBm"}));
  EXPECT_NE(Prompts().find("[tcp:127.0.0.1:2302] Mennyi a teljesítmény? (szám, dBm; 60 s): "),
            std::string::npos);
}

TEST_F(Desk, ATimeoutCountsFromWhenTheQuestionIsShownAndIsNoAnswer) {
  Ask(Question("egyes", "A?", AnswerKind::YesNo, 10000));
  Ask(Question("kettes", "B?", AnswerKind::YesNo, 10000));
  // One millisecond short of the limit, so nothing may have ended yet.
  loop_.Advance(9999);
  EXPECT_TRUE(heard.empty());
  loop_.Advance(100);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], "none: nem jött válasz ennyi idő alatt (s): 10");
  EXPECT_GE(replyTimes[0], 10000);
  // The second question had its whole time once it was shown.
  loop_.Advance(9000);
  // The second question was shown at about 10000 and may wait until about 20000; the clock is now
  // at 19099. Had its time run from Ask, it would have ended with the first.
  EXPECT_EQ(heard.size(), 1u);
  Type("n\n");
  loop_.Advance(100);
  EXPECT_EQ(heard.back(), "answer n");
}

TEST_F(Desk, TheInputsEndEndsEveryWaitingAndLaterQuestionAtOnce) {
  Ask(Question("egyes", "A?", AnswerKind::YesNo));
  Ask(Question("kettes", "B?", AnswerKind::Identifier));
  Type("i\n$1F");  // the last line lacks its end and still answers
  CloseInput();
  loop_.Advance(100);
  Ask(Question("harmas", "C?", AnswerKind::YesNo));
  Ask(Question("negyes", "D?", AnswerKind::YesNo));
  // Ten milliseconds are far less than the 60 s these questions allow, so it is the closed input
  // that ends them.
  loop_.Advance(10);
  EXPECT_EQ(heard, (std::vector<std::string>{
                       "answer i", "answer $1F",
                       "none: a kezelői bemenet lezárult, mielőtt válasz jött: a kérdés válasz "
                       "nélkül, hibaként zárult",
                       "none: a kezelői bemenet lezárult, mielőtt válasz jött: a kérdés válasz "
                       "nélkül, hibaként zárult"}));
  // The notice is given once for the input, not once for each question that ends because of it.
  EXPECT_EQ(Count("A válaszok bemenete lezárult"), 1u);
  EXPECT_EQ(Count("C?"), 0u) << "no prompt for a question nobody can answer";
}

TEST_F(Desk, HostileLinesAreNeverAnswers) {
  Ask(Question("egyes", "A?", AnswerKind::YesNo));
  // Three lines that each hold something like a yes: one too long, one with a byte that is not
  // UTF-8, one starting with an escape sequence. None may be cut or cleaned into an answer.
  Type(std::string(300, 'i') + "\n");
  Type("igen\xFF\n");
  Type("\x1B[2Jigen\n");
  loop_.Advance(100);
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(Count("A válasz túl hosszú"), 1u);
  EXPECT_NE(Prompts().find("nem érvényes UTF-8"), std::string::npos);
  EXPECT_EQ(Prompts().find('\x1B'), std::string::npos) << "no control reaches the terminal";
  // The question is still open after the three refusals and takes the next good line.
  Type("i\n");
  loop_.Advance(100);
  EXPECT_EQ(heard, std::vector<std::string>{"answer i"});
}

TEST_F(Desk, AWithdrawnQuestionGivesWayToTheNext) {
  const auto first = Ask(Question("egyes", "A?", AnswerKind::YesNo));
  Ask(Question("kettes", "B?", AnswerKind::YesNo));
  loop_.Advance(100);
  desk_->Withdraw(first);
  loop_.Advance(100);
  EXPECT_EQ(Count("B?"), 1u);
  Type("nem\n");
  loop_.Advance(100);
  // The withdrawn question gets no reply at all, neither an answer nor a failure.
  EXPECT_EQ(heard, std::vector<std::string>{"answer nem"});
}

// Each way a shown question ends.
enum class Ends { Answered, TimedOut, Withdrawn, InputClosed, DeskGone };

// `nextShown` tells whether the second question's prompt can still follow; with the input closed
// or the desk gone it cannot.
struct Ending {
  const char* name;
  Ends how;
  bool nextShown;
};

void PrintTo(const Ending& row, std::ostream* os) { *os << row.name; }

// Desk is already a test class, so only the parameter interface is added to it.
class HeldByAQuestion : public Desk, public ::testing::WithParamInterface<Ending> {};

TEST_P(HeldByAQuestion, WhatWaitedComesOutOnALineOfItsOwnWhenTheQuestionEnds) {
  // Ties the output to the desk before the first prompt appears; otherwise the two records would
  // not be held.
  Terminal();
  const auto first = Ask(Question("egyes", "A?", AnswerKind::YesNo, 10000));
  Ask(Question("kettes", "B?", AnswerKind::YesNo));
  loop_.Advance(100);
  Terminal().Write("rekord 1\n");
  Terminal().Write("rekord 2\n");
  loop_.Advance(100);
  EXPECT_EQ(Count("rekord"), 0u) << "the prompt stays the last thing shown";
  switch (GetParam().how) {
    case Ends::Answered:
      Type("igen\n");
      break;
    // Nothing to do: the advance of 10000 after the switch carries the first question past its
    // limit of 10000. The second, with 60000, stays open.
    case Ends::TimedOut:
      break;
    case Ends::Withdrawn:
      desk_->Withdraw(first);
      break;
    case Ends::InputClosed:
      CloseInput();
      break;
    case Ends::DeskGone:
      desk_.reset();
      break;
  }
  loop_.Advance(10000);
  const std::string all = Prompts();
  const auto at = all.find("rekord 1\nrekord 2\n");
  ASSERT_NE(at, std::string::npos) << all;
  EXPECT_LT(all.find("A?"), at);
  // The records must not continue the prompt's line, whichever way the question ended.
  EXPECT_EQ(all[at - 1], '\n') << all;
  const auto next = all.find("B?");
  ASSERT_EQ(next != std::string::npos, GetParam().nextShown) << all;
  if (GetParam().nextShown) {
    EXPECT_GT(next, at) << "what waited comes before the next prompt";
  }
}

INSTANTIATE_TEST_SUITE_P(Desk, HeldByAQuestion,
                         ::testing::Values(Ending{"Answered", Ends::Answered, true},
                                           Ending{"TimedOut", Ends::TimedOut, true},
                                           Ending{"Withdrawn", Ends::Withdrawn, true},
                                           Ending{"InputClosed", Ends::InputClosed, false},
                                           Ending{"DeskGone", Ends::DeskGone, false}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// One yes/no question on a desk of its own reading `input`: what the desk
// said and how the question ended.
class LoneDesk {
 public:
  explicit LoneDesk(int input, std::string inputFailure = "")
      : prompts_(::open_memstream(&text_, &size_)) {
    // The clock is the loop's own, so Advance is all that moves this desk.
    desk_.emplace(
        loop_, [this] { return loop_.Now(); }, input, prompts_, std::move(inputFailure));
    OperatorQuestion q;
    q.text = "A?";
    q.kind = AnswerKind::YesNo;
    q.timeoutMs = 60000;
    desk_->Ask(q, [this](OperatorReply r) { replies.push_back(std::move(r)); });
  }
  ~LoneDesk() {
    desk_.reset();
    std::fclose(prompts_);
    std::free(text_);
  }
  // A copy would close the stream and free the buffer a second time, and the desk's callbacks hold
  // this object's address.
  LoneDesk(const LoneDesk&) = delete;
  LoneDesk& operator=(const LoneDesk&) = delete;

  void Advance(std::int64_t ms) { loop_.Advance(ms); }
  // Ends the desk early while the text and replies stay readable; the destructor's own reset then
  // does nothing.
  void End() { desk_.reset(); }
  std::string Said() {
    std::fflush(prompts_);
    return std::string(text_, size_);
  }

  std::vector<OperatorReply> replies;

 private:
  headless::HeadlessLoop loop_;
  // Declared before prompts_, so these initialisers run before open_memstream is given their
  // addresses and cannot reset them afterwards.
  char* text_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* prompts_;
  std::optional<OperatorDesk> desk_;
};

// A desk answered through a pseudo-terminal whose echo is on or off.
TEST(DeskOnATerminal, ATypedLinesEndIsTheDesksOnlyWhenTheInputDoesNotEchoIt) {
  // The desk's text is read from its own stream, while the terminal's echo goes to the master
  // side. So `all` holds only the line ends the desk wrote itself.
  for (const bool echo : {true, false}) {
    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios mode{};
    ASSERT_EQ(::tcgetattr(slave, &mode), 0);
    if (echo) {
      mode.c_lflag |= ECHO;
    } else {
      mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    }
    ASSERT_EQ(::tcsetattr(slave, TCSANOW, &mode), 0);
    std::string all;
    std::vector<std::string> typed;
    {
      // The block ends the desk before its input is closed; the text and replies are copied out
      // first.
      LoneDesk desk(slave);
      desk.Advance(100);
      for (const std::string keys : {"talán\n", "igen\n"}) {
        ASSERT_EQ(::write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
        // The line reaches the slave's reader through the kernel's own queue.
        pollfd ready{slave, POLLIN, 0};
        // The virtual clock does not wait for the kernel. Without this poll, Advance could run
        // before the line is there to read.
        ASSERT_EQ(::poll(&ready, 1, 5000), 1);
        desk.Advance(100);
      }
      all = desk.Said();
      for (const OperatorReply& reply : desk.replies) typed.push_back(reply.typed);
    }
    ::close(slave);
    ::close(master);
    EXPECT_EQ(typed, std::vector<std::string>{"igen"});
    // With echo the terminal has already moved to a new line, and a second end would leave an
    // empty one. Without it the refusal would run on after the prompt.
    const std::string end = echo ? "" : "\n";
    EXPECT_NE(all.find("s): " + end + "Nem értelmezhető válasz"), std::string::npos)
        << echo << " " << all;
    EXPECT_TRUE(all.ends_with("s): " + end)) << echo << " " << all;
  }
}

TEST(DeskWithoutInput, EveryQuestionEndsAtOnceSayingWhy) {
  LoneDesk desk(-1, "nincs terminál");
  desk.Advance(1);
  desk.End();
  // Exactly one reply: the question ended within the first millisecond, and ending the desk did
  // not answer it again.
  ASSERT_EQ(desk.replies.size(), 1u);
  EXPECT_EQ(desk.replies[0].failure, "nincs terminál");
  EXPECT_NE(desk.Said().find("nincs terminál"), std::string::npos);
}

}  // namespace
}  // namespace zmt::ctl
