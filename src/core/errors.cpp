#include "core/errors.h"

#include "core/texts.h"

namespace zmt {

ConvertError::ConvertError(const std::string& text)
    : ZmtError("'" + text + "' is not a valid integer value") {}

ListIndexError::ListIndexError(int index)
    : ZmtError("List index out of bounds (" + std::to_string(index) + ")") {}

// The design's text first, as the port component words it; then ours, so the
// operator knows what happened and what to do.
PortNotOpenError::PortNotOpenError()
    : ZmtError(std::string("ie_NOpen - device not open\n") + texts::kPortNotOpen) {}

FileWriteError::FileWriteError(const std::string& path, const std::string& reason)
    : ZmtError("Unable to write to " + path + (reason.empty() ? "" : "\n" + reason)) {}

}  // namespace zmt
