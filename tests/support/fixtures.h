#pragma once
// Where a test's fixture files are: the source tree's tests/fixtures, whose
// path is compiled in, unless ZMT_FIXTURES_DIR in the environment names a
// copy (as_normal_user.sh hands one to a user who cannot reach the clone).
#include <cstdlib>
#include <string>

namespace zmt::test_support {

inline std::string FixturePath(const std::string& name) {
  const char* copy = std::getenv("ZMT_FIXTURES_DIR");
  return std::string(copy && *copy ? copy : ZMT_FIXTURES_DIR) + "/" + name;
}

}  // namespace zmt::test_support
