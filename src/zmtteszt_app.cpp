#include "zmtteszt_app.h"

#include "core/texts.h"
#include "graph/series_reading.h"
#include "history/history_location.h"
#include "protocol/reading.h"
#include "settings/settings.h"
#include "settings/settings_location.h"

namespace zmt {
namespace {

std::unique_ptr<SessionRecording> StartRecording(const std::optional<std::string>& path,
                                                 ErrorPresenter& presenter) {
  if (!path) return nullptr;
  return std::make_unique<SessionRecording>(*path, presenter);
}

}  // namespace

ConsoleApp::StartUp ConsoleApp::ReadStartUp(const std::string& executablePath,
                                            const std::optional<std::string>& recordOption) {
  const SettingsLocation where =
      LocateSettings(executablePath, SettingsEnvironment::OfProcess(ZMT_INSTALL_BINDIR));
  StartUp startUp{std::make_unique<IniDocument>(where.path, where.perUser), std::nullopt, {}};
  startUp.recordPath = RecordPathInUse(recordOption, *startUp.settings);
  startUp.devices = SerialDevices(ReadPortMap(*startUp.settings));
  return startUp;
}

ConsoleApp::ConsoleApp(const std::string& executablePath,
                       const std::optional<std::string>& recordPath)
    : ConsoleApp(ReadStartUp(executablePath, recordPath)) {}

ConsoleApp::ConsoleApp(StartUp startUp)
    : recording_(StartRecording(startUp.recordPath, presenter_)),
      reporter_(scheduler_, recording_ ? recording_->Presenter() : presenter_),
      port_(guard_, std::move(startUp.devices)),
      form1_(std::in_place, ControlsInUse(), PortInUse(), std::move(startUp.settings)) {
  presenter_.SetParent(&window_);
  window_.SetOnGraphRequested([this] { OpenGraph(); });
  window_.SetOnHistoryRequested([this] { OpenHistory(); });
  if (recording_) window_.SetMenuBox(recording_->Controls().box);
  form1_->SetOnReading([this](const Reading& reading) { OnReading(reading); });
  form1_->SetOnLinkLost([this] { OnLinkLost(); });
  window_.SetBeforeBox([this] { StopGraphPolling(texts::kPollingStoppedByBox); });
  presenter_.SetBeforePresent([this] { StopGraphPolling(texts::kPollingStoppedByBox); });
  guard_.Run([this] { form1_->FormCreate(); });
}

ConsoleApp::~ConsoleApp() {
  presenter_.SetBeforePresent(nullptr);
  window_.SetBeforeBox(nullptr);
  window_.SetOnGraphRequested(nullptr);
  window_.SetOnHistoryRequested(nullptr);
  form1_->SetOnReading(nullptr);
  form1_->SetOnLinkLost(nullptr);
  if (graph_) {
    graph_->SetOnPollingStarted(nullptr);
    graph_->SetLinkReady(nullptr);
  }
  // Ended here, in this order, whatever order the members are declared in.
  // Form1 first: it takes its handlers back from the controls and the port
  // it was given, the record's decorators when a record is kept. Then the
  // port's decorator: it takes its handlers back from the port and records
  // the lines still waiting, with the mask fixed at the first bytes, so
  // neither Form1 nor the port's device list is read then.
  // What is left goes by the members' order with no loop running: none of
  // it calls another when it goes, and the error reporter reaches its
  // presenter only from the loop.
  form1_.reset();
  if (recording_) recording_->Detach();
}

void ConsoleApp::MakeGraph() {
  graph_ = new GraphWindow(
      guard_, [this] { PressSendForGraph(); }, &window_);
  // A refusal or a service mode seen in an earlier round says nothing of
  // this one, whose first press has not been made.
  graph_->SetOnPollingStarted([this] { pollGate_.Restart(); });
  graph_->SetLinkReady([this] {
    return port_.Open() && form1_->ServiceActive && form1_->Controls().chkService.Checked();
  });
  if (recording_) graph_->SetWarningBox(recording_->Controls().box);
}

void ConsoleApp::OpenGraph() {
  if (!graph_) MakeGraph();
  graph_->show();
  graph_->raise();
  graph_->activateWindow();
}

void ConsoleApp::OnReading(const Reading& reading) {
  pollGate_.OnReading(reading);
  if (recording_) recording_->TellReading(reading);
  // The history window follows the device the window talks to.
  if (auto identifier = IdentifierOf(reading)) SetHistoryIdentifier(*identifier);
  // The graph is made at the first reading, not at start-up, and keeps every
  // reading from then on, so opening it later shows what came before.
  const auto series = SeriesReadingOf(reading);
  if (!series) return;
  if (!graph_) MakeGraph();
  graph_->AddReading(*series);
}

void ConsoleApp::OnLinkLost() {
  if (graph_) graph_->StopForLostLink();
}

bool ConsoleApp::LinkEndedByItself() {
  const FormControls& c = form1_->Controls();
  return !port_.Open() && (c.chkTcp.Checked() || c.chkCom.Checked());
}

void ConsoleApp::OpenHistory() {
  if (!history_) {
    history_ =
        new HistoryWindow(guard_,
                          history::HistoryPath(std::nullopt, ReadHistorySetting(*form1_->IniFile),
                                               history::HistoryEnvironment::OfProcess()),
                          &window_);
  }
  history_->show();
  history_->raise();
  history_->activateWindow();
  // Read again at each opening: runs stored since then show too.
  if (!deviceIdentifier_.empty()) {
    history_->SetIdentifier(deviceIdentifier_);
  } else {
    history_->Refresh();
  }
}

void ConsoleApp::SetHistoryIdentifier(const std::string& identifier) {
  deviceIdentifier_ = identifier;
  if (history_) history_->SetIdentifier(identifier);
}

void ConsoleApp::PressSendForGraph() {
  // Each repetition is the operator's press, unless what the console saw
  // since the last one ends the repetition instead.
  switch (pollGate_.BeforePress(form1_->ServiceActive, LinkEndedByItself())) {
    case PollVerdict::Press:
      window_.PressSend();
      return;
    case PollVerdict::ServiceEnded:
      StopGraphPolling(texts::kPollingStoppedServiceEnded);
      return;
    case PollVerdict::Refused:
      StopGraphPolling(texts::kPollingStoppedRefused);
      return;
    case PollVerdict::LinkLost:
      if (graph_) graph_->StopForLostLink();
      return;
  }
}

void ConsoleApp::StopGraphPolling(const char* why) {
  if (graph_ && graph_->Polling()) graph_->StopPolling(QString::fromUtf8(why));
}

void ConsoleApp::AttachRecording() {
  recording_->Attach(
      window_.Controls(), port_, scheduler_, guard_, [this] { return form1_->ServiceAccessCode; },
      [this](int comNumber) { return port_.Devices().PathFor(comNumber); });
}

FormControls ConsoleApp::ControlsInUse() {
  if (!recording_) return window_.Controls();
  AttachRecording();
  return recording_->Controls();
}

zmt::Port& ConsoleApp::PortInUse() {
  if (!recording_) return port_;
  AttachRecording();
  return recording_->ObservedPortInUse();
}

}  // namespace zmt
