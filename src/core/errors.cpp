#include "core/errors.h"

namespace zmt {

ConvertError::ConvertError(const std::string& text)
    : ZmtError("'" + text + "' is not a valid integer value") {}

ListIndexError::ListIndexError(int index)
    : ZmtError("List index out of bounds (" + std::to_string(index) + ")") {}

PortNotOpenError::PortNotOpenError() : ZmtError("ie_NOpen - device not open") {}

FileWriteError::FileWriteError(const std::string& path, const std::string& reason)
    : ZmtError("Unable to write to " + path + (reason.empty() ? "" : "\n" + reason)) {}

}  // namespace zmt
