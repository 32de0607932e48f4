/*
 * Checks the command catalogue from two sides: what the window presents after a pick in cbCmd, and
 * what lookups by row or by code return. The expected texts and lists are written out here instead
 * of being read from the catalogue, so a changed row fails. The row number ties everything
 * together: the position in cbCmd, in Commands and in CatalogueParamKinds() has to be the same
 * command. Tests that touch the window build a HeadlessConsole of their own, so no pick carries
 * over between them.
 */
#include "protocol/catalogue.h"

#include <gtest/gtest.h>

#include "support/headless_console.h"
#include "support/printed_name.h"

namespace zmt {
namespace {

using test_support::HeadlessConsole;

// Order counts in these lists, because a choice's position is its index: "300" at 0 is the text
// row 2 shows once picked, and "434,0" is kChannel[9].
const std::vector<std::string> kBaud{"300",  "600",  "1200",  "2400",
                                     "4800", "9600", "19200", "38400"};
const std::vector<std::string> kChannel{"433,1", "433,2", "433,3", "433,4", "433,5", "433,6",
                                        "433,7", "433,8", "433,9", "434,0", "434,1", "434,2",
                                        "434,3", "434,4", "434,5", "434,6", "434,7"};
const std::vector<std::string> kPower{"-10", "-2", "+6", "+10"};
const std::vector<std::string> kNone{};

struct Presented {
  int row;
  const char* caption;
  const char* lbCmd;
  const char* lbparam;
  bool enabled;
  ComboStyle style;
  const char* text;
  const std::vector<std::string>* items;
};

// Three shapes occur. A typed value has the box enabled, DropDown and empty; a choice has it
// enabled, DropDownList and showing the list's first entry; a command without a parameter has it
// disabled with "Nincs paraméter" as its text.
const Presented kRows[] = {
    {0, "ADC lekérdezés", "ADC", "0-3", true, ComboStyle::DropDown, "", &kNone},
    {1, "Gépcím beállítás", "ADR", "0-255", true, ComboStyle::DropDown, "", &kNone},
    {2, "Soros baudrate", "BR", "", true, ComboStyle::DropDownList, "300", &kBaud},
    {3, "RF csatorna", "CH", "", true, ComboStyle::DropDownList, "433,1", &kChannel},
    {4, "RF vivő bekapcsolás", "CR", "", false, ComboStyle::DropDown, "Nincs paraméter", &kNone},
    {5, "Azonosító lekérdezés", "GDN", "", false, ComboStyle::DropDown, "Nincs paraméter", &kNone},
    {6, "Paraméter lekérdezés", "GP", "", false, ComboStyle::DropDown, "Nincs paraméter", &kNone},
    {7, "RF adóteljesítmény", "PW", "", true, ComboStyle::DropDownList, "-10", &kPower},
    {8, "Azonosító beállítás", "SDN", "0-4.294 mlrd.", true, ComboStyle::DropDown, "", &kNone},
    {9, "Tápfeszültség lekérdezés", "VDD", "", false, ComboStyle::DropDown, "Nincs paraméter",
     &kNone},
    {10, "SW verzió lekérdezés", "VER", "", false, ComboStyle::DropDown, "Nincs paraméter", &kNone},
};

// googletest finds this by argument lookup and prints the code in place of the struct's raw bytes.
void PrintTo(const Presented& p, std::ostream* os) { *os << p.lbCmd; }

class CommandPresentation : public ::testing::TestWithParam<Presented> {};

TEST_P(CommandPresentation, PickingTheCommandPreparesItsParameterBox) {
  const Presented& p = GetParam();
  HeadlessConsole console;
  auto& ui = console.ui;
  // Leave something typed behind, so the pick must erase it.
  ui.cbParam.Type("123");

  ui.cbCmd.Pick(p.row);

  EXPECT_EQ(ui.cbCmd.Text(), p.caption);
  EXPECT_EQ(ui.lbCmd.Caption(), p.lbCmd);
  EXPECT_EQ(ui.lbparam.Caption(), p.lbparam);
  EXPECT_EQ(ui.cbParam.Enabled(), p.enabled);
  EXPECT_EQ(ui.cbParam.Style(), p.style);
  EXPECT_EQ(ui.cbParam.Text(), p.text);
  EXPECT_EQ(ui.cbParam.Items(), *p.items);
  // Only choice rows have a first entry to be selected; for the others the index is left
  // unchecked.
  if (!p.items->empty()) {
    EXPECT_EQ(ui.cbParam.ItemIndex(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(AllRows, CommandPresentation, ::testing::ValuesIn(kRows),
                         test_support::PrintedName());

TEST(Catalogue, CommandBoxListsTheCaptionsInCatalogueOrder) {
  HeadlessConsole console;
  const auto items = console.ui.cbCmd.Items();
  ASSERT_EQ(items.size(), static_cast<std::size_t>(kCommandCount));
  for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i], kRows[i].caption);
}

TEST(Catalogue, AListCommandPickedAgainStartsFromItsFirstChoice) {
  HeadlessConsole console;
  auto& ui = console.ui;
  ui.cbCmd.Pick(3);
  // 16 is the last of the seventeen channels, so a selection surviving the detour over row 0 could
  // not pass for the reset to 0.
  ui.cbParam.SetItemIndex(16);
  ASSERT_EQ(ui.cbParam.Text(), "434,7");
  ui.cbCmd.Pick(0);
  ui.cbCmd.Pick(3);
  EXPECT_EQ(ui.cbParam.ItemIndex(), 0);
  EXPECT_EQ(ui.cbParam.Text(), "433,1");
}

TEST(Catalogue, SelectingACommandByCodeDoesNotPresentIt) {
  HeadlessConsole console;
  console.ui.cbCmd.SetItemIndex(4);
  // "ADC" is row 0's code, shown from the start; unlike Pick, SetItemIndex leaves it standing
  // although row 4 is now selected.
  EXPECT_EQ(console.ui.lbCmd.Caption(), "ADC");
}

TEST(Catalogue, ParamKindsHoldTheChoiceListsAtTheirRows) {
  const ParamKindList& kinds = CatalogueParamKinds();
  // One table, made once: every caller reads the same rows.
  EXPECT_EQ(&kinds, &CatalogueParamKinds());
  // Asserted, not expected: the fixed rows indexed below must exist.
  ASSERT_EQ(kinds.size(), static_cast<std::size_t>(kCommandCount));
  EXPECT_EQ(kinds[2].choices, kBaud);
  EXPECT_EQ(kinds[3].choices, kChannel);
  EXPECT_EQ(kinds[7].choices, kPower);
  EXPECT_EQ(kinds[3].choices[9], "434,0");
  for (std::size_t row = 0; row < Commands.size(); ++row) {
    EXPECT_EQ(kinds[row].kind, Commands[row].paramKind);
  }
  // Only "VER" answers with the device's text.
  for (int i = 0; i < kCommandCount; ++i) {
    EXPECT_EQ(Commands[static_cast<std::size_t>(i)].answerFormat == AnswerFormat::Dec, i == 10);
  }
}

}  // namespace
TEST(Catalogue, ACommandIsFoundByItsExactCode) {
  for (int row = 0; row < kCommandCount; ++row) {
    EXPECT_EQ(CommandRow(Commands[static_cast<std::size_t>(row)].code), row);
  }
  EXPECT_EQ(RowOf("PW"), 7);
  // The wire's codes are upper case; a reader that wants any case folds first.
  for (const char* unknown : {"", "gp", "G", "GPX", "NORM", ":GP;"}) {
    EXPECT_EQ(CommandRow(unknown), -1) << unknown;
  }
  // The two lookups differ on an unknown code: CommandRow answers -1, RowOf throws.
  EXPECT_THROW(RowOf("XX"), std::out_of_range);
}

}  // namespace zmt
