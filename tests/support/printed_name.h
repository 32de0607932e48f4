#pragma once
// Names a table's row by how GoogleTest prints it (the row's PrintTo), in
// the letters a test name may hold, after its place in the table: a test's
// name then says which row it is, and stays the same from build to build.
#include <gtest/gtest.h>

#include <string>

namespace zmt::test_support {

struct PrintedName {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    std::string name = std::to_string(info.index);
    const std::string printed = ::testing::PrintToString(info.param);
    // A row without a PrintTo prints its bytes, pointers among them, which
    // change from run to run: its place alone names it then.
    if (printed.find("-byte object <") != std::string::npos) return name;
    bool gap = true;
    for (const char c : printed) {
      const bool letter =
          (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      if (letter) {
        if (gap) name += '_';
        name += c;
      }
      gap = !letter;
      if (name.size() >= 60) break;  // a row's long text is its test's output, not its name
    }
    return name;
  }
};

}  // namespace zmt::test_support
