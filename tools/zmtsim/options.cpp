/*
 * Turns the command line into one Options value, a request for help, or a one-line error. Options
 * that take a value are looked up in a table that pairs each name with a setter and the wording
 * for its error. The arguments are read left to right and the first bad one ends the parse. Rules
 * that involve several options are checked only after the loop, so the order in which they were
 * given does not matter.
 */
#include "options.h"

#include <functional>
#include <optional>
#include <string>
#include <type_traits>

#include "core/integer_text.h"

namespace zmtsim {
namespace {

// Both limits are inclusive. Text that is no integer and a number out of range give the same empty
// result, so the caller has one message for both.
std::optional<std::int64_t> Number(const std::string& text, std::int64_t low, std::int64_t high) {
  const auto value = zmt::TryReadInteger(text);
  if (!value || *value < low || *value > high) return std::nullopt;
  return *value;
}

// Reads the digits in pairs into eight raw bytes: the pair "41" becomes the single byte 0x41. The
// result may hold zero bytes, so it must be handled by its length and not as a C string.
std::optional<std::string> AccessCode(const std::string& text) {
  if (text.size() != 16) return std::nullopt;
  std::string code;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    // "$" keeps signs, blanks and prefixes out: two hexadecimal digits only.
    const auto byte = zmt::TryReadInteger("$" + text.substr(i, 2));
    if (!byte) return std::nullopt;
    code += static_cast<char>(*byte);
  }
  return code;
}

// Each digit shifts the value by four bits: "1F" gives 1, then 1 * 16 + 15 = 31. The limit of
// eight digits is what keeps it within 32 bits.
std::optional<std::uint32_t> Identifier(const std::string& text) {
  // Digits only, as GDN shows it: no sign, blank or prefix.
  if (text.empty() || text.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    const int digit = zmt::HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

}  // namespace

std::string HelpText() {
  return R"(Usage: zmtsim [options]
Simulates a ZMT device for the test console: a telnet server on a TCP port
and a pseudo-terminal (the serial side), both serving the same device. With
--devices, a bench of independent devices, one per TCP port.
Every command received and every change of state is printed as one line.

Connection:
  --bind ADDR            address to listen on (default 127.0.0.1)
  --port N               TCP port (default 23; 0 takes a free port and prints it)
  --no-tcp               no TCP server
  --no-pty               no pseudo-terminal
Device:
  --address N            machine address, 0..255 (default 0)
  --access-code HEX      service access code, 16 hexadecimal digits
                         (default the console's own)
  --identifier HEX       device identifier that GDN reads, 1 to 8
                         hexadecimal digits (default 00C0FFEE); with
                         --devices, device i has this plus i; SDN changes
                         a device's own until the simulator ends
  --devices N            serve N independent devices, 1..256 (default 1):
                         device i on TCP port P+i with machine address i
                         and identifier B+i (B from --identifier),
                         P from --port (0 takes N consecutive free ports);
                         with more than one, TCP only and no --address
Faults:
  --delay MS             send every answer MS milliseconds late
                         (over 6000 the console's request times out)
  --pieces               send answers in 1-byte pieces, --piece-gap apart
  --piece-gap MS         pause between pieces (default 10)
  --flood N              send every command's answer N times
  --no-line-end N        send the answer to the Nth command without CR LF
  --negotiate            send telnet negotiations first on each connection
  --leave-after N        leave service mode by itself ("N") after N commands
  --leave-after-ms MS    leave service mode by itself MS milliseconds after
                         entering it
  --close-after N        close the TCP connection after N commands
  --refuse CODE          answer every command CODE (such as CR) with "*"
  --help                 this text

Ctrl-C ends the program.
)";
}

std::variant<Options, ShowHelp, OptionError> ParseOptions(const std::vector<std::string>& args) {
  Options options;
  constexpr std::int64_t kDay = 24LL * 3600 * 1000;
  constexpr std::int64_t kLots = 1000000;
  // Makes a setter for a numeric field of whatever type. The field is written only when the number
  // is in range, and the range must fit the field's type because the cast would cut it silently.
  // The setter holds a reference into the local options, so it must not outlive this call.
  auto count = [](auto& field, std::int64_t low, std::int64_t high) {
    return [&field, low, high](const std::string& value) {
      const auto n = Number(value, low, high);
      if (n) field = static_cast<std::remove_reference_t<decltype(field)>>(*n);
      return n.has_value();
    };
  };
  // The setter returns false to refuse a value. The expects text completes both "needs ..."
  // messages, for a missing value and for a refused one.
  struct Valued {
    const char* name;
    std::string expects;
    std::function<bool(const std::string&)> set;
  };
  DeviceFaults& faults = options.device.faults;
  const std::vector<Valued> valued = {
      {"--bind", "an address",
       [&](const std::string& v) {
         // Stored even when empty, which does no harm: returning false ends the parse and the
         // options are dropped.
         options.bind = v;
         return !v.empty();
       }},
      {"--port", "a port number 0..65535", count(options.port, 0, 65535)},
      {"--address", "a machine address 0..255", count(options.device.address, 0, 255)},
      {"--devices", "a number of devices 1.." + std::to_string(kMaxDevices),
       count(options.devices, 1, kMaxDevices)},
      {"--access-code", "16 hexadecimal digits",
       [&](const std::string& v) {
         const auto code = AccessCode(v);
         if (code) options.accessCode = *code;
         return code.has_value();
       }},
      {"--identifier", "1 to 8 hexadecimal digits",
       [&](const std::string& v) {
         const auto identifier = Identifier(v);
         if (identifier) options.device.identifier = *identifier;
         return identifier.has_value();
       }},
      {"--delay", "milliseconds 0..86400000", count(options.delayMs, 0, kDay)},
      {"--piece-gap", "milliseconds 0..86400000", count(options.pieceGapMs, 0, kDay)},
      {"--flood", "a number of lines 1..1000000", count(faults.floodLines, 1, kLots)},
      {"--no-line-end", "a command number 1..1000000", count(faults.noLineEndAt, 1, kLots)},
      {"--leave-after", "a number of commands 1..1000000",
       count(faults.leaveAfterCommands, 1, kLots)},
      {"--leave-after-ms", "milliseconds 1..86400000", count(faults.leaveAfterMs, 1, kDay)},
      {"--close-after", "a number of commands 1..1000000",
       count(options.closeAfterCommands, 1, kLots)},
      {"--refuse", "a command code such as CR",
       [&](const std::string& v) {
         faults.refuse = v;
         return !v.empty();
       }},
  };
  // Switches that turn something on. The two that turn something off are handled in the loop,
  // since an entry here can only set its field to true.
  const std::vector<std::pair<const char*, bool*>> flags = {
      {"--pieces", &options.pieces},
      {"--negotiate", &options.negotiate},
  };

  // Needed because an explicit --address 0 looks the same as the default once stored.
  bool addressGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    // Accepts "--port=23" as well as "--port 23". Only the first "=" splits, so "--bind=a=b" has
    // the value "a=b", and "--port=" has an empty value instead of taking the next argument.
    if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    // Help wins over whatever follows it, but an error in an earlier argument has already been
    // returned.
    if (name == "--help" || name == "-h") return ShowHelp{};
    if (name == "--no-tcp" || name == "--no-pty") {
      if (value) return OptionError{name + " takes no value"};
      (name == "--no-tcp" ? options.tcp : options.pty) = false;
      continue;
    }
    bool known = false;
    for (const auto& [flag, field] : flags) {
      if (name != flag) continue;
      if (value) return OptionError{name + " takes no value"};
      *field = known = true;
    }
    if (known) continue;
    for (const Valued& option : valued) {
      if (name != option.name) continue;
      known = true;
      addressGiven = addressGiven || name == "--address";
      if (!value) {
        if (i + 1 >= args.size()) return OptionError{name + " needs " + option.expects};
        // The next argument is taken as it stands, even if it starts with "--", and the increment
        // keeps the loop from reading it again as an option. When an option is repeated, the last
        // value stays.
        value = args[++i];
      }
      if (!option.set(*value)) {
        return OptionError{name + " needs " + option.expects + ", not '" + *value + "'"};
      }
    }
    if (!known) return OptionError{"unknown option '" + name + "' (see --help)"};
  }
  if (!options.tcp && !options.pty)
    return OptionError{"--no-tcp and --no-pty leave nothing to serve"};
  // From here on the rules for a bench. They run before anything is opened, and Simulator relies
  // on them when it numbers devices, identifiers and ports.
  if (options.devices > 1) {
    const std::string devices = "--devices " + std::to_string(options.devices);
    if (!options.tcp)
      return OptionError{devices + " serves over TCP only: --no-tcp leaves nothing"};
    if (addressGiven) {
      return OptionError{"--address goes with one device only: with " + devices +
                         ", device i has machine address i"};
    }
    // Subtracting from the top avoids the wrap that adding could cause. With two devices the
    // highest base is FFFFFFFE, which gives FFFFFFFE and FFFFFFFF; a base of FFFFFFFF is refused.
    if (options.device.identifier > 0xFFFFFFFFu - static_cast<std::uint32_t>(options.devices - 1)) {
      return OptionError{devices + " from --identifier " +
                         zmt::HexText(static_cast<std::int32_t>(options.device.identifier), 8) +
                         " runs past identifier FFFFFFFF"};
    }
    // The last port is port + devices - 1: three devices from 65533 end exactly at 65535, from
    // 65534 they do not fit. Port 0 is left out because the run is not known yet; ListenOnPorts
    // checks it once the system has picked a start.
    if (options.port > 0 && options.port + options.devices - 1 > 65535) {
      return OptionError{devices + " from --port " + std::to_string(options.port) +
                         " runs past port 65535"};
    }
    // One serial side for a whole bench would belong to no device in
    // particular; a bench is for tests that open many connections anyway.
    options.pty = false;
  }
  return options;
}

}  // namespace zmtsim
