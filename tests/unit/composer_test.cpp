// "Küldés": what goes on the wire for each command and parameter.
#include "protocol/composer.h"

#include <gtest/gtest.h>

#include "core/texts.h"
#include "support/headless_console.h"
#include "support/printed_name.h"

namespace zmt {
namespace {

using test_support::HeadlessConsole;

// A console with a link open and service mode confirmed by the device.
struct ReadyConsole : HeadlessConsole {
  ReadyConsole() {
    ui.chkTcp.Click();
    ui.chkService.Click();
    port.Receive("SS\r\n");
    ui.loop.RunPending();
    port.written.clear();  // the service request
  }
  void Choose(int row, const std::string& typed, int choice) {
    ui.cbCmd.Pick(row);
    if (!typed.empty()) ui.cbParam.Type(typed);
    if (choice >= 0) ui.cbParam.SetItemIndex(choice);
  }
};

struct Press {
  int row;
  std::string typed;  // for "Value" rows
  int choice;         // for "List" rows, -1 otherwise
  std::string wire;   // empty: refused with "Hibás szám!"
};

void PrintTo(const Press& p, std::ostream* os) {
  *os << Commands[static_cast<std::size_t>(p.row)].code << " '" << p.typed << "' " << p.choice;
}

// Every row and refusal, at the level of the composition itself.
class Composer : public ::testing::TestWithParam<Press> {};

TEST_P(Composer, ComposesTheCommandTextOrRefusesTheNumber) {
  const Press& p = GetParam();
  const ParamKindList& kinds = CatalogueParamKinds();
  const auto text =
      ComposeCommand(p.row, kinds.at(static_cast<std::size_t>(p.row)), p.typed, p.choice);
  EXPECT_EQ(text.value_or(""), p.wire);
}

// A press of each kind through the console: what the window and the state show.
class ComposerPress : public ::testing::TestWithParam<Press> {};

TEST_P(ComposerPress, SendsTheCommandTextOrRefusesTheNumber) {
  const Press& p = GetParam();
  ReadyConsole console;
  console.Choose(p.row, p.typed, p.choice);
  console.ui.edtRecieve.SetText("old answer");

  console.ui.btnSend.Click();

  EXPECT_EQ(console.ui.edtRecieve.Text(), "");
  if (p.wire.empty()) {
    ASSERT_EQ(console.ui.box.shown.size(), 1u);
    EXPECT_EQ(console.ui.box.shown[0].kind, MessageKind::Warning);
    EXPECT_EQ(console.ui.box.shown[0].text, texts::kBadNumber);
    EXPECT_TRUE(console.port.written.empty());
    EXPECT_EQ(console.form->LastCmdText, "");
    EXPECT_EQ(console.form->LastCmdIndex, -1);
  } else {
    EXPECT_TRUE(console.ui.box.shown.empty());
    EXPECT_EQ(console.port.written, std::vector<std::string>{p.wire});
    EXPECT_EQ(console.form->LastCmdText, p.wire);
    EXPECT_EQ(console.form->LastCmdIndex, p.row);
  }
}

INSTANTIATE_TEST_SUITE_P(EachKind, ComposerPress,
                         ::testing::Values(Press{0, "2", -1, ":ADC2;"}, Press{0, "FF", -1, ""},
                                           Press{1, "255", -1, ":ADRFF;"},
                                           Press{8, "$100000000", -1, ""}, Press{2, "", 5, ":BR5;"},
                                           Press{3, "", 16, ":CH16;"}, Press{4, "", -1, ":CR;"}),
                         test_support::PrintedName());

std::vector<Press> AllPresses() {
  std::vector<Press> presses = {
      // ADC: "DEC", sent exactly as typed once it is an integer text
      {0, "2", -1, ":ADC2;"},
      {0, " 2", -1, ":ADC 2;"},
      {0, "$3", -1, ":ADC$3;"},
      {0, "7", -1, ":ADC7;"},
      {0, "-0", -1, ":ADC-0;"},
      {0, "2 ", -1, ""},
      {0, "- 2", -1, ""},
      {0, "", -1, ""},
      {0, "FF", -1, ""},
      {0, "2,5", -1, ""},
      // ADR: hexadecimal, at least two digits
      {1, "255", -1, ":ADRFF;"},
      {1, "10", -1, ":ADR0A;"},
      {1, "0", -1, ":ADR00;"},
      {1, "256", -1, ":ADR100;"},
      {1, "-1", -1, ":ADRFFFFFFFF;"},
      {1, "0x1f", -1, ":ADR1F;"},
      // SDN: hexadecimal, at least eight digits
      {8, "1", -1, ":SDN00000001;"},
      {8, "4294967295", -1, ""},
      {8, "$FFFFFFFF", -1, ":SDNFFFFFFFF;"},
      {8, "-1", -1, ":SDNFFFFFFFF;"},
      {8, "$000000001", -1, ":SDN00000001;"},
      {8, "$100000000", -1, ""},
      {8, "2147483647", -1, ":SDN7FFFFFFF;"},
      // BR and PW: the choice index, one digit
      {2, "", 0, ":BR0;"},
      {2, "", 5, ":BR5;"},
      {2, "", 7, ":BR7;"},
      {7, "", 0, ":PW0;"},
      {7, "", 3, ":PW3;"},
      // no parameter
      {4, "", -1, ":CR;"},
      {5, "", -1, ":GDN;"},
      {6, "", -1, ":GP;"},
      {9, "", -1, ":VDD;"},
      {10, "", -1, ":VER;"},
  };
  // CH: every one of the seventeen choices, always two digits
  for (int i = 0; i <= 16; ++i) {
    presses.push_back(
        {3, "", i, std::string(":CH") + (i < 10 ? "0" : "") + std::to_string(i) + ";"});
  }
  return presses;
}

INSTANTIATE_TEST_SUITE_P(EveryRow, Composer, ::testing::ValuesIn(AllPresses()),
                         test_support::PrintedName());

TEST(ComposerGate, WithoutTheServiceBoxNothingIsSentAndTheAnswerStays) {
  ReadyConsole console;
  console.Choose(4, "", -1);
  console.ui.btnSend.Click();
  ASSERT_EQ(console.form->LastCmdIndex, 4);
  console.ui.chkService.Click();  // untick
  console.ui.edtRecieve.SetText("Rendben");
  console.ui.cbCmd.Pick(10);
  bool emptiedBeforeTheBox = false;
  console.ui.box.whileOpen = [&](const auto&) {
    emptiedBeforeTheBox = console.form->LastCmdText.empty();
  };

  console.ui.btnSend.Click();

  ASSERT_EQ(console.ui.box.shown.size(), 1u);
  EXPECT_EQ(console.ui.box.shown[0].kind, MessageKind::Warning);
  EXPECT_EQ(console.ui.box.shown[0].text, texts::kSendOnlyInServiceMode);
  EXPECT_TRUE(emptiedBeforeTheBox);
  EXPECT_EQ(console.port.written, (std::vector<std::string>{":CR;", ":NORM;"}));
  EXPECT_EQ(console.ui.edtRecieve.Text(), "Rendben");
  EXPECT_EQ(console.form->LastCmdIndex, 4);
}

TEST(ComposerGate, TheGateIsTheBoxAlone) {
  ReadyConsole console;
  console.form->ServiceActive = false;  // the device left service mode, the box stays ticked
  console.Choose(9, "", -1);
  console.ui.btnSend.Click();
  EXPECT_EQ(console.port.written, std::vector<std::string>{":VDD;"});
}

TEST(Composer, ASecondPressReplacesTheLastCommand) {
  ReadyConsole console;
  console.Choose(0, "1", -1);
  console.ui.btnSend.Click();
  console.Choose(3, "", 16);
  console.ui.btnSend.Click();
  EXPECT_EQ(console.port.written, (std::vector<std::string>{":ADC1;", ":CH16;"}));
  EXPECT_EQ(console.form->LastCmdText, ":CH16;");
  EXPECT_EQ(console.form->LastCmdIndex, 3);
}

TEST(Composer, AFailedWriteKeepsTheTextAndTheLastIndex) {
  ReadyConsole console;
  console.Choose(5, "", -1);
  console.ui.btnSend.Click();
  console.ui.chkTcp.Click();  // link closed; the service box stays ticked
  console.Choose(1, "65", -1);

  console.ui.btnSend.Click();
  console.ui.loop.RunPending();

  ASSERT_EQ(console.ui.presenter.presented.size(), 1u);
  EXPECT_NE(console.ui.presenter.presented[0].find("ie_NOpen - device not open"),
            std::string::npos);
  EXPECT_EQ(console.form->LastCmdText, ":ADR41;");
  EXPECT_EQ(console.form->LastCmdIndex, 5);
  EXPECT_EQ(console.port.written, std::vector<std::string>{":GDN;"});
}

}  // namespace
}  // namespace zmt
