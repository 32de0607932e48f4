#include "settings/ini_document.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "core/errors.h"
#include "core/texts.h"
#include "support/temp_dir.h"

namespace zmt {
namespace {

using test_support::TempDir;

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
  ini.SetInteger("COMMUNICATION", "COMNUM", 3);  // existing key: in place
  ini.Set("COMMUNICATION", "IP", "10.1.2.3");    // missing key: end of its section
  ini.Set("NEW", "K", "v");                      // missing section: end of file
  ini.Save();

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
  ini.SetInteger("COMMUNICATION", "COMNUM", 3);
  ini.Save();
  EXPECT_EQ(dir.Read("a.ini"), "\xEF\xBB\xBF[COMMUNICATION]\r\nCOMNUM=3\r\n");
}

// The controls' text to and from the file's bytes: Windows-1250, unless an
// editor marked the file UTF-8 and it is UTF-8 throughout; then it stays
// UTF-8, and no value typed in the window makes it a file of two encodings.
struct Encoded {
  const char* name;
  std::string before;  // the file, with IP in its second line
  const char* shown;
  const char* typed;
  std::string written;  // IP in the file once `typed` is saved
};

void PrintTo(const Encoded& e, std::ostream* os) { *os << e.name; }

class IniTextEncoding : public ::testing::TestWithParam<Encoded> {};

TEST_P(IniTextEncoding, ReadsAndWritesAsTheFileIsEncoded) {
  TempDir dir;
  const std::string path = dir.Write("a.ini", GetParam().before);
  IniDocument ini(path);
  EXPECT_EQ(ini.ReadText("COMMUNICATION", "IP", "none"), GetParam().shown);
  ini.SetText("COMMUNICATION", "IP", GetParam().typed);
  ini.Save();
  const std::string after = dir.Read("a.ini");
  EXPECT_EQ(after.substr(0, after.find('\n') + 1),
            GetParam().before.substr(0, GetParam().before.find('\n') + 1));
  EXPECT_EQ(after.substr(after.find('\n') + 1), "IP=" + GetParam().written + "\n");
  EXPECT_EQ(IniDocument(path).ReadText("COMMUNICATION", "IP", "none"), GetParam().typed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniTextEncoding,
    ::testing::Values(
        Encoded{"windows1250", "[COMMUNICATION]\nIP=g\xE9p\n", "gép", "tűző", "t\xFBz\xF5"},
        Encoded{"utf8MarkedAndUtf8", "\xEF\xBB\xBF[COMMUNICATION]\nIP=g\xC3\xA9p\n", "gép",
                "tűző日", "t\xC5\xB1z\xC5\x91\xE6\x97\xA5"},
        // The mark alone does not make a file UTF-8: read as UTF-8, the 8-bit
        // byte would be lost at the first close.
        Encoded{"utf8MarkedBut8Bit", "\xEF\xBB\xBF[COMMUNICATION]\nIP=g\xE9p\n", "gép", "tűző",
                "t\xFBz\xF5"},
        // Without a mark UTF-8 is not told from 8-bit text: the file's bytes
        // are the code page's, as the device's are.
        Encoded{"utf8Unmarked", "[COMMUNICATION]\nIP=g\xC3\xA9p\n", "g\u0102\u00A9p", "ő", "\xF5"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The encoding is the file's when it is written: one changed by hand into
// UTF-8 while the console runs gets the typed text in UTF-8.
TEST(IniDocument, TextIsWrittenAsTheFileIsEncodedWhenItIsWritten) {
  TempDir dir;
  const std::string path = dir.Write("a.ini", "[COMMUNICATION]\nIP=g\xE9p\n");
  IniDocument ini(path);
  dir.Write("a.ini", "\xEF\xBB\xBF[COMMUNICATION]\nIP=g\xC3\xA9p\n; \xC3\xBAj\n");
  ini.SetText("COMMUNICATION", "IP", "tűző日");
  ini.Save();
  EXPECT_EQ(dir.Read("a.ini"),
            "\xEF\xBB\xBF[COMMUNICATION]\nIP=t\xC5\xB1z\xC5\x91\xE6\x97\xA5\n; \xC3\xBAj\n");
}

TEST(IniDocument, CreatesAMissingFileWithThePlatformLineEnding) {
  TempDir dir;
  IniDocument ini(dir.Path("new.ini"));
  ini.Set("S", "K", "v");
  ini.SetInteger("S", "N", -1);
  ini.Save();
  EXPECT_EQ(dir.Read("new.ini"), "[S]\nK=v\nN=-1\n");
}

TEST(IniDocument, AValueCannotSplitIntoTwoEntries) {
  TempDir dir;
  IniDocument ini(dir.Path("a.ini"));
  ini.Set("S", "IP", "host\n[PORTS]\nCOM1=/dev/sda");
  ini.Save();
  EXPECT_EQ(ini.ReadString("PORTS", "COM1", "none"), "none");
  EXPECT_EQ(IniDocument(dir.Path("a.ini")).ReadString("PORTS", "COM1", "none"), "none");
}

TEST(IniDocument, WritesThroughALinkToTheFileItNames) {
  TempDir dir;
  const std::string real = dir.Write("real.ini", "[S]\nK=1\n");
  std::filesystem::create_symlink(real, dir.Path("link.ini"));
  IniDocument ini(dir.Path("link.ini"));
  ini.Set("S", "K", "2");
  ini.Save();
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("link.ini")));
  EXPECT_EQ(dir.Read("real.ini"), "[S]\nK=2\n");
}

// Ways a settings file cannot be written that hold for root too.
struct Unwritable {
  const char* name;
  std::function<std::string(TempDir&)> make;  // returns the path
  std::string reason;                         // the lines below the first
};

class IniFileFailure : public ::testing::TestWithParam<Unwritable> {};

TEST_P(IniFileFailure, RaisesUnableToWriteAndLeavesTheFileAsItWas) {
  TempDir dir;
  const std::string path = GetParam().make(dir);
  std::string before;
  if (std::filesystem::is_regular_file(path))
    before = dir.Read(std::filesystem::path(path).filename());

  IniDocument ini(path);
  ini.Set("COMMUNICATION", "IP", "x");
  try {
    ini.Save();
    FAIL() << "no error";
  } catch (const FileWriteError& e) {
    // The design's text on the first line; why, below it.
    const std::string message = e.what();
    EXPECT_EQ(message.substr(0, message.find('\n')), "Unable to write to " + path);
    EXPECT_EQ(message.substr(message.find('\n') + 1), GetParam().reason);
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
    ::testing::Values(
        Unwritable{"path taken by a folder",
                   [](TempDir& d) {
                     std::filesystem::create_directory(d.Path("zmtteszt.ini"));
                     return d.Path("zmtteszt.ini");
                   },
                   std::string(texts::kSettingsKeptUnread) + "\n" + texts::kFileNotRegular},
        Unwritable{"folder missing", [](TempDir& d) { return d.Path("gone/zmtteszt.ini"); },
                   texts::kFileNotFound},
        Unwritable{"read-only file",
                   [](TempDir& d) {
                     const std::string p = d.Write("zmtteszt.ini", "[COMMUNICATION]\nIP=old\n");
                     ::chmod(p.c_str(), 0444);
                     return p;
                   },
                   texts::kFileReadOnly}),
    [](const auto& testInfo) {
      std::string name = testInfo.param.name;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// A folder the user may not write no longer stops the save: the file itself
// is writable, so it is rewritten in place and flushed.
TEST(IniDocumentFailure, AWritableFileInAFolderTheUserMayNotWriteIsSavedInPlace) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  TempDir dir;
  const std::string path =
      dir.Write("zmtteszt.ini", "; mine\n[S]\nK=1\nLONG=" + std::string(100, 'x') + "\n");
  struct stat before {};
  ::stat(path.c_str(), &before);
  ::chmod(dir.Path("").c_str(), 0555);
  IniDocument ini(path);
  ini.Set("S", "K", "2");
  ini.Set("S", "LONG", "short");  // the file gets shorter: no old bytes left at its end
  ini.Save();
  ::chmod(dir.Path("").c_str(), 0755);
  EXPECT_EQ(dir.Read("zmtteszt.ini"), "; mine\n[S]\nK=2\nLONG=short\n");
  struct stat after {};
  ::stat(path.c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST(IniDocument, ALinkToAMissingFileCreatesTheFileItNames) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path("real"));
  // A relative chain: link.ini -> hop.ini -> real/zmtteszt.ini (missing).
  std::filesystem::create_symlink("real/zmtteszt.ini", dir.Path("hop.ini"));
  std::filesystem::create_symlink("hop.ini", dir.Path("link.ini"));
  IniDocument ini(dir.Path("link.ini"));
  EXPECT_FALSE(ini.ReadFailure());
  ini.Set("S", "K", "v");
  ini.Save();
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("link.ini")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("hop.ini")));
  EXPECT_EQ(dir.Read("real/zmtteszt.ini"), "[S]\nK=v\n");
}

TEST(IniDocument, LinesEditedByHandWhileTheConsoleRunsSurviveTheSave) {
  TempDir dir;
  const std::string path = dir.Write("a.ini", "[COMMUNICATION]\nIP=old\n");
  IniDocument ini(path);
  dir.Write("a.ini", "[PORTS]\nCOM1=/dev/ttyUSB0\n[COMMUNICATION]\nIP=by hand\n");
  ini.Set("COMMUNICATION", "IP", "mine");
  ini.Save();
  EXPECT_EQ(dir.Read("a.ini"), "[PORTS]\nCOM1=/dev/ttyUSB0\n[COMMUNICATION]\nIP=mine\n");
}

TEST(IniDocument, AFileAtTheSizeLimitIsRead) {
  TempDir dir;
  std::string content = "[S]\nK=v\n;";
  content.resize(IniDocument::kMaxFileSize - 1, 'x');
  IniDocument ini(dir.Write("a.ini", content + "\n"));
  EXPECT_FALSE(ini.ReadFailure());
  EXPECT_EQ(ini.ReadString("S", "K", ""), "v");
}

// A save never writes a file that the next start would refuse to read: a
// file just under the limit and a longer value typed in the window.
struct Grown {
  const char* name;
  std::size_t longer;  // bytes the value adds to a file one byte under the limit
  bool saved;
};

void PrintTo(const Grown& g, std::ostream* os) { *os << g.name; }

class IniSizeLimit : public ::testing::TestWithParam<Grown> {};

TEST_P(IniSizeLimit, AFileTheNextStartWouldNotReadIsNotWritten) {
  TempDir dir;
  std::string before = "[COMMUNICATION]\nIP=a\n;";
  before.resize(IniDocument::kMaxFileSize - 2, 'x');
  before += "\n";
  const std::string path = dir.Write("zmtteszt.ini", before);
  IniDocument ini(path);
  ASSERT_FALSE(ini.ReadFailure());
  ini.Set("COMMUNICATION", "IP", "a" + std::string(GetParam().longer, 'b'));
  if (GetParam().saved) {
    ini.Save();
    EXPECT_EQ(dir.Read("zmtteszt.ini").size(), IniDocument::kMaxFileSize + GetParam().longer - 1);
    EXPECT_FALSE(IniDocument(path).ReadFailure());
    return;
  }
  try {
    ini.Save();
    FAIL() << "saved " << dir.Read("zmtteszt.ini").size() << " bytes";
  } catch (const FileWriteError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + path + "\n" +
                                         texts::kFileWouldBeTooLarge + "\n" +
                                         texts::kFileWouldBeTooLargeFix);
  }
  EXPECT_EQ(dir.Read("zmtteszt.ini"), before);
  // A shorter value then saves.
  ini.Set("COMMUNICATION", "IP", "c");
  ini.Save();
  EXPECT_EQ(IniDocument(path).ReadString("COMMUNICATION", "IP", ""), "c");
}

INSTANTIATE_TEST_SUITE_P(Cases, IniSizeLimit,
                         ::testing::Values(Grown{"justAtTheLimit", 1, true},
                                           Grown{"oneBytePast", 2, false},
                                           Grown{"tenBytesPast", 11, false}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Files that are there but must not be read, or cannot be read whole: the
// start is not held up, nothing of them is read, and a save leaves them be.
struct OddFile {
  const char* name;
  std::function<std::string(TempDir&)> make;  // returns the path
  FailureKind kind;
  bool asUserOnly;  // root reads any file
};

void PrintTo(const OddFile& f, std::ostream* os) { *os << f.name; }

class IniOddFile : public ::testing::TestWithParam<OddFile> {};

TEST_P(IniOddFile, IsNotReadAndNeverWritten) {
  if (GetParam().asUserOnly && ::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  TempDir dir;
  const std::string path = GetParam().make(dir);
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);

  IniDocument ini(path);
  ASSERT_TRUE(ini.ReadFailure());
  EXPECT_EQ(ini.ReadFailure()->kind, GetParam().kind);
  EXPECT_EQ(ini.ReadString("COMMUNICATION", "IP", "default"), "default");

  ini.Set("COMMUNICATION", "IP", "x");
  try {
    ini.Save();
    FAIL() << "saved";
  } catch (const FileWriteError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + path + "\n" +
                                         texts::kSettingsKeptUnread + "\n" +
                                         DescribeFileFailure(*ini.ReadFailure()));
  }
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_size, before.st_size);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniOddFile,
    ::testing::Values(OddFile{"fifo",
                              [](TempDir& d) {
                                ::mkfifo(d.Path("zmtteszt.ini").c_str(), 0644);
                                return d.Path("zmtteszt.ini");
                              },
                              FailureKind::NotRegularFile, false},
                      OddFile{"linkToDevZero",
                              [](TempDir& d) {
                                std::filesystem::create_symlink("/dev/zero",
                                                                d.Path("zmtteszt.ini"));
                                return d.Path("zmtteszt.ini");
                              },
                              FailureKind::NotRegularFile, false},
                      OddFile{"folder",
                              [](TempDir& d) {
                                std::filesystem::create_directory(d.Path("zmtteszt.ini"));
                                return d.Path("zmtteszt.ini");
                              },
                              FailureKind::NotRegularFile, false},
                      OddFile{"overTheSizeLimit",
                              [](TempDir& d) {
                                const std::string p =
                                    d.Write("zmtteszt.ini", "[COMMUNICATION]\nIP=a\n");
                                std::filesystem::resize_file(
                                    p, IniDocument::kMaxFileSize + 1);  // sparse
                                return p;
                              },
                              FailureKind::TooLarge, false},
                      OddFile{"writeOnly",
                              [](TempDir& d) {
                                const std::string p =
                                    d.Write("zmtteszt.ini", "[PORTS]\nCOM1=/dev/ttyUSB0\n; mine\n");
                                ::chmod(p.c_str(), 0222);
                                return p;
                              },
                              FailureKind::PermissionDenied, true}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// "[COMMUNICATION] IP=a" as an editor saves it in UTF-16 or UTF-32, with the
// byte-order mark first. Read as 8-bit text it would hold no section, and a
// close would append one in another encoding.
std::function<std::string(TempDir&)> WideFile(int unit, bool bigEndian) {
  return [=](TempDir& d) {
    std::string out;
    for (const char32_t c : std::u32string(U"\uFEFF[COMMUNICATION]\r\nIP=a\r\n")) {
      for (int i = 0; i < unit; ++i) {
        const int shift = 8 * (bigEndian ? unit - 1 - i : i);
        out += static_cast<char>((c >> shift) & 0xFF);
      }
    }
    return d.Write("zmtteszt.ini", out);
  };
}

INSTANTIATE_TEST_SUITE_P(
    WideEncodings, IniOddFile,
    ::testing::Values(OddFile{"utf16le", WideFile(2, false), FailureKind::WideEncoding, false},
                      OddFile{"utf16be", WideFile(2, true), FailureKind::WideEncoding, false},
                      OddFile{"utf32le", WideFile(4, false), FailureKind::WideEncoding, false},
                      OddFile{"utf32be", WideFile(4, true), FailureKind::WideEncoding, false},
                      OddFile{"utf16leMarkAlone",
                              [](TempDir& d) { return d.Write("zmtteszt.ini", "\xFF\xFE"); },
                              FailureKind::WideEncoding, false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A save as root keeps the file its user's: owner, group and mode, so one
// run with sudo does not lock the user out of their settings.
TEST(IniDocumentAsRoot, ASaveKeepsTheFilesOwnerAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
  TempDir dir;
  const std::string path = dir.Write("zmtteszt.ini", "[S]\nK=1\n");
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  IniDocument ini(path);
  ini.Set("S", "K", "2");
  ini.Save();
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(dir.Read("zmtteszt.ini"), "[S]\nK=2\n");
}

TEST(IniDocumentAsRoot, ANewFileInAUsersFolderBelongsToThatUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
  TempDir dir;
  ASSERT_EQ(::chown(dir.Path("").c_str(), 65534, 65534), 0);
  // The per-user place: the folders on the way are created for the user too.
  IniDocument ini(dir.Path("config/zmtteszt/zmtteszt.ini"), true);
  ini.Set("S", "K", "v");
  ini.Save();
  for (const char* made : {"config", "config/zmtteszt", "config/zmtteszt/zmtteszt.ini"}) {
    struct stat st {};
    ASSERT_EQ(::stat(dir.Path(made).c_str(), &st), 0) << made;
    EXPECT_EQ(st.st_uid, 65534u) << made;
    EXPECT_EQ(st.st_gid, 65534u) << made;
  }
}

}  // namespace
}  // namespace zmt
