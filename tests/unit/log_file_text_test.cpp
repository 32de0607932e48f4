// The log as a file: one line an entry, and a separator the window shows as
// a line break breaks the line in the file too.
#include "console/log_file_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zmt {
namespace {

struct FileTextCase {
  const char* name;
  std::vector<std::string> lines;
  std::string text;
};

void PrintTo(const FileTextCase& c, std::ostream* os) { *os << c.name; }

class LogFileTexts : public ::testing::TestWithParam<FileTextCase> {};

TEST_P(LogFileTexts, HoldOneEntryALine) {
  EXPECT_EQ(LogFileText(GetParam().lines), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Log, LogFileTexts,
    ::testing::Values(FileTextCase{"empty log", {}, ""}, FileTextCase{"one empty line", {""}, "\n"},
                      FileTextCase{"accents and blank lines kept",
                                   {":GP;:  Gépcím:0   Átvitel: 1200 ", "", "őű"},
                                   ":GP;:  Gépcím:0   Átvitel: 1200 \n\nőű\n"},
                      FileTextCase{"line and paragraph separators break the line",
                                   {"a\u2028b", "c\u2029d\u2028", "e"},
                                   "a\nb\nc\nd\n\ne\n"},
                      FileTextCase{
                          "other characters as they stand", {"x\ty\r\u00a0z"}, "x\ty\r\u00a0z\n"}),
    [](const auto& testInfo) {
      std::string name = testInfo.param.name;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

}  // namespace
}  // namespace zmt
