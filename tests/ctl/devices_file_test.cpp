// The bench's devices file: what a row becomes, and each way a file is
// refused, with its line.
#include "ctl/devices_file.h"

#include <gtest/gtest.h>

#include "support/printed_name.h"

namespace zmt::ctl {
namespace {

const std::string kHeader = "link,address,label\n";

TEST(DevicesFile, RowsBecomeDevicesWithTheirLinkAddressAndLabel) {
  const auto parsed = ParseDevicesFile(
      "\xEF\xBB\xBFLink,Address,Label\r\n"
      "tcp:127.0.0.1:2301,1,pad 1\r\n"
      "\r\n"
      "tcp:[::1]:2302,$0A,\"szekrény, felső\"\r\n"
      "serial:/dev/ttyUSB0,7,\n"
      "tcp:h:2303,255\n",
      SerialDevices());
  ASSERT_TRUE(std::holds_alternative<std::vector<DeviceEntry>>(parsed))
      << std::get<DevicesFileError>(parsed).message;
  const auto& devices = std::get<std::vector<DeviceEntry>>(parsed);
  ASSERT_EQ(devices.size(), 4u);
  EXPECT_EQ(devices[0].link.Name(), "tcp:127.0.0.1:2301");
  EXPECT_EQ(devices[0].label, "pad 1");
  EXPECT_EQ(devices[1].address, 10);
  EXPECT_EQ(devices[1].label, "szekrény, felső");
  EXPECT_EQ(devices[1].line, 4);
  EXPECT_EQ(devices[2].link.serialPath, "/dev/ttyUSB0");
  EXPECT_EQ(devices[2].label, "");
  EXPECT_EQ(devices[3].address, 255);
}

TEST(DevicesFile, EveryLineEndIsOneWhereverItIsCut) {
  // LF, CR LF and CR alone, as editors and exports write them; the line
  // numbers count the same lines.
  for (const char* end : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(end)));
    const std::string e = end;
    const auto parsed = ParseDevicesFile(
        "link,address,label" + e + "tcp:h:1,1,a" + e + e + "tcp:h:2,2,b" + e, SerialDevices());
    ASSERT_TRUE(std::holds_alternative<std::vector<DeviceEntry>>(parsed))
        << std::get<DevicesFileError>(parsed).message;
    const auto& devices = std::get<std::vector<DeviceEntry>>(parsed);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].label, "a");
    EXPECT_EQ(devices[1].label, "b");
    EXPECT_EQ(devices[1].line, 4);
  }
}

// As a spreadsheet saves it: the separator the header has, the encoding the
// whole file has. Windows-1250 bytes are written as escapes: \xF5 "ő",
// \xFB "ű", \xE1 "á", \xF3 "ó".
struct SavedFile {
  const char* name;
  std::string bytes;
  std::vector<std::string> labels;
};

void PrintTo(const SavedFile& row, std::ostream* os) { *os << row.name; }

class SavedDevicesFiles : public ::testing::TestWithParam<SavedFile> {};

TEST_P(SavedDevicesFiles, ReadWithTheirSeparatorAndEncoding) {
  const auto parsed = ParseDevicesFile(GetParam().bytes, SerialDevices());
  ASSERT_TRUE(std::holds_alternative<std::vector<DeviceEntry>>(parsed))
      << std::get<DevicesFileError>(parsed).message;
  std::vector<std::string> labels;
  for (const DeviceEntry& device : std::get<std::vector<DeviceEntry>>(parsed)) {
    labels.push_back(device.label);
  }
  EXPECT_EQ(labels, GetParam().labels);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SavedDevicesFiles,
    ::testing::Values(SavedFile{"semicolonsWindows1250CrLf",
                                "Link;Address;Label\r\n"
                                "tcp:h:1;1;H\xFBt\xF5, bal\r\n"
                                "tcp:h:2;$0A;\"Sz\xE1r\xEDt\xF3; \"\"fels\xF5\"\"\"\r\n",
                                {"Hűtő, bal", "Szárító; \"felső\""}},
                      SavedFile{"quotedSemicolonHeader",
                                "\"link\";\"address\";\"label\"\ntcp:h:1;1;a,b\n",
                                {"a,b"}},
                      SavedFile{"utf8WithMarkAndSemicolons",
                                "\xEF\xBB\xBFlink;address;label\r\ntcp:h:1;1;Hűtő\r\n",
                                {"Hűtő"}},
                      // "ő" in UTF-8 is C5 91, which Windows-1250 would read as "Ĺ‘".
                      SavedFile{"utf8StaysUtf8", "link,address,label\ntcp:h:1,1,Hűtő\n", {"Hűtő"}},
                      // One byte that is no UTF-8 makes the whole file Windows-1250, the
                      // rows before it too: a file has one encoding.
                      SavedFile{"theWholeFileHasOneEncoding",
                                "link,address,label\ntcp:h:1,1,\xC5\x91\ntcp:h:2,1,\xF5\n",
                                {"Ĺ‘", "ő"}},
                      // The line limit counts the bytes as saved: 1024 of them here,
                      // 2038 as UTF-8.
                      SavedFile{"aLineAtTheLimitInWindows1250",
                                kHeader + "tcp:h:1,1," + std::string(1014, '\xF5') + "\n",
                                {[] {
                                  std::string label;
                                  for (int i = 0; i < 1014; ++i) label += "ő";
                                  return label;
                                }()}}),
    test_support::PrintedName());

struct BadFile {
  std::string text;
  int line;
  const char* says;
};

void PrintTo(const BadFile& row, std::ostream* os) {
  *os << "line " << row.line << ' ' << row.says;
}

class BadDevicesFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadDevicesFiles, AreRefusedAtTheirLine) {
  const auto parsed = ParseDevicesFile(GetParam().text, SerialDevices());
  ASSERT_TRUE(std::holds_alternative<DevicesFileError>(parsed));
  const auto& error = std::get<DevicesFileError>(parsed);
  EXPECT_EQ(error.line, GetParam().line) << error.message;
  EXPECT_NE(DescribeDevicesFileError(error).find(GetParam().says), std::string::npos)
      << DescribeDevicesFileError(error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadDevicesFiles,
    ::testing::Values(BadFile{"", 0, "fejléc"}, BadFile{kHeader, 0, "nincs eszköz"},
                      BadFile{"address,link,label\n", 1, "fejléc"},
                      BadFile{kHeader + "tcp:h:1,256,x\n", 2, "gépcím"},
                      BadFile{kHeader + "tcp:h,1,x\n", 2, "tcp:HOST:PORT"},
                      BadFile{kHeader + "tcp:h:1\n", 2, "három mező"},
                      BadFile{kHeader + "tcp:h:1,1,x,y\n", 2, "három mező"},
                      BadFile{kHeader + "tcp:h:1,1,\"open\n", 2, "idézőjel"},
                      BadFile{kHeader + "tcp:h:1,1,a\ntcp:h:1,2,b\n", 3, "már szerepel"},
                      BadFile{kHeader + "tcp:h:1,1," + std::string(1025, 'x') + "\n", 2, "1024"},
                      BadFile{kHeader + "tcp:h:1,1,\x1B[2J\n", 2, "vezérlőkarakter"},
                      BadFile{kHeader + "tcp:h:1,1,a\bb\n", 2, "vezérlőkarakter"},
                      // A lone CR ends a line: "b" is a row of its own.
                      BadFile{kHeader + "tcp:h:1,1,a\rb\n", 3, "három mező"},
                      BadFile{kHeader + "tcp:h:1,1,\xC2\x9B"
                                        "31m\n",
                              2, "vezérlőkarakter"},
                      // A byte Windows-1250 has no letter for reads as a C1 control.
                      BadFile{kHeader + "tcp:h:1,1,a\x90P\n", 2, "vezérlőkarakter"},
                      // The header's separator is the file's.
                      BadFile{"link;address;label\ntcp:h:1,1,x\n", 2, "három mező"},
                      BadFile{"link;address,label\n", 1, "link;address;label"},
                      BadFile{kHeader + std::string(kMaxDevicesFileBytes, '\n'), 0, "nagyobb"}),
    test_support::PrintedName());

TEST(DevicesFile, HoldsAtMostItsLimitOfDevices) {
  std::string text = kHeader;
  for (std::size_t i = 0; i <= kMaxDevices; ++i) text += "tcp:h:" + std::to_string(i + 1) + ",1,\n";
  const auto parsed = ParseDevicesFile(text, SerialDevices());
  ASSERT_TRUE(std::holds_alternative<DevicesFileError>(parsed));
  EXPECT_EQ(std::get<DevicesFileError>(parsed).line, static_cast<int>(kMaxDevices) + 2);
}

}  // namespace
}  // namespace zmt::ctl
