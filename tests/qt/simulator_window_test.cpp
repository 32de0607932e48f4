// End to end: the real window, clicked, against the device simulator running
// as a separate process, over TCP and over its pseudo-terminal.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "core/texts.h"
#include "support/console_under_test.h"
#include "support/modal_closer.h"
#include "support/simulator.h"

namespace zmt {

using test_support::Find;
using test_support::Simulator;

// Drives the real console window by mouse and keyboard while a simulator process plays the device,
// then compares what the window shows with what the simulator logged. A test creates its simulator
// first, because the console's settings need the simulator's port or pty path, then starts the
// console, enters service mode and sends commands. The console lives in the StartedConsole base,
// so the helpers and cleanup() share it. Answers arrive through the event loop, which is why
// checks on them wait instead of reading once.
class SimulatorWindowTest : public QObject, test_support::StartedConsole {
  Q_OBJECT

  void StartOnTcp(const Simulator& sim) {
    // The simulator must already exist, as its port is written into the settings. MACHINEID=0 is
    // the address the tests later look for in "service request for address 0".
    Start("[COMMUNICATION]\nIP=127.0.0.1\nPORT=" + sim.Port() + "\nMACHINEID=0\n");
  }
  // These three read the widget afresh on every call, so they can stand inside a polling wait.
  bool SendEnabled() { return Find<QPushButton>(w(), "btnSend")->isEnabled(); }
  QString Answer() { return Find<QLineEdit>(w(), "edtRecieve")->text(); }
  QString Log() { return Find<QPlainTextEdit>(w(), "mmRecieve")->toPlainText(); }

  // Ticks the link box and "Szervízmód" and waits for the device's "SS".
  bool EnterServiceMode(const char* linkBox) {
    // The link comes first: the service box is disabled at start-up and could not be clicked
    // without it.
    Click(linkBox);
    Click("chkService");
    // The button alone proves nothing, since it is also enabled outside service mode;
    // ServiceActive must hold as well. Returns false after five seconds without both.
    return QTest::qWaitFor([&] { return SendEnabled() && app->Form1().ServiceActive; }, 5000);
  }

  // Picks a command, gives its parameter (typed, or the choice at an index)
  // and presses "Küldés"; returns the answer field once the answer is in.
  QString Send(int row, const QString& typed = {}, int choice = -1) {
    auto* cbCmd = Find<QComboBox>(w(), "cbCmd");
    cbCmd->setFocus();
    // Home makes the row count from the first command, whatever was picked before: after row 8,
    // row 5 is Home and five presses of Down.
    QTest::keyClick(cbCmd, Qt::Key_Home);
    for (int i = 0; i < row; ++i) QTest::keyClick(cbCmd, Qt::Key_Down);
    auto* cbParam = Find<QComboBox>(w(), "cbParam");
    // Only an editable parameter box has a line edit, so text may be typed just for commands such
    // as ADC, ADR and SDN. Selecting everything first makes the typed text replace the old.
    if (!typed.isEmpty()) {
      cbParam->setFocus();
      cbParam->lineEdit()->selectAll();
      QTest::keyClicks(cbParam, typed);
    }
    // An index of -1 leaves the box alone. For BR, whose list begins at 300, index 2 is Home and
    // two presses of Down, giving 1200.
    if (choice >= 0) {
      cbParam->setFocus();
      QTest::keyClick(cbParam, Qt::Key_Home);
      for (int i = 0; i < choice; ++i) QTest::keyClick(cbParam, Qt::Key_Down);
    }
    // The wait ends at the first non-empty text, so it relies on the old answer being gone once
    // the click is handled. On a timeout the empty text is returned and the caller's comparison
    // has to catch it.
    Click("btnSend");
    (void)QTest::qWaitFor([&] { return !Answer().isEmpty(); }, 5000);
    return Answer();
  }

  // For the user guide: ZMT_SCREENSHOT_DIR=docs/images ctest -R simulator_window_test
  static void Screenshot(QWidget& widget, const char* name) {
    // With the variable unset or empty no picture is taken. The directory has to exist, because
    // save() does not create it.
    const QByteArray target = qgetenv("ZMT_SCREENSHOT_DIR");
    if (!target.isEmpty()) widget.grab().save(QDir(QString::fromLocal8Bit(target)).filePath(name));
  }
  void Screenshot(const char* name) { Screenshot(w(), name); }

 private slots:
  // Qt Test runs this after each test and each data row, even when a failed check has returned
  // early, so the next one starts from a fresh console.
  void cleanup() { Stop(); }

  void theTypicalExchangeOverTcp() {
    Simulator sim;
    StartOnTcp(sim);
    QVERIFY(EnterServiceMode("chkTcp"));
    QVERIFY(sim.Logged("service request for address 0 accepted"));

    const QString reading = Send(0, QStringLiteral("2"));
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d+$")).match(reading).hasMatch(),
             qPrintable(reading));
    // A log line is the request, ": " and the answer, so a reading of 512 gives ":ADC2;: 512".
    // Comparing the whole log also shows that entering service mode wrote nothing to it.
    QTRY_COMPARE(Log(), QStringLiteral(":ADC2;: ") + reading);
    QVERIFY(sim.Logged(":ADC2;"));
    Send(6);
    QCOMPARE(Send(10), QStringLiteral("01.07"));
    // The answer box is filled first; the log's line comes with the next turn.
    QTRY_VERIFY(Log().endsWith(QStringLiteral(":VER;: 01.07")));
    Screenshot("service-mode.png");

    Click("chkService");
    QVERIFY(sim.Logged(":NORM;"));
    QVERIFY(!app->Form1().ServiceActive);
  }

  // An empty text and a choice of -1 mean that the parameter is left alone. The expected texts are
  // used as unanchored patterns; the numeric ones are anchored, so an empty answer fails them.
  void everyCommandIsAnsweredAndDecoded_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("answer");  // a pattern for the answer field
    const QString ok = QString::fromUtf8(texts::kAnswerOk);
    const QString number = QStringLiteral("^-?\\d+$");
    QTest::newRow("ADC") << 0 << "3" << -1 << number;
    QTest::newRow("ADR") << 1 << "0" << -1 << ok;
    QTest::newRow("BR") << 2 << "" << 4 << ok;
    // Index 16 is the last of 17 channels: 433,1 plus 16 steps of 0,1 is 434,7.
    QTest::newRow("CH") << 3 << "" << 16 << ok;
    QTest::newRow("CR") << 4 << "" << -1 << ok;
    QTest::newRow("GDN") << 5 << "" << -1 << number;
    QTest::newRow("GP") << 6 << "" << -1
                        << QString::fromUtf8(
                               "^ Gépcím:0   Átvitel: \\d+   RF Power: [-+]\\d+   RF channel: "
                               "43\\d,\\d $");
    QTest::newRow("PW") << 7 << "" << 2 << ok;
    QTest::newRow("SDN") << 8 << "$ABCD" << -1 << ok;
    QTest::newRow("VDD") << 9 << "" << -1 << number;
    QTest::newRow("VER") << 10 << "" << -1 << QStringLiteral("^.{5}$");
    // The same command as the first row, with 9 where the window's hint allows 0-3.
    QTest::newRow("ADC out of range") << 0 << "9" << -1 << QString::fromUtf8(texts::kAnswerRefused);
  }
  void everyCommandIsAnsweredAndDecoded() {
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(int, choice);
    QFETCH(QString, answer);
    Simulator sim;
    StartOnTcp(sim);
    QVERIFY(EnterServiceMode("chkTcp"));
    const QString shown = Send(row, typed, choice);
    QVERIFY2(QRegularExpression(answer).match(shown).hasMatch(), qPrintable(shown));
  }

  // What is set is what is read back: one consistent device.
  void settingsReadBackThroughTheParameterRecordAndTheIdentifier() {
    Simulator sim;
    StartOnTcp(sim);
    QVERIFY(EnterServiceMode("chkTcp"));
    Send(8, QStringLiteral("$12345678"));            // SDN
    // The identifier goes in as hexadecimal and comes back as decimal: $12345678 is 305419896.
    QCOMPARE(Send(5), QStringLiteral("305419896"));  // GDN
    Send(2, {}, 2);                                  // BR: 1200
    Send(7, {}, 1);                                  // PW: -2
    Send(3, {}, 16);                                 // CH: 434,7
    QCOMPARE(Send(6),
             QString::fromUtf8(" Gépcím:0   Átvitel: 1200   RF Power: -2   RF channel: 434,7 "));
    // Only the last line is compared, as the earlier commands have logged theirs. Of the two
    // spaces after ":GP;:" one is the separator and one begins the answer itself.
    QTRY_COMPARE(
        Log().split('\n').last(),
        QString::fromUtf8(":GP;:  Gépcím:0   Átvitel: 1200   RF Power: -2   RF channel: 434,7 "));
  }

  void aSilentDeviceIsNotFoundAfterSixSeconds() {
    Simulator sim({"--delay", "8000"});
    StartOnTcp(sim);
    // The closer has to be in place before the clicks, as the modal box holds up the test until
    // something closes it. The text is read in onClose, while the box still exists.
    test_support::ModalCloser closer;
    QString text;
    closer.onClose = [&](QDialog* box) {
      text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
      Screenshot(*box, "device-not-found.png");
      box->accept();
    };
    Click("chkTcp");
    Click("chkService");
    QTRY_COMPARE_WITH_TIMEOUT(closer.closed, 1, 10000);
    QCOMPARE(closer.title, QStringLiteral("Warning"));
    QCOMPARE(text, QString::fromUtf8(texts::kDeviceNotFound));
    QVERIFY(!Find<QCheckBox>(w(), "chkService")->isChecked());
    QVERIFY(SendEnabled());
    QVERIFY(!app->Form1().WaitingForService);
  }

  // A burst larger than the reader's 4096-character buffer arrives whole on
  // TCP; every line of it must still reach the log.
  void aFloodOfAnswersReachesTheLogLineByLine() {
    Simulator sim({"--flood", "400"});
    StartOnTcp(sim);
    QVERIFY(EnterServiceMode("chkTcp"));
    Send(10);  // 400 version lines, about 6 KB
    QTRY_COMPARE_WITH_TIMEOUT(Log().count(QStringLiteral(":VER;: ")), 400, 10000);
    // GP lines are longer than VER lines, so this second burst is larger still. Counting by prefix
    // keeps the two bursts apart in one log.
    Send(6);
    QTRY_COMPARE_WITH_TIMEOUT(Log().count(QStringLiteral(":GP;: ")), 400, 10000);
  }

  void theDeviceLeavingServiceModeTurnsTheIndicatorRed() {
    Simulator sim({"--leave-after", "1"});
    StartOnTcp(sim);
    QVERIFY(EnterServiceMode("chkTcp"));
    Send(10);
    QTRY_VERIFY(!app->Form1().ServiceActive);
    // The indicator is 17 pixels square, so (8, 8) is its centre, inside the outline.
    QCOMPARE(Find<QWidget>(w(), "shpService")->grab().toImage().pixelColor(8, 8),
             QColor(255, 0, 0));
    QVERIFY(Find<QCheckBox>(w(), "chkService")->isChecked());
    QVERIFY(SendEnabled());
  }

  void aConnectionTheDeviceClosedIsOpenedAgainByTheNextRequest() {
    Simulator sim({"--close-after", "2"});
    StartOnTcp(sim);
    QVERIFY(EnterServiceMode("chkTcp"));
    Send(10);
    Send(10);
    QVERIFY(sim.Logged("closing the connection"));
    // The console learns of the closed connection through its event loop, so this has to be
    // polled. Without it the next click might still find the old link open.
    QTRY_VERIFY(!app->Port().Open());
    // Each click pass opens the link again before it writes: the untick's
    // ":NORM;" and the tick's request both reach the device.
    Click("chkService");
    QVERIFY(sim.Logged(":NORM;"));
    Click("chkService");
    QTRY_VERIFY_WITH_TIMEOUT(SendEnabled() && app->Form1().ServiceActive, 5000);
    QVERIFY(app->Port().Open());
    QCOMPARE(Send(10).size(), 5);
  }

  void theSerialSideThroughAMappedComNumber() {
    Simulator sim;
    // COMNUM counts from zero, so 2 selects COM3, which the [PORTS] entry maps to the simulator's
    // pseudo-terminal.
    Start("[PORTS]\nCOM3=" + sim.PtyPath() + "\n[COMMUNICATION]\nCOMNUM=2\nCOMBAUD=4\n");
    QVERIFY(EnterServiceMode("chkCom"));
    // The "pty:" prefix shows that the request came in over the pseudo-terminal and not over TCP.
    QVERIFY(sim.Logged("pty: service request for address 0 accepted"));
    QCOMPARE(Send(10).size(), 5);
    QTRY_VERIFY(Log().startsWith(QStringLiteral(":VER;: ")));
  }
};

}  // namespace zmt

// The class is declared in a .cpp file, so the moc output has to be included here for its slots to
// be found and linked.
QTEST_MAIN(zmt::SimulatorWindowTest)
#include "simulator_window_test.moc"
