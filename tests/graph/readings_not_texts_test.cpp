// The graph and its repetition take the device's numbers and refusals from
// the decoder, not from the texts the window shows: an answer field that
// shows something else (a toolkit's length limit, a text worded anew)
// changes no reading and keeps no refused command repeating.
#include <gtest/gtest.h>

#include <vector>

#include "graph/poll_gate.h"
#include "graph/series_reading.h"
#include "protocol/answer_decoder.h"
#include "protocol/catalogue.h"
#include "support/headless_console.h"

namespace zmt {
namespace {

// An answer field that keeps only its first three bytes.
class ShortField : public Edit {
 public:
  std::string Text() const override { return text_; }
  void SetText(const std::string& text) override { text_ = text.substr(0, 3); }
  bool Enabled() const override { return true; }
  void SetEnabled(bool) override {}

 private:
  std::string text_;
};

FormControls WithAnswerField(const FormControls& c, Edit& field) {
  return {c.form,         c.chkCom,    c.shpCom,   c.chkTcp,     c.shpTCP,     c.cbCom,
          c.edtTCP,       c.cbBaud,    c.edtPort,  c.chkService, c.shpService, c.pb1,
          c.edtMachineID, c.lbCmd,     c.cbCmd,    c.btnSend,    c.lbparam,    c.cbParam,
          field,          c.mmRecieve, c.btnClose, c.tmr0,       c.tmr1,       c.box};
}

TEST(ReadingsNotTexts, TheGraphAndItsRepetitionReadTheDecoderNotTheField) {
  test_support::HeadlessConsole console;
  ShortField field;
  ConsoleState& state = *console.form;
  const Console shown{WithAnswerField(console.ui.controls(), field), console.port, state};
  std::vector<Reading> readings;
  const ReadingListener listen = [&](const Reading& r) { readings.push_back(r); };

  state.LastCmdIndex = CommandRow("VDD");
  state.LastCmdText = ":VDD;";
  ProcessAnswer(shown, "0CE4", listen);
  ASSERT_EQ(field.Text(), "330");
  ASSERT_EQ(console.ui.mmRecieve.Lines().back(), ":VDD;: 330");  // the log keeps what was shown
  ASSERT_EQ(readings.size(), 1u);
  const auto series = SeriesReadingOf(readings[0]);
  ASSERT_TRUE(series);
  EXPECT_EQ(series->value, 3300);

  PollGate gate;
  state.LastCmdIndex = CommandRow("ADC");
  state.LastCmdText = ":ADC4;";
  EXPECT_EQ(gate.BeforePress(true, false), PollVerdict::Press);
  ProcessAnswer(shown, "*", listen);
  ASSERT_EQ(field.Text(), "Hib");
  ASSERT_EQ(readings.size(), 2u);
  EXPECT_TRUE(readings[1].refused);
  EXPECT_EQ(readings[1].parameter, 4);
  gate.OnReading(readings[1]);
  EXPECT_EQ(gate.BeforePress(true, false), PollVerdict::Refused);
}

}  // namespace
}  // namespace zmt
