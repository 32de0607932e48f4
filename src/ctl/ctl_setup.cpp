#include "ctl/ctl_setup.h"

#include "console/window_design.h"
#include "ctl/ctl_texts.h"
#include "ctl/devices_file.h"
#include "ctl/plan_steps.h"
#include "protocol/service_frame.h"

namespace zmt::ctl {
namespace {

UsageError Usage(std::string message) { return UsageError{std::move(message)}; }

std::optional<std::string> CheckBaud(const std::string& baud) {
  for (const char* item : design::kBaudItems) {
    if (baud == item) return std::nullopt;
  }
  std::string allowed;
  for (const char* item : design::kBaudItems)
    allowed += std::string(allowed.empty() ? "" : " ") + item;
  return texts::kBadBaud + baud + " (" + texts::kAllowedRange + allowed + ")";
}

}  // namespace

std::variant<RunSetup, UsageError> MakeSetup(const SetupInputs& in) {
  const CtlOptions& o = *in.options;
  RunSetup setup;

  const AccessCodeChoice code =
      ChooseAccessCode(in.accessCodeEnvironment, in.defaults.accessCodeText);
  if (!code.code) return Usage(code.error);
  setup.plan.accessCode = *code.code;
  setup.plan.passes = o.repeat;
  setup.plan.everyMs = o.everyMs;
  setup.plan.answerTimeoutMs = o.answerTimeoutMs;
  setup.plan.stopOnFail = o.stopOnFail;
  setup.plan.stay = o.stay;

  if (o.script) {
    const auto text = in.readFile(*o.script, MaxScriptFileBytes());
    if (const auto* error = std::get_if<1>(&text)) return Usage(texts::kScriptUnreadable + *error);
    auto planned = StepsFromScript(std::get<0>(text));
    if (auto* error = std::get_if<UsageError>(&planned)) return *error;
    ScriptPlan& script = std::get<ScriptPlan>(planned);
    setup.plan.steps = std::move(script.steps);
    setup.plan.planName = std::move(script.name);
    setup.plan.reconnect = script.reconnect;
  } else {
    auto steps = StepsFromWords(o.words);
    if (auto* error = std::get_if<UsageError>(&steps)) return *error;
    setup.plan.steps = std::get<std::vector<RunStep>>(std::move(steps));
  }

  const std::string baud = o.baud.value_or(in.defaults.baud);
  if (auto error = CheckBaud(baud)) return Usage(*error);

  if (o.devices) {
    const auto text = in.readFile(*o.devices, kMaxDevicesFileBytes);
    if (const auto* error = std::get_if<1>(&text)) return Usage(texts::kDevicesUnreadable + *error);
    auto entries = ParseDevicesFile(std::get<0>(text), in.defaults.ports);
    if (const auto* error = std::get_if<DevicesFileError>(&entries)) {
      return Usage(*o.devices + ": " + DescribeDevicesFileError(*error));
    }
    for (auto& entry : std::get<std::vector<DeviceEntry>>(entries)) {
      setup.devices.push_back({std::move(entry.link), entry.address, std::move(entry.label), baud});
    }
    setup.bench = true;
    return setup;
  }

  std::variant<LinkTarget, LinkError> link = LinkError{texts::kNoLink};
  if (o.tcp) {
    link = ParseTcpTarget(*o.tcp);
  } else if (o.serial) {
    link = ParseSerialTarget(*o.serial, in.defaults.ports);
  } else if (!in.defaults.ip.empty()) {
    // The link the window had: its IP and port, as the settings file kept them.
    const std::string port = in.defaults.port.empty() ? kDefaultTcpPort : in.defaults.port;
    const bool v6 = in.defaults.ip.find(':') != std::string::npos;
    link = ParseTcpTarget((v6 ? "[" + in.defaults.ip + "]" : in.defaults.ip) + ":" + port);
  }
  if (const auto* error = std::get_if<LinkError>(&link)) return Usage(error->message);

  // The link is asked for first: without one, an address means nothing yet.
  const std::string addressText = o.address.value_or(in.defaults.machineId);
  if (addressText.empty()) return Usage(texts::kNoAddress);
  const auto address = ReadMachineAddress(addressText);
  if (!address) return Usage(texts::kBadAddress + addressText);
  setup.devices.push_back({std::get<LinkTarget>(std::move(link)), *address, "", baud});
  return setup;
}

}  // namespace zmt::ctl
