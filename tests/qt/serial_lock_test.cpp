// A serial device kept by a lock file whose process runs no more, in the
// window and in zmtctl: the console removes such a lock where the folder
// lets it, says that a stale lock blocks the device (which file, how to
// remove it) where it does not, and leaves a lock whose process runs alone.
// The test runs with a lock folder of its own (support/with_own_lock_folder.sh),
// as root; zmtctl runs as an ordinary user (uid 65534) where the case needs
// one, since root may remove any lock.
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <filesystem>

#include "core/texts.h"
#include "support/box_reader.h"
#include "support/console_under_test.h"
#include "support/pty_pair.h"
#include "support/temp_dir.h"

namespace zmt {

using test_support::BoxReader;

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// The lock Qt's serial port takes for a device under /dev.
std::string LockOf(const std::string& device) {
  std::string name = device.substr(5);
  for (char& ch : name) {
    if (ch == '/') ch = '_';
  }
  return "/var/lock/LCK.." + name;
}

// A process id that no process has any more.
pid_t DeadPid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

std::string HostName() {
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  return host;
}

// A lock file as Qt writes it: process id, program, host.
void LayLock(const std::string& lock, pid_t pid, const std::string& program) {
  std::ofstream(lock) << pid << "\n" << program << "\n" << HostName() << "\n";
}

bool SetLockFolderReadOnly(bool readOnly) {
  return ::mount("zmt-locks", "/run/lock", "tmpfs", MS_REMOUNT | (readOnly ? MS_RDONLY : 0),
                 "mode=1777") == 0;
}

// zmtctl as uid 65534 on the device, from a copy that user can reach.
class ZmtctlAsUser {
 public:
  explicit ZmtctlAsUser(const std::string& device) {
    std::filesystem::permissions(dir_.Path(""), std::filesystem::perms(0755));
    const std::string program = dir_.Path("zmtctl");
    std::filesystem::copy_file(ZMTCTL_PATH, program);
    ::chmod(program.c_str(), 0755);
    ::chmod(dir_.Write("zmtteszt.ini", "").c_str(), 0644);
    process_.start(
        "setpriv",
        {"--reuid=65534", "--regid=65534", "--clear-groups", QString::fromStdString(program),
         "--settings", QString::fromStdString(dir_.Path("zmtteszt.ini")), "--serial",
         QString::fromStdString(device), "--address", "0", "--history", "off", "--json", "VER"});
    if (!process_.waitForStarted(5000)) qFatal("zmtctl did not start");
  }
  ~ZmtctlAsUser() {
    if (process_.state() != QProcess::NotRunning) process_.kill();
    process_.waitForFinished(5000);
  }
  QProcess& Process() { return process_; }

 private:
  test_support::TempDir dir_;
  QProcess process_;
};

}  // namespace

class SerialLockTest : public QObject, test_support::StartedConsole {
  Q_OBJECT

 private slots:
  void cleanup() {
    Stop();
    SetLockFolderReadOnly(false);
  }

  // Root may remove any lock, but not from a read-only folder: the warning
  // says what blocks the device and how to remove it, not that another
  // program uses it.
  void aStaleLockThatCannotBeRemovedIsNamedInTheWindow() {
    test_support::PtyPair device;
    const std::string lock = LockOf(device.SlavePath());
    LayLock(lock, DeadPid(), "zmtteszt");
    QVERIFY(SetLockFolderReadOnly(true));
    Start("[PORTS]\nCOM1=" + device.SlavePath() + "\n");
    BoxReader boxes;
    Click("chkCom");
    QTRY_COMPARE(boxes.texts.size(), 1);
    const QString text = boxes.texts[0];
    QVERIFY2(text.startsWith(Utf8(texts::kSerialOpenFailed)), qPrintable(text));
    QVERIFY2(text.contains(Utf8(texts::kSerialStaleLock) + "\n" + QString::fromStdString(lock)),
             qPrintable(text));
    QVERIFY2(text.contains("sudo rm " + QString::fromStdString(lock)), qPrintable(text));
    QVERIFY(!text.contains(Utf8(texts::kSerialBusy)));
    QVERIFY(!app->Port().Open());
  }

  // A lock whose process runs is another program's: the device is busy,
  // and its lock stays.
  void aLockWhoseProcessRunsIsLeftAlone() {
    test_support::PtyPair device;
    const std::string lock = LockOf(device.SlavePath());
    const pid_t holder = ::fork();
    if (holder == 0) {
      ::pause();
      ::_exit(0);
    }
    LayLock(lock, holder,
            QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString());
    Start("[PORTS]\nCOM1=" + device.SlavePath() + "\n");
    BoxReader boxes;
    Click("chkCom");
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    QTRY_COMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].contains(Utf8(texts::kSerialBusy)), qPrintable(boxes.texts[0]));
    QVERIFY(QFile::exists(QString::fromStdString(lock)));
  }

  // Another user's stale lock (root's, in the sticky lock folder): zmtctl
  // cannot remove it, and its record says so, exit 3.
  void anotherUsersStaleLockIsNamedByZmtctl() {
    test_support::PtyPair device;
    QCOMPARE(::chmod(device.SlavePath().c_str(), 0666), 0);
    const std::string lock = LockOf(device.SlavePath());
    LayLock(lock, DeadPid(), "zmtctl");
    ZmtctlAsUser run(device.SlavePath());
    QVERIFY(run.Process().waitForFinished(15000));
    QCOMPARE(run.Process().exitCode(), 3);
    // The link's record; the device's verdict follows it.
    const QJsonObject record =
        QJsonDocument::fromJson(run.Process().readAllStandardOutput().split('\n').first()).object();
    QCOMPARE(record["verdict"].toString(), QStringLiteral("link-failed"));
    const QString detail = record["detail"].toString();
    QVERIFY2(detail.contains(Utf8(texts::kSerialStaleLock)), qPrintable(detail));
    QVERIFY2(detail.contains("sudo rm " + QString::fromStdString(lock)), qPrintable(detail));
  }

  // The user's own stale lock, left read-only: Qt will not take it over (it
  // must write the file), but the folder lets its owner remove it, so zmtctl
  // does and the link opens.
  void aStaleLockTheUserMayRemoveIsRemovedByZmtctl() {
    test_support::PtyPair device;
    QCOMPARE(::chmod(device.SlavePath().c_str(), 0666), 0);
    const std::string lock = LockOf(device.SlavePath());
    LayLock(lock, DeadPid(), "zmtctl");
    QCOMPARE(::chown(lock.c_str(), 65534, 65534), 0);
    QCOMPARE(::chmod(lock.c_str(), 0444), 0);
    ZmtctlAsUser run(device.SlavePath());
    QCOMPARE(device.Receive(9).size(), std::size_t{9});  // the service request: the link opened
    run.Process().kill();
  }
};

}  // namespace zmt

QTEST_MAIN(zmt::SerialLockTest)
#include "serial_lock_test.moc"
