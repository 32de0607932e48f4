#include "zmtteszt_app.h"

#include "console/settings.h"
#include "console/settings_location.h"

namespace zmt {
namespace {

std::unique_ptr<IniDocument> ReadSettings(const std::string& executablePath) {
  const SettingsLocation where =
      LocateSettings(executablePath, SettingsEnvironment::OfProcess(ZMT_INSTALL_BINDIR));
  return std::make_unique<IniDocument>(where.path, where.perUser);
}

std::unique_ptr<SessionRecording> StartRecording(const std::optional<std::string>& option,
                                                 const IniDocument& settings,
                                                 ErrorPresenter& presenter) {
  const auto path = RecordPathInUse(option, settings);
  if (!path) return nullptr;
  return std::make_unique<SessionRecording>(*path, presenter);
}

}  // namespace

ConsoleApp::ConsoleApp(const std::string& executablePath,
                       const std::optional<std::string>& recordPath)
    : settings_(ReadSettings(executablePath)),
      serialDevices_(ReadPortMap(*settings_)),
      recording_(StartRecording(recordPath, *settings_, presenter_)),
      reporter_(scheduler_, recording_ ? recording_->Presenter() : presenter_),
      port_(guard_, serialDevices_),
      form1_(ControlsInUse(), PortInUse(), std::move(settings_)) {
  presenter_.SetParent(&window_);
  guard_.Run([this] { form1_.FormCreate(); });
}

void ConsoleApp::AttachRecording() {
  recording_->Attach(
      window_.Controls(), port_, scheduler_, guard_, [this] { return form1_.ServiceAccessCode; },
      [this](int comNumber) { return serialDevices_.PathFor(comNumber); });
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
