// The plan's statements in a script: named measurements, the identity
// steps, the operator's questions, the plan's name and rules; each error
// with its line, in Hungarian.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/integer_text.h"
#include "script/script.h"

namespace zmt {
namespace {

std::string Limits(const MeasureRule& m) {
  return m.name + "|" + m.unit + "|" + DecimalFractionText(m.low) + "|" +
         DecimalFractionText(m.high);
}

// One line per step, with what the plan language added to it.
std::string Described(const Step& step) {
  // The line number leads, so one string comparison also proves that each step remembers where it
  // stood in the source.
  std::string text = std::to_string(step.line) + " ";
  if (const auto* command = std::get_if<CommandStep>(&step.what)) {
    text += command->command.wire;
    // At most one of these two parts shows up for a parsed script, since the parser refuses expect
    // after measure.
    if (command->measure) text += " measure " + Limits(*command->measure);
    if (command->expect) text += " expect " + command->expect->written;
  } else if (const auto* wait = std::get_if<WaitStep>(&step.what)) {
    text += "wait " + std::to_string(wait->ms);
  } else if (std::holds_alternative<IdentifyStep>(step.what)) {
    text += "identify";
  } else if (const auto* assign = std::get_if<AssignStep>(&step.what)) {
    text += assign->source == AssignStep::Source::Counter
                ? "assign counter " + assign->path
                : "assign ask " + assign->question + " " + std::to_string(assign->timeoutMs);
  } else {
    // The last branch assumes that only AskStep is left. std::get throws std::bad_variant_access
    // for another alternative, so a new kind of step needs its own branch above.
    const auto& ask = std::get<AskStep>(step.what);
    text +=
        ask.kind == AskStep::Kind::YesNo ? "ask yesno " : "ask value " + Limits(ask.measure) + " ";
    text += ask.question + " " + std::to_string(ask.timeoutMs);
  }
  return text;
}

// Unwraps a parse that should succeed. GoogleTest's ASSERT macros need a void function, so an
// error is recorded with ADD_FAILURE and an empty Script is returned.
Script Parsed(const std::variant<Script, ScriptError>& parsed) {
  if (const auto* error = std::get_if<ScriptError>(&parsed)) {
    ADD_FAILURE() << ErrorText(*error);
    return {};
  }
  return std::get<Script>(parsed);
}

const char* kPlan =
    "# commissioning with the operator\n"
    "plan \"Gyártási ellenőrzés 2\"   # the name\n"
    "RECONNECT\n"
    "identify\n"
    "VDD measure \"Tápfeszültség\" mV 3000..3600\n"
    "ADC 1 Measure \"ADC 1\" counts 100..900\n"
    "adc 2 measure Bemenet2 °C -10,5..+40.25 # after\n"
    "assign counter \"/srv/zmt/gyári szám.txt\"\n"
    "assign counter /tmp/szamlalo\n"
    "assign ask \"Olvassa be a vonalkódot\" timeout 3600\n"
    "ask yesno \"Világít a LED?\" timeout 60\n"
    "CR expect ok\n"
    "ask value \"Kimenő teljesítmény\" dBm 8..12 \"Mennyi a mért # teljesítmény?\" timeout 120\n"
    "ask yesno Kész?\n"
    "gdn measure Azonosító counts 0..4294967295\n";

TEST(PlanScript, ReadsEveryStatementIntoItsStep) {
  const Script script = Parsed(ParseScript(kPlan));
  EXPECT_EQ(script.name, "Gyártási ellenőrzés 2");
  EXPECT_TRUE(script.reconnect);
  std::vector<std::string> steps;
  for (const Step& step : script.steps) steps.push_back(Described(step));
  EXPECT_EQ(steps, (std::vector<std::string>{
                       "4 identify",
                       "5 :VDD; measure Tápfeszültség|mV|3000|3600",
                       "6 :ADC1; measure ADC 1|counts|100|900",
                       "7 :ADC2; measure Bemenet2|°C|-10.5|40.25",
                       "8 assign counter /srv/zmt/gyári szám.txt",
                       "9 assign counter /tmp/szamlalo",
                       "10 assign ask Olvassa be a vonalkódot 3600000",
                       "11 ask yesno Világít a LED? 60000",
                       "12 :CR; expect ok",
                       "13 ask value Kimenő teljesítmény|dBm|8|12 Mennyi a mért # teljesítmény? "
                       "120000",
                       "14 ask yesno Kész? 300000",
                       "15 :GDN; measure Azonosító|counts|0|4294967295",
                   }));
  const auto& vdd = std::get<CommandStep>(script.steps[1].what);
  // Besides the parsed bounds, the rule keeps the limits exactly as typed.
  EXPECT_EQ(vdd.measure->written, "3000..3600");
}

TEST(PlanScript, AScriptWithoutPlanStatementsHasNoNameAndNoReconnect) {
  // VER is the second statement and so steps[1]; its expected text must keep both quote
  // characters, unlike the quoted names and questions of the plan statements.
  const Script script = Parsed(ParseScript("GP\nVER expect \"01.07\"\n"));
  EXPECT_EQ(script.name, "");
  EXPECT_FALSE(script.reconnect);
  // A quote in an older statement is still a byte of its word.
  EXPECT_EQ(std::get<CommandStep>(script.steps[1].what).expect->text, "\"01.07\"");
}

TEST(PlanScript, ErrorsNameTheirLineInHungarian) {
  struct Case {
    std::string text;
    int line;
    // Only the start of the message is compared, so a case may stop before the advice that
    // follows. A case that ends in a full stop usually spells out its whole sentence.
    std::string message;
  };
  // Both unknown-unit cases share this list, so a unit added to the parser's message must be added
  // here too.
  const std::string units =
      "ismert mértékegységek: mV, V, mA, A, dBm, dB, Hz, kHz, MHz, counts, °C, %, s, ms.";
  // Units are case-sensitive: mV is known, mv is not. Equal care goes to order: ADC without its
  // parameter is reported as such even though a measure follows, so "measure" is not swallowed as
  // the parameter. The timeout cases sit just outside the range, at 0 and 3601, and 1.5 shows that
  // fractions are refused. Faulty limits get the same wording under measure and ask, each with its
  // own statement's prefix. Cases with a leading GP line prove that the error carries the line of
  // the fault and not simply 1.
  const Case cases[] = {
      {"GP\nVDD measure Tápfeszültség mv 3000..3600", 2,
       "measure: ismeretlen mértékegység: „mv”; " + units},
      {"ask value P W 1..2 \"?\"", 1, "ask: ismeretlen mértékegység: „W”; " + units},
      {"VDD measure Táp mV 3600..3000", 1,
       "measure: „3600..3000” fordított határok: az alsó határ (elöl) nem lehet nagyobb"},
      {"VDD measure Táp mV 3000-3600", 1, "measure: „3000-3600” nem jó határ; két szám kell"},
      {"VDD measure Táp mV 1,..2", 1, "measure: „1,..2” nem jó határ;"},
      {"VDD measure Táp mV 1..2,5,5", 1, "measure: „1..2,5,5” nem jó határ;"},
      {"VDD measure Táp mV ..2", 1, "measure: „..2” nem jó határ;"},
      {"VDD measure Táp mV", 1, "measure: név, mértékegység és határok kellenek utána"},
      {"VDD measure \"\" mV 1..2", 1, "measure: üres szöveg;"},
      {"VDD measure Táp mV 1..2 expect ok", 1, "measure: a mérés maga ellenőrzi a határokat"},
      {"VDD measure Táp mV 1..2 x", 1, "measure: fölösleges szó a sor végén: „x”."},
      {"VER measure Verzió counts 1..2", 1,
       "measure: csak számot adó válasz mérhető; mérhető parancsok: ADC, GDN, VDD."},
      {"GP measure A counts 1..2", 1, "measure: csak számot adó válasz mérhető;"},
      {"ADC measure A counts 1..2", 1, "ADC: hiányzik a paraméter;"},
      {"ADC 9 measure A counts 1..2", 1, "ADC: „9” kívül esik a parancs tartományán;"},
      {"VDD measure \"Táp mV 1..2", 1, "hiányzik a záró idézőjel"},
      {"VDD measure \"Táp\"mV 1..2", 1, "a záró idézőjel után szóköz kell: „\"Táp\"m”."},
      {"GP\nplan Első", 2, "plan: a terv neve csak egyszer állhat, és az első lépés előtt."},
      {"plan A\nplan B\nGP", 2, "plan: a terv neve csak egyszer állhat"},
      {"plan", 1, "plan: hiányzik a terv neve"},
      {"plan A B", 1, "plan: fölösleges szó a sor végén: „B”."},
      {"GP\nreconnect", 2, "reconnect: csak egyszer állhat, és az első lépés előtt."},
      {"reconnect\nreconnect", 2, "reconnect: csak egyszer állhat"},
      {"reconnect now", 1, "reconnect: fölösleges szó a sor végén: „now”."},
      {"identify GDN", 1, "identify: utána nem állhat más: „GDN”."},
      {"assign", 1, "assign: utána counter FÁJL vagy ask \"KÉRDÉS\" állhat"},
      {"assign file /x", 1, "assign: utána counter FÁJL vagy ask"},
      {"assign counter /x /y", 1, "assign: fölösleges szó a sor végén: „/y”."},
      {"assign ask \"Vonalkód?\" timeout 0", 1,
       "timeout: 1 és 3600 közötti egész szám kell (másodperc), ez nem: „0”."},
      {"assign ask \"Vonalkód?\" timeout 3601", 1, "timeout: 1 és 3600 közötti egész szám kell"},
      {"ask yesno \"LED?\" timeout", 1, "timeout: hiányzik az idő;"},
      {"ask yesno \"LED?\" timeout 1.5", 1, "timeout: 1 és 3600 közötti"},
      {"ask yesno \"LED?\" 60", 1, "ask: fölösleges szó a sor végén: „60”."},
      {"ask yesno \"LED?\" timeout 60 s", 1, "ask: fölösleges szó a sor végén: „s”."},
      {"ask maybe \"LED?\"", 1, "ask: utána yesno \"KÉRDÉS\" vagy value NÉV EGYSÉG A..B"},
      {"ask value P dBm 8..12", 1, "ask: utána yesno \"KÉRDÉS\" vagy value"},
      {"ask value P dBm 12..8 \"Mennyi?\"", 1, "ask: „12..8” fordított határok"},
      {"ask yesno \"\"", 1, "ask: üres szöveg;"},
  };
  for (const Case& c : cases) {
    // Adds the script text to each failure inside this pass of the loop, since the checks below do
    // not name the case themselves.
    SCOPED_TRACE(c.text);
    const auto parsed = ParseScript(c.text);
    // Must be fatal, because std::get below would throw on a script that was accepted; it ends the
    // whole test, while the EXPECT checks let later cases run.
    ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed));
    const ScriptError& error = std::get<ScriptError>(parsed);
    EXPECT_EQ(error.line, c.line);
    EXPECT_TRUE(error.message.starts_with(c.message)) << error.message;
  }
}

TEST(PlanScript, OnlyAPlanNameIsNoScript) {
  // Both statements are valid, but neither makes a step, and a script without steps is an error.
  const auto parsed = ParseScript("plan A\nreconnect\n");
  ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed));
  EXPECT_EQ(std::get<ScriptError>(parsed).line, 0);
}

}  // namespace
}  // namespace zmt
