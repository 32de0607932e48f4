#pragma once
// A file the operator names on the command line (a script, a devices list),
// or standard input for "-", read whole but never more than `limit` + 1
// bytes: the parser that gets it tells a file that is too big.
#include <cstddef>
#include <string>
#include <variant>

#include "core/failure.h"

namespace zmt::ctl {

// Why a file named for reading could not be read, in the operator's words.
std::string DescribeReadFailure(const Failure& failure);

// The bytes, or the operator's description of why they could not be read.
std::variant<std::string, std::string> ReadInputFile(const std::string& path, std::size_t limit);

}  // namespace zmt::ctl
