// Form1 as the program starts it, and what happens when a handler fails.
#include <gtest/gtest.h>

#include "core/colours.h"
#include "core/texts.h"
#include "support/headless_console.h"

namespace zmt {
namespace {

using test_support::HeadlessConsole;

TEST(StartUp, ShowsTheStartUpState) {
  HeadlessConsole console;
  const auto& ui = console.ui;
  const auto& form = *console.form;

  for (const Shape* shape :
       {static_cast<const Shape*>(&ui.shpCom), static_cast<const Shape*>(&ui.shpTCP),
        static_cast<const Shape*>(&ui.shpService)}) {
    EXPECT_EQ(shape->BrushColour(), kIndicatorOff);
  }
  EXPECT_FALSE(ui.chkCom.Checked());
  EXPECT_FALSE(ui.chkTcp.Checked());
  EXPECT_FALSE(ui.chkService.Checked());
  EXPECT_FALSE(ui.chkService.Enabled());
  EXPECT_EQ(ui.cbCom.Text(), "COM 1");
  EXPECT_EQ(ui.cbBaud.Text(), "600");
  EXPECT_EQ(ui.edtTCP.Text(), "127.0.0.1");
  EXPECT_EQ(ui.edtPort.Text(), "23");
  EXPECT_EQ(ui.edtMachineID.Text(), "0");
  EXPECT_EQ(ui.cbCmd.Text(), "ADC lekérdezés");
  EXPECT_EQ(ui.lbCmd.Caption(), "ADC");
  EXPECT_EQ(ui.lbparam.Caption(), "0-3");
  EXPECT_TRUE(ui.cbParam.Enabled());
  EXPECT_EQ(ui.cbParam.Text(), "");
  EXPECT_EQ(ui.cbParam.Style(), ComboStyle::DropDown);
  EXPECT_FALSE(ui.pb1.Visible());
  EXPECT_EQ(ui.edtRecieve.Text(), "");
  EXPECT_TRUE(ui.mmRecieve.Lines().empty());
  EXPECT_TRUE(ui.btnSend.Enabled());
  EXPECT_FALSE(ui.tmr0.Enabled());
  EXPECT_FALSE(ui.tmr1.Enabled());

  EXPECT_EQ(form.LastCmdIndex, -1);
  EXPECT_EQ(form.LastCmdText, "");
  EXPECT_FALSE(form.WaitingForService);
  EXPECT_FALSE(form.ServiceActive);
  EXPECT_EQ(form.RxBuffer, "");
  EXPECT_EQ(form.IniFile->Path(), console.iniPath());

  EXPECT_FALSE(console.port.Open());
  EXPECT_EQ(console.port.opens, 0);
  EXPECT_TRUE(ui.box.shown.empty());
  EXPECT_TRUE(ui.presenter.presented.empty());
}

TEST(StartUp, ReadsNoSettingsFileThatIsNotThere) {
  HeadlessConsole console;
  EXPECT_FALSE(std::filesystem::exists(console.iniPath()));
}

// The settings file is Form1's from the start: a close that comes before
// FormCreate has run (a start-up that failed early) still has a file.
TEST(StartUp, ACloseBeforeFormCreateWritesTheFileReadAtStartUp) {
  test_support::TempDir dir;
  headless::HeadlessForm ui;
  headless::HeadlessPort port{ui.loop, ui.guard};
  const std::string path = dir.Path("zmtteszt.ini");
  TForm1 form(ui.controls(), port, std::make_unique<IniDocument>(path));
  ui.guard.Run([&] { form.FormClose(); });
  EXPECT_TRUE(ui.presenter.presented.empty());
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(HandlerFailure, EndsTheHandlerReachesTheReportAndLeavesTheConsoleWorking) {
  HeadlessConsole console;
  auto& ui = console.ui;
  auto& form = *console.form;
  // Service box ticked (its pass swallowed by the guard), link closed: the
  // press reaches the write, which fails.
  ui.chkService.SetEnabled(true);
  ui.chkService.SetTag(1);
  ui.chkService.Click();
  ui.cbCmd.Pick(10);

  ui.btnSend.Click();
  EXPECT_TRUE(ui.presenter.presented.empty()) << "reported from inside the handler";
  ui.loop.RunPending();

  ASSERT_EQ(ui.presenter.presented.size(), 1u);
  EXPECT_NE(ui.presenter.presented[0].find("ie_NOpen - device not open"), std::string::npos);
  EXPECT_NE(ui.presenter.presented[0].find(texts::kErrorReportIntro), std::string::npos);
  EXPECT_EQ(form.LastCmdText, ":VER;");
  EXPECT_EQ(form.LastCmdIndex, -1);

  // The console goes on: another command is presented and sent once a link is open.
  ui.cbCmd.Pick(4);
  EXPECT_EQ(ui.lbCmd.Caption(), "CR");
  ui.chkTcp.Click();
  ui.btnSend.Click();
  EXPECT_EQ(console.port.written, std::vector<std::string>{":CR;"});
  EXPECT_EQ(form.LastCmdIndex, 4);
}

}  // namespace
}  // namespace zmt

namespace zmt {
namespace {

// The controls and the port outlive Form1 in every program: once it is gone
// their events reach nothing, rather than the memory Form1 held.
TEST(Form1, OnceGoneItLeavesNoHandlerOnTheControlsOrThePort) {
  HeadlessConsole console;
  console.ui.chkTcp.Click();
  ASSERT_TRUE(console.port.Open());
  console.form.reset();

  console.port.Receive("0123\r\n");
  console.ui.loop.Advance(7000);            // past tmr0's and tmr1's intervals too
  EXPECT_EQ(console.port.BytesRead(), 0u);  // no handler took the bytes
  console.ui.chkTcp.Click();
  EXPECT_TRUE(console.port.Open());  // no handler closed the link
  console.ui.btnSend.Click();
  EXPECT_TRUE(console.port.written.empty());
}

}  // namespace
}  // namespace zmt
