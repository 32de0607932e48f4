#include "descriptors.h"

#include <sys/resource.h>

namespace zmtsim {
namespace {

int DescriptorsNeeded(const Options& options) {
  constexpr int kStandard = 3;  // stdin, stdout, stderr
  constexpr int kRefused = 1;   // a second client, accepted only to be closed
  constexpr int kLibrary = 8;   // what name lookups and the C library open for a while
  const int perDevice = options.tcp ? 2 : 0;  // the listener and its client
  const int pty = options.pty ? 2 : 0;        // master and the slave we hold open
  return kStandard + options.devices * perDevice + pty + kRefused + kLibrary;
}

}  // namespace

std::optional<std::string> ReserveDescriptors(const Options& options) {
  const int needed = DescriptorsNeeded(options);
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return std::nullopt;  // nothing better to go by
  const auto wanted = static_cast<rlim_t>(needed);
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= wanted) return std::nullopt;
  if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= wanted) {
    limit.rlim_cur = wanted;
    if (::setrlimit(RLIMIT_NOFILE, &limit) == 0) return std::nullopt;
  }
  return "--devices " + std::to_string(options.devices) + " needs " + std::to_string(needed) +
         " file descriptors, the limit is " + std::to_string(limit.rlim_max) +
         " (raise it with ulimit -n)";
}

}  // namespace zmtsim
