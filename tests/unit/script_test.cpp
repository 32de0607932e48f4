// Scripts: lines into steps, every error with its line, the limits, and the
// reader that gives the same script however the bytes arrive.
#include "script/script.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

namespace zmt {
namespace {

// One line per step: "line wire [expect written]" or "line wait ms".
std::vector<std::string> Steps(const std::variant<Script, ScriptError>& parsed) {
  // A parse error fails the test with the operator's text and gives back no steps, so the caller's
  // comparison fails too instead of std::get throwing.
  if (const auto* error = std::get_if<ScriptError>(&parsed)) {
    ADD_FAILURE() << ErrorText(*error);
    return {};
  }
  std::vector<std::string> steps;
  for (const Step& step : std::get<Script>(parsed).steps) {
    std::string text = std::to_string(step.line) + " ";
    if (const auto* wait = std::get_if<WaitStep>(&step.what)) {
      text += "wait " + std::to_string(wait->ms);
    } else {
      // Whatever is not a wait is taken for a command: std::get throws on an AskStep, so this
      // helper suits only scripts of commands and waits.
      const auto& command = std::get<CommandStep>(step.what);
      text += command.command.wire;
      if (command.expect) text += " expect " + command.expect->written;
    }
    steps.push_back(text);
  }
  return steps;
}

// The counterpart of Steps for texts that must be refused. A text that parses fails the test, and
// the default error returned lets the caller's own checks run on.
ScriptError Error(const std::variant<Script, ScriptError>& parsed) {
  if (const auto* error = std::get_if<ScriptError>(&parsed)) return *error;
  ADD_FAILURE() << "parsed without error";
  return {};
}

// Mixes a byte-order mark, CR LF and LF ends, letter cases, tabs and a last line without an end. A
// # starts a comment at the start of a line or after a blank or tab, so 01.07#x keeps its own.
const std::string kScript =
    "\xEF\xBB\xBF# a device's first check\r\n"
    "\r\n"
    "gp expect address=$07 baud=9600   # the record\r\n"
    "  ch 434,7\texpect ok\r\n"
    "wait 0\n"
    "Wait 86400000\n"
    "ADC 1 expect 3000..3600\n"
    "VER EXPECT 01.07#x\t# a comment after a tab\n"
    "   # indented comment\n"
    "\t\n"
    "adr $10";

TEST(Script, ReadsCommandsWaitsAndExpectationsWithTheirLines) {
  EXPECT_EQ(Steps(ParseScript(kScript)),
            (std::vector<std::string>{"3 :GP; expect address=$07 baud=9600", "4 :CH16; expect ok",
                                      "5 wait 0", "6 wait 86400000", "7 :ADC1; expect 3000..3600",
                                      "8 :VER; expect 01.07#x", "11 :ADR10;"}));
}

TEST(Script, ErrorsNameTheirLine) {
  struct Case {
    // A std::string, not a pointer, because one case holds a NUL byte and needs its length given:
    // "GP", the line end and the NUL make 4 bytes.
    std::string text;
    // Counted from 1; 0 marks an error of the script as a whole, such as an empty one.
    int line;
    std::string message;
  };
  const std::string waitWanted = "egész szám kell ezredmásodpercben, 0 és 86400000 között.";
  const Case cases[] = {
      {"GP\nFOO 1\n", 2, "Ismeretlen parancs: „FOO”. "},
      {"GP#x", 1, "Ismeretlen parancs: „GP#x”. "},
      {"GP\n\nCH\n", 3, "CH: hiányzik a paraméter; választható (a szöveg vagy a sorszáma): 0 = "},
      {"CH expect ok", 1, "CH: hiányzik a paraméter; "},
      {"GP 1", 1, "GP: ennek a parancsnak nincs paramétere, mégis áll utána: „1”."},
      {"VDD\nCH 17", 2, "CH: „17” nem választható; "},
      {"ADR x", 1, "ADR: „x” nem egész szám; egész szám kell (0-255)."},
      {"ADR 5 ok", 1, "ADR: a parancs után csak expect és a várt válasz állhat, ez nem: „ok”."},
      {"GP ok", 1, "GP: ennek a parancsnak nincs paramétere, mégis áll utána: „ok”."},
      {"ADR 5 expect # nothing", 1, "expect: hiányzik, mit vár; "},
      {"ADC 1 expect 5..1", 1, "expect: „5..1” nem jó tartomány; "},
      {"GP expect baud=9601", 1, "expect: nem választható érték: „baud=9601”; "},
      {"wait", 1, "wait: hiányzik az idő; " + waitWanted},
      {"wait -1", 1, "wait: „-1” nem jó idő; " + waitWanted},
      {"wait 86400001", 1, "wait: „86400001” nem jó idő; " + waitWanted},
      {"wait 1s", 1, "wait: „1s” nem jó idő; " + waitWanted},
      {"wait 5 6", 1, "wait: az idő után nem állhat más: „6”."},
      {"GP\x1B[2J", 1, "a sor vezérlőkaraktert tartalmaz: 0x1B."},
      {"GP\n# \x7F", 2, "a sor vezérlőkaraktert tartalmaz: 0x7F."},
      {"GP\nADR \xC2\x9B"
       "2J",
       2, "a sor vezérlőkaraktert tartalmaz: U+009B."},  // CSI
      {"# \xC2\x85", 1, "a sor vezérlőkaraktert tartalmaz: U+0085."},
      {std::string("GP\n\0", 4), 2, "a sor vezérlőkaraktert tartalmaz: 0x00."},
      // Bytes Windows-1250 has no letter for read as C1 controls.
      {"GP\n# \xE1\x90", 2, "a sor vezérlőkaraktert tartalmaz: U+0090."},
      {"", 0, "A szkript üres: nincs benne egyetlen parancs vagy várakozás sem."},
      {"\xEF\xBB\xBF", 0, "A szkript üres: "},
      {"# only a comment\r\n\r\n", 0, "A szkript üres: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ScriptError error = Error(ParseScript(c.text));
    EXPECT_EQ(error.line, c.line);
    // Only the start is compared, since some messages go on with a list of what may be chosen. The
    // wanted text therefore has to reach far enough to tell the errors apart.
    EXPECT_TRUE(error.message.starts_with(c.message)) << error.message;
  }
}

// A plan as a Windows editor saves it; its texts reach the operator and the
// records as UTF-8. Windows-1250 bytes as escapes: \xC1 "Á", \xE1 "á",
// \xED "í", \xFB "ű", \xF5 "ő".
const std::string kWindows1250Plan =
    "plan \xC1rv\xEDzt\xFBr\xF5\r\n"
    "ask yesno \"Vil\xE1g\xEDt a LED?\"\r\n"
    "VER expect \xE1rv\xEDz\r\n";

TEST(Script, ReadsAsAWindowsEditorSavedIt) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The same plan in three forms. All must give the same name, questions and expectations in
  // UTF-8, and the same line numbers.
  const Case cases[] = {
      {"windows1250CrLf", kWindows1250Plan},
      {"utf8WithMark",
       "\xEF\xBB\xBFplan Árvíztűrő\r\nask yesno \"Világít a LED?\"\r\nVER expect árvíz\r\n"},
      // CR alone ends a line, as in the devices and the settings file.
      {"loneCr",
       "plan \xC1rv\xEDzt\xFBr\xF5\rask yesno \"Vil\xE1g\xEDt a LED?\"\rVER expect \xE1rv\xEDz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = ParseScript(c.bytes);
    // The text after << is evaluated only when the assertion fails, so Error is not called on a
    // script that parsed, which would itself count as a failure.
    ASSERT_TRUE(std::holds_alternative<Script>(parsed)) << ErrorText(Error(parsed));
    const Script& script = std::get<Script>(parsed);
    EXPECT_EQ(script.name, "Árvíztűrő");
    ASSERT_EQ(script.steps.size(), 2u);
    EXPECT_EQ(script.steps[0].line, 2);
    ASSERT_TRUE(std::holds_alternative<AskStep>(script.steps[0].what));
    EXPECT_EQ(std::get<AskStep>(script.steps[0].what).question, "Világít a LED?");
    EXPECT_EQ(script.steps[1].line, 3);
    ASSERT_TRUE(std::holds_alternative<CommandStep>(script.steps[1].what));
    EXPECT_EQ(std::get<CommandStep>(script.steps[1].what).expect->written, "árvíz");
  }
}

TEST(Script, TheOperatorReadsTheLineBeforeTheMessage) {
  EXPECT_EQ(ErrorText(Error(ParseScript("GP\n\nADR x"))),
            "3. sor: ADR: „x” nem egész szám; egész szám kell (0-255).");
  EXPECT_EQ(ErrorText(Error(ParseScript(""))),
            "A szkript üres: nincs benne egyetlen parancs vagy várakozás sem.");
}

TEST(ScriptLimits, LineLengthCountsTheLineWithoutItsEnd) {
  // "GP" and 1022 blanks are exactly 1024 bytes. With CR LF behind it the line is still accepted,
  // so the end is not counted; one more blank, below, makes 1025 and is refused.
  const std::string longest = "GP" + std::string(kMaxScriptLineBytes - 2, ' ');
  EXPECT_EQ(Steps(ParseScript(longest + "\r\nGP")), (std::vector<std::string>{"1 :GP;", "2 :GP;"}));
  // Counted as written: 1022 accents are 2044 bytes of UTF-8.
  EXPECT_EQ(Steps(ParseScript("# " + std::string(kMaxScriptLineBytes - 2, '\xF5') + "\rGP")),
            std::vector<std::string>{"2 :GP;"});
  const ScriptError error = Error(ParseScript("GP\n" + longest + " \nGP"));
  EXPECT_EQ(ErrorText(error),
            "2. sor: a sor túl hosszú: legfeljebb 1024 bájt lehet (a sorvég nélkül).");
}

TEST(ScriptLimits, StepsUpToTheLimit) {
  std::string text;
  // Even turns write a wait, odd ones a command, so both kinds count towards the limit. With one
  // step a line, step n stands on line n.
  for (std::size_t i = 0; i < kMaxScriptSteps; ++i) text += i % 2 ? "GP\n" : "wait 1\n";
  const auto parsed = ParseScript(text);
  ASSERT_TRUE(std::holds_alternative<Script>(parsed));
  EXPECT_EQ(std::get<Script>(parsed).steps.size(), kMaxScriptSteps);
  EXPECT_EQ(std::get<Script>(parsed).steps.back().line, static_cast<int>(kMaxScriptSteps));
  EXPECT_EQ(ErrorText(Error(ParseScript(text + "# not a step\nGP\n"))),
            "10002. sor: túl sok lépés: a szkriptben legfeljebb 10000 lépés lehet.");
}

// Comment lines of `fill` up to exactly `size` bytes, the byte-order mark
// included, with one command in the middle.
std::string ScriptOfSize(std::size_t size, char fill = 'x') {
  // The mark and the command take 6 bytes, so `size` must be at least that: below it the unsigned
  // subtraction further down would wrap round.
  std::string text = "\xEF\xBB\xBFGP\n";
  const std::string comment = "#" + std::string(1000, fill) + "\n";
  while (text.size() + comment.size() <= size) text += comment;
  // Fewer than 1002 bytes are left here, so the blanks form one last line within the line limit.
  // For 1048576 bytes, 1046 comments of 1002 bytes leave 478 blanks.
  text += std::string(size - text.size(), ' ');
  return text;
}

TEST(ScriptLimits, SizeUpToTheLimitWhetherWholeOrReadInPieces) {
  const std::string largest = ScriptOfSize(kMaxScriptBytes);
  ASSERT_EQ(largest.size(), kMaxScriptBytes);
  EXPECT_EQ(Steps(ParseScript(largest)), std::vector<std::string>{"1 :GP;"});
  const ScriptError tooLarge{0, "A szkript túl nagy: legfeljebb 1048576 bájt lehet."};
  // A single blank past the limit is enough to refuse the whole script, though it would add no
  // step.
  EXPECT_EQ(Error(ParseScript(largest + " ")), tooLarge);

  ScriptText pieces;
  for (std::size_t at = 0; at < largest.size(); at += 4096) {
    // 1048576 bytes make 256 pieces of 4096, and each must be taken, the one that reaches the
    // limit exactly included.
    ASSERT_TRUE(pieces.Add(std::string_view(largest).substr(at, 4096)));
  }
  EXPECT_EQ(pieces.Parse(), ParseScript(largest));
  // The first byte too many is refused, and so is whatever follows. Parse then gives the same
  // error as the whole text would, not the script read so far.
  EXPECT_FALSE(pieces.Add(" "));
  EXPECT_FALSE(pieces.Add(std::string(5000, 'x')));
  EXPECT_EQ(Error(pieces.Parse()), tooLarge);
}

TEST(ScriptLimits, TheSizeLimitCountsTheBytesAsSaved) {
  // Windows-1250 accents, two bytes each as UTF-8: the script is neither
  // refused for what it grows to nor let past the limit.
  const std::string largest = ScriptOfSize(kMaxScriptBytes, '\xF5');
  // In UTF-8 the accents of the 1046 comment lines would add 1046000 bytes, nearly doubling the
  // text. It must still be accepted, as the limit is on the bytes given.
  EXPECT_EQ(Steps(ParseScript(largest)), std::vector<std::string>{"1 :GP;"});
  EXPECT_EQ(Error(ParseScript(largest + " ")).message,
            "A szkript túl nagy: legfeljebb 1048576 bájt lehet.");
}

TEST(ScriptText, EverySplitGivesTheSameResult) {
  for (const std::string& text :
       {kScript, std::string("GP\r\nCH 99\r\n"), kWindows1250Plan, std::string("GP\rGP\r")}) {
    const auto whole = ParseScript(text);
    // Both ends are included, so either piece may be empty. The cuts also fall inside the
    // byte-order mark, between CR and LF and after a lone CR, where a reader must remember what
    // came before.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      ScriptText pieces;
      ASSERT_TRUE(pieces.Add(std::string_view(text).substr(0, cut)));
      ASSERT_TRUE(pieces.Add(std::string_view(text).substr(cut)));
      // Whole results are compared, so a script and an error must each come out the same; the cut
      // is printed to find the failing split.
      EXPECT_EQ(pieces.Parse(), whole) << cut;
    }
  }
}

// Gives each test a folder of its own for real files. The process id in its name keeps test
// programs running side by side apart, and it is removed with its content after each test.
class ScriptFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        std::filesystem::temp_directory_path() / ("zmt_script_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(ScriptFile, AFileReadsAsItsText) {
  const auto path = dir_ / "check.zmt";
  // The stream is a temporary: it is flushed and closed at the end of this statement, before the
  // file is read back.
  std::ofstream(path, std::ios::binary) << kScript;
  EXPECT_EQ(ReadScriptFile(path.string()), ParseScript(kScript));
}

TEST_F(ScriptFile, WhatCannotBeReadIsAnErrorOfTheWholeScript) {
  const std::string missing = (dir_ / "missing.zmt").string();
  EXPECT_EQ(
      Error(ReadScriptFile(missing)),
      (ScriptError{0, "A szkript nem nyitható meg: " + missing + ": No such file or directory"}));
  // On Linux a folder can be opened for reading but not read, so it gets the second message rather
  // than the one for a failed open.
  const ScriptError folder = Error(ReadScriptFile(dir_.string()));
  EXPECT_EQ(folder.line, 0);
  EXPECT_TRUE(folder.message.starts_with("A szkript nem olvasható: ")) << folder.message;
}

TEST(ScriptPipe, BytesInSmallPiecesReadAsTheWholeText) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::thread writer([&] {
    // Three bytes at a time split the CR LF of the empty second line: its CR is byte 29, the end
    // of one piece, and its LF starts the next.
    for (std::size_t at = 0; at < kScript.size(); at += 3) {
      const std::string_view piece = std::string_view(kScript).substr(at, 3);
      ASSERT_EQ(::write(ends[1], piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
    }
    ::close(ends[1]);
  });
  // Reads while the writer is still writing; the script is complete only when the writer closes
  // its end.
  const auto read = ReadScript(ends[0]);
  writer.join();
  ::close(ends[0]);
  EXPECT_EQ(read, ParseScript(kScript));
}

TEST(ScriptPipe, ReadingStopsPastTheLimitWithoutWaitingForTheEnd) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::promise<void> readerDone;
  std::thread writer([&, done = readerDone.get_future()] {
    const std::string block(64 * 1024, '#');
    // The count starts at 0 and includes the limit, so up to 17 blocks of 65536 bytes are sent,
    // one more than the limit allows.
    for (std::size_t sent = 0; sent <= kMaxScriptBytes; sent += block.size()) {
      if (::write(ends[1], block.data(), block.size()) < 0) break;
    }
    // The pipe stays open until the reader has its answer: a reader that
    // waited for the end would never return.
    done.wait();
    ::close(ends[1]);
  });
  const auto read = ReadScript(ends[0]);
  // Must come before the join: the writer waits for this promise before it closes the pipe, so
  // joining first would hang both threads.
  readerDone.set_value();
  writer.join();
  ::close(ends[0]);
  EXPECT_EQ(Error(read), (ScriptError{0, "A szkript túl nagy: legfeljebb 1048576 bájt lehet."}));
}

}  // namespace
}  // namespace zmt
