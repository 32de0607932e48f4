#include "console/ini_document.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/errors.h"
#include "support/temp_dir.h"

namespace zmt {
namespace {

using test_support::TempDir;

TEST(IniDocument, SettingsFileIsTheExecutablePathWithIniAsExtension) {
  EXPECT_EQ(SettingsPathFor("/opt/zmt/zmtteszt"), "/opt/zmt/zmtteszt.ini");
  EXPECT_EQ(SettingsPathFor("/opt/zmt/zmtteszt.exe"), "/opt/zmt/zmtteszt.ini");
  EXPECT_EQ(SettingsPathFor("/opt/zmt.d/zmt.v2.bin"), "/opt/zmt.d/zmt.v2.ini");
}

TEST(IniDocument, ReadsWithoutRegardToCaseAndWithoutSurroundingBlanks) {
  TempDir dir;
  IniDocument ini(
      dir.Write("a.ini", "[other]\nip=wrong\n[Communication]\n  iP =  host name  \nComNum=$2\n"));
  EXPECT_EQ(ini.ReadString("COMMUNICATION", "IP", "d"), "host name");
  EXPECT_EQ(ini.ReadInteger("COMMUNICATION", "COMNUM", 0), 2);
  EXPECT_EQ(ini.ReadString("COMMUNICATION", "PORT", "d"), "d");
  EXPECT_EQ(ini.ReadString("MISSING", "IP", "d"), "d");
  EXPECT_EQ(IniDocument(dir.Path("none.ini")).ReadString("COMMUNICATION", "IP", "d"), "d");
}

TEST(IniDocument, ReadsAValueUpTo2047Characters) {
  TempDir dir;
  IniDocument ini(dir.Write("a.ini", "[S]\nK=" + std::string(3000, 'v') + "\n"));
  EXPECT_EQ(ini.ReadString("S", "K", ""), std::string(2047, 'v'));
}

TEST(IniDocument, AnIntegerThatIsNoIntegerTextGivesTheDefault) {
  TempDir dir;
  IniDocument ini(dir.Write("a.ini", "[S]\nA=2a\nB=\nC=- 2\nD=0x2\n"));
  EXPECT_EQ(ini.ReadInteger("S", "A", 7), 7);
  EXPECT_EQ(ini.ReadInteger("S", "B", 7), 7);
  EXPECT_EQ(ini.ReadInteger("S", "C", 7), 7);
  EXPECT_EQ(ini.ReadInteger("S", "D", 7), 2);
}

TEST(IniDocument, WriteKeepsEveryOtherLineByteForByte) {
  TempDir dir;
  const std::string before =
      "; written by hand\r\n"
      "[PORTS]\r\n"
      "COM1=/dev/ttyUSB0\r\n"
      "\r\n"
      "[communication]\r\n"
      "comnum=1   \r\n"
      "junk line without equals\r\n"
      "# a comment\r\n"
      "[SERVICE]\r\n"
      "ACCESSCODE=5A13B72C916ED438\r\n";
  IniDocument ini(dir.Write("a.ini", before));
  ini.WriteInteger("COMMUNICATION", "COMNUM", 3);      // existing key: in place
  ini.WriteString("COMMUNICATION", "IP", "10.1.2.3");  // missing key: end of its section
  ini.WriteString("NEW", "K", "v");                    // missing section: end of file

  EXPECT_EQ(dir.Read("a.ini"),
            "; written by hand\r\n"
            "[PORTS]\r\n"
            "COM1=/dev/ttyUSB0\r\n"
            "\r\n"
            "[communication]\r\n"
            "comnum=3\r\n"
            "junk line without equals\r\n"
            "# a comment\r\n"
            "IP=10.1.2.3\r\n"
            "[SERVICE]\r\n"
            "ACCESSCODE=5A13B72C916ED438\r\n"
            "[NEW]\r\n"
            "K=v\r\n");
}

TEST(IniDocument, AFileThatBeginsWithAByteOrderMarkIsReadAndKeepsIt) {
  TempDir dir;
  IniDocument ini(dir.Write("a.ini", "\xEF\xBB\xBF[COMMUNICATION]\r\nCOMNUM=2\r\n"));
  EXPECT_EQ(ini.ReadInteger("COMMUNICATION", "COMNUM", 0), 2);
  ini.WriteInteger("COMMUNICATION", "COMNUM", 3);
  EXPECT_EQ(dir.Read("a.ini"), "\xEF\xBB\xBF[COMMUNICATION]\r\nCOMNUM=3\r\n");
}

TEST(IniDocument, CreatesAMissingFileWithThePlatformLineEnding) {
  TempDir dir;
  IniDocument ini(dir.Path("new.ini"));
  ini.WriteString("S", "K", "v");
  ini.WriteInteger("S", "N", -1);
  EXPECT_EQ(dir.Read("new.ini"), "[S]\nK=v\nN=-1\n");
}

TEST(IniDocument, AValueCannotSplitIntoTwoEntries) {
  TempDir dir;
  IniDocument ini(dir.Path("a.ini"));
  ini.WriteString("S", "IP", "host\n[PORTS]\nCOM1=/dev/sda");
  EXPECT_EQ(ini.ReadString("PORTS", "COM1", "none"), "none");
}

TEST(IniDocument, WritesThroughALinkToTheFileItNames) {
  TempDir dir;
  const std::string real = dir.Write("real.ini", "[S]\nK=1\n");
  std::filesystem::create_symlink(real, dir.Path("link.ini"));
  IniDocument(dir.Path("link.ini")).WriteString("S", "K", "2");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("link.ini")));
  EXPECT_EQ(dir.Read("real.ini"), "[S]\nK=2\n");
}

// Ways a settings file cannot be written that hold for root too.
struct Unwritable {
  const char* name;
  std::function<std::string(TempDir&)> make;  // returns the path
};

class IniFileFailure : public ::testing::TestWithParam<Unwritable> {};

TEST_P(IniFileFailure, RaisesUnableToWriteAndLeavesTheFileAsItWas) {
  TempDir dir;
  const std::string path = GetParam().make(dir);
  std::string before;
  if (std::filesystem::is_regular_file(path))
    before = dir.Read(std::filesystem::path(path).filename());

  IniDocument ini(path);
  try {
    ini.WriteString("COMMUNICATION", "IP", "x");
    FAIL() << "no error";
  } catch (const FileWriteError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
  }
  if (!before.empty()) {
    EXPECT_EQ(dir.Read(std::filesystem::path(path).filename()), before);
  }
  // No temporary file is left behind.
  std::size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path(""))) {
    (void)entry;
    ++entries;
  }
  EXPECT_LE(entries, 1u);
}

void PrintTo(const Unwritable& u, std::ostream* os) { *os << u.name; }

INSTANTIATE_TEST_SUITE_P(
    Cases, IniFileFailure,
    ::testing::Values(Unwritable{"path taken by a folder",
                                 [](TempDir& d) {
                                   std::filesystem::create_directory(d.Path("zmtteszt.ini"));
                                   return d.Path("zmtteszt.ini");
                                 }},
                      Unwritable{"folder missing",
                                 [](TempDir& d) { return d.Path("gone/zmtteszt.ini"); }},
                      Unwritable{"read-only file",
                                 [](TempDir& d) {
                                   const std::string p =
                                       d.Write("zmtteszt.ini", "[COMMUNICATION]\nIP=old\n");
                                   ::chmod(p.c_str(), 0444);
                                   return p;
                                 }}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST(IniDocumentFailure, AFolderTheUserMayNotWriteFails) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  TempDir dir;
  const std::string path = dir.Write("zmtteszt.ini", "[S]\nK=1\n");
  ::chmod(dir.Path("").c_str(), 0555);
  EXPECT_THROW(IniDocument(path).WriteString("S", "K", "2"), FileWriteError);
  ::chmod(dir.Path("").c_str(), 0755);
  EXPECT_EQ(dir.Read("zmtteszt.ini"), "[S]\nK=1\n");
}

}  // namespace
}  // namespace zmt
