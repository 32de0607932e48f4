#pragma once
// Design-time values of the main window that both the Qt window and the
// headless form start from.
#include <array>

#include "core/service_timeout.h"

namespace zmt::design {

inline constexpr std::array<const char*, 4> kComItems{"COM 1", "COM 2", "COM 3", "COM 4"};
inline constexpr std::array<const char*, 11> kBaudItems{
    "600", "1200", "2400", "4800", "9600", "14400", "19200", "28800", "38400", "56000", "115200"};
inline constexpr const char* kDefaultAddress = "127.0.0.1";
inline constexpr const char* kDefaultPort = "23";
inline constexpr const char* kDefaultMachineId = "0";
// What a few controls show before start-up replaces it: their own names,
// as the window was designed.
inline constexpr const char* kLbCmdPlaceholder = "lbCmd";
inline constexpr const char* kLbParamPlaceholder = "lbparam";
inline constexpr const char* kCbParamPlaceholder = "cbParam";
inline constexpr const char* kEdtRecievePlaceholder = "edtRecieve";
inline constexpr const char* kMmRecievePlaceholder = "mmRecieve";
inline constexpr int kTmr0Interval = 100;
inline constexpr int kTmr1Interval = static_cast<int>(kServiceTimeoutMs);

}  // namespace zmt::design
