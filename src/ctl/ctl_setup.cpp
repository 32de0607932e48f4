/*
 * Joins the command line, the settings file's defaults and the environment into one checked run
 * setup, or the first usage error. The access code and run limits come first, then the steps from
 * a script or from words, then the verdicts' stamp, the baud rate, and last the devices. A devices
 * file fills the list and returns early; otherwise exactly one device is built from a link and an
 * address. Files are read through the caller's readFile, and in.options must not be null.
 */
#include "ctl/ctl_setup.h"

#include "console/window_design.h"
#include "core/sha256.h"
#include "ctl/ctl_texts.h"
#include "ctl/devices_file.h"
#include "ctl/plan_steps.h"
#include "ctl/same_device.h"
#include "protocol/service_frame.h"

namespace zmt::ctl {
namespace {

UsageError Usage(std::string message) { return UsageError{std::move(message)}; }

// Compares text, not numbers, so "09600" is refused although 9600 is in the list. Returns nothing
// when the rate is allowed.
std::optional<std::string> CheckBaud(const std::string& baud) {
  for (const char* item : design::kBaudItems) {
    if (baud == item) return std::nullopt;
  }
  std::string allowed;
  for (const char* item : design::kBaudItems)
    allowed += std::string(allowed.empty() ? "" : " ") + item;
  return texts::kBadBaud + baud + " (" + texts::kAllowedRange + allowed + ")";
}

// A plan from a file is named by the file: its name without folder and
// without its last extension ("bench/commissioning.zmt": "commissioning").
std::string PlanNameOfPath(const std::string& path) {
  if (path == "-") return texts::kPlanFromStandardInput;
  const std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  // A dot in first place is kept, so ".zmt" does not become an empty name; "a.b.zmt" gives "a.b".
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  // A path ending in a slash leaves no name, and the whole path stands in.
  return name.empty() ? path : name;
}

// An empty option counts as not given, so "--station=" falls through to the file and then to the
// fallback.
std::string FirstGiven(const std::optional<std::string>& option, const std::string& file,
                       const std::string& fallback) {
  if (option && !option->empty()) return *option;
  return file.empty() ? fallback : file;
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
  setup.plan.reconnect = o.reconnect;

  if (o.script) {
    const auto text = in.readFile(*o.script, MaxScriptFileBytes());
    // Index 1 of the result is the error text, index 0 the contents.
    if (const auto* error = std::get_if<1>(&text)) return Usage(texts::kScriptUnreadable + *error);
    auto planned = StepsFromScript(std::get<0>(text));
    if (auto* error = std::get_if<UsageError>(&planned)) return *error;
    ScriptPlan& script = std::get<ScriptPlan>(planned);
    setup.plan.steps = std::move(script.steps);
    // A plan that names itself keeps its name.
    setup.plan.planName = script.name.empty() ? PlanNameOfPath(*o.script) : std::move(script.name);
    // Taken over the text as read, so even an edited remark in the script changes the hash.
    setup.plan.planHash = Sha256Hex(std::get<0>(text));
    // The plan or the command line may ask for it.
    setup.plan.reconnect = setup.plan.reconnect || script.reconnect;
  } else {
    auto steps = StepsFromWords(o.words);
    if (auto* error = std::get_if<UsageError>(&steps)) return *error;
    setup.plan.steps = std::get<std::vector<RunStep>>(std::move(steps));
    // Rebuilds the commands with single spaces, "ADC" and "1" becoming "ADC 1", so the hash
    // depends on the words and their order.
    std::string joined;
    for (const std::string& word : o.words) joined += (joined.empty() ? "" : " ") + word;
    setup.plan.planName = texts::kPlanFromCommandLine;
    setup.plan.planHash = Sha256Hex(joined);
  }
  setup.stamp.station = FirstGiven(o.station, in.defaults.stationName, in.hostName);
  setup.stamp.operatorName = FirstGiven(o.operatorName, in.defaults.operatorName, in.loginName);

  const std::string baud = o.baud.value_or(in.defaults.baud);
  // Checked before the kind of link is known, so a bad --baud is refused for a TCP device too.
  if (auto error = CheckBaud(baud)) return Usage(*error);

  if (o.devices) {
    const auto text = in.readFile(*o.devices, kMaxDevicesFileBytes);
    if (const auto* error = std::get_if<1>(&text)) return Usage(texts::kDevicesUnreadable + *error);
    auto entries = ParseDevicesFile(std::get<0>(text), in.defaults.ports);
    if (const auto* error = std::get_if<DevicesFileError>(&entries)) {
      return Usage(*o.devices + ": " + DescribeDevicesFileError(*error));
    }
    // Runs on the parsed entries and before they are moved into the setup below.
    if (const auto error = FindOneDeviceTwice(std::get<std::vector<DeviceEntry>>(entries))) {
      return Usage(*o.devices + ": " + DescribeDevicesFileError(*error));
    }
    for (auto& entry : std::get<std::vector<DeviceEntry>>(entries)) {
      // The file has no baud of its own: every device gets the same one.
      setup.devices.push_back({std::move(entry.link), entry.address, std::move(entry.label), baud});
    }
    setup.bench = true;
    return setup;
  }

  // Starts as the error, so when no branch below supplies a link, the check after them reports it.
  std::variant<LinkTarget, LinkError> link = LinkError{texts::kNoLink};
  if (o.tcp) {
    link = ParseTcpTarget(*o.tcp);
  } else if (o.serial) {
    link = ParseSerialTarget(*o.serial, in.defaults.ports);
  } else if (!in.defaults.ip.empty()) {
    // The link the window had: its IP and port, as the settings file kept them.
    const std::string port = in.defaults.port.empty() ? kDefaultTcpPort : in.defaults.port;
    // An IPv6 address has colons itself and needs brackets to set the port apart: "fe80::1" with
    // port 23 becomes "[fe80::1]:23".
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
