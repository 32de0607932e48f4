#pragma once
// A device's verdict as one JSON document on one line, among the records of
// the JSON Lines form: "event":"verdict" tells it apart (docs/records.md).
#include <string>

#include "record/device_verdict.h"

namespace zmt {

std::string VerdictJsonLine(const DeviceVerdict& verdict);

}  // namespace zmt
