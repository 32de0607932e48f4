// The settings through Form1: loaded at start-up, written at every close.
#include "settings/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/texts.h"
#include "support/headless_console.h"

namespace zmt {
namespace {

using test_support::HeadlessConsole;

// With no file to start from, the whole text is compared, which also fixes the order of the keys
// and the plain \n line ends of a new file.
TEST(Settings, FirstCloseWritesTheDesignValues) {
  HeadlessConsole console;
  console.ui.form.Close();
  EXPECT_TRUE(console.ui.form.Closed());
  EXPECT_EQ(console.dir.Read("zmtteszt.ini"),
            "[COMMUNICATION]\nCOMNUM=0\nCOMBAUD=0\nIP=127.0.0.1\nPORT=23\nMACHINEID=0\n");
}

struct Loaded {
  const char* name;
  const char* file;
  // Counted from 0, so 3 is "COM 4"; -1 means nothing is selected and goes with an empty text.
  int comIndex;
  const char* com;
  int baudIndex;
  const char* ip;
  const char* port;
  const char* machineId;
};

void PrintTo(const Loaded& l, std::ostream* os) { *os << l.name; }

class LoadSettings : public ::testing::TestWithParam<Loaded> {};

TEST_P(LoadSettings, ShowsWhatTheFileHolds) {
  const Loaded& l = GetParam();
  HeadlessConsole console(l.file, true);
  const auto& ui = console.ui;
  EXPECT_EQ(ui.cbCom.ItemIndex(), l.comIndex);
  EXPECT_EQ(ui.cbCom.Text(), l.com);
  EXPECT_EQ(ui.cbBaud.ItemIndex(), l.baudIndex);
  EXPECT_EQ(ui.edtTCP.Text(), l.ip);
  EXPECT_EQ(ui.edtPort.Text(), l.port);
  EXPECT_EQ(ui.edtMachineID.Text(), l.machineId);
  // Loading never opens a link.
  EXPECT_FALSE(ui.chkCom.Checked());
  EXPECT_FALSE(ui.chkTcp.Checked());
  EXPECT_EQ(console.port.opens, 0);
}

const char* const kFull =
    "[COMMUNICATION]\nCOMNUM=%s\nCOMBAUD=4\nIP=10.0.0.9\nPORT=telnet\nMACHINEID=17\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadSettings,
    ::testing::Values(
        Loaded{"com4", "[COMMUNICATION]\nCOMNUM=3\nCOMBAUD=10\nIP=h\nPORT=1\nMACHINEID=7\n", 3,
               "COM 4", 10, "h", "1", "7"},
        Loaded{"baud9600", "[COMMUNICATION]\nCOMBAUD=4\n", 0, "COM 1", 4, "", "", "0"},
        Loaded{"comOutside", "[COMMUNICATION]\nCOMNUM=4\n", -1, "", 0, "", "", "0"},
        Loaded{"comNegative", "[COMMUNICATION]\nCOMNUM=-1\n", -1, "", 0, "", "", "0"},
        Loaded{"hex0x", "[COMMUNICATION]\nCOMNUM=0x2\n", 2, "COM 3", 0, "", "", "0"},
        Loaded{"hexDollar", "[COMMUNICATION]\nCOMNUM=$2\n", 2, "COM 3", 0, "", "", "0"},
        Loaded{"notANumber", "[COMMUNICATION]\nCOMNUM=2a\n", 0, "COM 1", 0, "", "", "0"},
        Loaded{"blankAfterSign", "[COMMUNICATION]\nCOMNUM=- 2\n", 0, "COM 1", 0, "", "", "0"},
        Loaded{"onlyTheSection", "[COMMUNICATION]\n", 0, "COM 1", 0, "", "", "0"},
        Loaded{"emptyMachineId", "[COMMUNICATION]\nIP=a\nPORT=b\nMACHINEID=\n", 0, "COM 1", 0, "a",
               "b", "0"},
        Loaded{"lowerCaseKeys", "[communication]\ncomnum=1\nip=x\nport=y\nmachineid=300\n", 1,
               "COM 2", 0, "x", "y", "300"},
        Loaded{"textKeptUnchecked", "[COMMUNICATION]\nMACHINEID=abc\nPORT=0\n", 0, "COM 1", 0, "",
               "0", "abc"},
        Loaded{"crLineEnds", "[COMMUNICATION]\rCOMNUM=3\rIP=h\r", 3, "COM 4", 0, "h", "", "0"},
        Loaded{"otherSectionsOnly", "[PORTS]\nCOM1=/dev/ttyUSB0\n", 0, "COM 1", 0, "", "", "0"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The load turns 9 and -5 into "nothing selected", and the close writes that state. The numbers
// from the file are therefore lost even if the operator touches nothing.
TEST(Settings, AnIndexOutsideTheListIsWrittenBackAsMinusOne) {
  HeadlessConsole console("[COMMUNICATION]\nCOMNUM=9\nCOMBAUD=-5\n", true);
  console.ui.form.Close();
  const std::string file = console.dir.Read("zmtteszt.ini");
  EXPECT_NE(file.find("COMNUM=-1\n"), std::string::npos);
  EXPECT_NE(file.find("COMBAUD=-1\n"), std::string::npos);
}

// The comment, the unknown EXTRA key between two known ones, the other sections and the \r\n line
// ends must all come through in place, hence the comparison of the whole file.
TEST(Settings, CloseRewritesOnlyTheFiveKeys) {
  const std::string file =
      "[PORTS]\r\nCOM1=/dev/ttyUSB0\r\n\r\n[SERVICE]\r\nACCESSCODE=5A13B72C916ED438\r\n"
      "[COMMUNICATION]\r\n; keep "
      "me\r\nCOMNUM=0\r\nEXTRA=1\r\nCOMBAUD=0\r\nIP=a\r\nPORT=b\r\nMACHINEID=c\r\n";
  HeadlessConsole console(file, true);
  // The list index is what gets stored: picking 3 selects "COM 4" and writes COMNUM=3.
  console.ui.cbCom.Pick(3);
  console.ui.cbBaud.Pick(10);
  console.ui.edtTCP.SetText("192.0.2.1");
  console.ui.edtPort.SetText("2323");
  console.ui.edtMachineID.SetText("65");
  console.ui.form.Close();
  EXPECT_EQ(console.dir.Read("zmtteszt.ini"),
            "[PORTS]\r\nCOM1=/dev/ttyUSB0\r\n\r\n[SERVICE]\r\nACCESSCODE=5A13B72C916ED438\r\n"
            "[COMMUNICATION]\r\n; keep me\r\nCOMNUM=3\r\nEXTRA=1\r\nCOMBAUD=10\r\nIP=192.0.2.1\r\n"
            "PORT=2323\r\nMACHINEID=65\r\n");
}

TEST(Settings, AFailedCloseIsReportedStopsTheCloseAndALaterCloseSucceeds) {
  HeadlessConsole console;
  // Made after the console has started, so the load met no file here and the failure belongs to
  // the write at the close.
  std::filesystem::create_directory(console.iniPath());  // the path is taken by a folder

  console.ui.btnClose.Click();
  // Gives anything the click has queued its turn before the results are checked.
  console.ui.loop.RunPending();
  EXPECT_FALSE(console.ui.form.Closed());
  // Must stop the test if it fails, since the next check reads element 0.
  ASSERT_EQ(console.ui.presenter.presented.size(), 1u);
  EXPECT_NE(console.ui.presenter.presented[0].find("Unable to write to " + console.iniPath()),
            std::string::npos);

  // With the path free again the same form can save, so a failed close must leave nothing behind
  // that blocks the next one.
  std::filesystem::remove(console.iniPath());
  console.ui.form.Close();
  EXPECT_TRUE(console.ui.form.Closed());
  EXPECT_TRUE(std::filesystem::is_regular_file(console.iniPath()));
}

// The file is 8-bit text in Windows-1250, like the device's: the window
// shows its accents, a value the operator leaves goes back byte for byte at
// every close, and one typed in the window is written in the same code page.
struct EightBit {
  const char* name;
  // One byte for each character, unlike the UTF-8 in text: "é" is E9 here and C3 A9 there.
  std::string bytes;  // in the file
  std::string text;   // in the window
};

void PrintTo(const EightBit& e, std::ostream* os) { *os << e.name; }

class EightBitValues : public ::testing::TestWithParam<EightBit> {};

// The same value goes into the three text keys. The two indexes are inside their lists, as others
// would come back as -1 and spoil the byte for byte comparison.
std::string CommunicationWith(const std::string& value) {
  return "[COMMUNICATION]\r\nCOMNUM=1\r\nCOMBAUD=2\r\nIP=" + value + "\r\nPORT=" + value +
         "\r\nMACHINEID=" + value + "\r\n";
}

TEST_P(EightBitValues, AreShownAndWrittenBackByteForByte) {
  const std::string file = CommunicationWith(GetParam().bytes);
  HeadlessConsole console(file, true);
  EXPECT_EQ(console.ui.edtTCP.Text(), GetParam().text);
  EXPECT_EQ(console.ui.edtPort.Text(), GetParam().text);
  EXPECT_EQ(console.ui.edtMachineID.Text(), GetParam().text);
  console.ui.form.Close();
  ASSERT_TRUE(console.ui.form.Closed());
  EXPECT_EQ(console.dir.Read("zmtteszt.ini"), file);
}

// Starts from "x", so the expected bytes can come only from converting the typed text and not from
// bytes kept since the load.
TEST_P(EightBitValues, TypedInTheWindowAreWrittenInTheCodePage) {
  HeadlessConsole console(CommunicationWith("x"), true);
  console.ui.edtTCP.SetText(GetParam().text);
  console.ui.edtPort.SetText(GetParam().text);
  console.ui.edtMachineID.SetText(GetParam().text);
  console.ui.form.Close();
  ASSERT_TRUE(console.ui.form.Closed());
  EXPECT_EQ(console.dir.Read("zmtteszt.ini"), CommunicationWith(GetParam().bytes));
}

// The five bytes with no character in the code page stand for the code points of the same number,
// 81 for U+0081, so they survive the way there and back. The controls case gives its length, 5,
// because it holds a zero byte that would otherwise end the string after "a", 01 and 7F.
INSTANTIATE_TEST_SUITE_P(
    Cases, EightBitValues,
    ::testing::Values(EightBit{"accent", "g\xE9p", "gép"},
                      EightBit{"doubleAcute", "\xF5\xFB\xD5\xDB", "őűŐŰ"},
                      EightBit{"punctuation", "\x80\x84\x93\x96", "€„“–"},
                      EightBit{"bytesTheCodePageLeavesUnused", "\x81\x83\x88\x90\x98",
                               "\u0081\u0083\u0088\u0090\u0098"},
                      EightBit{"spaceAndDotAbove", "a\xA0\xFF", "a\u00A0\u02D9"},
                      EightBit{"controls", std::string("a\x01\x7F\0b", 5),
                               std::string("a\x01\x7F\0b", 5)},
                      EightBit{"ascii", "10.0.0.9", "10.0.0.9"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A character the file's code page cannot hold is not written as anything
// else: the close says which and stays open, and goes ahead once it is gone.
TEST(Settings, ACharacterTheCodePageLacksStopsTheCloseAndNamesIt) {
  const std::string file = CommunicationWith("old");
  HeadlessConsole console(file, true);
  console.ui.edtTCP.SetText("ok");
  // Two characters do not fit, but the message expected below names just the first: the bytes E6
  // 97 A5 are U+65E5.
  console.ui.edtPort.SetText("2323\xE6\x97\xA5\xE6\x9C\xAC");  // 日本
  console.ui.btnClose.Click();
  console.ui.loop.RunPending();
  EXPECT_FALSE(console.ui.form.Closed());
  ASSERT_EQ(console.ui.presenter.presented.size(), 1u);
  EXPECT_NE(console.ui.presenter.presented[0].find(
                "Unable to write to " + console.iniPath() + "\n" + texts::kValueNotInCodePage +
                "\n[COMMUNICATION] PORT: \xE2\x80\x9E\xE6\x97\xA5\xE2\x80\x9D (U+65E5)\n" +
                texts::kValueNotInCodePageFix),
            std::string::npos)
      << console.ui.presenter.presented[0];
  // IP had a new value that could be written, yet the file is unchanged: one bad value holds back
  // the whole save, not just its own key.
  EXPECT_EQ(console.dir.Read("zmtteszt.ini"), file);

  // Only PORT is corrected. The "ok" typed before the failed close is still in the window and is
  // saved now, next to the untouched "old".
  console.ui.edtPort.SetText("2323");
  console.ui.form.Close();
  EXPECT_TRUE(console.ui.form.Closed());
  EXPECT_EQ(console.dir.Read("zmtteszt.ini"),
            "[COMMUNICATION]\r\nCOMNUM=1\r\nCOMBAUD=2\r\nIP=ok\r\nPORT=2323\r\nMACHINEID=old\r\n");
}

// A file in the settings file's place that cannot be read (here a pipe,
// which once held the start forever): the start goes on with the design
// values and says so, and the close refuses to write over it.
TEST(Settings, AFileThatCannotBeReadIsReportedAtTheStartAndNotOverwritten) {
  test_support::TempDir dir;
  // Nobody opens the other end, so an ordinary blocking open for reading would wait here without
  // end; that the test finishes at all is part of the check.
  ASSERT_EQ(::mkfifo(dir.Path("zmtteszt.ini").c_str(), 0644), 0);
  headless::HeadlessForm ui;
  headless::HeadlessPort port{ui.loop, ui.guard};
  TForm1 form(ui.controls(), port, std::make_unique<IniDocument>(dir.Path("zmtteszt.ini")));
  ui.guard.Run([&] { form.FormCreate(); });

  // This warning comes through the message box, while the failed closes above are reported through
  // the presenter.
  ASSERT_EQ(ui.box.shown.size(), 1u);
  EXPECT_EQ(ui.box.shown[0].kind, MessageKind::Warning);
  EXPECT_EQ(ui.box.shown[0].text, std::string(texts::kSettingsUnread) + "\n" +
                                      dir.Path("zmtteszt.ini") + "\n" + texts::kFileNotRegular);
  // These are the design values, as when there is no file. A readable file without the keys would
  // leave the address empty.
  EXPECT_EQ(ui.edtTCP.Text(), "127.0.0.1");
  EXPECT_EQ(ui.edtMachineID.Text(), "0");

  // The warning said nothing will be saved: the close just closes.
  ui.btnClose.Click();
  // The close must add no second message, neither an error in the presenter nor another warning in
  // the box.
  ui.loop.RunPending();
  EXPECT_TRUE(ui.form.Closed());
  EXPECT_TRUE(ui.presenter.presented.empty());
  EXPECT_EQ(ui.box.shown.size(), 1u);
  struct stat st {};
  ASSERT_EQ(::stat(dir.Path("zmtteszt.ini").c_str(), &st), 0);
  // Still a pipe, so the close did not put a regular file in its place either.
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// FILE alone switches the record on, ON=0 switches it off, and ON=1 without FILE names nothing. An
// option overrides even ON=0. A relative FILE is taken from the settings file's folder, but a
// relative option is returned as given.
TEST(Settings, TheRecordIsNamedByHandAndTheOptionWins) {
  struct Case {
    const char* file;
    std::optional<std::string> option;
    std::optional<std::string> record;  // "@" stands for the settings file's folder
  } cases[] = {
      {"", std::nullopt, std::nullopt},
      {"[RECORD]\nFILE=/var/log/zmt.jsonl\n", std::nullopt, "/var/log/zmt.jsonl"},
      {"[RECORD]\nFILE=/var/log/zmt.jsonl\nON=1\n", std::nullopt, "/var/log/zmt.jsonl"},
      {"[RECORD]\nFILE=/var/log/zmt.jsonl\nON=0\n", std::nullopt, std::nullopt},
      {"[RECORD]\nON=1\n", std::nullopt, std::nullopt},
      {"[record]\nfile=napló.jsonl\n", std::nullopt, "@/napló.jsonl"},
      {"[RECORD]\nFILE=/var/log/zmt.jsonl\nON=0\n", "/tmp/x.jsonl", "/tmp/x.jsonl"},
      {"", "rel.jsonl", "rel.jsonl"},  // as the shell gave it: from where it started
  };
  for (const auto& c : cases) {
    test_support::TempDir dir;
    const std::string path = dir.Write("zmtteszt.ini", c.file);
    const IniDocument file(path);
    auto expected = c.record;
    // Drops the two characters "@/", so "@/napló.jsonl" becomes napló.jsonl inside this case's
    // folder. The test for a value comes first because some cases expect none.
    if (expected && (*expected)[0] == '@') expected = dir.Path(expected->substr(2));
    // The cases share one test, so the file's text is added to tell which of them failed.
    EXPECT_EQ(RecordPathInUse(c.option, file), expected) << c.file;
  }
}

}  // namespace
}  // namespace zmt
