// The shared clauses of the controls' contract, on the headless controls.
#include "support/controls_contract.h"

#include <gtest/gtest.h>

#include <memory>

#include "console/headless/headless_controls.h"
#include "console/headless/headless_form.h"

namespace zmt {
namespace {

class HeadlessControlsMaker : public test_support::ControlsMaker {
 public:
  CheckBox& NewCheckBox() override {
    return *checkBoxes_.emplace_back(std::make_unique<headless::HCheckBox>(ui_.input));
  }
  ComboBox& NewComboBox(ComboStyle style) override {
    return *comboBoxes_.emplace_back(std::make_unique<headless::HComboBox>(ui_.input, style));
  }
  void ClickAsOperator(CheckBox& box) override {
    // Looks the box up by address to reach the headless type and its Click; a box made elsewhere
    // gets no click, though the loop still runs.
    for (const auto& made : checkBoxes_) {
      if (made.get() == &box) made->Click();
    }
    ui_.loop.RunPending();
  }
  Scheduler& Loop() override { return ui_.loop; }
  bool RunUntil(const std::function<bool()>& done) override {
    // Steps the headless loop 1 ms at a time, 5000 at most; done is asked before each step, so a
    // condition already true advances nothing.
    for (int ms = 0; ms < 5000 && !done(); ++ms) ui_.loop.Advance(1);
    return done();
  }

 private:
  headless::HeadlessForm ui_;
  // Held by pointer so that references handed out stay valid as the vector grows; declared after
  // ui_, so the boxes are destroyed before the input they were built on.
  std::vector<std::unique_ptr<headless::HCheckBox>> checkBoxes_;
  std::vector<std::unique_ptr<headless::HComboBox>> comboBoxes_;
};

class HeadlessControls : public ::testing::TestWithParam<test_support::ControlsClause> {};

TEST_P(HeadlessControls, KeepTheClause) {
  HeadlessControlsMaker make;
  EXPECT_EQ(GetParam().check(make), "");
}

INSTANTIATE_TEST_SUITE_P(Contract, HeadlessControls,
                         ::testing::ValuesIn(test_support::ControlsClauses()),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace zmt
