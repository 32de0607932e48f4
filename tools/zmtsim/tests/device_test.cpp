// The device behind zmtsim, driven without sockets: request bytes in,
// answer lines out. Every row is also fed byte by byte and cut in two at
// every position, and must answer the same however it was split.
#include "device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/integer_text.h"
#include "input_framer.h"
#include "options.h"
#include "outbox.h"
#include "protocol/catalogue.h"
#include "protocol/composer.h"

namespace zmtsim {
namespace {

const std::string& kCode = kDefaultAccessCode;
// The address is appended as a raw char, so address 0 adds a real NUL byte that a plain C string
// would have lost.
std::string Request(unsigned char address) { return kCode + static_cast<char>(address); }
const std::string kEnter = Request(0);

// Answer lines as the console cuts them at CR LF; a tail without CR LF is
// shown with a leading "~". An expected "<hex>" stands for any 1 to 8
// hexadecimal digits (a reading).
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  // Each round cuts at the next CR LF and moves past its two bytes: SS, CR LF, OK gives the line
  // SS and then the tail ~OK.
  for (std::size_t end; (end = bytes.find("\r\n", from)) != std::string::npos; from = end + 2) {
    lines.push_back(bytes.substr(from, end - from));
  }
  if (from < bytes.size()) lines.push_back("~" + bytes.substr(from));
  return lines;
}

// The digit check runs first and so excludes signs, spaces and lower-case letters, whatever the
// number reader accepts.
bool IsHexReading(const std::string& line) {
  return !line.empty() && line.find_first_not_of("0123456789ABCDEF") == std::string::npos &&
         zmt::TryReadInteger("$" + line).has_value();
}

::testing::AssertionResult LinesMatch(const std::vector<std::string>& expected,
                                      const std::vector<std::string>& actual) {
  bool same = expected.size() == actual.size();
  for (std::size_t i = 0; same && i < expected.size(); ++i) {
    same = expected[i] == "<hex>" ? IsHexReading(actual[i]) : expected[i] == actual[i];
  }
  if (same) return ::testing::AssertionSuccess();
  auto show = [](const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += "[" + line + "]";
    return text;
  };
  return ::testing::AssertionFailure() << "expected " << show(expected) << ", got " << show(actual);
}

// One device with its framer, fed in the given pieces at one moment.
std::string Answers(const DeviceSetup& setup, const std::vector<std::string>& pieces,
                    std::int64_t nowMs = 0) {
  // Device and framer are new for each call, so runs share no state, while the framer carries a
  // message cut between two pieces over to the next Feed.
  Device device(setup);
  InputFramer framer(kCode);
  std::string answers;
  for (const std::string& piece : pieces) {
    std::vector<Frame> frames;
    framer.Feed(piece, frames);
    for (const Frame& frame : frames) answers += device.Handle(frame, nowMs).bytes;
  }
  return answers;
}

Frame RequestFrame() {
  Frame frame;
  frame.kind = Frame::Kind::Request;
  return frame;
}
Frame CommandFrame(const std::string& text) {
  Frame frame;
  frame.kind = Frame::Kind::Command;
  frame.text = text;
  return frame;
}

// One row of the table. The rows fill it by position, so an entry with faults must give the
// address first, as in the 0 before floodLines.
struct Case {
  const char* name;
  std::string input;
  std::vector<std::string> answers;
  std::uint8_t address = 0;
  DeviceFaults faults = {};
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name; without it a
// failure would dump the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DeviceTable : public ::testing::TestWithParam<Case> {};

TEST_P(DeviceTable, AnswersTheSameHoweverTheInputIsSplit) {
  const Case& c = GetParam();
  DeviceSetup setup;
  setup.address = c.address;
  setup.faults = c.faults;

  // The unsplit run is checked against the table, the split ones against its raw bytes, line ends
  // included. Readings must repeat exactly too, so they may not come from a random source or the
  // real clock.
  const std::string whole = Answers(setup, {c.input});
  EXPECT_TRUE(LinesMatch(c.answers, Lines(whole)));

  std::vector<std::string> bytes;
  for (char b : c.input) bytes.emplace_back(1, b);
  EXPECT_EQ(Answers(setup, bytes), whole) << "fed byte by byte";
  // Starts at 1 and stops before the size so that both parts hold bytes: the 13 bytes of kEnter
  // and :GP; give 12 cuts.
  for (std::size_t cut = 1; cut < c.input.size(); ++cut) {
    EXPECT_EQ(Answers(setup, {c.input.substr(0, cut), c.input.substr(cut)}), whole)
        << "cut at " << cut;
  }
}

// In adr the device moves to address 10, so after :NORM; the request to 0 gets no line and the one
// to 10 gets SS. In noLineEnd the second command, :VER;, loses its CR LF and its text runs into
// the next OK; the SS does not count as a command. In leaveAfterCommands the second OK is followed
// by N, and :GP; gets no record. In flood the record comes three times but the refusal of :XX;
// once.
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceTable,
    ::testing::Values(
        // The service request and who it is for.
        Case{"request", kEnter, {"SS"}},
        Case{"requestAgainWhileInService", kEnter + kEnter, {"SS", "SR"}},
        Case{"wrongCode", "\x5A\x13\xB7\x2C\x91\x6E\xD4\x39" + std::string(1, '\0'), {}},
        Case{"otherAddress", Request(1), {}},
        Case{"requestForOwnAddress255", Request(255), {"SS"}, 255},
        // The address byte may be any byte, the framing ones included.
        Case{"addressIsColon", Request(':') + ":GP;", {"SS", "3A,5,3,07"}, ':'},
        Case{"addressIsSemicolon", Request(';') + ":GP;", {"SS", "3B,5,3,07"}, ';'},
        Case{"addressIsFirstCodeByte", Request(0x5A) + Request(0x5A), {"SS", "SR"}, 0x5A},
        // A wrong frame holding ":" must not swallow the command after it.
        Case{"wrongFrameWithColonThenCommand",
             kEnter + "\x5A\x13:\x2C\x91\x6E\xD4\x38" + std::string(1, '\0') + ":VER;",
             {"SS", "V01.07 ZMT-SIM"}},
        Case{"codeAfterItsOwnBeginning", "\x5A\x13" + kEnter, {"SS"}},
        Case{"requestInsideACommand", kEnter + ":AD" + kEnter + "C2;:VDD;", {"SS", "SR", "<hex>"}},
        // Outside service mode, silence.
        Case{"commandBeforeRequest", ":GP;:VER;", {}},
        Case{"commandAfterNorm", kEnter + ":NORM;:GP;", {"SS", "N"}},
        Case{"normOutsideService", ":NORM;", {"N"}},
        // Every command once with a good and a bad parameter.
        Case{"adc",
             kEnter + ":ADC0;:ADC3;:ADC 2;:ADC4;:ADC-1;:ADC;:ADCx;",
             {"SS", "<hex>", "<hex>", "<hex>", "*", "*", "*", "*"}},
        Case{"adr",
             kEnter + ":ADR0A;:GP;:NORM;" + Request(0) + Request(10) + ":ADR100;:ADRFFFFFFFF;:ADR;",
             {"SS", "OK", "0A,5,3,07", "N", "SS", "*", "*", "*"}},
        Case{"adrLowerCaseAndNoSign", kEnter + ":ADRff;:ADR+1;:ADR$1;", {"SS", "OK", "*", "*"}},
        Case{"br", kEnter + ":BR3;:GP;:BR8;:BR;", {"SS", "OK", "00,3,3,07", "*", "*"}},
        Case{"ch",
             kEnter + ":CH16;:GP;:CH00;:GP;:CH17;:CH5;:CH;",
             {"SS", "OK", "00,5,3,16", "OK", "00,5,3,00", "*", "*", "*"}},
        Case{"cr", kEnter + ":CR;:CR1;", {"SS", "OK", "*"}},
        Case{"gdnAndSdn",
             kEnter + ":GDN;:SDN00000001;:GDN;:SDNFFFFFFFF;:GDN;:GDN0;",
             {"SS", "00C0FFEE", "OK", "00000001", "OK", "FFFFFFFF", "*"}},
        Case{
            "sdnRefused", kEnter + ":SDN123456789;:SDN-1;:SDN;:SDN 1;", {"SS", "*", "*", "*", "*"}},
        Case{"gp", kEnter + ":GP;:GP1;", {"SS", "00,5,3,07", "*"}},
        Case{"pw", kEnter + ":PW0;:GP;:PW4;", {"SS", "OK", "00,5,0,07", "*"}},
        Case{"vdd", kEnter + ":VDD;:VDD1;", {"SS", "<hex>", "*"}},
        Case{"ver", kEnter + ":VER;:VER1;", {"SS", "V01.07 ZMT-SIM", "*"}},
        Case{"unknownAndLowerCase", kEnter + ":XYZ;:gp;:;", {"SS", "*", "*", "*"}},
        // Hostile framing.
        Case{"tooLong", kEnter + ":" + std::string(40, 'A') + ";:GP;", {"SS", "*", "00,5,3,07"}},
        Case{"controlByteDropsTheCommand", kEnter + ":G\nP;:GP;", {"SS", "00,5,3,07"}},
        Case{"strayBytes", kEnter + ";;\r\n\xFF:GP;", {"SS", "00,5,3,07"}},
        // Faults of the device.
        Case{"flood",
             kEnter + ":GP;:XX;",
             {"SS", "00,5,3,07", "00,5,3,07", "00,5,3,07", "*"},
             0,
             {.floodLines = 3}},
        Case{"noLineEnd",
             kEnter + ":CR;:VER;:CR;",
             {"SS", "OK", "V01.07 ZMT-SIMOK"},
             0,
             {.noLineEndAt = 2}},
        Case{"leaveAfterCommands",
             kEnter + ":CR;:CR;:GP;",
             {"SS", "OK", "OK", "N"},
             0,
             {.leaveAfterCommands = 2}},
        Case{"refuse", kEnter + ":CR;:GP;", {"SS", "*", "00,5,3,07"}, 0, {.refuse = "CR"}}));

TEST(Device, EveryCommandTheConsoleComposesIsUnderstood) {
  // The console's own composer against the device: a refusal here means the
  // two sides disagree on a code or a parameter format.
  const zmt::ParamKindList& kinds = zmt::CatalogueParamKinds();
  struct Typed {
    int row;
    const char* typed;
    bool accepted;
  };
  // The row number selects the command and the text is what a user would type: row 1 takes 255 and
  // refuses 256 and -1, while row 8 takes -1 and $FFFFFFFF. Reordering the catalogue would pair
  // these values with other commands.
  std::vector<Typed> cases = {
      {0, "0", true}, {0, "3", true},   {0, "4", false},        {0, "$3", true},
      {1, "0", true}, {1, "255", true}, {1, "256", false},      {1, "-1", false},
      {8, "0", true}, {8, "-1", true},  {8, "$FFFFFFFF", true},
  };
  for (int row = 0; row < zmt::kCommandCount; ++row) {
    const auto& kind = kinds[static_cast<std::size_t>(row)];
    // Commands without a parameter are taken from the catalogue itself, so a new one is tried here
    // without an edit.
    if (kind.kind == zmt::ParameterKind::No) cases.push_back({row, "", true});
  }
  for (const Typed& c : cases) {
    const auto text =
        zmt::ComposeCommand(c.row, kinds[static_cast<std::size_t>(c.row)], c.typed, 0);
    // Text must come out even for values the device refuses: 256 in row 1 is composed and then
    // answered with *, so the refusal tested is the device's.
    ASSERT_TRUE(text) << c.typed;
    const auto lines = Lines(Answers({}, {kEnter + *text}));
    ASSERT_EQ(lines.size(), 2u) << *text;
    EXPECT_EQ(lines[1] != "*", c.accepted) << *text << " -> " << lines[1];
  }
  for (int row : {zmt::RowOf("BR"), zmt::RowOf("CH"), zmt::RowOf("PW")}) {
    const auto& kind = kinds[static_cast<std::size_t>(row)];
    // These commands pass an index instead of typed text, and each entry of the list is sent once.
    for (std::size_t choice = 0; choice < kind.choices.size(); ++choice) {
      const auto text = zmt::ComposeCommand(row, kind, "", static_cast<int>(choice));
      ASSERT_TRUE(text);
      // at(1) throws if the command got no answer, which fails the test instead of reading past
      // the end.
      EXPECT_EQ(Lines(Answers({}, {kEnter + *text})).at(1), "OK") << *text;
    }
  }
}

TEST(Device, GpRecordFollowsEverySetting) {
  // The record is read by position: address at 1-2, baud at 4, power at 6,
  // channel at 8-9; every setting must show up in its own place.
  const auto lines = Lines(Answers({}, {kEnter + ":ADRC8;:BR7;:PW1;:CH09;:GP;"}));
  // SS, four OKs and the record, which therefore has index 5. It is expected to begin C8,7,1,09;
  // the indexes below count from 0, so character 4 is record[3].
  ASSERT_EQ(lines.size(), 6u);
  const std::string& record = lines[5];
  ASSERT_GE(record.size(), 9u);
  EXPECT_EQ(record.substr(0, 2), "C8");
  EXPECT_EQ(record[3], '7');
  EXPECT_EQ(record[5], '1');
  EXPECT_EQ(record.substr(7, 2), "09");
}

TEST(Device, VersionSitsInCharactersTwoToSix) {
  const std::string line = Device::kVersionLine;
  // Characters are counted from 1: in V01.07 ZMT-SIM these five are 01.07, digits and a point
  // without the V or the space.
  const std::string version = line.substr(1, 5);
  EXPECT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << version;
  EXPECT_NE(version.find('.'), std::string::npos) << version;
}

TEST(Device, ReadingsDriftSlowlyWithinTheirRange) {
  Device device({});
  ASSERT_EQ(device.Handle(RequestFrame(), 0).bytes, "SS\r\n");
  auto read = [&](const char* command, std::int64_t now) {
    const Frame frame = CommandFrame(command);
    const std::string answer = device.Handle(frame, now).bytes;
    return *zmt::TryReadInteger("$" + answer.substr(0, answer.size() - 2));
  };
  for (const char* adc : {":ADC0;", ":ADC1;", ":ADC2;", ":ADC3;"}) {
    int low = 1 << 30, high = -1, previous = read(adc, 0);
    // 161 readings, 250 ms apart. Neighbours may differ by at most 8, yet the whole 40 s must span
    // at least 20, so neither a constant nor a jumping source passes.
    for (std::int64_t t = 0; t <= 40000; t += 250) {
      const int value = read(adc, t);
      EXPECT_GE(value, 0);
      EXPECT_LE(value, 1023);
      EXPECT_LE(std::abs(value - previous), 8) << adc << " jumped at " << t;
      low = std::min(low, value);
      high = std::max(high, value);
      previous = value;
    }
    EXPECT_GE(high - low, 20) << adc << " does not drift";
  }
  const int supply = read(":VDD;", 0);
  EXPECT_GT(supply, 3000);
  EXPECT_LT(supply, 3600);
}

TEST(Device, LeavesServiceModeByItselfOnTime) {
  DeviceSetup setup;
  // Entering at 500 with 1000 ms to stay gives 1500: nothing at 1499, N at 1500 exactly. The tick
  // at 2600, over 1000 ms later, checks that N is not sent again.
  setup.faults.leaveAfterMs = 1000;
  Device device(setup);
  EXPECT_FALSE(device.NextDeadline());
  ASSERT_EQ(device.Handle(RequestFrame(), 500).bytes, "SS\r\n");
  EXPECT_EQ(device.NextDeadline(), 1500);
  EXPECT_EQ(device.Tick(1499).bytes, "");
  EXPECT_EQ(device.Tick(1500).bytes, "N\r\n");
  EXPECT_FALSE(device.InService());
  EXPECT_EQ(device.Tick(2600).bytes, "");
  EXPECT_EQ(device.Handle(CommandFrame(":GP;"), 2600).bytes, "");
}

TEST(InputFramer, AccountsForEveryByteOnce) {
  // Noise is reported before the message that ends it, or when flushed, and
  // a partial access code is held back until it is clearly not one.
  InputFramer framer(kCode);
  std::vector<Frame> frames;
  // Two bytes of noise, then three of the code: the flush reports ignored = 2 and keeps the three,
  // since they may still begin a request.
  framer.Feed("ab" + kCode.substr(0, 3), frames);
  framer.FlushIgnored(frames);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].ignored, 2u);

  // The other five code bytes complete the request, and 07 is its address. The frames vector is
  // not cleared, so the new frames land at indexes 1 and 2.
  framer.Feed(kCode.substr(3) + "\x07" + "x:GP", frames);
  framer.FlushIgnored(frames);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[1].kind, Frame::Kind::Request);
  EXPECT_EQ(frames[1].address, 7);
  EXPECT_EQ(frames[2].ignored, 1u);  // "x"; ":GP" may still become a command

  framer.Feed(";", frames);
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[3].text, ":GP;");
}

TEST(InputFramer, ACodeNeverBorrowsTheEndOfTheMessageBeforeIt) {
  // A code may begin with a byte that ends a command; the console sends the
  // whole code after a command, never the rest of it.
  const std::string code("; \x01\x02\x03\x04\x05\x06", 8);
  InputFramer framer(code);
  std::vector<Frame> frames;
  // The ; of :GP; followed by the rest of the code and 07 would read as a request to address 7.
  // Instead those 7 + 1 bytes are noise, and only the whole code with address 8 counts.
  framer.Feed(":GP;" + code.substr(1) + "\x07" + code + "\x08", frames);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].text, ":GP;");
  EXPECT_EQ(frames[1].ignored, 8u);
  EXPECT_EQ(frames[2].kind, Frame::Kind::Request);
  EXPECT_EQ(frames[2].address, 8);
}

TEST(InputFramer, HoldsAtMostOneCommandOfAnEndlessOne) {
  InputFramer framer(kCode);
  std::vector<Frame> frames;
  const std::string chunk(std::size_t{64} * 1024, 'A');
  framer.Feed(":", frames);
  // 64 chunks of 65,536 bytes make 4,194,304; with the : and the ; the single frame must report
  // 4,194,306 ignored bytes and keep no text.
  for (int i = 0; i < 64; ++i) framer.Feed(chunk, frames);
  framer.Feed(";", frames);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].kind, Frame::Kind::TooLong);
  EXPECT_EQ(frames[0].ignored, 64u * chunk.size() + 2);
  EXPECT_TRUE(frames[0].text.empty());
}

TEST(Outbox, KeepsOrderAndCutsFramedBytesIntoPieces) {
  Outbox outbox(/*delayMs=*/100, /*pieces=*/true, /*pieceGapMs=*/10);
  outbox.Put("N\r\n", 0);
  outbox.PutClose(0);
  EXPECT_EQ(outbox.Take(99).bytes, "");
  EXPECT_EQ(outbox.NextDue(), 100);
  std::string got;
  std::int64_t now = 100;
  Outbox::Due due;
  // The three bytes go out at 100, 110 and 120 and the close at 130, on a call of its own. The
  // limit of 10 rounds ends the loop even if the close never comes.
  for (int i = 0; i < 10 && !due.close; ++i, now += 10) {
    due = outbox.Take(now);
    EXPECT_LE(due.bytes.size(), 1u);
    got += due.bytes;
  }
  EXPECT_EQ(got, "N\r\n");
  EXPECT_TRUE(due.close);
  EXPECT_EQ(outbox.Size(), 0u);
}

}  // namespace
}  // namespace zmtsim
