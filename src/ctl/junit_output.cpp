#include "ctl/junit_output.h"

#include <algorithm>

#include "core/whole_file_save.h"
#include "ctl/ctl_texts.h"

namespace zmt::ctl {

std::optional<std::string> JunitOutput::Save() const {
  const auto failure = SaveWholeFile(path_, report_.Document());
  if (!failure) return std::nullopt;
  // One line on standard error, among whatever else the run said there.
  std::string why = DescribeFileFailure(*failure);
  std::replace(why.begin(), why.end(), '\n', ' ');
  return std::string(texts::kJunitFailed) + path_ + ": " + why + " " + texts::kJunitWhatNow;
}

}  // namespace zmt::ctl
