#pragma once
// Local time fixed for a test, to a zone with an offset (so a time that is
// only right in UTC shows), and put back as it was when the test ends.
#include <cstdlib>
#include <ctime>
#include <string>

namespace zmt::test_support {

class FixedTimeZone {
 public:
  explicit FixedTimeZone(const char* zone = "CET-1") {
    const char* tz = std::getenv("TZ");
    old_ = tz ? tz : "";
    had_ = tz != nullptr;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~FixedTimeZone() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  FixedTimeZone(const FixedTimeZone&) = delete;
  FixedTimeZone& operator=(const FixedTimeZone&) = delete;

 private:
  std::string old_;
  bool had_ = false;
};

}  // namespace zmt::test_support
