// Expectations: what a script may write after "expect", and how an answer
// line is judged against it.
#include "script/expectation.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "protocol/answer_decoder.h"
#include "protocol/catalogue.h"
#include "support/printed_name.h"

namespace zmt {
namespace {

using Kind = Expectation::Kind;

// One row of the Parse table. Leaving kind empty marks the words as refused, and text then holds
// the whole error message instead of an expected answer.
struct Written {
  std::string code;
  std::string words;
  // When parsed: kind, low..high, text, fields; else the error's message.
  std::optional<Kind> kind;
  std::int64_t low = 0, high = 0;
  std::string text;
  std::vector<std::pair<std::string, std::string>> fields = {};
  // The script's words with blanks cut from both ends only: " \tOK  " leaves "OK", case kept, and
  // the two spaces inside the GP row stay.
  std::string written = "";
};

void PrintTo(const Written& w, std::ostream* os) { *os << w.code << " expect '" << w.words << "'"; }

class Parse : public ::testing::TestWithParam<Written> {};

TEST_P(Parse, ReadsWhatTheScriptExpectsOrSaysWhatIsAllowed) {
  const Written& w = GetParam();
  const auto parsed = ParseExpectation(RowOf(w.code), w.words);
  if (!w.kind) {
    ASSERT_TRUE(std::holds_alternative<PlanError>(parsed));
    EXPECT_EQ(std::get<PlanError>(parsed).message, w.text);
    // Nothing further to compare: a refused row yields no Expectation, and the std::get below
    // would throw.
    return;
  }
  // Stops the test before std::get could throw on a refusal; the streamed message is evaluated
  // only when the assertion fails, so reading PlanError there is sound.
  ASSERT_TRUE(std::holds_alternative<Expectation>(parsed)) << std::get<PlanError>(parsed).message;
  const Expectation& e = std::get<Expectation>(parsed);
  EXPECT_EQ(e.kind, *w.kind);
  EXPECT_EQ(e.low, w.low);
  EXPECT_EQ(e.high, w.high);
  // For the other kinds the parsed text must be empty, so an ok, a range or fields never carry a
  // leftover text.
  EXPECT_EQ(e.text, *w.kind == Kind::Text ? w.text : "");
  // Compared as an ordered list of strings: fields keep the script's order and spelling, so "$07"
  // is not turned into 7.
  EXPECT_EQ(e.fields, w.fields);
  EXPECT_EQ(e.written, w.written);
}

// Ending shared by two GP refusals: no words at all, and a first word that is not key=value. After
// a good field, as in "address=7 ok", the message ends without it.
const std::string kGpAllowed =
    "állhat utána: ok, refused, mezők: address=… baud=… power=… channel=….";

// Accepted rows come first. "ok" and "refused" ignore case, while field names do not: "Baud" is
// unknown. A "$" marks hexadecimal, so "$10..$20" is 16 to 32, and equal ends such as -5..-5 are a
// valid range. A lone "3000" on ADC is a text, since only ".." makes a range. GP takes some or all
// of its fields, each once. A choice must be written as its list shows it, sign included:
// "power=+6" passes and "power=6" is refused. Messages are compared whole, so a change of wording
// must be made here too.
INSTANTIATE_TEST_SUITE_P(
    Table, Parse,
    ::testing::Values(
        Written{"ADR", "ok", Kind::Ok, 0, 0, "", {}, "ok"},
        Written{"VER", " \tOK  ", Kind::Ok, 0, 0, "", {}, "OK"},
        Written{"ADR", "refused", Kind::Refused, 0, 0, "", {}, "refused"},
        Written{"GP", "Refused", Kind::Refused, 0, 0, "", {}, "Refused"},
        Written{"ADC", "3000..3600", Kind::Range, 3000, 3600, "", {}, "3000..3600"},
        Written{"VDD", "$10..$20", Kind::Range, 16, 32, "", {}, "$10..$20"},
        Written{"GDN", "-5..-5", Kind::Range, -5, -5, "", {}, "-5..-5"},
        Written{"VER", "01.07", Kind::Text, 0, 0, "01.07", {}, "01.07"},
        Written{"VER", "árvíz", Kind::Text, 0, 0, "árvíz", {}, "árvíz"},
        Written{"ADC", "3000", Kind::Text, 0, 0, "3000", {}, "3000"},
        Written{"GP",
                "address=$07  baud=9600 power=+6 channel=434,7",
                Kind::Fields,
                0,
                0,
                "",
                {{"address", "$07"}, {"baud", "9600"}, {"power", "+6"}, {"channel", "434,7"}},
                "address=$07  baud=9600 power=+6 channel=434,7"},
        Written{
            "GP", "channel=433,1", Kind::Fields, 0, 0, "", {{"channel", "433,1"}}, "channel=433,1"},
        // Refused
        Written{"ADR", "", std::nullopt, 0, 0,
                "expect: hiányzik, mit vár; állhat utána: ok, refused, a válasz szövege."},
        Written{"ADC", " ", std::nullopt, 0, 0,
                "expect: hiányzik, mit vár; állhat utána: ok, refused, A..B tartomány, a válasz "
                "szövege."},
        Written{"GP", "", std::nullopt, 0, 0, "expect: hiányzik, mit vár; " + kGpAllowed},
        Written{"ADC", "3600..3000", std::nullopt, 0, 0,
                "expect: „3600..3000” nem jó tartomány; két egész szám kell, A..B, és A nem "
                "nagyobb B-nél."},
        Written{"ADC", "1..", std::nullopt, 0, 0,
                "expect: „1..” nem jó tartomány; két egész szám kell, A..B, és A nem nagyobb "
                "B-nél."},
        Written{"ADC", "1...2", std::nullopt, 0, 0,
                "expect: „1...2” nem jó tartomány; két egész szám kell, A..B, és A nem nagyobb "
                "B-nél."},
        Written{"VER", "1..2", std::nullopt, 0, 0,
                "expect: tartomány (A..B) csak ezek után állhat: ADC, GDN, VDD."},
        Written{"ADR", "address=7", std::nullopt, 0, 0,
                "expect: mezők (kulcs=érték) csak ezek után állhatnak: GP."},
        Written{"VER", "01.07 x", std::nullopt, 0, 0,
                "expect: egyetlen szó állhat itt, nem több: „01.07 x”; állhat utána: ok, "
                "refused, a válasz szövege."},
        Written{"GP", "Rendben", std::nullopt, 0, 0,
                "expect: nem kulcs=érték alakú: „Rendben”; " + kGpAllowed},
        Written{"GP", "address=7 ok", std::nullopt, 0, 0, "expect: nem kulcs=érték alakú: „ok”."},
        Written{"GP", "speed=9600", std::nullopt, 0, 0,
                "expect: ismeretlen mező: „speed=9600”; ismert mezők: address, baud, power, "
                "channel."},
        Written{"GP", "Baud=9600", std::nullopt, 0, 0,
                "expect: ismeretlen mező: „Baud=9600”; ismert mezők: address, baud, power, "
                "channel."},
        Written{"GP", "baud=9600 power=+6 baud=300", std::nullopt, 0, 0,
                "expect: kétszer szerepel a mező: „baud”."},
        Written{"GP", "address=x", std::nullopt, 0, 0,
                "expect: az address értéke nem egész szám: „address=x”."},
        Written{"GP", "power=6", std::nullopt, 0, 0,
                "expect: nem választható érték: „power=6”; választható: -10; -2; +6; +10."},
        // A choice's index is no text of it.
        Written{"GP", "baud=5", std::nullopt, 0, 0,
                "expect: nem választható érték: „baud=5”; választható: 300; 600; 1200; 2400; "
                "4800; 9600; 19200; 38400."}),
    test_support::PrintedName());

// One row of the Judge table. No line and "*" are different cases: the first means silence, the
// second a refusal by the device.
struct Judged {
  std::string code;
  std::string expect;
  std::optional<std::string> line;  // nothing: no answer came
  std::string mismatch;             // empty: the expectation holds
};

// Quotes keep an empty answer, printed as '', apart from a missing one, printed as (none).
void PrintTo(const Judged& j, std::ostream* os) {
  *os << j.code << " expect " << j.expect << " <- " << (j.line ? "'" + *j.line + "'" : "(none)");
}

class Judge : public ::testing::TestWithParam<Judged> {};

TEST_P(Judge, SaysWhatWasExpectedAndWhatCame) {
  const Judged& j = GetParam();
  const int row = RowOf(j.code);
  // Each row's expectation has to parse; if it does not, std::get throws and the test fails here,
  // before anything is judged.
  const auto e = std::get<Expectation>(ParseExpectation(row, j.expect));
  const auto said = Mismatch(e, row, j.line, CatalogueParamKinds());
  // Mismatch returns no value when the expectation holds, which value_or turns into the table's
  // empty string.
  EXPECT_EQ(said.value_or(""), j.mismatch);
}

// Start of each message when "ok" is not met; what came instead, a refusal, silence or an
// unreadable answer, is appended.
const std::string kNotRefused = "várt: válasz, nem elutasítás, jött: ";

// Numeric answers are read as hexadecimal: 0BB8 is 3000 and 0E10 is 3600, the two ends of the
// range, while 0B86 is 2950 and falls below it. FFFFFFFF is -1 as a signed 32-bit value, so it
// lies in -1..0. Messages give range ends in decimal, "$FF" as 255. VER drops the first character
// and keeps five: "V1.23 build" becomes "1.23 " with its blank, which differs from "1.23". In a GP
// answer 0A is address 10, and index 3 is baud 2400. Differing fields are listed in the script's
// order and matching ones left out.
INSTANTIATE_TEST_SUITE_P(
    Table, Judge,
    ::testing::Values(
        Judged{"ADR", "ok", "whatever", ""}, Judged{"ADC", "ok", "0BB8", ""},
        Judged{"ADR", "ok", "*", kNotRefused + "elutasítás (*)"},
        Judged{"ADR", "ok", std::nullopt, kNotRefused + "nem jött válasz"},
        // An answer the window could not show is no good answer.
        Judged{"ADC", "ok", "zz",
               kNotRefused + "olvashatatlan válasz „zz”: '$zz' is not a valid integer value"},
        Judged{"GP", "ok", "0A?8?2?05",
               kNotRefused + "olvashatatlan válasz „0A?8?2?05”: List index out of bounds (8)"},
        Judged{"ADR", "refused", "*", ""},
        Judged{"ADR", "refused", "**", "várt: elutasítás (*), jött: „**”"},
        Judged{"ADR", "refused", std::nullopt, "várt: elutasítás (*), jött: nem jött válasz"},
        // Range: inclusive, on the two's complement of the answer.
        Judged{"ADC", "3000..3600", "0BB8", ""}, Judged{"ADC", "3000..3600", "0e10", ""},
        Judged{"ADC", "3000..3600", "0B86", "várt: 3000..3600, jött: 2950"},
        Judged{"ADC", "3000..3600", "0E11", "várt: 3000..3600, jött: 3601"},
        Judged{"VDD", "-1..0", "FFFFFFFF", ""},
        Judged{"VDD", "0..$FF", "100", "várt: 0..255, jött: 256"},
        Judged{"GDN", "1..2", "*", "várt: 1..2, jött: elutasítás (*)"},
        Judged{"GDN", "1..2", "1\xE9",
               "várt: 1..2, jött: olvashatatlan válasz „1é”: '$1é' is not a valid integer value"},
        // Text: the decoded text exactly, the device's bytes read as Windows-1250.
        Judged{"VER", "01.07", "V01.07", ""}, Judged{"VER", "árvíz", "V\xE1rv\xEDz", ""},
        Judged{"VER", "01.07", "V01.08", "várt: „01.07”, jött: „01.08”"},
        Judged{"VER", "1.23", "V1.23 build", "várt: „1.23”, jött: „1.23 ”"},
        Judged{"ADR", "Rendben", "x", ""},
        // A lone CR or LF of the device is written out: a mismatch is one line.
        Judged{"VER", "01.07", "V01\r\n7", "várt: „01.07”, jött: „01<CR><LF>7”"},
        Judged{"ADR", "refused", "a\nb", "várt: elutasítás (*), jött: „a<LF>b”"},
        Judged{
            "ADC", "ok", "1\r2",
            kNotRefused + "olvashatatlan válasz „1<CR>2”: '$1<CR>2' is not a valid integer value"},
        Judged{"VER", "01.07", std::nullopt, "várt: „01.07”, jött: nem jött válasz"},
        // Fields: each one that differs is named.
        Judged{"GP", "address=$0A baud=2400 power=+6 channel=433,6", "0A?3?2?05", ""},
        Judged{"GP", "address=10", "0A,7,3,16", ""},
        Judged{"GP", "channel=434,7 address=7 baud=2400 power=-10", "0A?3?2?05",
               "várt: channel=434,7, jött: channel=433,6; várt: address=7, jött: address=10; "
               "várt: power=-10, jött: power=+6"},
        Judged{"GP", "address=7", "*", "várt: address=7, jött: elutasítás (*)"},
        Judged{"GP", "channel=434,7", "0A?3?2?17",
               "várt: channel=434,7, jött: olvashatatlan válasz „0A?3?2?17”: List index out of "
               "bounds (17)"}),
    test_support::PrintedName());

// The address is hexadecimal, FF being 255; the other three are decimal indexes into lists counted
// from 0. Baud 7 is therefore the eighth entry, 38400, power 3 the fourth, +10, and channel 16
// gives 434,7. Both "," and "?" are accepted between the fields.
TEST(ParameterRecord, GivesEachFieldAndFailsOnTheFirstBadOneFromTheLeft) {
  const ParamKindList& kinds = CatalogueParamKinds();
  const ParameterRecordFields fields = DecodeParameterRecord("FF,7,3,16", kinds);
  EXPECT_EQ(fields.address, 255);
  EXPECT_EQ(fields.baud, "38400");
  EXPECT_EQ(fields.power, "+10");
  EXPECT_EQ(fields.channel, "434,7");
  // The baud index is out of its list before the power is read at all.
  EXPECT_THROW(DecodeParameterRecord("0A?8?x?05", kinds), ListIndexError);
  // Here the address itself is no number and the baud index 8 is out of its list as well;
  // ConvertError rather than ListIndexError shows that the address was read first.
  EXPECT_THROW(DecodeParameterRecord("GG?8?2?05", kinds), ConvertError);
}

}  // namespace
}  // namespace zmt
