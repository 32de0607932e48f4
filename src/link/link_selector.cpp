#include "link/link_selector.h"

#include <exception>
#include <string>

#include "core/colours.h"
#include "core/integer_text.h"
#include "core/texts.h"

namespace zmt {
namespace {

// What differs between the two links; the handler itself is one pattern.
struct LinkSide {
  CheckBox& own;
  CheckBox& other;
  Shape& indicator;
  Control& field1;
  Control& field2;
  const char* failure;
  DeviceLayer layer;
  void (*configure)(const Console&);
  void (*untick)(const Console&);
  void (*untickOther)(const Console&);
};

void ConfigureSerial(const Console& link) {
  link.port.SetDeviceLayer(DeviceLayer::dlWin32);
  link.port.SetComNumber(link.c.cbCom.ItemIndex() + 1);
  link.port.SetBaud(ReadInteger(link.c.cbBaud.Text()));
}

void ConfigureTcp(const Console& link) {
  link.port.SetDeviceLayer(DeviceLayer::dlWinsock);
  link.port.SetWsAddress(link.c.edtTCP.Text());
  link.port.SetWsPort(link.c.edtPort.Text());
}

void UntickSerial(const Console& link) {
  link.c.chkService.SetEnabled(false);
  link.c.shpCom.SetBrushColour(kIndicatorOff);
  link.port.SetOpen(false);
  link.c.cbCom.SetEnabled(true);
  link.c.cbBaud.SetEnabled(true);
}

void UntickTcp(const Console& link) {
  link.c.shpTCP.SetBrushColour(kIndicatorOff);
  link.port.SetOpen(false);
  link.c.edtTCP.SetEnabled(true);
  link.c.edtPort.SetEnabled(true);
  link.c.chkService.SetEnabled(false);
}

void LinkClick(const Console& link, const LinkSide& side) {
  if (link.state.WaitingForService) {
    side.own.SetChecked(false);
    return;
  }
  if (!side.own.Checked()) {
    side.untick(link);
    return;
  }
  try {
    side.other.SetChecked(!side.own.Checked());
    // The other link may still be open with its box unticked (an untick
    // refused while a request was outstanding): it closes as its untick
    // would, or this link would be shown open while the port carries that one.
    if (link.port.Open() && link.port.GetDeviceLayer() != side.layer) side.untickOther(link);
    side.configure(link);
    link.port.SetOpen(true);
    side.indicator.SetBrushColour(kIndicatorOn);
    side.field1.SetEnabled(false);
    side.field2.SetEnabled(false);
    link.c.chkService.SetEnabled(true);
  } catch (const std::exception& error) {
    // The first line is the design's; below it the port says what it
    // opened and why that failed.
    link.c.box.Show(MessageKind::Error, std::string(side.failure) + "\n" + error.what());
    side.own.SetChecked(false);
  }
}

// A service request written to a link that never came up went nowhere:
// waiting on for its confirmation would only add "Az eszköz nem található!"
// to the warning that says why. It ends as its timeout ends it, without that
// box, and without the reconnect of a click pass (the untick's click is
// swallowed as a refused click's is).
void EndRequestThatWentNowhere(const Console& link) {
  if (!link.state.WaitingForService) return;
  const auto& c = link.c;
  link.state.WaitingForService = false;
  c.tmr0.SetEnabled(false);
  c.tmr1.SetEnabled(false);
  c.pb1.SetVisible(false);
  c.btnSend.SetEnabled(true);
  if (c.chkService.Checked()) {
    c.chkService.SetTag(1);
    c.chkService.SetChecked(false);
  }
}

}  // namespace

void SerialLinkClick(const Console& link) {
  const auto& c = link.c;
  LinkClick(link, {c.chkCom, c.chkTcp, c.shpCom, c.cbCom, c.cbBaud, texts::kSerialOpenFailed,
                   DeviceLayer::dlWin32, ConfigureSerial, UntickSerial, UntickTcp});
}

void TcpLinkClick(const Console& link) {
  const auto& c = link.c;
  LinkClick(link, {c.chkTcp, c.chkCom, c.shpTCP, c.edtTCP, c.edtPort, texts::kTcpOpenFailed,
                   DeviceLayer::dlWinsock, ConfigureTcp, UntickTcp, UntickSerial});
}

void ReopenLostTcpLink(const Console& link) {
  if (!link.c.chkTcp.Checked() || link.port.Open()) return;
  link.port.SetOpen(true);
  link.c.shpTCP.SetBrushColour(kIndicatorOn);
}

void LinkLost(const Console& link, const LinkLoss& loss) {
  const auto& c = link.c;
  switch (loss.kind) {
    case LinkLoss::Kind::SerialDeviceGone:
      // The operator's untick first, so that the window is true while the
      // warning is read; while a request is outstanding the handler refuses
      // the untick, but the device is gone either way, so the untick path
      // runs here as well (a second run changes nothing).
      c.chkCom.SetChecked(false);
      UntickSerial(link);
      c.box.Show(MessageKind::Warning,
                 std::string(texts::kSerialLinkLost) + "\n" + loss.description);
      return;
    case LinkLoss::Kind::TcpNotConnected:
      c.shpTCP.SetBrushColour(kIndicatorOff);
      EndRequestThatWentNowhere(link);
      c.box.Show(MessageKind::Warning,
                 std::string(texts::kTcpConnectFailed) + "\n" + loss.description);
      return;
    case LinkLoss::Kind::TcpNameNotResolved:
      // The open failed after all: its failure path, as if it had failed at once.
      EndRequestThatWentNowhere(link);
      c.box.Show(MessageKind::Error, std::string(texts::kTcpOpenFailed) + "\n" + loss.description);
      c.chkTcp.SetChecked(false);
      UntickTcp(link);  // taken here when a request outstanding refused the untick
      return;
    case LinkLoss::Kind::TcpDropped:
      // Some device servers close idle connections; the next service
      // request connects again, so the operator needs no box for it.
      c.shpTCP.SetBrushColour(kIndicatorOff);
      return;
  }
}

}  // namespace zmt
