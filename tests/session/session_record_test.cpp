// The window's session record on the virtual clock: Form1 on the headless
// controls and port, watched through the session's decorators, against a
// scripted device; the record is read back from its file.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <memory>
#include <optional>
#include <sstream>

#include "console/headless/headless_form.h"
#include "core/texts.h"
#include "link/headless/headless_port.h"
#include "protocol/service_frame.h"
#include "record/record_format.h"
#include "record/record_texts.h"
#include "session/observed_port.h"
#include "session/session_recording.h"
#include "support/recording_presenter.h"
#include "support/scripted_device.h"
#include "support/temp_dir.h"
#include "zmt_zered.h"

namespace zmt {
namespace {

using test_support::TempDir;

struct RecordedConsole {
  explicit RecordedConsole(std::string path = {}, const std::string& ini = {})
      : recordPath(path.empty() ? dir.Path("session.jsonl") : std::move(path)),
        recording(recordPath, presenter) {
    if (!ini.empty()) dir.Write("zmtteszt.ini", ini);
    recording.Attach(ui.controls(), port, ui.loop, ui.guard, [this] { return CodeInUse(); }, {});
    form = std::make_unique<TForm1>(recording.Controls(), recording.ObservedPortInUse(),
                                    std::make_unique<IniDocument>(dir.Path("zmtteszt.ini")));
    ui.guard.Run([this] { form->FormCreate(); });
  }
  ~RecordedConsole() { End(); }
  RecordedConsole(const RecordedConsole&) = delete;
  RecordedConsole& operator=(const RecordedConsole&) = delete;

  // As the window ends: Form1, then the port's decorator, while the port
  // and the rest still stand.
  void End() {
    form.reset();
    recording.Detach();
  }

  std::optional<AccessCode> CodeInUse() {
    if (!form) {
      ++codeReadsWithoutForm;
      return std::nullopt;
    }
    return form->ServiceAccessCode;
  }

  // Every kind of event: a box, the link, the service request and its
  // confirmation, a command and its answer, an answer that cannot be read,
  // the operator's close, an open that fails and a link that is lost.
  void RunSession() {
    ui.edtMachineID.SetText("7");
    ui.btnSend.Click();  // outside service mode: a warning box
    ui.chkTcp.Click();
    ui.chkService.Click();
    Exchange();
    ui.cbCmd.Pick(10);  // VER
    ui.btnSend.Click();
    Exchange();
    ui.cbCmd.Pick(5);  // GDN, which the device leaves unanswered
    ui.btnSend.Click();
    port.Receive(std::string("\x01\xFFV\r\n", 5));  // no hexadecimal number: an error report
    ui.loop.Advance(100);
    ui.chkTcp.Click();  // the operator closes the link
    port.failOpen = true;
    ui.chkTcp.Click();
    port.failOpen = false;
    ui.loop.Advance(100);
    if (!ui.chkTcp.Checked()) ui.chkTcp.Click();
    port.DropConnection();
    ui.loop.Advance(100);
  }
  void Exchange() {
    device.Answer();
    ui.loop.Advance(100);
  }

  std::vector<QJsonObject> Records() const {
    std::vector<QJsonObject> records;
    std::istringstream lines(dir.Read("session.jsonl"));
    for (std::string line; std::getline(lines, line);) {
      QJsonParseError error{};
      const auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
      EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
      records.push_back(doc.object());
    }
    return records;
  }

  TempDir dir;
  headless::HeadlessForm ui;
  test_support::RecordingPresenter presenter;
  std::string recordPath;
  SessionRecording recording;
  ErrorReporter reporter{ui.loop, recording.Presenter()};
  HandlerGuard guard{reporter};
  headless::HeadlessPort port{ui.loop, guard};
  std::unique_ptr<TForm1> form;
  test_support::ScriptedDevice device{port, ui.loop, 7};
  int codeReadsWithoutForm = 0;
};

std::string Text(const QJsonObject& record, const char* field) {
  return record.value(QLatin1String(field)).toString().toStdString();
}

TEST(SessionRecord, EveryEventOfTheSessionIsOneJsonLineInOrder) {
  RecordedConsole console;
  console.RunSession();
  ASSERT_TRUE(console.form->ServiceActive || !console.port.Open());

  struct Expected {
    const char* event;
    const char* field;
    std::string value;
  };
  const std::vector<Expected> expected = {
      {"box", "detail", texts::kSendOnlyInServiceMode},
      {"link-open", "device", "tcp:127.0.0.1:23"},
      {"write", "command", "<szervízmód kérés, gépcím 7>"},
      {"answer", "raw", "SS"},
      {"write", "command", ":VER;"},
      {"answer", "answer", "01.07"},  // what the field shows, not the raw line
      {"write", "command", ":GDN;"},
      {"answer", "raw_hex", "01FF56"},
      {"error-report", "answer", texts::kErrorReportContinue},
      {"link-close", "device", "tcp:127.0.0.1:23"},
      {"link", "verdict", "link-failed"},
      {"box", "answer", "OK"},
      {"link-open", "device", "tcp:127.0.0.1:23"},
      {"link", "verdict", "link-lost"},
  };
  const auto records = console.Records();
  std::string events;
  for (const auto& r : records) events += Text(r, "event") + " ";
  ASSERT_EQ(records.size(), expected.size()) << events;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(Text(records[i], "event"), expected[i].event) << i << ": " << events;
    EXPECT_EQ(Text(records[i], expected[i].field), expected[i].value) << i;
  }
  // The fields zmtctl's records have, and the window's own readings.
  EXPECT_EQ(records[3].value("raw_hex").toString(), "5353");
  EXPECT_EQ(records[5].value("raw").toString(), "V01.07");
  EXPECT_TRUE(records[7].value("raw").isNull());  // bytes a terminal must not see
  EXPECT_EQ(records[7].value("address").toInt(), 7);
  // The failed open's record says what its box says below the first line.
  const std::string boxText = Text(records[11], "detail");
  EXPECT_EQ(Text(records[10], "detail"), boxText.substr(boxText.find('\n') + 1));
  // zmtctl's fifteen, the device's identifier and what a step measured.
  EXPECT_EQ(records[0].keys().size(), 17);
  EXPECT_TRUE(records[0].contains("identifier"));
  EXPECT_TRUE(records[0].value("measurement").isNull());
}

TEST(SessionRecord, NeverHoldsTheAccessCode) {
  // The default code, and one of printable bytes that JSON would carry
  // unescaped, as the settings file may name it.
  const std::string printable = "KEYCODE!";
  for (const std::string& code :
       {std::string(kDefaultAccessCode.begin(), kDefaultAccessCode.end()), printable}) {
    RecordedConsole console({}, "[SERVICE]\nACCESSCODE=" + HexBytes(code) + "\n");
    console.device.replies[ServiceRequestFrame(*console.form->ServiceAccessCode, 7)] = "SS\r\n";
    console.RunSession();
    ASSERT_TRUE(console.presenter.texts.size() == 1);  // the session reached its end
    const std::string file = console.dir.Read("session.jsonl");
    ASSERT_NE(file.find("szervízmód kérés"), std::string::npos);
    std::string lower = HexBytes(code);
    for (char& c : lower) c = static_cast<char>(std::tolower(c));
    for (const std::string& trace : {code, HexBytes(code), lower, code.substr(0, 4),
                                     HexBytes(code.substr(0, 4)), lower.substr(0, 8)}) {
      EXPECT_EQ(file.find(trace), std::string::npos) << HexBytes(trace);
    }
  }
}

TEST(SessionRecord, AnEchoedCodeThatTheFramingCutsIsMaskedHoweverItIsSplit) {
  // The framing cuts this code into the lines "ZY" and "WVUT", and only the
  // bytes after the first line's CR LF say that it was the code. Each line
  // answers :GDN; with no hexadecimal number, so the reader's error quotes it.
  const std::string code = "ZY\r\nWVUT";
  const std::string echo = code + "\r\n";
  for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{5}, echo.size()}) {
    RecordedConsole console({}, "[SERVICE]\nACCESSCODE=" + HexBytes(code) + "\n");
    console.device.replies[ServiceRequestFrame(*console.form->ServiceAccessCode, 7)] = "SS\r\n";
    console.ui.edtMachineID.SetText("7");
    console.ui.chkTcp.Click();
    console.ui.chkService.Click();
    console.Exchange();
    console.ui.cbCmd.Pick(5);  // GDN
    console.ui.btnSend.Click();
    for (std::size_t at = 0; at < echo.size(); at += piece) {
      console.port.Receive(echo.substr(at, piece));
      console.ui.loop.Advance(10);
    }
    console.ui.loop.Advance(100);
    // Errors of one event share a report.
    ASSERT_FALSE(console.presenter.texts.empty()) << "pieces of " << piece;

    const std::string file = console.dir.Read("session.jsonl");
    for (const std::string& trace :
         {std::string("ZY"), std::string("WVUT"), std::string("5A59"), std::string("57565554")}) {
      EXPECT_EQ(file.find(trace), std::string::npos) << trace << " in pieces of " << piece;
    }
    std::vector<std::string> masked;
    for (const auto& r : console.Records()) {
      if (Text(r, "event") == "answer" && r.value("raw").isNull())
        masked.push_back(Text(r, "raw_hex"));
      if (Text(r, "event") == "error-report") {
        EXPECT_NE(Text(r, "detail").find("'$**"), std::string::npos) << Text(r, "detail");
      }
    }
    EXPECT_EQ(masked, (std::vector<std::string>{"****", "********"})) << "pieces of " << piece;
  }
}

TEST(SessionRecord, ALineThatMayBeginTheCodeWaitsAtMostUntilTheConsoleGoes) {
  // "ZY" then CR LF begins this code; nothing after it says whether it was.
  const std::string code = "ZY\r\nWVUT";
  TempDir outer;
  const std::string path = outer.Path("session.jsonl");
  {
    RecordedConsole console(path, "[SERVICE]\nACCESSCODE=" + HexBytes(code) + "\n");
    console.device.replies[ServiceRequestFrame(*console.form->ServiceAccessCode, 7)] = "SS\r\n";
    console.ui.edtMachineID.SetText("7");
    console.ui.chkTcp.Click();
    console.ui.chkService.Click();
    console.Exchange();
    console.port.Receive("ZY\r\n");
    console.ui.loop.Advance(100);
    EXPECT_EQ(outer.Read("session.jsonl").find("5A59"), std::string::npos) << "it waits";
    // Each next "ZY" says the line before it was no code: that one goes, and
    // only the newest waits, however many come.
    for (int i = 0; i < 4; ++i) {
      console.port.Receive("ZY\r\n");
      console.ui.loop.Advance(100);
    }
    const std::string file = outer.Read("session.jsonl");
    int written = 0;
    for (std::size_t at = 0; (at = file.find(R"("raw":"ZY")", at)) != std::string::npos; ++at) {
      ++written;
    }
    EXPECT_EQ(written, 4) << file;
  }
  EXPECT_NE(outer.Read("session.jsonl").find(R"("raw":"ZY","raw_hex":"5A59")"), std::string::npos)
      << "and is no code once no byte can follow";
}

// Bytes read but not yet told (here by a reader outside the data handler)
// are recorded when the console ends, masked by the code in use when they
// were read: the end reads nothing of Form1, which is gone by then.
TEST(SessionRecord, BytesReadButNotYetToldAreRecordedMaskedWhenTheConsoleEnds) {
  const std::string code = "KEYCODE!";
  RecordedConsole console({}, "[SERVICE]\nACCESSCODE=" + HexBytes(code) + "\n");
  Port& observed = console.recording.ObservedPortInUse();
  console.ui.chkTcp.Click();
  observed.SetOnTriggerAvail([](Port&, std::uint16_t) {});  // leaves the bytes waiting
  console.port.Receive("<" + code + ">\r\n");
  console.ui.loop.Advance(100);
  std::string read;
  ASSERT_EQ(observed.ReadInto(read, 64), code.size() + 4);
  observed.SetOnTriggerAvail(nullptr);

  console.End();
  EXPECT_EQ(console.codeReadsWithoutForm, 0);
  EXPECT_EQ(console.dir.Read("session.jsonl").find(code), std::string::npos);
  std::vector<std::string> answers;
  for (const auto& r : console.Records()) {
    if (Text(r, "event") == "answer") answers.push_back(Text(r, "raw_hex"));
  }
  EXPECT_EQ(answers, std::vector<std::string>{"3C" + std::string(16, '*') + "3E"});
}

TEST(SessionRecord, ALineThatWaitsIsRecordedAgainstItsOwnLink) {
  // A line that may begin the code waits; its link ends, another opens.
  const std::string code = "ZY\r\nWVUT";
  for (const bool lost : {false, true}) {
    RecordedConsole console({}, "[SERVICE]\nACCESSCODE=" + HexBytes(code) + "\n");
    console.device.replies[ServiceRequestFrame(*console.form->ServiceAccessCode, 7)] = "SS\r\n";
    console.ui.edtMachineID.SetText("7");
    console.ui.chkTcp.Click();
    console.ui.chkService.Click();
    console.Exchange();
    console.port.Receive("ZY\r\n");
    console.ui.loop.Advance(100);
    if (lost) {
      console.port.DropConnection();
      console.ui.loop.Advance(100);
    } else {
      console.ui.chkTcp.Click();
    }
    if (!console.ui.chkTcp.Checked()) console.ui.chkTcp.Click();
    console.ui.loop.Advance(100);
    std::vector<std::string> events;
    for (const auto& r : console.Records()) {
      const std::string event = Text(r, "event");
      if (event == "answer" && Text(r, "raw") != "ZY") continue;
      if (event == "write") continue;
      events.push_back(event);
    }
    // The window opens a lost link again on its own, later.
    const std::string end = lost ? "link" : "link-close";
    events.resize(std::min<std::size_t>(events.size(), 3));
    EXPECT_EQ(events, (std::vector<std::string>{"link-open", "answer", end}))
        << (lost ? "lost" : "closed");
  }
}

TEST(SessionRecord, AFileThatCannotBeWrittenIsToldOnceAndTheConsoleGoesOn) {
  TempDir elsewhere;
  for (const std::string& path :
       {elsewhere.Path("missing/session.jsonl"), elsewhere.Path(""), std::string("/dev/full")}) {
    RecordedConsole console(path);
    console.RunSession();
    int warnings = 0;
    for (const auto& box : console.ui.box.shown) {
      if (box.text.find(texts::kRecordGoesOn) == std::string::npos) continue;
      ++warnings;
      EXPECT_EQ(box.kind, MessageKind::Warning);
      EXPECT_NE(box.text.find(path), std::string::npos) << box.text;
    }
    EXPECT_EQ(warnings, 1) << path;
    // The session itself ran: every command went out, the error was reported.
    EXPECT_EQ(console.port.written.size(), 3u) << path;
    EXPECT_EQ(console.presenter.texts.size(), 1u) << path;
  }
}

TEST(SessionRecord, ItsObserversAreManyAndSeeTheLog) {
  struct LogWatch : SessionObserver {
    void OnLogLine(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
  } graph;
  RecordedConsole console;
  console.recording.Observers().Add(graph);
  console.RunSession();
  EXPECT_EQ(graph.lines, console.ui.mmRecieve.Lines());
  EXPECT_FALSE(graph.lines.empty());
  EXPECT_FALSE(console.Records().empty());  // the record still writes
}

// The device's identifier names every record from GDN's answer on, until a
// service request to another address, which may reach another device.
TEST(SessionRecord, TheIdentifierReadNamesTheRecordsAfterIt) {
  RecordedConsole console;
  console.form->SetOnReading([&](const Reading& r) { console.recording.TellReading(r); });
  auto& ui = console.ui;
  ui.edtMachineID.SetText("7");
  ui.chkTcp.Click();
  ui.chkService.Click();
  console.Exchange();
  ui.cbCmd.Pick(5);  // GDN
  ui.btnSend.Click();
  console.port.Receive("FFFFFFFF\r\n");
  ui.loop.Advance(100);
  ui.cbCmd.Pick(9);  // VDD
  ui.btnSend.Click();
  console.port.Receive("0CE4\r\n");
  ui.loop.Advance(100);
  ui.chkService.Click();
  ui.edtMachineID.SetText("8");
  ui.chkService.Click();
  ui.loop.Advance(100);

  std::vector<std::string> seen;
  for (const QJsonObject& record : console.Records()) {
    seen.push_back(Text(record, "event") + " " + Text(record, "command") + Text(record, "raw") +
                   " [" + Text(record, "identifier") + "]");
  }
  const std::vector<std::string> expected = {
      "link-open  []",
      "write <szervízmód kérés, gépcím 7> []",
      "answer SS []",
      "write :GDN; []",
      "answer FFFFFFFF [4294967295]",
      "write :VDD; [4294967295]",
      "answer 0CE4 [4294967295]",
      "write :NORM; [4294967295]",
      "write <szervízmód kérés, gépcím 8> []",
  };
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace zmt

namespace zmt {
namespace {

// The port outlives its decorator: once the decorator is gone, what the
// port meets reaches nothing of it, rather than the memory it held.
TEST(ObservedPort, OnceGoneItLeavesNoHandlerOnThePort) {
  struct EndWatch : SessionObserver {
    void OnLinkEnded(const std::string&, LinkEnd, const std::string&) override { ++ends; }
    int ends = 0;
  } watch;
  SessionObservers observers;
  observers.Add(watch);
  headless::HeadlessForm ui;
  headless::HeadlessPort port{ui.loop, ui.guard};
  int offers = 0;
  {
    ObservedPort observed(port, observers, {}, {});
    observed.SetOnTriggerAvail([&offers](Port&, std::uint16_t) { ++offers; });
    observed.SetOnLinkLost(nullptr);  // as Form1 leaves it when it goes
    observed.SetOpen(true);
  }
  port.Receive("0123\r\n");
  ui.loop.Advance(100);
  port.DropConnection();
  ui.loop.Advance(100);
  EXPECT_EQ(offers, 0);
  EXPECT_EQ(port.BytesRead(), 0u);
  EXPECT_EQ(watch.ends, 0);
  EXPECT_FALSE(port.Open());  // the loss did come
}

}  // namespace
}  // namespace zmt
