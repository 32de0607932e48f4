// zmtctl as a process against the device simulator, over TCP and over its
// pseudo-terminal, and against a scripted peer for the exact bytes.
#include <signal.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>
#include <filesystem>
#include <memory>

#include "protocol/service_frame.h"
#include "support/pty_pair.h"
#include "support/simulator.h"
#include "support/telnet_peer.h"
#include "support/temp_dir.h"

using zmt::test_support::PtyPair;
using zmt::test_support::Simulator;
using zmt::test_support::TelnetPeer;
using zmt::test_support::TempDir;

namespace {

// One run of zmtctl, its output kept.
class Zmtctl {
 public:
  Zmtctl(const TempDir& dir, QStringList args, const QByteArray& accessCode = {},
         const QByteArray& input = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("ZMT_ACCESS_CODE");
    if (!accessCode.isEmpty()) env.insert("ZMT_ACCESS_CODE", accessCode);
    process_.setProcessEnvironment(env);
    // No controlling terminal, wherever the tests run: a plan's questions
    // must never wait on the developer's.
    process_.setChildProcessModifier([] { ::setsid(); });
    // An empty settings file of the test's own: the developer's is not read.
    const std::string settings = dir.Write("zmtteszt.ini", "");
    process_.start(QStringLiteral(ZMTCTL_PATH),
                   QStringList{"--settings", QString::fromStdString(settings)} + args);
    if (!process_.waitForStarted(5000)) qFatal("zmtctl did not start");
    process_.write(input);
    process_.closeWriteChannel();
  }
  ~Zmtctl() {
    if (process_.state() != QProcess::NotRunning) process_.kill();
    process_.waitForFinished(5000);
  }
  bool Finish(int timeoutMs = 30000) {
    if (!QTest::qWaitFor([&] { return process_.state() == QProcess::NotRunning; }, timeoutMs)) {
      return false;
    }
    out_ += process_.readAllStandardOutput();
    err_ += process_.readAllStandardError();
    return true;
  }
  // Waits until standard output holds `text` (or ten seconds passed).
  bool Said(const QByteArray& text) {
    return QTest::qWaitFor(
        [&] {
          out_ += process_.readAllStandardOutput();
          return out_.contains(text);
        },
        10000);
  }
  qint64 Pid() const { return process_.processId(); }
  int ExitCode() const { return process_.exitCode(); }
  bool EndedBySignal() const { return process_.exitStatus() == QProcess::CrashExit; }
  void Signal(int sig) { ::kill(static_cast<pid_t>(process_.processId()), sig); }
  const QByteArray& Out() const { return out_; }
  const QByteArray& Err() const { return err_; }
  // The JSON records, one an output line; the devices' verdict documents
  // among them are VerdictDocuments().
  QList<QJsonObject> Records() const { return Documents(false); }
  QList<QJsonObject> VerdictDocuments() const { return Documents(true); }
  QStringList Verdicts() const {
    QStringList verdicts;
    for (const QJsonObject& r : Records())
      verdicts << r["event"].toString() + " " + r["verdict"].toString();
    return verdicts;
  }

 private:
  QList<QJsonObject> Documents(bool verdicts) const {
    QList<QJsonObject> records;
    for (const QByteArray& line : out_.split('\n')) {
      if (line.isEmpty()) continue;
      const QJsonDocument doc = QJsonDocument::fromJson(line);
      if (!doc.isObject()) qWarning("not a JSON object: %s", line.constData());
      if ((doc.object()["event"].toString() == "verdict") == verdicts) records.append(doc.object());
    }
    return records;
  }

  QProcess process_;
  QByteArray out_;
  QByteArray err_;
};

QString Tcp(const std::string& port) { return QString::fromStdString("127.0.0.1:" + port); }

// Another process's resident memory in kilobytes, from /proc.
long ResidentKilobytesOf(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
  }
  return -1;
}

// The scripted peer's side of an exchange: each time what zmtctl wrote so
// far ends with `after`, the peer sends `reply` (nothing when empty).
struct Turn {
  std::string after;
  std::string reply;
};

bool Converse(TelnetPeer& peer, const std::vector<Turn>& turns) {
  if (!peer.Accept()) return false;
  for (const Turn& turn : turns) {
    if (!QTest::qWaitFor([&] { return peer.ReadNow().ends_with(turn.after); }, 10000)) {
      qWarning("never came: %s", turn.after.c_str());
      return false;
    }
    peer.Clear();
    if (!turn.reply.empty()) peer.Send(turn.reply);
  }
  return true;
}

// A JUnit report read back: each suite's name, its properties and the
// result of each of its cases ("" for a pass, else the element's name).
struct JunitSuite {
  QString name;
  QMap<QString, QString> properties;
  QStringList results;
};

QList<JunitSuite> ReadJunit(const QString& path, QString* problem) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *problem = "cannot open " + path;
    return {};
  }
  QXmlStreamReader xml(&file);
  QList<JunitSuite> suites;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    const auto a = xml.attributes();
    if (xml.name() == u"testsuite") {
      suites.append(JunitSuite{a.value("name").toString(), {}, {}});
    } else if (xml.name() == u"property" && !suites.isEmpty()) {
      suites.back().properties[a.value("name").toString()] = a.value("value").toString();
    } else if (xml.name() == u"testcase" && !suites.isEmpty()) {
      suites.back().results << "";
    } else if (!suites.isEmpty() && !suites.back().results.isEmpty()) {
      suites.back().results.back() = xml.name().toString();
    }
  }
  if (xml.hasError()) *problem = xml.errorString();
  return suites;
}

const std::string kRequest = zmt::ServiceRequestFrame(zmt::kDefaultAccessCode, 1);

// A port nothing listens on: taken from the system, then let go.
std::string ClosedPort() {
  QTcpServer server;
  server.listen(QHostAddress::LocalHost, 0);
  const std::string port = std::to_string(server.serverPort());
  server.close();
  return port;
}

const char* kCommissioning = R"(# commissioning a device on the bench
GP expect address=0 baud=9600
CH 16 expect ok
PW +6 expect ok
GP expect address=0 baud=9600 power=+6 channel=434,7
VER expect 01.07
VDD expect 3000..3600
CR expect refused
wait 10
gdn expect 12648430
)";

}  // namespace

class ZmtctlProcess : public QObject {
  Q_OBJECT

 private slots:
  void commissioningScriptOverTcpHoldsEveryKindOfExpectation() {
    TempDir dir;
    Simulator sim({"--refuse", "CR"});
    const std::string script = dir.Write("commission.txt", kCommissioning);
    Zmtctl run(dir, {"--tcp", Tcp(sim.Port()), "--address", "0", "--json", "--script",
                     QString::fromStdString(script)});
    QVERIFY(run.Finish());
    QCOMPARE(run.ExitCode(), 0);
    const QStringList expected{"service-in ok", "command ok",    "command ok", "command ok",
                               "command ok",    "command ok",    "command ok", "command ok",
                               "command ok",    "service-out ok"};
    QCOMPARE(run.Verdicts(), expected);
    const auto records = run.Records();
    QCOMPARE(records[4]["expect"].toString(),
             QStringLiteral("address=0 baud=9600 power=+6 channel=434,7"));
    QCOMPARE(records[4]["line"].toInt(), 5);
    QCOMPARE(records[7]["raw"].toString(), QStringLiteral("*"));
    QCOMPARE(records[8]["command"].toString(), QStringLiteral(":GDN;"));
    QVERIFY(sim.Logged(":NORM; -> N"));
    QVERIFY(!run.Out().contains("5A13B72C"));  // the access code is written nowhere
  }

  void sameScriptOverThePseudoTerminal() {
    TempDir dir;
    Simulator sim({"--refuse", "CR"});
    const std::string script = dir.Write("commission.txt", kCommissioning);
    Zmtctl run(dir, {"--serial", QString::fromStdString(sim.PtyPath()), "--baud", "9600",
                     "--address", "0", "--script", QString::fromStdString(script)});
    QVERIFY(run.Finish());
    QCOMPARE(run.ExitCode(), 0);
    // The readable form: one line a record, the verdict last, then the
    // device's own line to scan by.
    const QList<QByteArray> lines = run.Out().trimmed().split('\n');
    QCOMPARE(lines.size(), 11);
    QVERIFY(lines[1].contains(":GP;") && lines[1].endsWith("rendben"));
    QVERIFY2(lines[10].startsWith("Ítélet: ") && lines[10].endsWith("MEGFELELT"),
             lines[10].constData());
    QVERIFY(lines[5].contains("01.07"));
    QVERIFY(sim.Logged(":NORM; -> N"));
  }

  void exitCodes_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("accessCode");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    QTest::newRow("expectation failed")
        << QStringList{"--script", "-"} << QByteArray() << 1 << "9.99";
    QTest::newRow("refused") << QStringList{"CR"} << QByteArray() << 1 << "ELUTASÍTVA";
    QTest::newRow("no service mode")
        << QStringList{"GP"} << QByteArray("0000000000000000") << 2 << "NINCS VÁLASZ";
    QTest::newRow("no link") << QStringList{"GP"} << QByteArray() << 3
                             << "A TCP/IP kapcsolat nem jött létre!";
    QTest::newRow("usage") << QStringList{"--baud", "1234", "GP"} << QByteArray() << 64 << "1234";
    QTest::newRow("bad parameter") << QStringList{"CH", "435,0"} << QByteArray() << 64 << "435,0";
    // The composer would write ":ADR100;", ":ADRFFFFFFFF;" and ":ADC4;".
    QTest::newRow("address past its range")
        << QStringList{"ADR", "256"} << QByteArray() << 64
        << "„256” kívül esik a parancs tartományán; egész szám kell (0-255)";
    QTest::newRow("negative address")
        << QStringList{"ADR", "-1"} << QByteArray() << 64 << "(0-255)";
    QTest::newRow("input past its range")
        << QStringList{"GP", "ADC", "4"} << QByteArray() << 64
        << "„4” kívül esik a parancs tartományán; egész szám kell (0-3)";
    // CSI (U+009B) would steer the terminal: it is quoted as a blank.
    QTest::newRow("C1 control in a word") << QStringList{"ADR", QString::fromUtf8("\xC2\x9B"
                                                                                  "2J")}
                                          << QByteArray() << 64 << QString::fromUtf8("„ 2J”");
    QTest::newRow("missing script") << QStringList{"--script", "nincs-ilyen.txt"} << QByteArray()
                                    << 64 << "nincs-ilyen.txt: A fájl nem létezik.";
  }
  void exitCodes() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, accessCode);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    TempDir dir;
    Simulator sim({"--refuse", "CR"});
    const std::string port = exitCode == 3 ? ClosedPort() : sim.Port();
    // "--script -" reads this from standard input.
    Zmtctl run(dir, QStringList{"--tcp", Tcp(port), "--address", "0"} + args, accessCode,
               "GP\nVER expect 9.99\n");
    QVERIFY(run.Finish());
    QCOMPARE(run.ExitCode(), exitCode);
    QVERIFY2(QString::fromUtf8(run.Out() + run.Err()).contains(says),
             (run.Out() + run.Err()).constData());
    if (exitCode == 64) QVERIFY(!sim.Log().contains("connected"));  // nothing was sent
  }

  // Whatever the run was waiting for, an interrupted device has a record
  // that says so, the summary does not call it a pass, and the process
  // ends by the signal.
  void anInterruptedRunIsNoPass_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("during a wait step") << "GP\nwait 30000\nVER\n" << QStringList{};
    QTest::newRow("between passes") << "GP\n" << QStringList{"--repeat", "3", "--every", "30000"};
  }
  void anInterruptedRunIsNoPass() {
    QFETCH(QString, script);
    QFETCH(QStringList, args);
    TempDir dir;
    Simulator sim;
    const std::string devices =
        dir.Write("pad.csv", "link,address,label\ntcp:127.0.0.1:" + sim.Port() + ",0,egyes\n");
    const std::string file = dir.Write("script.txt", script.toStdString());
    Zmtctl run(dir, QStringList{"--devices", QString::fromStdString(devices), "--json", "--script",
                                QString::fromStdString(file)} +
                        args);
    QVERIFY(run.Said("\"command\":\":GP;\""));
    run.Signal(SIGTERM);
    QVERIFY(run.Finish(10000));
    QVERIFY(run.EndedBySignal());
    QCOMPARE(run.Verdicts(),
             (QStringList{"service-in ok", "command ok", "command interrupted", "service-out ok"}));
    QVERIFY(sim.Logged(":NORM; -> N"));
    const QString summary = QString::fromUtf8(run.Err());
    QVERIFY2(summary.contains("egyes)  MEGSZAKÍTVA"), qPrintable(summary));
  }

  // Answers zmtctl cannot be sure of are never "ok", and neither is a
  // leave the device did not confirm.
  void aCutLineIsUncertain() {
    TempDir dir;
    TelnetPeer peer;
    Zmtctl run(dir, {"--tcp", Tcp(peer.Port()), "--address", "1", "--json", "VER"});
    QVERIFY(Converse(
        peer,
        {{kRequest, "SS\r\n"}, {":VER;", std::string(5000, 'A') + "\r\n"}, {":NORM;", "N\r\n"}}));
    QVERIFY(run.Finish());
    QCOMPARE(run.ExitCode(), 2);
    QCOMPARE(run.Verdicts(), (QStringList{"service-in ok", "command uncertain", "service-out ok"}));
    QVERIFY(run.Records()[1]["detail"].toString().contains("4096"));
  }

  void anAnswerAfterALineNobodyAskedForIsUncertain() {
    // The device repeats its answer to GP late: the repeat is taken for
    // VER's answer, VER's for the next command's, and the one left over
    // comes while leaving.
    TempDir dir;
    TelnetPeer peer;
    Zmtctl run(dir, {"--tcp", Tcp(peer.Port()), "--address", "1", "--json", "GP", "VER", "VER"});
    QVERIFY(Converse(peer, {{kRequest, "SS\r\n"},
                            {":GP;", "07050307\r\n"},
                            {":VER;", "07050307\r\n"},
                            {":VER;", "V01.07\r\n"},
                            {":NORM;", "V01.07\r\nN\r\n"}}));
    QVERIFY(run.Finish());
    QCOMPARE(run.ExitCode(), 2);
    QCOMPARE(run.Verdicts(), (QStringList{"service-in ok", "command ok", "command ok", "command ok",
                                          "command uncertain", "service-out ok"}));
  }

  void aLeaveWithoutNIsNoPass() {
    TempDir dir;
    TelnetPeer peer;
    Zmtctl run(dir, {"--tcp", Tcp(peer.Port()), "--address", "1", "--json", "--answer-timeout",
                     "300", "GP"});
    QVERIFY(Converse(peer, {{kRequest, "SS\r\n"}, {":GP;", "07050307\r\n"}, {":NORM;", ""}}));
    QVERIFY(run.Finish());
    QCOMPARE(run.ExitCode(), 2);
    QCOMPARE(run.Verdicts(), (QStringList{"service-in ok", "command ok", "service-out no-answer"}));
    QVERIFY(run.Records().last()["detail"].toString().contains("szervízmódban maradhatott"));
  }

  void aConfirmationJustInsideSixSecondsIsAccepted() {
    // Qt's default timer may end a 6 s wait up to 300 ms early. The test's
    // own wait may end late on a busy machine: an attempt whose SS left
    // after 5.96 s proves nothing and is made again.
    for (int attempt = 0; attempt < 3; ++attempt) {
      TempDir dir;
      TelnetPeer peer;
      Zmtctl run(dir, {"--tcp", Tcp(peer.Port()), "--address", "1", "--json", "--stay", "GP"});
      QVERIFY(peer.Accept());
      QCOMPARE(peer.Received(kRequest.size()), kRequest);
      QElapsedTimer sinceRequest;
      sinceRequest.start();
      QTest::qWait(5880);
      peer.Clear();
      if (sinceRequest.elapsed() > 5960) continue;
      peer.Send("SS\r\n");
      QCOMPARE(peer.Received(4), std::string(":GP;"));
      peer.Send("07050307\r\n");
      QVERIFY(run.Finish());
      QCOMPARE(run.Verdicts(), (QStringList{"service-in ok", "command ok", "service-out ok"}));
      QCOMPARE(run.ExitCode(), 0);
      return;
    }
    QFAIL("three attempts could not answer within 5.96 s: the machine is too busy to tell");
  }

  void waitsThatEndedEarlyHoldNoMemory() {
    // Every answer ends its wait long before the timeout; a wait that is
    // not cancelled stays queued for ten minutes, a few hundred bytes each.
    // AddressSanitizer's quarantine would hold freed memory too and look
    // like the same growth: a sanitized zmtctl runs here without it.
    const QByteArray asanOptions = qgetenv("ASAN_OPTIONS");
    const struct Restore {
      QByteArray value;
      ~Restore() { qputenv("ASAN_OPTIONS", value); }
    } restore{asanOptions};
    qputenv("ASAN_OPTIONS",
            asanOptions + (asanOptions.isEmpty() ? "" : ":") + "quarantine_size_mb=0");
    TempDir dir;
    Simulator sim;
    Zmtctl run(dir, {"--tcp", Tcp(sim.Port()), "--address", "0", "--answer-timeout", "600000",
                     "--repeat", "40000", "VER"});
    QVERIFY(run.Said("\n"));
    auto passesDone = [&] { return run.Out().count('\n'); };
    // The device's verdict keeps its first 10 000 steps and only counts the
    // rest: memory is measured once that bound is full, so what it held
    // does not pass for waits left behind.
    QVERIFY(QTest::qWaitFor(
        [&] {
          run.Said("");
          return passesDone() >= 12000;
        },
        60000));
    const long early = ResidentKilobytesOf(run.Pid());
    QVERIFY(QTest::qWaitFor(
        [&] {
          run.Said("");
          return passesDone() >= 39000;
        },
        120000));
    const long late = ResidentKilobytesOf(run.Pid());
    QVERIFY(early > 0 && late > 0);
    // 27 000 waits left behind are some 9 MB; without them nothing grows.
    QVERIFY2(late - early < 3000, qPrintable(QString("%1 kB -> %2 kB").arg(early).arg(late)));
    QVERIFY(run.Finish(120000));
    QCOMPARE(run.ExitCode(), 0);
  }

  void aDevicesFileWithCarriageReturnLineEndsIsRead() {
    TempDir dir;
    Simulator sim;
    const std::string devices =
        dir.Write("pad.csv", "link,address,label\rtcp:127.0.0.1:" + sim.Port() + ",0,egyes\r");
    Zmtctl run(dir, {"--devices", QString::fromStdString(devices), "--json", "VER"});
    QVERIFY(run.Finish());
    QVERIFY2(run.ExitCode() == 0, run.Err().constData());
    QCOMPARE(run.Verdicts(), (QStringList{"service-in ok", "command ok", "service-out ok"}));
  }

  // As a Hungarian spreadsheet and a Windows editor save them: semicolons,
  // CR LF and Windows-1250 (\xFB "ű", \xF5 "ő", \xE1 "á", \xED "í", \xF3 "ó",
  // \xE9 "é").
  void aBenchSavedInWindows1250ReadsInEveryOutput() {
    TempDir dir;
    Simulator sim;
    const std::string devices =
        dir.Write("pad.csv", "link;address;label\r\ntcp:127.0.0.1:" + sim.Port() +
                                 ";0;\"H\xFBt\xF5; fels\xF5\"\r\n");
    const std::string script =
        dir.Write("plan.zmt", "plan \"Sz\xE1r\xEDt\xF3 ellen\xF5rz\xE9s\"\r\nGP\r\nVER\r\n");
    const QString report = QString::fromStdString(dir.Path("report.xml"));
    const QString history = QString::fromStdString(dir.Path("history.sqlite3"));
    Zmtctl run(dir, {"--devices", QString::fromStdString(devices), "--json", "--script",
                     QString::fromStdString(script), "--junit", report, "--history", history});
    QVERIFY(run.Finish());
    QVERIFY2(run.ExitCode() == 0, run.Err().constData());
    const QString label = QString::fromUtf8("Hűtő; felső");
    const QList<QJsonObject> records = run.Records();
    QVERIFY(!records.isEmpty());
    for (const QJsonObject& r : records) QCOMPARE(r["label"].toString(), label);
    const QList<QJsonObject> verdicts = run.VerdictDocuments();
    QCOMPARE(verdicts.size(), 1);
    QCOMPARE(verdicts[0]["label"].toString(), label);
    QCOMPARE(verdicts[0]["plan"].toString(), QString::fromUtf8("Szárító ellenőrzés"));
    QVERIFY2(QString::fromUtf8(run.Err()).contains(label), run.Err().constData());  // summary
    QString problem;
    const QList<JunitSuite> suites = ReadJunit(report, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(suites.size(), 1);
    QCOMPARE(suites[0].properties["label"], label);
    QProcess stored;
    stored.start(QStringLiteral(ZMTCTL_PATH),
                 {"history", "--since", "today", "--json", "--history", history, "--settings",
                  QString::fromStdString(dir.Path("zmtteszt.ini"))});
    QVERIFY(stored.waitForFinished(30000));
    const QList<QByteArray> runs = stored.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(runs.size(), 1);
    QCOMPARE(QJsonDocument::fromJson(runs[0]).object()["label"].toString(), label);
  }

  void aSerialPathThatIsNotThereIsNamedAsGiven() {
    TempDir dir;
    Zmtctl run(dir,
               {"--serial", QString::fromStdString(dir.Path("ttyNOPE")), "--address", "1", "GP"});
    QVERIFY(run.Finish());
    QCOMPARE(run.ExitCode(), 3);
    const QString out = QString::fromUtf8(run.Out());
    QVERIFY2(out.contains("ttyNOPE") && out.contains("--list-ports"), qPrintable(out));
    QVERIFY2(!out.contains("(COM") && !out.contains("[PORTS]"), qPrintable(out));
  }

  void aClosedOutputEndsTheRunAndLeavesServiceMode() {
    TempDir dir;
    Simulator sim;
    // "| head -2": once it has its lines, nobody reads the records any more.
    const std::string settings = dir.Write("zmtteszt.ini", "");
    QProcess shell;
    shell.start("bash", {"-c", "\"$0\" \"$@\" | head -2 >/dev/null; exit ${PIPESTATUS[0]}",
                         ZMTCTL_PATH, "--settings", QString::fromStdString(settings), "--tcp",
                         Tcp(sim.Port()), "--address", "0", "--repeat", "1000000", "VER"});
    QVERIFY(shell.waitForFinished(10000));
    QCOMPARE(shell.exitCode(), 74);
    QVERIFY(shell.readAllStandardError().contains("nem sikerült írni"));
    QVERIFY(sim.Logged(":NORM; -> N"));
  }

  void aStandardOutputReadLateIsNoFalseNoAnswer() {
    // Three times nobody reads the records for a second: zmtctl is held in a write
    // while the other device's answer waits in its socket and the answer
    // timeout passes. The answer came; it is judged, not its absence.
    TempDir dir;
    Simulator farm({"--devices", "2"});
    const std::string settings = dir.Write("zmtteszt.ini", "");
    const std::string devices = dir.Write(
        "pad.csv", "link,address,label\ntcp:127.0.0.1:" + std::to_string(farm.PortOf(0)) +
                       ",0,a\ntcp:127.0.0.1:" + std::to_string(farm.PortOf(1)) + ",1,b\n");
    QProcess shell;
    shell.start("bash", {"-c",
                         "\"$0\" \"$@\" | (sleep 1; head -c 100000; sleep 1; head -c 100000; "
                         "sleep 1; cat) | grep -c 'NINCS VÁLASZ'; "
                         "exit ${PIPESTATUS[0]}",
                         ZMTCTL_PATH, "--settings", QString::fromStdString(settings), "--devices",
                         QString::fromStdString(devices), "--answer-timeout", "300", "--repeat",
                         "3000", "VER"});
    // The loop goes on meanwhile: the simulator's log is read through it.
    QVERIFY(QTest::qWaitFor([&] { return shell.state() == QProcess::NotRunning; }, 60000));
    QCOMPARE(shell.readAllStandardOutput().trimmed(), QByteArray("0"));
    QCOMPARE(shell.exitCode(), 0);
  }

  void ctrlCLeavesServiceModeOnce() {
    TempDir dir;
    Simulator sim;
    const std::string script = dir.Write("slow.txt", "GP\nwait 30000\nVER\n");
    Zmtctl run(dir, {"--tcp", Tcp(sim.Port()), "--address", "0", "--script",
                     QString::fromStdString(script)});
    QVERIFY(sim.Logged(":GP; ->"));
    run.Signal(SIGINT);
    QVERIFY(run.Finish(10000));
    QVERIFY(run.EndedBySignal());
    QVERIFY(sim.Logged(":NORM; -> N"));
    QCOMPARE(sim.Log().count(":NORM;"), 1);
    QVERIFY(!sim.Log().contains(":VER;"));
  }

  // Two devices at once, each given its identifier from the counter file
  // and asked by the operator, who answers from a pipe; the questions come
  // one at a time and name their device.
  void aPlanAsksTheOperatorAndNumbersTheDevices() {
    TempDir dir;
    Simulator farm({"--devices", "2"});
    const std::string counter = dir.Write("szamlalo.txt", "500\n");
    const std::string plan =
        dir.Write("terv.txt",
                  "plan \"Próba\"\n"
                  "assign counter " +
                      counter +
                      "\n"
                      "VDD measure \"Tápfeszültség\" mV 3000..3600\n"
                      "ask yesno \"Világít a LED?\" timeout 30\n"
                      "CR expect ok\n"
                      "ask value \"Kimenő teljesítmény\" dBm 8..12 \"Mennyi?\" timeout 30\n");
    std::string devices = "link,address,label\n";
    for (int i = 0; i < 2; ++i) {
      devices += "tcp:127.0.0.1:" + std::to_string(farm.PortOf(i)) + "," + std::to_string(i) +
                 ",eszköz" + std::to_string(i) + "\n";
    }
    const std::string file = dir.Write("bench.csv", devices);
    // Whichever device asks first, a line that is no answer for a question
    // is asked again, and the next one is: each question takes at most two.
    Zmtctl run(dir,
               {"--devices", QString::fromStdString(file), "-j", "2", "--json", "--script",
                QString::fromStdString(plan)},
               {}, "talán\nigen\n9,5 dBm\nigen\n9,5 dBm\nigen\n9,5 dBm\nigen\n9,5 dBm\n");
    QVERIFY(run.Finish());
    QVERIFY2(run.ExitCode() == 0, run.Err().constData());
    QMap<QString, QStringList> byLabel;
    for (const QJsonObject& r : run.Records()) {
      byLabel[r["label"].toString()] << r["event"].toString() + " " + r["verdict"].toString();
    }
    const QStringList steps{"service-in ok", "command ok", "command ok", "command ok",
                            "command ok",    "command ok", "command ok", "service-out ok"};
    QCOMPARE(byLabel["eszköz0"], steps);
    QCOMPARE(byLabel["eszköz1"], steps);
    // Each number given once, written and read back.
    QCOMPARE(dir.Read("szamlalo.txt"), std::string("502\n"));
    QVERIFY(farm.Logged("-> 000001F4") && farm.Logged("-> 000001F5"));
    const QString err = QString::fromUtf8(run.Err());
    QVERIFY2(err.contains("Nem értelmezhető válasz: „talán”"), run.Err().constData());
    QVERIFY(err.count("Világít a LED? (igen/nem; 30 s): ") >= 2);
    QVERIFY(err.count("Mennyi? (szám, dBm; 30 s): ") >= 2);
    for (int i = 0; i < 2; ++i) {
      QVERIFY(err.contains(
          QString("[eszköz%1 | tcp:127.0.0.1:%2 | azonosító: 50").arg(i).arg(farm.PortOf(i))));
    }
  }

  // Nobody to answer: a closed standard input ends the questions at once,
  // without their timeouts, as errors; a plan read from standard input
  // would take its answers from a terminal, which a test has none of.
  void questionsWithoutAnyoneToAnswerEndAsErrorsAtOnce_data() {
    QTest::addColumn<bool>("planOnStandardInput");
    QTest::addColumn<QString>("says");
    QTest::newRow("closed standard input") << false << "A válaszok bemenete lezárult";
    QTest::newRow("no terminal") << true << "terminál nem nyitható meg";
  }
  void questionsWithoutAnyoneToAnswerEndAsErrorsAtOnce() {
    QFETCH(bool, planOnStandardInput);
    QFETCH(QString, says);
    TempDir dir;
    Simulator sim;
    const std::string text = "ask yesno \"Világít a LED?\" timeout 3600\nVER expect 01.07\n";
    const std::string plan = dir.Write("terv.txt", text);
    // Finish()'s half a minute is far below the question's hour.
    Zmtctl run(dir,
               {"--tcp", Tcp(sim.Port()), "--address", "0", "--json", "--script",
                planOnStandardInput ? QString("-") : QString::fromStdString(plan)},
               {}, planOnStandardInput ? QByteArray::fromStdString(text) : QByteArray());
    QVERIFY(run.Finish());
    QCOMPARE(run.ExitCode(), 2);
    QCOMPARE(run.Verdicts(),
             (QStringList{"service-in ok", "command no-answer", "command ok", "service-out ok"}));
    QVERIFY2(QString::fromUtf8(run.Err()).contains(says), run.Err().constData());
  }

  void aSilentAndARefusingDeviceAmongHealthyOnes() {
    TempDir dir;
    Simulator farm({"--devices", "3"});
    QTcpServer silent;  // accepts and never says a word
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    const std::string closed = ClosedPort();
    std::string devices = "link,address,label\n";
    for (int i = 0; i < 3; ++i) {
      devices += "tcp:127.0.0.1:" + std::to_string(farm.PortOf(i)) + "," + std::to_string(i) +
                 ",ép " + std::to_string(i) + "\n";
    }
    devices += "tcp:127.0.0.1:" + std::to_string(silent.serverPort()) + ",0,néma\n";
    devices += "tcp:127.0.0.1:" + closed + ",0,elutasító\n";
    const std::string file = dir.Write("bench.csv", devices);
    Zmtctl run(dir, {"--devices", QString::fromStdString(file), "-j", "5", "--json", "GP", "VER"});
    QVERIFY(run.Finish());
    QCOMPARE(run.ExitCode(), 3);  // the worst: a link that did not open
    QMap<QString, QStringList> byLabel;
    for (const QJsonObject& r : run.Records()) {
      byLabel[r["label"].toString()] << r["event"].toString() + " " + r["verdict"].toString();
    }
    const QStringList healthy{"service-in ok", "command ok", "command ok", "service-out ok"};
    for (int i = 0; i < 3; ++i) QCOMPARE(byLabel[QString("ép %1").arg(i)], healthy);
    QCOMPARE(byLabel["néma"], QStringList{"service-in no-answer"});
    QCOMPARE(byLabel["elutasító"], QStringList{"link link-failed"});
    // The summary names every device, on standard error beside JSON records.
    for (const char* label : {"ép 0", "ép 2", "néma", "elutasító"}) {
      QVERIFY2(QString::fromUtf8(run.Err()).contains(QString::fromUtf8(label)),
               run.Err().constData());
    }
    QCOMPARE(farm.Log().count(":NORM; -> N"), 3);
  }

  // Three devices: one holds, one fails an expectation, one has no link.
  // Each has its verdict document after its records, and a JUnit suite.
  void verdictsAsJsonAndJunitForABenchWithAFailure() {
    TempDir dir;
    Simulator farm({"--devices", "2"});
    const std::string devices = dir.Write(
        "bench.csv", "link,address,label\ntcp:127.0.0.1:" + std::to_string(farm.PortOf(0)) +
                         ",0,jó <0> & társa\ntcp:127.0.0.1:" + std::to_string(farm.PortOf(1)) +
                         ",1,rossz\ntcp:127.0.0.1:" + ClosedPort() + ",2,nincs\n");
    const QByteArray plan = "GP expect address=0\nVER\n";
    const std::string script = dir.Write("beuzemeles.zmt", plan.toStdString());
    const QString report = QString::fromStdString(dir.Path("out/report.xml"));
    QDir().mkpath(QString::fromStdString(dir.Path("out")));
    Zmtctl run(dir, {"--devices", QString::fromStdString(devices), "--json", "--script",
                     QString::fromStdString(script), "--junit", report, "--station", "3. állomás",
                     "--operator", "Kiss Pál"});
    QVERIFY(run.Finish());
    QCOMPARE(run.ExitCode(), 3);
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(plan, QCryptographicHash::Sha256).toHex());

    // The JSON: a device's verdict comes after every record of its own.
    QMap<QString, QJsonObject> verdicts;
    QMap<QString, int> records;
    for (const QByteArray& line : run.Out().split('\n')) {
      if (line.isEmpty()) continue;
      const QJsonObject o = QJsonDocument::fromJson(line).object();
      const QString label = o["label"].toString();
      QVERIFY2(!verdicts.contains(label), line.constData());
      if (o["event"].toString() == "verdict") {
        verdicts[label] = o;
      } else {
        ++records[label];
      }
    }
    QCOMPARE(verdicts.size(), 3);
    const QMap<QString, QString> outcomes{
        {QString::fromUtf8("jó <0> & társa"), "pass"}, {"rossz", "fail"}, {"nincs", "error"}};
    for (auto at = outcomes.begin(); at != outcomes.end(); ++at) {
      const QJsonObject v = verdicts[at.key()];
      QCOMPARE(v["outcome"].toString(), at.value());
      QCOMPARE(v["station"].toString(), QString::fromUtf8("3. állomás"));
      QCOMPARE(v["operator"].toString(), QString::fromUtf8("Kiss Pál"));
      QCOMPARE(v["plan"].toString(), QStringLiteral("beuzemeles"));
      QCOMPARE(v["plan_hash"].toString(), hash);
      QCOMPARE(v["steps"].toArray().size(), records[at.key()]);
      QVERIFY(v["end_ms"].toInteger() >= v["start_ms"].toInteger());
      QVERIFY(v["start"].toString().contains('T'));
    }
    QCOMPARE(verdicts["rossz"]["steps"].toArray()[1].toObject()["verdict"].toString(),
             QStringLiteral("failed"));

    // The JUnit report: a suite a device, a case a step.
    QString problem;
    const QList<JunitSuite> suites = ReadJunit(report, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(suites.size(), 3);
    QMap<QString, JunitSuite> byLabel;
    for (const JunitSuite& suite : suites) byLabel[suite.properties["label"]] = suite;
    const JunitSuite good = byLabel[QString::fromUtf8("jó <0> & társa")];
    QVERIFY2(good.name.startsWith(QString::fromUtf8("jó <0> & társa (tcp:")),
             qPrintable(good.name));
    QCOMPARE(good.results, (QStringList{"", "", "", ""}));
    QCOMPARE(byLabel["rossz"].results, (QStringList{"", "failure", "", ""}));
    QCOMPARE(byLabel["nincs"].results, QStringList{"error"});
    for (const JunitSuite& suite : suites) {
      QCOMPARE(suite.properties["station"], QString::fromUtf8("3. állomás"));
      QCOMPARE(suite.properties["operator"], QString::fromUtf8("Kiss Pál"));
      QCOMPARE(suite.properties["plan"], QStringLiteral("beuzemeles"));
      QCOMPARE(suite.properties["plan_hash"], hash);
    }
    QCOMPARE(byLabel["rossz"].properties["outcome"], QStringLiteral("fail"));
  }

  // SIGTERM ends the run through its devices' ends: the report is there,
  // and the device it found running is aborted.
  void aSignalledRunStillLeavesItsJunitReport() {
    TempDir dir;
    Simulator sim;
    const std::string script = dir.Write("slow.txt", "GP\nwait 30000\nVER\n");
    const QString report = QString::fromStdString(dir.Path("report.xml"));
    Zmtctl run(dir, {"--tcp", Tcp(sim.Port()), "--address", "0", "--script",
                     QString::fromStdString(script), "--junit", report});
    QVERIFY(sim.Logged(":GP; ->"));
    run.Signal(SIGTERM);
    QVERIFY(run.Finish(10000));
    QVERIFY(run.EndedBySignal());
    QString problem;
    const QList<JunitSuite> suites = ReadJunit(report, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(suites.size(), 1);
    QCOMPARE(suites[0].properties["outcome"], QStringLiteral("aborted"));
    QVERIFY2(suites[0].results.contains("skipped"), qPrintable(suites[0].results.join(",")));
    QVERIFY2(run.Out().contains("Ítélet: ") && run.Out().contains("MEGSZAKÍTVA"),
             run.Out().constData());
  }

  // A report that cannot be saved is said in one line with what to do; the
  // verdicts are on standard output all the same.
  void aJunitReportThatCannotBeSavedSaysWhatToDo() {
    TempDir dir;
    Simulator sim;
    const QString report = QString::fromStdString(dir.Path("nincs/report.xml"));
    Zmtctl run(dir, {"--tcp", Tcp(sim.Port()), "--address", "0", "--junit", report, "GP"});
    QVERIFY(run.Finish());
    QCOMPARE(run.ExitCode(), 74);
    const QString err = QString::fromUtf8(run.Err()).trimmed();
    QVERIFY2(!err.contains('\n'), qPrintable(err));
    QVERIFY2(err.contains(QString::fromUtf8("a JUnit jelentés nem menthető: ") + report),
             qPrintable(err));
    QVERIFY2(err.contains("--junit"), qPrintable(err));
    QVERIFY2(run.Out().contains("Ítélet: ") && run.Out().contains("MEGFELELT"),
             run.Out().constData());
    QVERIFY(!QFile::exists(report));
  }

  void aDeviceThatResetsTheConnection() {
    TempDir dir;
    Simulator sim({"--close-after", "1"});
    Zmtctl run(dir, {"--tcp", Tcp(sim.Port()), "--address", "0", "--json", "--answer-timeout",
                     "3000", "GP", "VER", "VDD"});
    QVERIFY(run.Finish());
    QCOMPARE(run.ExitCode(), 2);
    const QStringList verdicts = run.Verdicts();
    QVERIFY2(verdicts.contains("link link-lost"), qPrintable(verdicts.join(", ")));
    QVERIFY(!verdicts.contains("service-out ok"));
  }

  // The simulator closes each connection after two commands and takes the
  // next one at once. With --reconnect the run opens it again, asks for
  // service mode and does every pass; the loss stays in the records and the
  // exit code. Without it the run ends at the loss, as it always did.
  void aDroppedConnectionIsOpenedAgainWithReconnect_data() {
    QTest::addColumn<bool>("reconnect");
    QTest::addColumn<QStringList>("verdicts");
    QTest::newRow("reconnect") << true
                               << QStringList{"service-in ok",  "command ok",    "command ok",
                                              "link link-lost", "link-back ok",  "service-in ok",
                                              "command ok",     "service-out ok"};
    QTest::newRow("without") << false
                             << QStringList{"service-in ok", "command ok", "command ok",
                                            "link link-lost"};
  }
  void aDroppedConnectionIsOpenedAgainWithReconnect() {
    QFETCH(bool, reconnect);
    QFETCH(QStringList, verdicts);
    TempDir dir;
    Simulator sim({"--close-after", "2"});
    QStringList args{"--tcp", Tcp(sim.Port()), "--address", "0", "--json", "--repeat",
                     "3",     "--every",       "300",       "GP"};
    if (reconnect) args.prepend("--reconnect");
    Zmtctl run(dir, args);
    QVERIFY(run.Finish());
    QCOMPARE(run.ExitCode(), 2);
    QCOMPARE(run.Verdicts(), verdicts);
    if (!reconnect) return;
    const auto records = run.Records();
    QCOMPARE(records[6]["pass"].toInt(), 3);
    // Opened again a second after the loss at the earliest.
    QVERIFY2(records[4]["elapsed_ms"].toInt() >= 1000, qPrintable(run.Out()));
    QVERIFY(sim.Logged(":NORM; -> N"));
  }

  // The device server is gone for good: every attempt is refused, and
  // Ctrl-C still ends the run at once, with the wait recorded.
  void ctrlCEndsARunWaitingForItsLinkToReturn() {
    TempDir dir;
    auto peer = std::make_unique<TelnetPeer>();
    Zmtctl run(dir, {"--tcp", Tcp(peer->Port()), "--address", "1", "--json", "--reconnect",
                     "--repeat", "3", "GP"});
    QVERIFY(Converse(*peer, {{kRequest, "SS\r\n"}, {":GP;", "07050307\r\n"}, {":GP;", ""}}));
    peer.reset();  // the second pass's :GP; is lost with it
    QVERIFY(run.Said("link-lost"));
    QVERIFY(run.Pid() > 0);  // still trying: pass 3 is left
    run.Signal(SIGINT);
    QVERIFY(run.Finish(10000));
    QVERIFY(run.EndedBySignal());
    QCOMPARE(run.Verdicts(),
             (QStringList{"service-in ok", "command ok", "link link-lost", "link interrupted"}));
  }

  // The device is named by a link in a folder of the test's own, standing
  // for its /dev/serial/by-id name. Re-plugged, it is another
  // pseudo-terminal behind the same name, and the run finds it there.
  void aReplugedSerialDeviceIsFoundAgainByItsName() {
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string name = dir.Path("usb-ZMT_Bench_0001-if00");
    auto plugged = std::make_unique<PtyPair>();
    fs::create_symlink(plugged->SlavePath(), name);
    Zmtctl run(dir, {"--serial", QString::fromStdString(name), "--baud", "9600", "--address", "1",
                     "--json", "--reconnect", "--repeat", "3", "--every", "300", "GP"});
    QCOMPARE(plugged->Receive(kRequest.size()), kRequest);
    plugged->Send("SS\r\n");
    QCOMPARE(plugged->Receive(4), std::string(":GP;"));
    plugged->Send("07050307\r\n");
    QVERIFY(run.Said("\"command\":\":GP;\""));
    plugged.reset();  // pulled out
    plugged = std::make_unique<PtyPair>();
    const std::string next = dir.Path("next");
    fs::create_symlink(plugged->SlavePath(), next);
    fs::rename(next, name);  // plugged in again
    // Still in service mode from before: it confirms with SR.
    QCOMPARE(plugged->Receive(kRequest.size()), kRequest);
    plugged->Send("SR\r\n");
    for (int pass = 2; pass <= 3; ++pass) {
      QCOMPARE(plugged->Receive(4), std::string(":GP;"));
      plugged->Send("07050307\r\n");
    }
    QCOMPARE(plugged->Receive(6), std::string(":NORM;"));
    plugged->Send("N\r\n");
    QVERIFY(run.Finish());
    QCOMPARE(run.ExitCode(), 2);
    QCOMPARE(run.Verdicts(),
             (QStringList{"service-in ok", "command ok", "link link-lost", "link-back ok",
                          "service-in ok", "command ok", "command ok", "service-out ok"}));
  }

  void aPeerThatResetsMidCommand() {
    TempDir dir;
    TelnetPeer peer;
    Zmtctl run(dir, {"--tcp", Tcp(peer.Port()), "--address", "1", "--json", "GP", "VER"});
    QVERIFY(peer.Accept());
    QVERIFY(peer.Received(9).size() >= 9);
    peer.Send("SS\r\n");
    QVERIFY(peer.Received(13).ends_with(":GP;"));
    peer.Reset();  // RST, not an orderly close
    QVERIFY(run.Finish());
    QCOMPARE(run.ExitCode(), 2);
    QCOMPARE(run.Verdicts(), (QStringList{"service-in ok", "link link-lost"}));
    QVERIFY(run.Records().last()["detail"].toString().contains("nem ment ki"));
  }

  // A peer that echoes what it received: the service request comes back as
  // the answer to :VER;, byte by byte, so every read splits it.
  void anEchoedAccessCodeIsWrittenOnlyMasked_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QByteArray>("masked");  // the answer's raw and raw_hex as written
    QTest::addColumn<int>("exitCode");
    const QByteArray def = "5A13B72C916ED438";
    QTest::newRow("json") << "--json" << def
                          << QByteArray("\"raw\":null,\"raw_hex\":\"****************01\"") << 0;
    QTest::newRow("csv") << "--csv" << def << QByteArray(",:VER;,,****************01,") << 0;
    QTest::newRow("readable") << "" << def << QByteArray() << 0;
    // The framing cuts this code in two: "12" answers :VER;, and the line
    // after it is one nobody asked for, so the run cannot end as a pass.
    QTest::newRow("cr lf in the code") << "--json" << QByteArray("31320D0A33343536")
                                       << QByteArray("\"raw\":null,\"raw_hex\":\"****\"") << 2;
  }
  void anEchoedAccessCodeIsWrittenOnlyMasked() {
    QFETCH(QString, form);
    QFETCH(QByteArray, code);
    QFETCH(QByteArray, masked);
    TempDir dir;
    TelnetPeer peer;
    QStringList args{"--tcp", Tcp(peer.Port()), "--address", "1", "VER"};
    if (!form.isEmpty()) args << form;
    Zmtctl run(dir, args, code);
    QVERIFY(peer.Accept());
    const std::string request = peer.Received(9);
    QCOMPARE(request.size(), std::size_t{9});
    peer.Send("SS\r\n");
    QVERIFY(peer.Received(14).ends_with(":VER;"));
    for (const char byte : request + "\r\n") {
      peer.Send(std::string(1, byte));
      QTest::qWait(5);
    }
    QVERIFY(peer.Received(20).ends_with(":NORM;"));
    peer.Send("N\r\n");
    QVERIFY(run.Finish());
    const QByteArray out = run.Out();
    const QByteArray err = run.Err();
    const QByteArray bytes = QByteArray::fromHex(code);
    for (const QByteArray& trace : {code, code.toLower(), bytes.left(4), bytes.mid(4),
                                    QByteArray("\xC2\xB7,\xE2\x80\x98n")}) {
      QVERIFY2(!out.contains(trace), out.constData());
      QVERIFY2(!err.contains(trace), err.constData());
    }
    QVERIFY2(out.contains("<hozzáférési kód, takarva>"), out.constData());
    if (!masked.isEmpty()) QVERIFY2(out.contains(masked), out.constData());
    QTEST(run.ExitCode(), "exitCode");
  }

  // Bytes Windows-1250 has no letter for (0x81 0x83 0x88 0x90 0x98) read as
  // C1 controls, U+0090 being DCS: no form writes one to a terminal, and
  // raw_hex keeps the bytes. A label's byte that is no UTF-8 makes the
  // devices file Windows-1250, where 0x9B, CSI's 8-bit byte, is "›".
  void noC1ControlReachesATerminal_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("readable") << "" << QByteArray(":VER;         rendben");
    QTest::newRow("json") << "--json"
                          << QByteArray(
                                 "\"raw\":null,\"raw_hex\":\"568183889098F5\","
                                 "\"answer\":\"\\u0081\\u0083\\u0088\\u0090\\u0098\"");
    QTest::newRow("csv") << "--csv" << QByteArray(",568183889098F5,     ,");
  }
  void noC1ControlReachesATerminal() {
    QFETCH(QString, form);
    QFETCH(QByteArray, shown);
    TempDir dir;
    TelnetPeer peer;
    const std::string devices =
        dir.Write("bench.csv", "link,address,label\ntcp:127.0.0.1:" + peer.Port() +
                                   ",1,a\x9B"
                                   "b\n");
    QStringList args{"--devices", QString::fromStdString(devices), "VER"};
    if (!form.isEmpty()) args << form;
    Zmtctl run(dir, args);
    QVERIFY(peer.Accept());
    QVERIFY(peer.Received(9).size() >= 9);
    peer.Send("SS\r\n");
    QVERIFY(peer.Received(14).ends_with(":VER;"));
    peer.Send("V\x81\x83\x88\x90\x98\xF5\r\n");
    QVERIFY(peer.Received(20).ends_with(":NORM;"));
    peer.Send("N\r\n");
    QVERIFY(run.Finish());
    QCOMPARE(run.ExitCode(), 0);
    const QByteArray out = run.Out() + run.Err();
    QVERIFY2(out.contains(shown), out.constData());
    QVERIFY2(out.contains("a\xE2\x80\xBA"
                          "b"),
             out.constData());  // the label, in the summary
    for (int i = 0; i + 1 < out.size(); ++i) {
      const auto lead = static_cast<unsigned char>(out[i]);
      const auto next = static_cast<unsigned char>(out[i + 1]);
      QVERIFY2(!(lead == 0xC2 && next >= 0x80 && next <= 0x9F), out.constData());
    }
    QVERIFY2(QString::fromUtf8(out).toUtf8() == out, "no byte that is no UTF-8");
  }

  // The readable line gives the system's reason as the window does (Qt's
  // Hungarian words), and the lines of what happened stay apart.
  void aFailedLinkReadsInHungarianLineByLine() {
    QTranslator qtTexts;
    QVERIFY2(qtTexts.load("qtbase_hu", QLibraryInfo::path(QLibraryInfo::TranslationsPath)),
             "Qt's Hungarian catalogue (qt6-translations-l10n) is not installed");
    const QString refused = qtTexts.translate("QNativeSocketEngine", "Connection refused");
    QVERIFY(!refused.isEmpty());
    TempDir dir;
    const std::string port = ClosedPort();
    Zmtctl run(dir, {"--tcp", Tcp(port), "--address", "0", "GP"});
    QVERIFY(run.Finish());
    QCOMPARE(run.ExitCode(), 3);
    const QString line = QString::fromUtf8(run.Out()).trimmed();
    QVERIFY2(
        line.contains(QString::fromUtf8("A TCP/IP kapcsolat nem jött létre! | Cím: 127.0.0.1")),
        qPrintable(line));
    QVERIFY2(line.contains("| A rendszer üzenete: " + refused + " | "), qPrintable(line));
  }

  void exactBytesOnTheWire() {
    TempDir dir;
    TelnetPeer peer;
    Zmtctl run(dir, {"--tcp", Tcp(peer.Port()), "--address", "$2A", "CH", "434,7", "--stay"});
    QVERIFY(peer.Accept());
    const std::string frame = zmt::ServiceRequestFrame(zmt::kDefaultAccessCode, 0x2A);
    QCOMPARE(peer.Received(frame.size()), frame);
    peer.Clear();
    peer.Send("SS\r\n");
    QCOMPARE(peer.Received(6), std::string(":CH16;"));
    peer.Clear();
    peer.Send("OK\r\n");
    QVERIFY(run.Finish());
    QCOMPARE(run.ExitCode(), 0);
    QCOMPARE(peer.ReadNow(), std::string());  // --stay: no :NORM;
  }
};

QTEST_GUILESS_MAIN(ZmtctlProcess)
#include "zmtctl_process_test.moc"
