// The commissioning station end to end, as the user guide tells it: the
// plan shipped in docs/examples against a bench of simulated devices and
// one whose carrier is refused, the operator answering each question as it
// comes, and every device's verdict alike in the JSON output, the JUnit
// report, the readable line and the bench's history; and the same bench
// delivering to a factory server that is stopped while a run waits for the
// operator.
#include <libpq-fe.h>
#include <signal.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>
#include <functional>

#include "support/mute_listener.h"
#include "support/simulator.h"
#include "support/temp_dir.h"

using zmt::test_support::Simulator;
using zmt::test_support::TempDir;

namespace {

const char* kPlan = COMMISSIONING_PLAN;
const QString kPower = QStringLiteral("Mennyit mutat a teljesítménymérő?");
const QString kLed = QStringLiteral("Világít a LED?");
const QStringList kMeasured{"Tápfeszültség", "Referencia", "Tápfeszültség adás közben",
                            "Kimenő teljesítmény", "Világít a LED?"};

// A whole batch: three healthy devices of one simulator and a fourth whose
// transmitter does not switch on (its carrier command is refused), so the
// power meter beside it reads nothing worth the name.
struct Bench {
  Simulator healthy{{"--devices", "3"}};
  Simulator broken{{"--no-pty", "--refuse", "CR"}};
  QString BrokenLink() const { return "tcp:127.0.0.1:" + QString::fromStdString(broken.Port()); }
  std::string DevicesFile() const {
    std::string text = "link,address,label\n";
    for (int i = 0; i < 3; ++i) {
      text += "tcp:127.0.0.1:" + std::to_string(healthy.PortOf(i)) + "," + std::to_string(i) + "," +
              std::to_string(i + 1) + ". hely\n";
    }
    return text + "tcp:127.0.0.1:" + broken.Port() + ",0,4. hely\n";
  }
};

// zmtctl started in the station's folder, so the plan's counter file is
// the folder's own; it answers each question as it is asked.
class Station {
 public:
  Station(const TempDir& dir, QStringList args, QString brokenLink,
          std::function<void()> atFirstQuestion = {})
      : brokenLink_(std::move(brokenLink)), atFirstQuestion_(std::move(atFirstQuestion)) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("ZMT_ACCESS_CODE");
    process_.setProcessEnvironment(env);
    process_.setWorkingDirectory(QString::fromStdString(dir.Path("")));
    // No controlling terminal: the answers come through the pipe only.
    process_.setChildProcessModifier([] { ::setsid(); });
    process_.start(
        QStringLiteral(ZMTCTL_PATH),
        QStringList{"--settings", QString::fromStdString(dir.Path("zmtteszt.ini"))} + args);
    if (!process_.waitForStarted(5000)) qFatal("zmtctl did not start");
  }
  ~Station() {
    if (process_.state() != QProcess::NotRunning) process_.kill();
    process_.waitForFinished(5000);
  }
  // Answers until zmtctl ends; false when it did not within a minute.
  bool Finish() {
    const bool ended = QTest::qWaitFor(
        [&] {
          Answer();
          return process_.state() == QProcess::NotRunning;
        },
        60000);
    out_ += process_.readAllStandardOutput();
    err_ += QString::fromUtf8(process_.readAllStandardError());
    return ended;
  }
  int ExitCode() const { return process_.exitCode(); }
  bool EndedBySignal() const { return process_.exitStatus() == QProcess::CrashExit; }
  void Signal(int sig) { ::kill(static_cast<pid_t>(process_.processId()), sig); }
  const QByteArray& Out() const { return out_; }
  const QString& Err() const { return err_; }
  // Each prompt as "link|question", in the order asked.
  const QStringList& Asked() const { return asked_; }
  // The identifier each link's prompts named.
  QString IdentifierAsked(const QString& link) const { return identifierAsked_.value(link); }
  QList<QJsonObject> Verdicts() const {
    QList<QJsonObject> verdicts;
    for (const QByteArray& line : out_.split('\n')) {
      const QJsonObject doc = QJsonDocument::fromJson(line).object();
      if (doc["event"].toString() == "verdict") verdicts << doc;
    }
    return verdicts;
  }

 private:
  void Answer() {
    out_ += process_.readAllStandardOutput();
    err_ += QString::fromUtf8(process_.readAllStandardError());
    // Every prompt names the device's label, link and identifier.
    static const QRegularExpression prompt(
        QStringLiteral("\\[(\\d)\\. hely \\| (tcp:127\\.0\\.0\\.1:\\d+) \\| azonosító: (\\d+)\\] "
                       "(.+?) \\((?:igen/nem|szám, dBm); 300 s\\): "));
    for (auto match = prompt.match(err_, answered_); match.hasMatch();
         match = prompt.match(err_, answered_)) {
      answered_ = match.capturedEnd();
      if (asked_.isEmpty() && atFirstQuestion_) atFirstQuestion_();
      const QString link = match.captured(2), question = match.captured(4);
      asked_ << link + "|" + question;
      identifierAsked_[link] = match.captured(3);
      QByteArray answer = "?\n";
      if (question == kPower) answer = link == brokenLink_ ? "-60\n" : "9,8 dBm\n";
      if (question == kLed) answer = "igen\n";
      process_.write(answer);
    }
  }

  QProcess process_;
  QString brokenLink_;
  std::function<void()> atFirstQuestion_;
  QByteArray out_;
  QString err_;
  qsizetype answered_ = 0;
  QStringList asked_;
  QMap<QString, QString> identifierAsked_;
};

// A device's measurements as "name value outcome", one string each.
QStringList Measurements(const QJsonArray& list) {
  QStringList shown;
  for (const QJsonValue& m : list) {
    const QJsonObject o = m.toObject();
    shown << o["name"].toString() + " " + QString::number(o["value"].toDouble()) + " " +
                 o["outcome"].toString();
  }
  return shown;
}

QStringList Names(const QJsonArray& list) {
  QStringList names;
  for (const QJsonValue& m : list) names << m.toObject()["name"].toString();
  return names;
}

// A JUnit suite as read back: its properties and its failure messages.
struct Suite {
  QMap<QString, QString> properties;
  QStringList failures;
  int errors = 0;
};

QMap<QString, Suite> ReadJunit(const std::string& text, QString* problem) {
  QXmlStreamReader xml(QByteArray::fromStdString(text));
  QMap<QString, Suite> suites;
  QString current;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    const auto a = xml.attributes();
    if (xml.name() == u"testsuite") {
      current = a.value("name").toString();
      suites[current];
    } else if (xml.name() == u"property") {
      suites[current].properties[a.value("name").toString()] = a.value("value").toString();
    } else if (xml.name() == u"failure") {
      suites[current].failures << a.value("message").toString();
    } else if (xml.name() == u"error") {
      ++suites[current].errors;
    }
  }
  if (xml.hasError()) *problem = xml.errorString();
  return suites;
}

// `zmtctl history ID --json`: the device's runs, oldest first.
QList<QJsonObject> StoredRuns(const TempDir& dir, const QString& identifier) {
  QProcess history;
  history.start(QStringLiteral(ZMTCTL_PATH), {"history", identifier, "--json", "--settings",
                                              QString::fromStdString(dir.Path("zmtteszt.ini"))});
  history.waitForFinished(30000);
  QList<QJsonObject> runs;
  for (const QByteArray& line : history.readAllStandardOutput().split('\n')) {
    if (!line.isEmpty()) runs << QJsonDocument::fromJson(line).object();
  }
  if (history.exitCode() != 0)
    qWarning("history %s ended with %d", qPrintable(identifier), history.exitCode());
  return runs;
}

// Each device once, numbered from the counter, held to the plan's limits,
// its questions answered; every form says the same of it.
void CheckBatch(const TempDir& dir, const Station& run, const QString& brokenLink, int first) {
  QCOMPARE(run.ExitCode(), 1);  // one device failed, none had an error
  // Two questions a device, each asked once and naming its device.
  QCOMPARE(run.Asked().size(), 8);
  const QList<QJsonObject> verdicts = run.Verdicts();
  QCOMPARE(verdicts.size(), 4);
  QSet<QString> identifiers;
  for (const QJsonObject& v : verdicts) identifiers << v["identifier"].toString();
  QCOMPARE(identifiers, (QSet<QString>{QString::number(first), QString::number(first + 1),
                                       QString::number(first + 2), QString::number(first + 3)}));
  QString problem;
  const auto junit = ReadJunit(dir.Read("itelet.xml"), &problem);
  QVERIFY2(problem.isEmpty(), qPrintable(problem));
  QCOMPARE(junit.size(), 4);
  for (const QJsonObject& v : verdicts) {
    const QString id = v["identifier"].toString();
    const bool broken = v["link"].toString() == brokenLink;
    QCOMPARE(v["plan"].toString(), QString("ZMT beüzemelés"));
    QCOMPARE(v["outcome"].toString(), QString(broken ? "fail" : "pass"));
    QCOMPARE(Names(v["measurements"].toArray()), kMeasured);
    for (const QJsonValue& m : v["measurements"].toArray()) {
      const bool power = m.toObject()["name"].toString() == "Kimenő teljesítmény";
      QCOMPARE(m.toObject()["outcome"].toString(), QString(broken && power ? "fail" : "pass"));
    }
    QCOMPARE(run.Asked().count(v["link"].toString() + "|" + kPower), 1);
    QCOMPARE(run.Asked().count(v["link"].toString() + "|" + kLed), 1);
    QCOMPARE(run.IdentifierAsked(v["link"].toString()), id);
    // The JUnit suite of the same identifier: the same outcome, the
    // refused carrier and the power out of its limits as its failures.
    const Suite& suite = junit[id];
    QCOMPARE(suite.properties["outcome"], v["outcome"].toString());
    QCOMPARE(suite.properties["link"], v["link"].toString());
    QCOMPARE(suite.errors, 0);
    QCOMPARE(suite.failures.size(), broken ? 2 : 0);
    if (broken)
      QVERIFY2(suite.failures[1].endsWith(": -60 dBm, 8..12 dBm"), qPrintable(suite.failures[1]));
    // The history holds this run of the device as the JSON tells it.
    const QList<QJsonObject> stored = StoredRuns(dir, id);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0]["outcome"].toString(), v["outcome"].toString());
    QCOMPARE(stored[0]["start_ms"].toInteger(), v["start_ms"].toInteger());
    QCOMPARE(Measurements(stored[0]["measurements"].toArray()),
             Measurements(v["measurements"].toArray()));
  }
}

// What the bench folder holds before the first run: the devices, the
// counter, and the settings naming the history's file (and the server).
void Prepare(const TempDir& dir, const Bench& bench, const std::string& server = "") {
  dir.Write("pad.csv", bench.DevicesFile());
  dir.Write("szamlalo.txt", "1000\n");
  std::string settings =
      "[STATION]\nname=pad-1\noperator=Kovacs Eva\n[HISTORY]\npath=" + dir.Path("allomas.sqlite3") +
      "\n";
  if (!server.empty()) settings += "server=" + server + "\n";
  dir.Write("zmtteszt.ini", settings);
}

const QStringList kJsonRun{"--devices", "pad.csv", "--script",  kPlan,
                           "--json",    "--junit", "itelet.xml"};

// The server's count of `sql`'s first column, or -1 when it cannot be read.
long ServerCount(const char* sql) {
  PGconn* db = PQconnectdb(qgetenv("ZMT_TEST_POSTGRES_URI").constData());
  long count = -1;
  if (PQstatus(db) == CONNECTION_OK) {
    PGresult* result = PQexec(db, sql);
    if (PQresultStatus(result) == PGRES_TUPLES_OK) count = std::atol(PQgetvalue(result, 0, 0));
    PQclear(result);
  }
  PQfinish(db);
  return count;
}

int ServerControl(const char* verb) {
  return QProcess::execute(qEnvironmentVariable("ZMT_TEST_POSTGRES_CTL"), {verb, "-m", "fast"});
}

}  // namespace

class CommissioningProcess : public QObject {
  Q_OBJECT

 private slots:
  void aBatchIsCommissionedWithTheGuidesPlan() {
    TempDir dir;
    Bench bench;
    Prepare(dir, bench);
    {
      Station run(dir, kJsonRun, bench.BrokenLink());
      QVERIFY(run.Finish());
      CheckBatch(dir, run, bench.BrokenLink(), 1000);
      QCOMPARE(dir.Read("szamlalo.txt"), std::string("1004\n"));
    }
    // The same batch as the operator reads it: one verdict line a device,
    // the failed measurement named on the broken one's.
    Station run(dir, {"--devices", "pad.csv", "--script", kPlan}, bench.BrokenLink());
    QVERIFY(run.Finish());
    QCOMPARE(run.ExitCode(), 1);
    QCOMPARE(dir.Read("szamlalo.txt"), std::string("1008\n"));
    QStringList lines;
    for (const QByteArray& line : run.Out().split('\n')) {
      if (line.startsWith("Ítélet: ")) lines << QString::fromUtf8(line);
    }
    QCOMPARE(lines.size(), 4);
    for (const QString& line : lines) {
      const bool broken = line.contains(bench.BrokenLink());
      QVERIFY2(
          QRegularExpression("^Ítélet: 100[4-7] \\([1-4]\\. hely\\)  tcp:").match(line).hasMatch(),
          qPrintable(line));
      QVERIFY2(line.endsWith(broken ? "  NEM FELELT MEG  nem teljesült: Kimenő teljesítmény -60 "
                                      "dBm [8..12]; 23. sor: CR"
                                    : "  MEGFELELT"),
               qPrintable(line));
    }
  }

  // The factory's server stops while the second batch waits for the
  // operator: the batch goes on, its runs wait on the bench, and the next
  // delivery brings each run to the server exactly once.
  void theFactoryServerStoppedMidRunGetsEachRunOnce() {
    const QByteArray uri = qgetenv("ZMT_TEST_POSTGRES_URI");
    QVERIFY2(!uri.isEmpty(), "run under tests/support/with_postgres.sh");
    TempDir dir;
    Bench bench;
    Prepare(dir, bench, uri.toStdString());
    {
      Station run(dir, kJsonRun + QStringList{"--history", QString::fromUtf8(uri)},
                  bench.BrokenLink());
      QVERIFY(run.Finish());
      CheckBatch(dir, run, bench.BrokenLink(), 1000);
      QVERIFY2(!run.Err().contains("vár kézbesítésre"), qPrintable(run.Err()));
    }
    QCOMPARE(ServerCount("SELECT count(*) FROM runs"), 4L);

    bool stopped = false;
    {
      Station run(dir, {"--devices", "pad.csv", "--script", kPlan, "--json"}, bench.BrokenLink(),
                  [&] { stopped = ServerControl("stop") == 0; });
      QVERIFY(run.Finish());
      QVERIFY(stopped);
      // The devices' verdicts and exit status stand; the runs wait.
      QCOMPARE(run.ExitCode(), 1);
      QCOMPARE(run.Verdicts().size(), 4);
      QVERIFY2(run.Err().contains("zmtctl: a gyári szerver nem érhető el ("),
               qPrintable(run.Err()));
      QVERIFY2(run.Err().contains(" 4 futás vár kézbesítésre; zmtctl history --sync küldi el"),
               qPrintable(run.Err()));
    }
    for (int id = 1004; id < 1008; ++id) {
      const auto stored = StoredRuns(dir, QString::number(id));
      QCOMPARE(stored.size(), 1);
      QCOMPARE(stored[0]["synced"].toBool(), false);
    }
    QCOMPARE(ServerControl("start"), 0);

    for (const char* expected : {"4 futás került a gyári szerverre\n", ""}) {
      QProcess sync;
      sync.start(QStringLiteral(ZMTCTL_PATH), {"history", "--sync", "--settings",
                                               QString::fromStdString(dir.Path("zmtteszt.ini"))});
      QVERIFY(sync.waitForFinished(30000));
      QCOMPARE(sync.exitCode(), 0);
      QCOMPARE(QString::fromUtf8(sync.readAllStandardOutput()), QString::fromUtf8(expected));
    }
    QCOMPARE(ServerCount("SELECT count(*) FROM runs"), 8L);
    QCOMPARE(ServerCount("SELECT count(DISTINCT identifier) FROM runs"), 8L);
    QCOMPARE(ServerCount("SELECT count(*) FROM runs WHERE outcome = 'fail'"), 2L);
    QCOMPARE(ServerCount("SELECT count(*) FROM measurements"), 40L);
  }

  // Ctrl-C while the runs go to a server that never answers ends the
  // delivery at once; the runs wait on the bench, and the line says the
  // operator stopped it rather than that the server is unreachable.
  void ctrlCEndsADeliveryToAServerThatNeverAnswers() {
    TempDir dir;
    Bench bench;
    const zmt::test_support::MuteListener mute;
    Prepare(dir, bench, "postgresql://127.0.0.1:" + std::to_string(mute.Port()) + "/zmt");
    Station run(
        dir,
        {"--tcp", "127.0.0.1:" + QString::number(bench.healthy.PortOf(0)), "--address", "0", "VER"},
        bench.BrokenLink());
    QVERIFY(QTest::qWaitFor([&] { return mute.Knocked(0); }, 30000));
    run.Signal(SIGINT);
    QVERIFY(run.Finish());
    QVERIFY(run.EndedBySignal());
    QVERIFY2(run.Err().contains("zmtctl: a kézbesítés megszakítva, ahogy kérte (Ctrl-C vagy "
                                "leállító jel); 1 futás vár kézbesítésre; zmtctl history --sync "
                                "küldi el\n"),
             qPrintable(run.Err()));
    QVERIFY2(!run.Err().contains("nem érhető el"), qPrintable(run.Err()));
  }
};

QTEST_GUILESS_MAIN(CommissioningProcess)
#include "commissioning_process_test.moc"
