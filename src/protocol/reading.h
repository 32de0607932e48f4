#pragma once
// An answer as a number, before it becomes the text the window shows: what
// the graph draws, what the session record names the device by, what a
// script's range is checked against. Whoever needs the number takes it from
// here, never from the answer field or the log, whose texts are worded for
// the operator and may change.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zmt {

struct Reading {
  int row = -1;         // the catalogue row of the command answered
  std::string command;  // the command as written, e.g. ":ADC1;"
  // The number sent with the command (ADC's channel); none for a command
  // without one.
  std::optional<std::int64_t> parameter;
  bool refused = false;  // the device answered "*"
  // The number the device gave, as the window shows it in decimal (HEX
  // answers: ADC, VDD, GDN); none for a refusal or an answer that is text.
  std::optional<std::int32_t> value;
  friend bool operator==(const Reading&, const Reading&) = default;
};

using ReadingListener = std::function<void(const Reading&)>;

// The number in `command` (":" code parameter ";", as the composer wrote
// it for `row`), read the way its parameter was written: hexadecimal for a
// "HEX" parameter, the choice's index for a list, as typed otherwise.
// Nothing for a command without a parameter or one that holds no number.
std::optional<std::int64_t> ParameterSent(int row, std::string_view command);

// The device's identifier when this reading is the answer to "GDN": its
// 32 bits unsigned, in decimal (FFFFFFFF is 4294967295, where the answer
// field shows -1). Nothing for any other reading.
std::optional<std::string> IdentifierOf(const Reading& reading);

}  // namespace zmt
