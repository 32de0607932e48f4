// zmtctl's history as processes see it: benches against the simulator
// stored and listed, many zmtctl at once on one file, a damaged file that
// leaves the run and its records whole, writers killed in the middle.
#include <signal.h>
#include <sqlite3.h>

#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <filesystem>

#include "support/simulator.h"
#include "support/temp_dir.h"

using zmt::test_support::Simulator;
using zmt::test_support::TempDir;

namespace {

// Starts zmtctl with an empty settings file of the test's own.
class Zmtctl {
 public:
  // `history` first: the subcommand, which parses its own options.
  Zmtctl(const TempDir& dir, QStringList args) {
    const std::string settings = dir.Write("zmtteszt.ini", "");
    const QStringList withSettings{"--settings", QString::fromStdString(settings)};
    args = args.value(0) == "history" ? args + withSettings : withSettings + args;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("ZMT_ACCESS_CODE");
    process_.setProcessEnvironment(env);
    process_.start(QStringLiteral(ZMTCTL_PATH), args);
    if (!process_.waitForStarted(5000)) qFatal("zmtctl did not start");
    process_.closeWriteChannel();
  }
  ~Zmtctl() {
    if (process_.state() != QProcess::NotRunning) process_.kill();
    process_.waitForFinished(5000);
  }
  bool Finish(int timeoutMs = 60000) {
    const bool ended =
        QTest::qWaitFor([&] { return process_.state() == QProcess::NotRunning; }, timeoutMs);
    out_ += process_.readAllStandardOutput();
    err_ += process_.readAllStandardError();
    return ended;
  }
  // A process that has ended has no id (0 would mean the test's own group).
  void Kill() {
    if (const auto pid = process_.processId(); pid > 0) ::kill(static_cast<pid_t>(pid), SIGKILL);
  }
  int ExitCode() const { return process_.exitCode(); }
  const QByteArray& Out() const { return out_; }
  const QByteArray& Err() const { return err_; }

 private:
  QProcess process_;
  QByteArray out_, err_;
};

std::string Bench(const TempDir& dir, const Simulator& farm, int count, const char* name) {
  std::string text = "link,address,label\n";
  for (int i = 0; i < count; ++i) {
    text += "tcp:127.0.0.1:" + std::to_string(farm.PortOf(i)) + "," + std::to_string(i) + ",hely " +
            std::to_string(i) + "\n";
  }
  return dir.Write(name, text);
}

// The first column of each row of `sql`.
QStringList Sql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  QStringList rows;
  sqlite3_exec(
      db, sql,
      [](void* out, int, char** values, char**) {
        *static_cast<QStringList*>(out) << QString::fromUtf8(values[0] ? values[0] : "NULL");
        return 0;
      },
      &rows, nullptr);
  sqlite3_close(db);
  return rows;
}

}  // namespace

class HistoryProcess : public QObject {
  Q_OBJECT

 private slots:
  void aBenchIsStoredAndListedByTheDevicesIdentifier() {
    TempDir dir;
    Simulator farm({"--devices", "3"});
    const std::string devices = Bench(dir, farm, 3, "pad.csv");
    const QString history = QString::fromStdString(dir.Path("adat/history.sqlite3"));
    const std::string script = dir.Write("beüzemelés.txt", "identify\nVER expect 01.07\n");
    Zmtctl run(dir, {"--devices", QString::fromStdString(devices), "--history", history, "--script",
                     QString::fromStdString(script)});
    QVERIFY(run.Finish());
    QCOMPARE(run.ExitCode(), 0);
    QVERIFY2(run.Err().isEmpty(), run.Err().constData());

    // Device i of the bench reads its own identifier, 00C0FFEE + i.
    for (int i = 0; i < 3; ++i) {
      const QByteArray id = QByteArray::number(12648430 + i);
      Zmtctl list(dir, {"history", QString::fromLatin1(id), "--history", history});
      QVERIFY(list.Finish());
      QCOMPARE(list.ExitCode(), 0);
      const QList<QByteArray> lines = list.Out().trimmed().split('\n');
      QCOMPARE(lines.size(), 2);
      QCOMPARE(lines[0], QByteArray("kezdet | eszköz | állomás | kezelő | terv | eredmény"));
      QVERIFY2(
          lines[1].contains("| " + id + " (tcp:127.0.0.1:" + QByteArray::number(farm.PortOf(i))) &&
              lines[1].contains("| beüzemelés | MEGFELELT"),
          lines[1].constData());
    }
    QCOMPARE(Sql(history.toStdString(), "SELECT count(*) FROM steps"), QStringList{"12"});
  }

  void manyZmtctlAtOnceLoseNoRun() {
    TempDir dir;
    Simulator farm({"--devices", "12"});
    const std::string path = dir.Path("history.sqlite3");
    std::vector<std::unique_ptr<Zmtctl>> runs;
    for (int p = 0; p < 6; ++p) {
      // Each process its own two devices of the farm.
      std::string text = "link,address,label\n";
      for (int i = 2 * p; i < 2 * p + 2; ++i) {
        text += "tcp:127.0.0.1:" + std::to_string(farm.PortOf(i)) + "," + std::to_string(i) + ",\n";
      }
      const std::string devices = dir.Write("pad" + std::to_string(p) + ".csv", text);
      runs.push_back(std::make_unique<Zmtctl>(
          dir, QStringList{"--devices", QString::fromStdString(devices), "--history",
                           QString::fromStdString(path), "--repeat", "3", "GDN", "VER"}));
    }
    for (auto& run : runs) {
      QVERIFY(run->Finish());
      QCOMPARE(run->ExitCode(), 0);
    }
    QCOMPARE(Sql(path, "SELECT count(*) FROM runs WHERE outcome = 'pass'"), QStringList{"12"});
    QCOMPARE(Sql(path, "SELECT count(DISTINCT link) FROM runs"), QStringList{"12"});
    QCOMPARE(Sql(path, "SELECT count(*) FROM steps"), QStringList{"96"});
  }

  void aDamagedFileLeavesTheRunAndItsRecordsWhole_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("says");
    QTest::newRow("garbage") << QByteArray(4096, 'x') << "sérült";
    QTest::newRow("a folder") << QByteArray() << "nem nyitható meg";
  }
  void aDamagedFileLeavesTheRunAndItsRecordsWhole() {
    QFETCH(QByteArray, content);
    QFETCH(QString, says);
    TempDir dir;
    Simulator farm({"--devices", "2"});
    const std::string devices = Bench(dir, farm, 2, "pad.csv");
    const std::string path = dir.Path("history.sqlite3");
    if (content.isEmpty()) {
      std::filesystem::create_directory(path);
    } else {
      dir.Write("history.sqlite3", content.toStdString());
    }
    Zmtctl run(dir, {"--devices", QString::fromStdString(devices), "--history",
                     QString::fromStdString(path), "--json", "VER"});
    QVERIFY(run.Finish());
    QCOMPARE(run.ExitCode(), 73);
    // Both devices ran and their records are all there (the verdict
    // documents hold the steps again, and are not counted).
    int ok = 0;
    for (const QByteArray& line : run.Out().split('\n')) {
      if (!line.startsWith("{\"event\":\"verdict\"")) ok += line.count("\"verdict\":\"ok\"");
    }
    QCOMPARE(ok, 6);
    // One line of what happened at the start, the summary (standard error,
    // as the records are JSON), and how many were not stored at the end.
    const QList<QByteArray> said = run.Err().trimmed().split('\n');
    QCOMPARE(said.size(), 6);
    QVERIFY2(QString::fromUtf8(said[0]).contains(says), said[0].constData());
    QVERIFY2(said[5].startsWith("zmtctl: 2 eszköz eredménye nem került az előzmények közé"),
             said[5].constData());
    if (!content.isEmpty())
      QCOMPARE(QByteArray::fromStdString(dir.Read("history.sqlite3")), content);
  }

  void zmtctlKilledMidRunLeavesEveryStoredRunWhole() {
    TempDir dir;
    Simulator farm({"--devices", "4"});
    const std::string devices = Bench(dir, farm, 4, "pad.csv");
    const std::string path = dir.Path("history.sqlite3");
    QRandomGenerator random(4242);
    for (int round = 0; round < 8; ++round) {
      // Devices end one after another (-j 1), so the kill meets the
      // history at every point of its work.
      Zmtctl run(dir, {"--devices", QString::fromStdString(devices), "--history",
                       QString::fromStdString(path), "-j", "1", "--repeat", "50", "GDN", "VER"});
      QTest::qWait(random.bounded(20, 600));
      run.Kill();
      QVERIFY(run.Finish(10000));
    }
    QCOMPARE(Sql(path, "PRAGMA integrity_check"), QStringList{"ok"});
    // A run that passed has its service request, fifty passes of two
    // commands and its service end, never a part of them.
    QCOMPARE(Sql(path,
                 "SELECT count(*) FROM runs WHERE outcome = 'pass' AND 102 != "
                 "(SELECT count(*) FROM steps WHERE run_id = runs.id)"),
             QStringList{"0"});
    QVERIFY(Sql(path, "SELECT count(*) FROM runs").value(0).toInt() > 0);
  }
};

QTEST_GUILESS_MAIN(HistoryProcess)
#include "history_process_test.moc"
