// The answer decoder: format and line -> the answer field, the log line, or
// the error that goes to the report.
#include "protocol/answer_decoder.h"

#include <gtest/gtest.h>

#include "core/texts.h"
#include "protocol/catalogue.h"
#include "protocol/device_text.h"
#include "protocol/reading.h"
#include "support/headless_console.h"
#include "support/printed_name.h"

namespace zmt {
namespace {

using test_support::HeadlessConsole;

constexpr int kAdc = 0, kAdr = 1, kGp = 6, kVer = 10;

struct Answer {
  int row;            // the last command's catalogue row
  std::string line;   // from the device, without CR LF
  std::string field;  // edtRecieve afterwards
  bool logged;
  std::string error;  // the report's message, when decoding fails
};

void PrintTo(const Answer& a, std::ostream* os) {
  *os << Commands[static_cast<std::size_t>(a.row)].code << " '" << a.line << "'";
}

class Decoder : public ::testing::TestWithParam<Answer> {};

TEST_P(Decoder, ShowsTheAnswerLogsItOrRaises) {
  const Answer& a = GetParam();
  HeadlessConsole console;
  auto& form = *console.form;
  form.LastCmdIndex = a.row;
  form.LastCmdText = ":X;";
  console.ui.edtRecieve.SetText("before");
  const auto logBefore = console.ui.mmRecieve.Lines();

  std::string error;
  try {
    form.ProcessAnswer(a.line);
  } catch (const std::exception& e) {
    error = e.what();
  }

  EXPECT_EQ(error, a.error);
  EXPECT_EQ(console.ui.edtRecieve.Text(), a.error.empty() ? a.field : "before");
  auto log = logBefore;
  if (a.logged && a.error.empty()) log.push_back(":X;: " + a.field);
  EXPECT_EQ(console.ui.mmRecieve.Lines(), log);
}

const std::string kRecord0A3205 = " Gépcím:10   Átvitel: 2400   RF Power: +6   RF channel: 433,6 ";

INSTANTIATE_TEST_SUITE_P(
    Table, Decoder,
    ::testing::Values(
        // "*" is the refusal under every format, and only "*" alone.
        Answer{kAdc, "*", texts::kAnswerRefused, false, ""},
        Answer{kAdr, "*", texts::kAnswerRefused, false, ""},
        Answer{kGp, "*", texts::kAnswerRefused, false, ""},
        Answer{kVer, "*", texts::kAnswerRefused, false, ""},
        Answer{kAdr, "*x", texts::kAnswerOk, false, ""},
        Answer{kAdc, "*x", "", false, "'$*x' is not a valid integer value"},
        // C: any other line
        Answer{kAdr, "whatever", texts::kAnswerOk, false, ""},
        Answer{kAdr, "", texts::kAnswerOk, false, ""},
        // HEX: two's complement, at most eight significant digits
        Answer{kAdc, "00FF", "255", true, ""}, Answer{kAdc, "ff", "255", true, ""},
        Answer{kAdc, "FFFFFFFF", "-1", true, ""}, Answer{kAdc, "80000000", "-2147483648", true, ""},
        Answer{kAdc, "000000001", "1", true, ""},
        Answer{kAdc, "100000000", "", true, "'$100000000' is not a valid integer value"},
        Answer{kAdc, "", "", true, "'$' is not a valid integer value"},
        Answer{kAdc, " 12", "", true, "'$ 12' is not a valid integer value"},
        Answer{kAdc, "-1", "", true, "'$-1' is not a valid integer value"},
        Answer{kAdc, "1\xE9", "", true, "'$1é' is not a valid integer value"},
        // HEXDEC: the parameter record
        Answer{kGp, "0A?3?2?05", kRecord0A3205, true, ""},
        Answer{kGp, "0A?3?2?05 and more", kRecord0A3205, true, ""},
        Answer{kGp, "0A?3?2?5", kRecord0A3205, true, ""},
        Answer{kGp, "0A?3?2? 5", kRecord0A3205, true, ""},
        Answer{kGp, "FF,7,3,16",
               " Gépcím:255   Átvitel: 38400   RF Power: +10   RF channel: 434,7 ", true, ""},
        Answer{kGp, "0A?8?2?05", "", true, "List index out of bounds (8)"},
        Answer{kGp, "0A?3?4?05", "", true, "List index out of bounds (4)"},
        Answer{kGp, "0A?3?2?17", "", true, "List index out of bounds (17)"},
        Answer{kGp, "0A?3?2?-1", "", true, "List index out of bounds (-1)"},
        Answer{kGp, "GG?8?2?05", "", true, "'$GG' is not a valid integer value"},
        Answer{kGp, "0A?x?9?05", "", true, "'x' is not a valid integer value"},
        Answer{kGp, "0A?8?x?05", "", true, "List index out of bounds (8)"},
        Answer{kGp, "0A", "", true, "'' is not a valid integer value"},
        Answer{kGp, "0A?3?2?", "", true, "'' is not a valid integer value"},
        // DEC: characters 2 to 6, the device's bytes read as Windows-1250
        Answer{kVer, "V1.23 build 7", "1.23 ", true, ""}, Answer{kVer, "V", "", true, ""},
        Answer{kVer, "V1.2", "1.2", true, ""}, Answer{kVer, "V\xE1rv\xEDz", "árvíz", true, ""},
        Answer{kVer, "V\x8A\xF5\xFB\x80!", "Šőű€!", true, ""}),
    test_support::PrintedName());

TEST(Decoder, BeforeTheFirstCommandEveryLineIsIgnored) {
  HeadlessConsole console;
  console.ui.edtRecieve.SetText("x");
  for (const char* line : {"*", "00FF", "bad"}) console.form->ProcessAnswer(line);
  EXPECT_EQ(console.ui.edtRecieve.Text(), "x");
  EXPECT_EQ(console.ui.mmRecieve.Lines(), std::vector<std::string>{});
}

// A console in confirmed service mode that has sent ":ADC<input>;".
struct AfterAdc : HeadlessConsole {
  explicit AfterAdc(const std::string& input) {
    ui.chkTcp.Click();
    ui.chkService.Click();
    port.Receive("SS\r\n");
    ui.loop.RunPending();
    ui.cbCmd.Pick(kAdc);
    ui.cbParam.Type(input);
    ui.btnSend.Click();
  }
};

// End to end on the virtual clock: send, answer, log; a refused press leaves
// an empty prefix for a late answer.
// Only CR LF ends an answer line; a lone CR or LF inside one is the
// device's character, kept in the answer field and written visibly in the
// log, so that one answer stays one log entry.
TEST(Decoder, ALoneCrOrLfInAnAnswerIsWrittenOutInItsLogEntry) {
  struct Case {
    std::string line, field, log;
  };
  const Case cases[] = {{"V1\n2.3", "1\n2.3", ":VER;: 1<LF>2.3"},
                        {"V4\r5.6", "4\r5.6", ":VER;: 4<CR>5.6"},
                        {"V\n\r\n\r", "\n\r\n\r", ":VER;: <LF><CR><LF><CR>"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    HeadlessConsole console;
    console.form->LastCmdIndex = kVer;
    console.form->LastCmdText = ":VER;";
    console.form->ProcessAnswer(c.line);
    EXPECT_EQ(console.ui.edtRecieve.Text(), c.field);
    EXPECT_EQ(console.ui.mmRecieve.Lines(), std::vector<std::string>{c.log});
  }
}

TEST(Decoder, AnswersAfterACommandAreLoggedEachTimeWithTheCommandText) {
  AfterAdc console("2");
  auto& ui = console.ui;
  console.port.Receive("00FF\r\n0010\r\n");
  ui.loop.RunPending();
  EXPECT_EQ(ui.mmRecieve.Lines(), (std::vector<std::string>{":ADC2;: 255", ":ADC2;: 16"}));

  ui.cbParam.Type("2 ");
  ui.btnSend.Click();  // refused: "Hibás szám!"
  console.port.Receive("0001\r\n");
  ui.loop.RunPending();
  EXPECT_EQ(ui.mmRecieve.Lines().back(), ": 1");
}

// Whoever listens hears each answer the field shows as a number, a
// refusal, or neither (a text, a confirmation); a line that fails to
// decode shows nothing and tells nothing.
TEST(Decoder, EachAnswerShownIsToldAsAReading) {
  struct Case {
    const char* code;
    const char* command;
    std::string line;
    std::optional<Reading> told;  // row and command as sent
  };
  const auto told = [](std::optional<std::int64_t> parameter, bool refused,
                       std::optional<std::int32_t> value) {
    Reading r;
    r.parameter = parameter;
    r.refused = refused;
    r.value = value;
    return std::optional<Reading>(r);
  };
  const Case cases[] = {
      {"ADC", ":ADC2;", "2AB", told(2, false, 683)},
      {"ADC", ":ADC 3;", "0", told(3, false, 0)},
      {"ADC", ":ADC$3;", "*", told(3, true, std::nullopt)},
      {"GDN", ":GDN;", "FFFFFFFF", told(std::nullopt, false, -1)},
      {"VDD", ":VDD;", "ce4", told(std::nullopt, false, 3300)},
      {"VER", ":VER;", "V1.07", told(std::nullopt, false, std::nullopt)},
      {"GP", ":GP;", "0A?3?2?05", told(std::nullopt, false, std::nullopt)},
      {"CH", ":CH05;", "whatever", told(5, false, std::nullopt)},
      {"ADC", ":ADC1;", "zz", std::nullopt},
      {"GP", ":GP;", "0A?8?2?05", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.line);
    HeadlessConsole console;
    ConsoleState& state = *console.form;
    state.ParamKinds = CatalogueParamKinds();
    state.LastCmdIndex = CommandRow(c.code);
    state.LastCmdText = c.command;
    std::vector<Reading> heard;
    console.form->SetOnReading([&](const Reading& r) { heard.push_back(r); });
    try {
      console.form->ProcessAnswer(c.line);
    } catch (const std::exception&) {
    }
    std::optional<Reading> expected = c.told;
    if (expected) {
      expected->row = state.LastCmdIndex;
      expected->command = c.command;
    }
    ASSERT_EQ(heard.size(), expected ? 1u : 0u);
    if (expected) {
      EXPECT_EQ(heard[0], *expected);
    }
  }
}

TEST(Reading, TheParameterSentIsReadAsItWasWritten) {
  const std::tuple<const char*, const char*, std::optional<std::int64_t>> cases[] = {
      {"ADC", ":ADC2;", 2},
      {"ADC", ":ADC 2;", 2},
      {"ADC", ":ADC$A;", 10},
      {"ADR", ":ADRFF;", 255},
      {"ADR", ":ADR0A;", 10},
      {"SDN", ":SDNFFFFFFFF;", -1},
      {"CH", ":CH16;", 16},
      {"BR", ":BR7;", 7},
      {"VDD", ":VDD;", std::nullopt},
      {"ADC", ":ADC;", std::nullopt},
      {"ADC", ":ADCx;", std::nullopt},
      {"ADC", "", std::nullopt},
      {"ADC", ":VDD2;", std::nullopt},
  };
  for (const auto& [code, command, parameter] : cases) {
    EXPECT_EQ(ParameterSent(CommandRow(code), command), parameter) << command;
  }
  EXPECT_EQ(ParameterSent(-1, ":ADC2;"), std::nullopt);
}

TEST(Reading, TheIdentifierIsGdnsNumberUnsigned) {
  Reading gdn;
  gdn.row = CommandRow("GDN");
  gdn.value = -1;
  EXPECT_EQ(IdentifierOf(gdn), "4294967295");
  gdn.value = 12648430;
  EXPECT_EQ(IdentifierOf(gdn), "12648430");
  Reading vdd = gdn;
  vdd.row = CommandRow("VDD");
  EXPECT_EQ(IdentifierOf(vdd), std::nullopt);
  gdn.value.reset();
  gdn.refused = true;
  EXPECT_EQ(IdentifierOf(gdn), std::nullopt);
}

TEST(Decoder, AFloodOfUndecodableLinesGivesOneReportAtATime) {
  AfterAdc console("1");
  auto& ui = console.ui;
  int open = 0;
  int deepest = 0;
  ui.presenter.whileOpen = [&] {
    deepest = std::max(deepest, ++open);
    ui.loop.Advance(50);  // the device goes on sending while the report is open
    --open;
  };
  for (int i = 0; i < 200; ++i) console.port.Receive("zz\r\n", i * 10);
  ui.loop.Advance(5000);
  EXPECT_EQ(deepest, 1);
  EXPECT_GE(ui.presenter.presented.size(), 2u);
  EXPECT_LT(ui.presenter.presented.size(), 200u);  // the rest summed up in the reports
}

TEST(DeviceText, EveryByteBecomesValidUtf8) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string text = DeviceTextToUtf8(all);
  // Every byte maps to one code point: count the UTF-8 lead bytes.
  int codePoints = 0;
  for (unsigned char c : text) codePoints += (c & 0xC0) != 0x80;
  EXPECT_EQ(codePoints, 256);
  EXPECT_EQ(DeviceTextToUtf8("\xC1\xC9\xCD\xD3\xD6\xD5\xDA\xDC\xDB"), "ÁÉÍÓÖŐÚÜŰ");
}

}  // namespace
}  // namespace zmt
