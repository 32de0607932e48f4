// The answer line reader: chunks of received bytes -> the lines handed on
// and the status lines applied, whatever the chunks.
#include "protocol/answer_reader.h"

#include <gtest/gtest.h>

#include "console/headless/headless_form.h"
#include "core/texts.h"
#include "link/headless/headless_port.h"
#include "protocol/answer_decoder.h"
#include "protocol/catalogue.h"

namespace zmt {
namespace {

struct Reader {
  headless::HeadlessForm ui;
  headless::HeadlessPort port{ui.loop, ui.guard};
  ConsoleState state;
  Console console{ui.controls(), port, state};
  std::vector<std::string> events;  // the lines handed on
  std::function<void(std::string_view)> process = [this](std::string_view line) {
    events.push_back("line:" + std::string(line));
  };

  Reader() {
    port.SetOnTriggerAvail(
        [this](Port& cp, std::uint16_t count) { ReadAnswers(console, cp, count, process); });
    port.SetOpen(true);
  }
  void Receive(const std::string& chunk) {
    port.Receive(chunk);
    ui.loop.RunPending();
  }
};

struct Chunks {
  const char* name;
  bool active;  // ServiceActive before
  std::vector<std::string> chunks;
  std::vector<std::string> lines;  // handed to the decoder
  bool activeAfter;
  std::string left;  // RxBuffer afterwards
};

void PrintTo(const Chunks& c, std::ostream* os) { *os << c.name; }

class ReaderTable : public ::testing::TestWithParam<Chunks> {};

TEST_P(ReaderTable, CutsLinesAtCrLfAndAppliesStatusLines) {
  const Chunks& c = GetParam();
  Reader reader;
  reader.state.ServiceActive = c.active;
  for (const auto& chunk : c.chunks) reader.Receive(chunk);
  std::vector<std::string> expected;
  for (const auto& line : c.lines) expected.push_back("line:" + line);
  EXPECT_EQ(reader.events, expected);
  EXPECT_EQ(reader.state.ServiceActive, c.activeAfter);
  EXPECT_EQ(reader.state.RxBuffer, c.left);
  EXPECT_EQ(reader.port.Waiting(), 0u);  // every byte offered was read
}

const std::string k4094(4094, 'x');

INSTANTIATE_TEST_SUITE_P(
    Table, ReaderTable,
    ::testing::Values(
        Chunks{"ssSplit", false, {"S", "S\r\n"}, {}, true, ""},
        Chunks{"crLfSplit", true, {"AB\r", "\nCD\r\n"}, {"AB", "CD"}, true, ""},
        Chunks{"crCrLf", true, {"A\r\r\n"}, {"A\r"}, true, ""},
        Chunks{"lfCrAndLoneEnds", true, {"A\n\rB\rC\nD\r\n"}, {"A\n\rB\rC\nD"}, true, ""},
        Chunks{"nulInsideSs", false, {std::string("S\0S\r\n", 5)}, {}, true, ""},
        Chunks{"severalLinesInOrder", true, {"1\r\n2\r\n3\r\nrest"}, {"1", "2", "3"}, true, "rest"},
        Chunks{"ssThenAnswerInOneEvent", false, {"SS\r\n00FF\r\n"}, {"00FF"}, true, ""},
        Chunks{"nThenAnswerInOneEvent", true, {"N\r\n00FF\r\n"}, {}, false, ""},
        Chunks{"srConfirms", false, {"SR\r\n"}, {}, true, ""},
        Chunks{"emptyLineWhileActive", true, {"\r\n"}, {""}, true, ""},
        Chunks{"ssWithBlankIsAnAnswer",
               true,
               {"SS \r\nss\r\nSSS\r\n"},
               {"SS ", "ss", "SSS"},
               true,
               ""},
        Chunks{"answersDroppedWhileInactive", false, {"00FF\r\nSS \r\n"}, {}, false, ""},
        Chunks{"capOf4096Stays", true, {k4094 + "\r\n"}, {k4094}, true, ""},
        Chunks{"capOf4097Empties", true, {k4094 + "x\r\n"}, {}, true, ""},
        Chunks{"capLosesAConfirmation",
               false,
               {std::string(4000, 'y'), std::string(94, 'z') + "SS\r\n" + "ab"},
               {},
               false,
               ""},
        Chunks{"tailAfterTheCapIsFramedAfresh",
               true,
               {std::string(4097, 'y'), "tail\r\n"},
               {"tail"},
               true,
               ""}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The lines behind a failing one answered the same command: they are
// handled at once, status lines included, and every failure is reported.
TEST(Reader, ADecoderErrorHoldsBackNoLineBehindIt) {
  Reader reader;
  reader.state.ServiceActive = true;
  reader.process = [&](std::string_view line) {
    reader.events.push_back("line:" + std::string(line));
    if (line.substr(0, 3) == "bad") throw std::runtime_error(std::string(line));
  };
  reader.Receive("bad1\r\ngood\r\nbad2\r\nN\r\nlate\r\nhalf");
  EXPECT_EQ(reader.events, (std::vector<std::string>{"line:bad1", "line:good", "line:bad2"}));
  EXPECT_FALSE(reader.state.ServiceActive);  // "N" behind the failures took effect
  EXPECT_EQ(reader.state.RxBuffer, "half");
  ASSERT_EQ(reader.ui.presenter.presented.size(), 1u);
  const std::string& report = reader.ui.presenter.presented[0];
  EXPECT_NE(report.find("bad1"), std::string::npos) << report;
  EXPECT_NE(report.find(std::string(texts::kErrorReportMore) + "1"), std::string::npos) << report;
}

// A device that echoes the service request sends the access code back; a
// line of it that fails to decode is quoted in the error report (and on
// standard error, and in the session record) with the code's bytes, and
// those that may still prove to be, as '*', however the reads split it.
struct MaskedQuote {
  const char* name;
  const char* code;  // 8 bytes
  const char* command;
  std::vector<std::string> chunks;
  std::vector<std::string> errors;  // the report's first error, each report
};

void PrintTo(const MaskedQuote& c, std::ostream* os) { *os << c.name; }

class MaskedQuoteTable : public ::testing::TestWithParam<MaskedQuote> {};

TEST_P(MaskedQuoteTable, AnErrorQuotesTheLineWithTheCodeMasked) {
  const MaskedQuote& c = GetParam();
  Reader reader;
  AccessCode code{};
  std::copy_n(c.code, code.size(), code.begin());
  reader.state.ServiceAccessCode = code;
  reader.state.ServiceActive = true;
  reader.state.LastCmdIndex = CommandRow(c.command);
  reader.process = [&](std::string_view line) { ProcessAnswer(reader.console, line); };
  for (const auto& chunk : c.chunks) reader.Receive(chunk);
  std::vector<std::string> reports;
  for (const std::string& report : reader.ui.presenter.presented) {
    // The error's text stands on its own line below the heading.
    const std::size_t at = report.find("\n\n") + 2;
    reports.push_back(report.substr(at, report.find('\n', at) - at));
  }
  EXPECT_EQ(reports, c.errors);
}

INSTANTIATE_TEST_SUITE_P(
    Reader, MaskedQuoteTable,
    ::testing::Values(MaskedQuote{"WholeLineInOneRead",
                                  "CODE1234",
                                  "GDN",
                                  {"CODE1234\r\n"},
                                  {"'$********' is not a valid integer value"}},
                      MaskedQuote{"SplitOverReadsAmongOtherBytes",
                                  "CODE1234",
                                  "GDN",
                                  {"xCOD", "E12", "34y\r\n"},
                                  {"'$x********y' is not a valid integer value"}},
                      MaskedQuote{"APieceOfTheLineOnly",
                                  "GG?8?2?0",
                                  "GP",
                                  {"GG?8?2?05\r\n"},
                                  {"'$**' is not a valid integer value"}},
                      // Not the code, though it begins like it: the quote shows it.
                      MaskedQuote{"APrefixThatEnds",
                                  "CODE1234",
                                  "GDN",
                                  {"CODE12x\r\n"},
                                  {"'$CODE12x' is not a valid integer value"}},
                      // The line's end may begin the code across CR LF: its bytes that
                      // match the code's beginning are not shown until it is known.
                      MaskedQuote{"UndecidedAcrossCrLf",
                                  "ZY\r\nWVUT",
                                  "GDN",
                                  {"aZY\r\n"},
                                  {"'$a**' is not a valid integer value"}},
                      // The same however the bytes after the line are split from it.
                      MaskedQuote{"UndecidedWithWhatFollowsInOneRead",
                                  "ZY\r\nWVUT",
                                  "GDN",
                                  {"aZY\r\nQ\r\n"},
                                  {"'$a**' is not a valid integer value"}},
                      MaskedQuote{"EveryLineOfAnEvent",
                                  "ZY\r\nWVUT",
                                  "GDN",
                                  {"ZY\r\nWVUT\r\n"},
                                  {"'$**' is not a valid integer value"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(Reader, StatusLinesApplyTheirEffects) {
  Reader reader;
  auto& ui = reader.ui;
  ui.tmr0.SetEnabled(true);
  ui.pb1.SetVisible(true);
  ui.btnSend.SetEnabled(false);
  reader.state.WaitingForService = true;
  reader.Receive("SS\r\n");
  EXPECT_FALSE(reader.state.WaitingForService);
  EXPECT_TRUE(reader.state.ServiceActive);
  EXPECT_EQ(ui.shpService.BrushColour(), kIndicatorOn);
  EXPECT_TRUE(ui.btnSend.Enabled());
  EXPECT_FALSE(ui.pb1.Visible());
  EXPECT_FALSE(ui.tmr0.Enabled());
  reader.Receive("N\r\n");
  EXPECT_FALSE(reader.state.ServiceActive);
  EXPECT_EQ(ui.shpService.BrushColour(), kIndicatorOff);
}

}  // namespace
}  // namespace zmt
