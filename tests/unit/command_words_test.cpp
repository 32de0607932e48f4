// Command words: what a script or a command line names, against what the
// window writes for the same command and parameter.
#include "script/command_words.h"

#include <gtest/gtest.h>

#include "core/integer_text.h"
#include "protocol/catalogue.h"
#include "protocol/composer.h"
#include "support/printed_name.h"

namespace zmt {
namespace {

// One call of PlanCommand and its outcome. A missing parameter and an empty one are different
// inputs: "GP" with nullopt is planned, while "VDD" with "" is refused because something, though
// empty, follows the code.
struct Words {
  std::string code;
  std::optional<std::string> parameter;
  std::string wire;   // empty: refused
  std::string error;  // the message when refused
};

// Quotes both words so that an empty parameter, '', can be told from an absent one, (none), in a
// failure.
void PrintTo(const Words& w, std::ostream* os) {
  *os << "'" << w.code << "' " << (w.parameter ? "'" + *w.parameter + "'" : "(none)");
}

class Plan : public ::testing::TestWithParam<Words> {};

TEST_P(Plan, GivesTheWindowsWireTextOrSaysWhatIsAllowed) {
  const Words& w = GetParam();
  const auto planned = PlanCommand(w.code, w.parameter);
  if (w.wire.empty()) {
    // Asserted first, since std::get on the other alternative would throw and hide which case
    // failed.
    ASSERT_TRUE(std::holds_alternative<PlanError>(planned));
    EXPECT_EQ(std::get<PlanError>(planned).message, w.error);
  } else {
    // The streamed message is evaluated only when the assertion fails, and then planned holds the
    // PlanError, so this std::get is valid exactly where it runs.
    ASSERT_TRUE(std::holds_alternative<PlannedCommand>(planned))
        << std::get<PlanError>(planned).message;
    EXPECT_EQ(std::get<PlannedCommand>(planned).wire, w.wire);
    // The codes in the table come in any case, "vEr" for one, so the expected row needs the lookup
    // that folds case; CommandRow would give -1.
    EXPECT_EQ(std::get<PlannedCommand>(planned).row, CommandRowAnyCase(w.code));
  }
}

// The tail shared by the refusals for PW, pairing each index with its text. It shows why "6" is
// refused: the text is "+6", and the highest index is 3.
const std::string kPowers =
    "választható (a szöveg vagy a sorszáma): 0 = -10; 1 = -2; 2 = +6; 3 = +10.";
const std::string kAdrRange = "egész szám kell (0-255).";

// Some rows traced: "$10" and "16" are the same number, hence ":ADR10;" for both. SDN's "-1"
// becomes its 32-bit pattern, FFFFFFFF, but ADR's "-1" is out of 0-255 and refused. For PW, "-2"
// is the text at index 1 and gives ":PW1;", "2" matches no text and is taken as an index, giving
// ":PW2;", and "+2" is neither a text nor plain digits. Leading zeros in an index are accepted:
// "007" is channel 7.
INSTANTIATE_TEST_SUITE_P(
    Table, Plan,
    ::testing::Values(
        // Value: any integer text, written as the window writes it.
        Words{"ADR", "$10", ":ADR10;", ""}, Words{"adr", "16", ":ADR10;", ""},
        Words{"ADR", "0", ":ADR00;", ""}, Words{"ADR", "255", ":ADRFF;", ""},
        Words{"SDN", "-1", ":SDNFFFFFFFF;", ""}, Words{"Sdn", "$FFFFFFFF", ":SDNFFFFFFFF;", ""},
        Words{"SDN", "0x12345678", ":SDN12345678;", ""}, Words{"ADC", "1", ":ADC1;", ""},
        Words{"ADC", "$1", ":ADC$1;", ""},  // DEC: as typed
        // No parameter
        Words{"gp", std::nullopt, ":GP;", ""}, Words{"vEr", std::nullopt, ":VER;", ""},
        Words{"CR", std::nullopt, ":CR;", ""},
        // List: the text first, then the index in plain digits
        Words{"Ch", "16", ":CH16;", ""}, Words{"CH", "434,7", ":CH16;", ""},
        Words{"CH", "0", ":CH00;", ""}, Words{"CH", "007", ":CH07;", ""},
        Words{"BR", "9600", ":BR5;", ""}, Words{"pw", "+6", ":PW2;", ""},
        Words{"PW", "-2", ":PW1;", ""}, Words{"PW", "2", ":PW2;", ""},
        // Refused
        Words{"XYZ", "1", "",
              "Ismeretlen parancs: „XYZ”. Ismert parancsok: ADC, ADR, BR, CH, CR, GDN, GP, PW, "
              "SDN, VDD, VER."},
        Words{"", std::nullopt, "",
              "Ismeretlen parancs: „”. Ismert parancsok: ADC, ADR, BR, CH, CR, GDN, GP, PW, SDN, "
              "VDD, VER."},
        Words{"GPX", std::nullopt, "",
              "Ismeretlen parancs: „GPX”. Ismert parancsok: ADC, ADR, BR, CH, CR, GDN, GP, PW, "
              "SDN, VDD, VER."},
        Words{"ADR", std::nullopt, "", "ADR: hiányzik a paraméter; " + kAdrRange},
        Words{"sdn", std::nullopt, "",
              "SDN: hiányzik a paraméter; egész szám kell (0-4.294 mlrd.)."},
        Words{"PW", std::nullopt, "", "PW: hiányzik a paraméter; " + kPowers},
        Words{"GP", "1", "", "GP: ennek a parancsnak nincs paramétere, mégis áll utána: „1”."},
        Words{"VDD", "", "", "VDD: ennek a parancsnak nincs paramétere, mégis áll utána: „”."},
        Words{"PW", "4", "", "PW: „4” nem választható; " + kPowers},
        Words{"PW", "6", "", "PW: „6” nem választható; " + kPowers},
        Words{"PW", "+2", "", "PW: „+2” nem választható; " + kPowers},
        Words{"PW", "", "", "PW: „” nem választható; " + kPowers},
        Words{"PW", "$2", "", "PW: „$2” nem választható; " + kPowers},
        Words{"PW", "99999999999999999999", "",
              "PW: „99999999999999999999” nem választható; " + kPowers},
        Words{"ADR", "x", "", "ADR: „x” nem egész szám; " + kAdrRange},
        // Beyond the range the composer would wrap: ":ADR100;", ":ADRFFFFFFFF;".
        Words{"ADR", "256", "", "ADR: „256” kívül esik a parancs tartományán; " + kAdrRange},
        Words{"ADR", "-1", "", "ADR: „-1” kívül esik a parancs tartományán; " + kAdrRange},
        Words{"ADR", "$100", "", "ADR: „$100” kívül esik a parancs tartományán; " + kAdrRange},
        Words{"ADC", "4", "", "ADC: „4” kívül esik a parancs tartományán; egész szám kell (0-3)."},
        Words{"ADC", "-1", "",
              "ADC: „-1” kívül esik a parancs tartományán; egész szám kell (0-3)."},
        Words{"ADR", "1.5", "", "ADR: „1.5” nem egész szám; " + kAdrRange},
        // A control character, C1 too (CSI), is quoted as a blank: the
        // message goes to a terminal.
        Words{"ADR", "\x1B[2J", "", "ADR: „ [2J” nem egész szám; " + kAdrRange},
        Words{"ADR",
              "\xC2\x9B"
              "2J",
              "", "ADR: „ 2J” nem egész szám; " + kAdrRange},
        Words{"X\xC2\x9B", std::nullopt, "",
              "Ismeretlen parancs: „X ”. Ismert parancsok: ADC, ADR, BR, CH, CR, GDN, GP, PW, "
              "SDN, VDD, VER."},
        // Past 32 bits in decimal: the window refuses it too; $FFFFFFFF or -1 is the way.
        Words{"SDN", "4294967295", "",
              "SDN: „4294967295” nem egész szám; egész szám kell (0-4.294 mlrd.)."}),
    test_support::PrintedName());

// Compares the planner with the composer itself instead of with written-out texts, so the two
// cannot drift apart for any choice in the catalogue, including one added later.
TEST(Plan, EveryChoiceByTextAndByIndexIsWhatTheWindowWritesForIt) {
  const ParamKindList& kinds = CatalogueParamKinds();
  int checked = 0;
  for (int row = 0; row < kCommandCount; ++row) {
    const Command& command = Commands[static_cast<std::size_t>(row)];
    // Only list commands have choices to walk through; typed values are covered by the table
    // above.
    if (command.paramKind != ParameterKind::List) continue;
    for (std::size_t i = 0; i < command.choices.size(); ++i) {
      const int index = static_cast<int>(i);
      // The typed text stays empty because a list command is composed from the index alone. The
      // result is dereferenced unchecked, which relies on the composer accepting an index taken
      // from the command's own choices.
      const std::string window =
          *ComposeCommand(row, kinds[static_cast<std::size_t>(row)], "", index);
      // Both spellings must lead to the same command: for channel index 9, "434,0" and "9" each
      // have to give ":CH09;".
      for (const std::string& parameter : {std::string(command.choices[i]), DecimalText(index)}) {
        SCOPED_TRACE(std::string(command.code) + " " + parameter);
        const auto planned = PlanCommand(command.code, parameter);
        ASSERT_TRUE(std::holds_alternative<PlannedCommand>(planned));
        // Compares the row along with the wire text, so a plan with the right text filed under
        // another command fails too.
        EXPECT_EQ(std::get<PlannedCommand>(planned), (PlannedCommand{row, window}));
        ++checked;
      }
    }
  }
  // Guards against loops that check too little, or nothing, and still pass: BR has 8 choices, CH
  // 17 and PW 4, each tried by text and by index, 58 in all. Adding a choice means changing this
  // sum.
  EXPECT_EQ(checked, 2 * (8 + 17 + 4));
}

// Words are read left to right, and the code alone decides whether the next word belongs to it. In
// the second case "ch" takes "16", "GP" takes nothing, "adr" takes "$10" and "vdd" nothing, so six
// words make four commands. An empty list is valid and plans no commands.
TEST(PlanWords, EachCodeTakesTheNextWordOnlyWhenItHasAParameter) {
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> wires;
    std::string error;
  };
  // An empty error marks a case that must succeed; otherwise it holds just the beginning of the
  // message. One bad word refuses the whole list: in {"GP", "CH"} the sound "GP" is not returned,
  // only the error about "CH".
  const Case cases[] = {
      {{}, {}, ""},
      {{"ch", "16", "GP", "adr", "$10", "vdd"}, {":CH16;", ":GP;", ":ADR10;", ":VDD;"}, ""},
      {{"GP", "CH"}, {}, "CH: hiányzik a paraméter; választható (a szöveg vagy a sorszáma): "},
      // The word after ADR is its parameter, even when it names a command.
      {{"ADR", "GP"}, {}, "ADR: „GP” nem egész szám; "},
      // GP takes none, so "1" stands where a code should.
      {{"GP", "1"}, {}, "Ismeretlen parancs: „1”."},
  };
  for (const Case& c : cases) {
    // Names the word list in each failure below, as the cases share one test.
    SCOPED_TRACE(testing::PrintToString(c.words));
    const auto planned = PlanCommandWords(c.words);
    if (c.error.empty()) {
      ASSERT_TRUE(std::holds_alternative<std::vector<PlannedCommand>>(planned));
      std::vector<std::string> wires;
      for (const auto& p : std::get<std::vector<PlannedCommand>>(planned)) wires.push_back(p.wire);
      EXPECT_EQ(wires, c.wires);
    } else {
      ASSERT_TRUE(std::holds_alternative<PlanError>(planned));
      // Compares the beginning only, enough to show which word was blamed and why; the full
      // wording is pinned by the table for PlanCommand.
      EXPECT_TRUE(std::get<PlanError>(planned).message.starts_with(c.error))
          << std::get<PlanError>(planned).message;
    }
  }
}

}  // namespace
}  // namespace zmt
