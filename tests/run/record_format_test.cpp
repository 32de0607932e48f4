// The three written forms of a record: what a machine and a spreadsheet read
// must survive any text a device or a file puts into a field.
#include "record/record_format.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zmt {
namespace {

RecordTime At(long long msSinceEpoch) {
  return RecordTime(std::chrono::milliseconds(msSinceEpoch));
}

class RecordFormat : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "Europe/Budapest", 1);
    tzset();
  }
  void TearDown() override {
    unsetenv("TZ");
    tzset();
  }
  Record gp_ = [] {
    Record r;
    r.device = "tcp:127.0.0.1:2301";
    r.label = "pad 1";
    r.address = 7;
    r.line = 3;
    r.command = ":GP;";
    r.raw = "07050307";
    r.answer = " Gépcím:7   Átvitel: 9600 ";
    r.expect = "address=7";
    r.elapsedMs = 12;
    return r;
  }();
};

TEST_F(RecordFormat, TimesAreLocalWithMillisecondsAndOffset) {
  // 2026-12-15 13:03:07.051 UTC is 14:03:07.051 in Budapest (winter, +01:00).
  const RecordTime time = At(1797339787051LL);
  EXPECT_EQ(ClockText(time), "14:03:07.051");
  EXPECT_EQ(IsoTimeText(time), "2026-12-15T14:03:07.051+01:00");
}

TEST_F(RecordFormat, JsonLineHoldsEveryField) {
  EXPECT_EQ(
      RecordJsonLine(gp_, At(1797339787051LL)),
      R"({"time":"2026-12-15T14:03:07.051+01:00","device":"tcp:127.0.0.1:2301",)"
      R"("label":"pad 1","address":7,"pass":1,"line":3,"event":"command",)"
      R"("command":":GP;",)"
      R"("raw":"07050307","raw_hex":"3037303530333037","answer":" Gépcím:7   Átvitel: 9600 ",)"
      R"("expect":"address=7","verdict":"ok","detail":"","elapsed_ms":12,"identifier":"",)"
      R"("measurement":null})");
}

// A step that measured carries its measurement and the device's identifier
// in every form; the CSV's earlier columns stay where they were.
TEST_F(RecordFormat, EveryFormCarriesTheMeasurementAndTheIdentifier) {
  Record r = gp_;
  r.identifier = "1234567";
  Measurement m;
  m.name = "Táp, bemenet";
  m.unit = "V";
  m.source = MeasurementSource::Operator;
  m.value = -0.25;
  m.low = 3.2;
  m.high = 3.4;
  m.outcome = Outcome::Fail;
  m.detail = "alacsony";
  m.line = 4;
  r.measurement = m;
  EXPECT_NE(RecordJsonLine(r, At(0)).find(
                R"("identifier":"1234567","measurement":{"name":"Táp, bemenet","unit":"V",)"
                R"("source":"operator","value":-0.25,"low":3.2,"high":3.4,"outcome":"fail",)"
                R"("detail":"alacsony","line":4,"pass":1}})"),
            std::string::npos)
      << RecordJsonLine(r, At(0));
  const std::string header = RecordCsvHeader();
  EXPECT_EQ(header.rfind("time,device,label,address,pass,line,event,command,raw,raw_hex,answer,"
                         "expect,verdict,detail,elapsed_ms,",
                         0),
            0u)
      << header;
  EXPECT_NE(header.find(",identifier,measurement_name,measurement_unit,measurement_source,"
                        "measurement_value,measurement_low,measurement_high,measurement_outcome"),
            std::string::npos)
      << header;
  const std::string csv = RecordCsvLine(r, At(0));
  EXPECT_NE(csv.find(",12,1234567,\"Táp, bemenet\",V,operator,-0.25,3.2,3.4,fail"),
            std::string::npos)
      << csv;
  EXPECT_NE(RecordTextLine(r, At(0)).find("(pad 1) #1234567  :GP;"), std::string::npos)
      << RecordTextLine(r, At(0));
  EXPECT_NE(RecordTextLine(r, At(0)).find("Táp, bemenet -0.25 V [3.2..3.4] NEM FELELT MEG"),
            std::string::npos)
      << RecordTextLine(r, At(0));
}

TEST_F(RecordFormat, HostileTextStaysOneValidRecord) {
  Record r = gp_;
  r.label =
      std::string("a\"b\\c\nd\x01\xFF", 9);  // quote, backslash, line break, control, no UTF-8
  r.raw = std::string("\x01\r", 2);
  const std::string json = RecordJsonLine(r, At(0));
  EXPECT_NE(json.find(R"("label":"a\"b\\c\u000ad\u0001�")"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("raw":null,"raw_hex":"010D")"), std::string::npos) << json;
  EXPECT_EQ(json.find('\n'), std::string::npos);

  const std::string text = RecordTextLine(r, At(0));
  EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  EXPECT_NE(text.find("(a\"b\\c d �)"), std::string::npos) << text;
}

TEST_F(RecordFormat, CsvQuotesWhatNeedsItAndKeepsFormulasAsText) {
  Record r = gp_;
  r.label = "=HYPERLINK(\"x\")";
  r.answer = "433,8";
  const std::string csv = RecordCsvLine(r, At(0));
  EXPECT_NE(csv.find(",\"'=HYPERLINK(\"\"x\"\")\","), std::string::npos) << csv;
  EXPECT_NE(csv.find(",\"433,8\","), std::string::npos) << csv;
  // As many fields as the header names, when quoted fields are taken whole.
  int fields = 1;
  bool quoted = false;
  for (const char ch : csv) {
    if (ch == '"') quoted = !quoted;
    if (ch == ',' && !quoted) ++fields;
  }
  int headerFields = 1;
  for (const char ch : RecordCsvHeader()) headerFields += ch == ',';
  EXPECT_EQ(fields, headerFields);
}

TEST_F(RecordFormat, CsvPassesNoDevicesEscapeSequenceToATerminal) {
  // A device that answers with ESC and BEL could retitle or repaint the
  // terminal of whoever looks at the CSV; line breaks stay, quoted.
  Record r = gp_;
  r.answer = "\x1B]0;x\x07\x1B[2J\t\x7F\xC3\xA1";
  r.detail = "egy\nkett\xC5\x91";
  const std::string csv = RecordCsvLine(r, At(0));
  EXPECT_NE(csv.find(", ]0;x  [2J  \xC3\xA1,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",\"egy\nkett\xC5\x91\","), std::string::npos) << csv;
}

TEST_F(RecordFormat, NoFormPassesC1ToATerminalAndRawHexKeepsTheBytes) {
  // The bytes Windows-1250 has no letter for come out of the code page as
  // C1 (U+0081 ... U+0098; U+0090 is DCS); the letter beside them stays.
  Record r = gp_;
  r.raw = "V\x81\x83\x88\x90\x98\xF5";
  r.answer = "\xC2\x81\xC2\x83\xC2\x88\xC2\x90\xC2\x98\xC5\x91";
  r.label =
      "a\xC2\x9B"
      "b";
  struct Form {
    std::string line;
    std::string answer;
  } forms[] = {
      {RecordJsonLine(r, At(0)), R"("answer":"\u0081\u0083\u0088\u0090\u0098)"
                                 "\xC5\x91\""},
      {RecordCsvLine(r, At(0)), ",     \xC5\x91,"},
      {RecordTextLine(r, At(0)), "       \xC5\x91  rendben"},
  };
  for (const Form& form : forms) {
    EXPECT_NE(form.line.find(form.answer), std::string::npos) << form.line;
    for (std::size_t i = 0; i + 1 < form.line.size(); ++i) {
      const auto lead = static_cast<unsigned char>(form.line[i]);
      const auto next = static_cast<unsigned char>(form.line[i + 1]);
      EXPECT_FALSE(lead == 0xC2 && next >= 0x80 && next <= 0x9F) << form.line;
    }
  }
  EXPECT_NE(forms[0].line.find(R"("raw_hex":"568183889098F5")"), std::string::npos)
      << forms[0].line;
}

TEST_F(RecordFormat, MaskedBytesAreStarsInRawHexAndRawIsNull) {
  Record r = gp_;
  r.raw = "AB\x13Z";
  r.rawMasked = {false, true, true, false};
  const std::string json = RecordJsonLine(r, At(0));
  EXPECT_NE(json.find(R"("raw":null,"raw_hex":"41****5A")"), std::string::npos) << json;
  EXPECT_NE(RecordCsvLine(r, At(0)).find(",,41****5A,"), std::string::npos);
}

// The answer to a yes-or-no question is kept as 1 or 0 and read as the
// word; a number typed against limits, or read from the device, stays one.
TEST(MeasurementText, AYesOrNoIsReadAsTheWordAndEveryOtherValueAsItsNumber) {
  struct Row {
    MeasurementSource source;
    double value;
    std::optional<double> low, high;
    const char* unit;
    const char* expected;
  };
  const Row rows[] = {
      {MeasurementSource::Operator, 0, {}, {}, "", "m nem"},
      {MeasurementSource::Operator, 1, {}, {}, "", "m igen"},
      {MeasurementSource::Operator, 1, 0.0, 1.0, "V", "m 1 V [0..1]"},
      {MeasurementSource::Operator, 0, 0.0, {}, "", "m 0 [0..]"},
      {MeasurementSource::Device, 0, {}, {}, "", "m 0"},
      {MeasurementSource::Device, 1, {}, {}, "counts", "m 1 counts"},
  };
  for (const Row& row : rows) {
    Measurement m;
    m.name = "m";
    m.source = row.source;
    m.value = row.value;
    m.low = row.low;
    m.high = row.high;
    m.unit = row.unit;
    EXPECT_EQ(MeasurementText(m), row.expected);
  }
}

TEST_F(RecordFormat, TextLineReadsAsTheOperatorSaysIt) {
  Record r = gp_;
  r.verdict = Verdict::Failed;
  r.detail = "várt: address=8, jött: 7";
  EXPECT_EQ(RecordTextLine(r, At(1797339787051LL)),
            "14:03:07.051  tcp:127.0.0.1:2301 (pad 1)  :GP;   Gépcím:7   Átvitel: 9600   "
            "NEM FELELT MEG: várt: address=8, jött: 7");
}

// A detail of several lines (what ended the link, where, why, what now)
// keeps its lines apart on the one line, or the system's words run into the
// next sentence.
TEST_F(RecordFormat, TextLineKeepsTheLinesOfADetailApart) {
  Record r = gp_;
  r.verdict = Verdict::LinkLost;
  r.detail = "A TCP/IP kapcsolat megszakadt.\nA rendszer üzenete: closed\r\na kapcsolat megszakadt";
  const std::string text = RecordTextLine(r, At(0));
  EXPECT_NE(text.find(": A TCP/IP kapcsolat megszakadt. | A rendszer üzenete: closed | a kapcsolat "
                      "megszakadt"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace zmt
