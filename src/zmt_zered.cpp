#include "zmt_zered.h"

#include "core/colours.h"
#include "core/failure.h"
#include "link/link_selector.h"
#include "protocol/answer_decoder.h"
#include "protocol/answer_reader.h"
#include "protocol/composer.h"
#include "protocol/service_frame.h"
#include "protocol/service_mode.h"
#include "settings/settings.h"

namespace zmt {

TForm1::TForm1(FormControls controls, Port& port, std::unique_ptr<IniDocument> settings)
    : IniFile(std::move(settings)), ApdWSP(port), c_(controls) {
  c_.form.SetOnClose([this] { FormClose(); });
  c_.btnClose.SetOnClick([this] { btnCloseClick(); });
  c_.chkCom.SetOnClick([this] { chkComClick(); });
  c_.chkTcp.SetOnClick([this] { chkTcpClick(); });
  c_.chkService.SetOnClick([this] { chkServiceClick(); });
  c_.cbCmd.SetOnChange([this] { cbCmdChange(); });
  c_.btnSend.SetOnClick([this] { btnSendClick(); });
  ApdWSP.SetOnTriggerAvail(
      [this](Port& cp, std::uint16_t count) { ApdWSPTriggerAvail(cp, count); });
  ApdWSP.SetOnLinkLost([this](Port& cp, const LinkLoss& loss) { ApdWSPLinkLost(cp, loss); });
  c_.tmr0.SetOnTimer([this] { tmr0Timer(); });
  c_.tmr1.SetOnTimer([this] { tmr1Timer(); });
}

TForm1::~TForm1() {
  c_.form.SetOnClose(nullptr);
  c_.btnClose.SetOnClick(nullptr);
  c_.chkCom.SetOnClick(nullptr);
  c_.chkTcp.SetOnClick(nullptr);
  c_.chkService.SetOnClick(nullptr);
  c_.cbCmd.SetOnChange(nullptr);
  c_.btnSend.SetOnClick(nullptr);
  ApdWSP.SetOnTriggerAvail(nullptr);
  ApdWSP.SetOnLinkLost(nullptr);
  c_.tmr0.SetOnTimer(nullptr);
  c_.tmr1.SetOnTimer(nullptr);
}

void TForm1::FormCreate() {
  // The start-up steps in the order the design gives them.
  FillCommandBox(c_.cbCmd);                 // the captions, the first one selected
  ParamKinds = CatalogueParamKinds();       // the parameter kinds and choice lists
  c_.shpCom.SetBrushColour(kIndicatorOff);  // every indicator off
  c_.shpTCP.SetBrushColour(kIndicatorOff);
  c_.shpService.SetBrushColour(kIndicatorOff);
  cbCmdChange();                    // the first command's code and parameter
  c_.chkService.SetEnabled(false);  // no service mode before a link
  ServiceActive = false;
  c_.pb1.SetVisible(false);  // no request waits
  c_.mmRecieve.Clear();      // an empty log and answer field
  c_.edtRecieve.SetText("");
  LastCmdIndex = -1;                       // no command sent yet
  ServiceAccessCode = kDefaultAccessCode;  // unless the settings file names another
  if (const auto& failure = IniFile->ReadFailure()) {
    // There but unreadable: the design values stand, and the close will
    // refuse to overwrite what the file holds.
    settingsUnreadAtStart_ = true;
    c_.box.Show(MessageKind::Warning, DescribeUnreadSettings(IniFile->Path(), *failure));
  } else if (IniFile->Exists()) {
    LoadSettings();  // the link settings and the machine address kept last time
  }
  // A machine address is always shown; 0 when none was kept.
  if (c_.edtMachineID.Text().empty()) c_.edtMachineID.SetText("0");
}

void TForm1::FormClose() {
  // A file that could not be read was kept as it is, and the start-up
  // warning said so: the close has nothing to save and nothing more to say.
  if (settingsUnreadAtStart_) return;
  SaveSettings();
}

void TForm1::btnCloseClick() { c_.form.Close(); }

void TForm1::chkComClick() { SerialLinkClick(console_); }

void TForm1::chkTcpClick() { TcpLinkClick(console_); }

void TForm1::chkServiceClick() { ServiceClick(console_, ReopenLostTcpLink); }

void TForm1::cbCmdChange() { PresentSelectedCommand(console_); }

void TForm1::btnSendClick() { SendCommand(console_); }

void TForm1::ApdWSPTriggerAvail(Port& cp, std::uint16_t count) {
  ReadAnswers(console_, cp, count, [this](std::string_view line) { ProcessAnswer(line); });
}

void TForm1::ApdWSPLinkLost(Port&, const LinkLoss& loss) {
  if (onLinkLost_) onLinkLost_();
  LinkLost(console_, loss);
}

void TForm1::tmr0Timer() { ServiceProgressTick(console_); }

void TForm1::tmr1Timer() { ServiceTimeout(console_); }

void TForm1::ProcessAnswer(std::string_view line) {
  zmt::ProcessAnswer(console_, line, onReading_);
}

void TForm1::LoadSettings() {
  zmt::LoadSettings(c_, *IniFile);
  ServiceAccessCode = AccessCodeSetting(ReadAccessCodeText(*IniFile));
}

void TForm1::SaveSettings() { zmt::SaveSettings(c_, *IniFile); }

}  // namespace zmt
