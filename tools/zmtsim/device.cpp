#include "device.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "core/integer_text.h"
#include "protocol/catalogue.h"

namespace zmtsim {
namespace {

using zmt::DecimalText;
using zmt::HexText;
using zmt::TryReadInteger;

constexpr const char* kAck = "OK";
constexpr const char* kRefused = "*";
constexpr const char* kLineEnd = "\r\n";

// The device's own choice lists are the console's: both sides of the wire
// mean the same baud rate by index 5.
std::span<const char* const> Choices(const std::string& code) {
  return zmt::Commands[static_cast<std::size_t>(zmt::RowOf(code))].choices;
}
std::string ChoiceText(const std::string& code, int index) {
  return Choices(code)[static_cast<std::size_t>(index)];
}

// A parameter read by the integer-text rules, within [low, high].
std::optional<int> ReadDecimal(const std::string& param, int low, int high) {
  const auto value = TryReadInteger(param);
  if (!value || *value < low || *value > high) return std::nullopt;
  return *value;
}

// A parameter of hexadecimal digits only: no sign, blank or prefix, at most
// eight significant digits, taken as a 32-bit pattern.
std::optional<std::uint32_t> ReadHexDigits(const std::string& param) {
  const auto value = TryReadInteger("$" + param);
  if (!value) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + DecimalText(value); }

// A slow triangle wave of the given period and amplitude: a reading that
// wanders back and forth instead of jumping.
int Drift(std::int64_t nowMs, std::int64_t periodMs, int amplitude) {
  const std::int64_t phase = ((nowMs % periodMs) + periodMs) % periodMs;
  const std::int64_t half = periodMs / 2;
  const std::int64_t rising = phase < half ? phase : periodMs - phase;  // 0..half
  return static_cast<int>((rising * 2 * amplitude) / half) - amplitude;
}

}  // namespace

void Output::Append(Output other) {
  bytes += other.bytes;
  for (auto& line : other.log) log.push_back(std::move(line));
  commands += other.commands;
}

Device::Device(const DeviceSetup& setup)
    : faults_(setup.faults), address_(setup.address), identifier_(setup.identifier) {}

Output Device::Handle(const Frame& frame, std::int64_t nowMs) {
  switch (frame.kind) {
    case Frame::Kind::Request:
      return Request(frame.address, nowMs);
    case Frame::Kind::Command:
      return Command(frame.text, nowMs);
    case Frame::Kind::TooLong: {
      Output out;
      out.commands = 1;
      const std::string what = "command of " + std::to_string(frame.ignored) + " bytes";
      if (!inService_) {
        out.log.push_back(what + " ignored: not in service mode");
        return out;
      }
      out.log.push_back(what + " -> " + kRefused + " (too long)");
      out.bytes = std::string(kRefused) + kLineEnd;
      return out;
    }
    case Frame::Kind::Ignored: {
      Output out;
      out.log.push_back("ignored " + std::to_string(frame.ignored) +
                        " bytes that are no request and no command");
      return out;
    }
  }
  return {};
}

Output Device::Request(std::uint8_t address, std::int64_t nowMs) {
  Output out;
  const std::string request = "service request for address " + DecimalText(address);
  if (address != address_) {
    out.log.push_back(request + " ignored: this device has address " + DecimalText(address_));
    return out;
  }
  out.log.push_back(request + " accepted");
  // A repeated request while in service mode is confirmed with "SR", which
  // the console takes as "SS": it shows the console's handling of both.
  if (inService_) {
    out.bytes = std::string("SR") + kLineEnd;
  } else {
    out.bytes = std::string("SS") + kLineEnd;
    inService_ = true;
    commandsInService_ = 0;
    out.log.push_back("service mode on");
  }
  if (faults_.leaveAfterMs > 0) leaveAt_ = nowMs + faults_.leaveAfterMs;
  return out;
}

Output Device::Leave(const std::string& why) {
  Output out;
  inService_ = false;
  leaveAt_.reset();
  out.bytes = std::string("N") + kLineEnd;
  out.log.push_back("service mode off (" + why + ")");
  return out;
}

Output Device::Command(const std::string& text, std::int64_t nowMs) {
  Output out;
  out.commands = 1;
  if (text == ":NORM;") {
    // Answered in either mode: "N" reports the mode, it does not change it twice.
    if (inService_) {
      out.log.push_back(text + " -> N");
      Output left = Leave("asked to");
      out.log.insert(out.log.end(), left.log.begin(), left.log.end());
      out.bytes = left.bytes;
    } else {
      out.log.push_back(text + " -> N (already in normal mode)");
      out.bytes = std::string("N") + kLineEnd;
    }
    return out;
  }
  if (!inService_) {
    out.log.push_back(text + " ignored: not in service mode");
    return out;
  }

  // Codes are matched against the known ones: a hexadecimal parameter may
  // begin with a letter (":ADRFF;"), so the code has no end of its own.
  static constexpr std::array<const char*, 11> kCodes = {"ADC", "ADR", "BR",  "CH",  "CR", "GDN",
                                                         "GP",  "PW",  "SDN", "VDD", "VER"};
  const std::string body = text.substr(1, text.size() - 2);
  std::string code;
  for (const char* known : kCodes) {
    if (body.rfind(known, 0) == 0) code = known;
  }
  std::vector<std::string> changes;
  const std::string answer = code.empty() || code == faults_.refuse
                                 ? kRefused
                                 : Answer(code, body.substr(code.size()), nowMs, changes);

  ++commandsAnswered_;
  const bool lineEnd = commandsAnswered_ != faults_.noLineEndAt;
  const int copies = answer == kRefused ? 1 : std::max(1, faults_.floodLines);
  for (int i = 0; i < copies; ++i) {
    out.bytes += answer;
    if (lineEnd) out.bytes += kLineEnd;
  }
  std::string line = text + " -> " + answer;
  if (copies > 1) line += " (" + std::to_string(copies) + " times)";
  if (!lineEnd) line += " (without CR LF)";
  out.log.push_back(line);
  for (auto& change : changes) out.log.push_back(std::move(change));

  ++commandsInService_;
  if (faults_.leaveAfterCommands > 0 && commandsInService_ >= faults_.leaveAfterCommands) {
    out.Append(Leave("by itself after " + std::to_string(commandsInService_) + " commands"));
  }
  return out;
}

std::string Device::Answer(const std::string& code, const std::string& param, std::int64_t nowMs,
                           std::vector<std::string>& log) {
  const bool none = param.empty();
  if (code == "ADC") {
    const auto input = ReadDecimal(param, 0, 3);
    return input ? HexText(AdcReading(*input, nowMs), 4) : kRefused;
  }
  if (code == "ADR") {
    const auto value = ReadHexDigits(param);
    if (!value || *value > 255) return kRefused;
    if (*value != address_) {
      log.push_back("address " + DecimalText(address_) + " -> " +
                    DecimalText(static_cast<std::int32_t>(*value)) +
                    ": the next service request must carry it");
    }
    address_ = static_cast<std::uint8_t>(*value);
    return kAck;
  }
  if (code == "BR" || code == "PW" || code == "CH") {
    // CH goes out as two digits whatever the channel; a device that reads a
    // fixed field refuses any other width.
    const bool channel = code == "CH";
    if (channel && param.size() != 2) return kRefused;
    const int last = static_cast<int>(Choices(code).size()) - 1;
    const auto value = ReadDecimal(param, 0, last);
    if (!value) return kRefused;
    int& field = channel ? channel_ : code == "BR" ? baudIndex_ : powerIndex_;
    const char* name = channel ? "RF channel " : code == "BR" ? "baud rate " : "RF power ";
    if (*value != field) {
      log.push_back(name + ChoiceText(code, field) + " -> " + ChoiceText(code, *value));
    }
    field = *value;
    return kAck;
  }
  if (code == "CR") {
    if (!none) return kRefused;
    if (!carrierOn_) log.push_back("RF carrier on");
    carrierOn_ = true;
    return kAck;
  }
  if (code == "SDN") {
    const auto value = ReadHexDigits(param);
    if (!value) return kRefused;
    if (*value != identifier_) {
      log.push_back("identifier " + HexText(static_cast<std::int32_t>(identifier_), 8) + " -> " +
                    HexText(static_cast<std::int32_t>(*value), 8));
    }
    identifier_ = *value;
    return kAck;
  }
  if (!none) return kRefused;
  if (code == "GDN") return HexText(static_cast<std::int32_t>(identifier_), 8);
  if (code == "GP") {
    return HexText(address_, 2) + "," + DecimalText(baudIndex_) + "," + DecimalText(powerIndex_) +
           "," + TwoDigits(channel_);
  }
  if (code == "VDD") return HexText(SupplyMillivolts(nowMs), 4);
  if (code == "VER") return kVersionLine;
  return kRefused;
}

int Device::Jitter(int span) {
  // xorshift32: cheap, repeatable noise of a few counts.
  noise_ ^= noise_ << 13;
  noise_ ^= noise_ >> 17;
  noise_ ^= noise_ << 5;
  return static_cast<int>(noise_ % static_cast<std::uint32_t>(2 * span + 1)) - span;
}

std::uint16_t Device::AdcReading(int input, std::int64_t nowMs) {
  // 10-bit converter; each input sits at its own level and wanders slowly.
  static constexpr std::array<int, 4> kLevel = {420, 688, 200, 784};
  const int value =
      kLevel[static_cast<std::size_t>(input)] + Drift(nowMs, 20000 + 3000 * input, 24) + Jitter(2);
  return static_cast<std::uint16_t>(std::clamp(value, 0, 1023));
}

std::uint16_t Device::SupplyMillivolts(std::int64_t nowMs) {
  // The carrier draws current, so the supply sags a little while it is on.
  const int value = 3300 - (carrierOn_ ? 40 : 0) + Drift(nowMs, 60000, 15) + Jitter(3);
  return static_cast<std::uint16_t>(value);
}

Output Device::Tick(std::int64_t nowMs) {
  if (!inService_ || !leaveAt_ || nowMs < *leaveAt_) return {};
  return Leave("by itself after " + std::to_string(faults_.leaveAfterMs) + " ms");
}

std::optional<std::int64_t> Device::NextDeadline() const {
  return inService_ ? leaveAt_ : std::nullopt;
}

}  // namespace zmtsim
