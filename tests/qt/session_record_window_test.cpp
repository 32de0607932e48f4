// The real window keeping its session record against the device simulator
// running as a separate process: the record holds each kind of event in
// the order it happened, and the next session adds to it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <csignal>

#include "console/end_signals.h"
#include "console/qt/close_on_signal.h"
#include "core/texts.h"
#include "support/box_reader.h"
#include "support/console_under_test.h"
#include "support/modal_closer.h"
#include "support/simulator.h"
#include "support/stderr_capture.h"
#include "support/telnet_peer.h"

namespace zmt {

using test_support::Find;
using test_support::Simulator;

class SessionRecordWindowTest : public QObject, test_support::StartedConsole {
  Q_OBJECT

  static QStringList Events(const std::string& text) {
    QStringList events;
    for (const QByteArray& line : QByteArray::fromStdString(text).split('\n')) {
      if (line.isEmpty()) continue;
      QJsonParseError error{};
      const QJsonObject record = QJsonDocument::fromJson(line, &error).object();
      if (error.error != QJsonParseError::NoError) return {"not JSON: " + QString(line)};
      events << record.value("event").toString() + " " + record.value("command").toString();
    }
    return events;
  }

 private slots:
  void cleanup() { Stop(); }

  void theSessionIsRecordedInOrderAndTheNextOneAppends() {
    Simulator sim;
    test_support::BoxReader boxes;
    Start("[COMMUNICATION]\nIP=127.0.0.1\nPORT=" + sim.Port() +
          "\nMACHINEID=0\n[RECORD]\nFILE=session.jsonl\n");
    Click("chkTcp");
    Click("chkService");
    QVERIFY(QTest::qWaitFor([&] { return app->Form1().ServiceActive; }, 5000));
    auto* cbCmd = Find<QComboBox>(w(), "cbCmd");
    cbCmd->setFocus();
    QTest::keyClick(cbCmd, Qt::Key_End);  // VER, the last row
    Click("btnSend");
    auto* answer = Find<QLineEdit>(w(), "edtRecieve");
    QVERIFY(QTest::qWaitFor([&] { return !answer->text().isEmpty(); }, 5000));
    Click("chkService");
    QVERIFY(QTest::qWaitFor([&] { return !app->Form1().ServiceActive; }, 5000));
    // The click ends service mode at once; the device's "N" comes after it,
    // and must be in the record before the box that follows.
    QVERIFY(QTest::qWaitFor(
        [&] { return Events(dir->Read("session.jsonl")).count("answer ") == 3; }, 5000));
    Click("btnSend");  // outside service mode: a warning box
    QCOMPARE(boxes.texts.size(), 1);
    Click("chkTcp");
    app.reset();  // the record is whole once the console has gone
    const std::string first = dir->Read("session.jsonl");
    const QStringList expected = {
        "link-open ", QString::fromUtf8("write <szervízmód kérés, gépcím 0>"),
        "answer ",    "write :VER;",
        "answer ",    "write :NORM;",
        "answer ",    "box ",
        "link-close "};
    QCOMPARE(Events(first), expected);
    QVERIFY(first.find(texts::kSendOnlyInServiceMode) != std::string::npos);

    // The option names the same file: the next session adds to it.
    StartInFolder(dir->Path("session.jsonl"));
    Click("chkTcp");
    QVERIFY(QTest::qWaitFor([&] { return app->Port().Open(); }, 5000));
    Click("chkTcp");
    app.reset();
    const std::string both = dir->Read("session.jsonl");
    QCOMPARE(both.substr(0, first.size()), first);
    QCOMPARE(Events(both.substr(first.size())), QStringList({"link-open ", "link-close "}));
  }

  // Once the window has decoded GDN's answer, every later record of the
  // session names the device by its identifier (the simulator's 00C0FFEE).
  void theDevicesIdentifierIsOnEveryRecordOnceRead() {
    Simulator sim;
    Start("[COMMUNICATION]\nIP=127.0.0.1\nPORT=" + sim.Port() +
          "\nMACHINEID=0\n[RECORD]\nFILE=session.jsonl\n");
    Click("chkTcp");
    Click("chkService");
    QVERIFY(QTest::qWaitFor([&] { return app->Form1().ServiceActive; }, 5000));
    auto* cbCmd = Find<QComboBox>(w(), "cbCmd");
    auto* answer = Find<QLineEdit>(w(), "edtRecieve");
    for (const char* caption :
         {"Tápfeszültség lekérdezés", "Azonosító lekérdezés", "Tápfeszültség lekérdezés"}) {
      cbCmd->setCurrentIndex(cbCmd->findText(QString::fromUtf8(caption)));
      Click("btnSend");
      QVERIFY(QTest::qWaitFor([&] { return !answer->text().isEmpty(); }, 5000));
    }
    Click("chkTcp");
    app.reset();
    QStringList seen;
    for (const QByteArray& line :
         QByteArray::fromStdString(dir->Read("session.jsonl")).split('\n')) {
      if (line.isEmpty()) continue;
      const QJsonObject record = QJsonDocument::fromJson(line).object();
      seen << record.value("event").toString() + " " + record.value("command").toString() + " [" +
                  record.value("identifier").toString() + "]";
    }
    const QStringList expected = {"link-open  []",
                                  QString::fromUtf8("write <szervízmód kérés, gépcím 0> []"),
                                  "answer  []",
                                  "write :VDD; []",
                                  "answer  []",
                                  "write :GDN; []",
                                  "answer  [12648430]",  // GDN's own answer
                                  "write :VDD; [12648430]",
                                  "answer  [12648430]",
                                  "link-close  [12648430]"};
    QCOMPARE(seen, expected);
  }

  void anEchoedAccessCodeIsRecordedOnlyMasked() {
    // A device server that echoes what it receives, over a real socket:
    // the service request (the default code, then address 0, which the
    // reader drops) comes back before the device's SS, in two reads split
    // inside the code.
    test_support::TelnetPeer peer;
    Start("[COMMUNICATION]\nIP=127.0.0.1\nPORT=" + peer.Port() +
          "\nMACHINEID=0\n[RECORD]\nFILE=session.jsonl\n");
    Click("chkTcp");
    QVERIFY(peer.Accept());
    Click("chkService");
    const std::string request = peer.Received(9);
    QCOMPARE(request.size(), std::size_t{9});
    peer.Send(request.substr(0, 3));
    QTest::qWait(50);
    peer.Send(request.substr(3) + "SS\r\n");
    QTRY_VERIFY(dir->Read("session.jsonl").find("5353\"") != std::string::npos);
    // Once in service mode the echo reaches the decoder: :VER; shows the
    // line's characters 2 to 6 in the answer field.
    peer.Send("SS\r\n");
    QVERIFY(QTest::qWaitFor([&] { return app->Form1().ServiceActive; }, 5000));
    auto* cbCmd = Find<QComboBox>(w(), "cbCmd");
    cbCmd->setFocus();
    QTest::keyClick(cbCmd, Qt::Key_End);  // VER
    Click("btnSend");
    QVERIFY(peer.Received(9 + 5).size() >= 14);
    peer.Send(request.substr(0, 8) + "\r\n");
    auto* answer = Find<QLineEdit>(w(), "edtRecieve");
    QTRY_VERIFY(!answer->text().isEmpty());
    // Bytes 2 to 6 of the code in Windows-1250, as the field shows them.
    const std::string shown = answer->text().toStdString();
    QVERIFY(shown.find("\xC2\xB7,\xE2\x80\x98n") != std::string::npos);
    app.reset();

    const std::string record = dir->Read("session.jsonl");
    const std::string code = request.substr(0, 8);
    for (const std::string& trace :
         {code, std::string("5A13B72C916ED438"), std::string("5a13b72c916ed438"), code.substr(1, 5),
          std::string("\xC2\xB7,\xE2\x80\x98n")}) {
      QVERIFY2(record.find(trace) == std::string::npos, record.c_str());
    }
    QVERIFY2(record.find(R"("raw":null,"raw_hex":"****************5353")") != std::string::npos,
             record.c_str());
    QVERIFY2(
        record.find(
            R"("raw":null,"raw_hex":"****************","answer":"<hozzáférési kód, takarva>")") !=
            std::string::npos,
        record.c_str());
  }

  void anEchoedAccessCodeThatFailsToDecodeIsReportedOnlyMasked() {
    // The echoed code answers GDN and fails to decode; 16 more lines fail
    // behind it in the same read. The report shows the first error (the
    // code's), on the screen, on standard error and in the record.
    test_support::TelnetPeer peer;
    Start("[COMMUNICATION]\nIP=127.0.0.1\nPORT=" + peer.Port() +
          "\nMACHINEID=0\n[RECORD]\nFILE=session.jsonl\n");
    Click("chkTcp");
    QVERIFY(peer.Accept());
    Click("chkService");
    const std::string code = peer.Received(9).substr(0, 8);
    peer.Send("SS\r\n");
    QVERIFY(QTest::qWaitFor([&] { return app->Form1().ServiceActive; }, 5000));
    auto* cbCmd = Find<QComboBox>(w(), "cbCmd");
    cbCmd->setFocus();
    QTest::keyClick(cbCmd, Qt::Key_Home);
    for (int i = 0; i < 5; ++i) QTest::keyClick(cbCmd, Qt::Key_Down);  // GDN
    QCOMPARE(cbCmd->currentIndex(), 5);
    Click("btnSend");
    QVERIFY(peer.Received(9 + 5).size() >= 14);
    test_support::StderrCapture stderrCapture;
    test_support::BoxReader boxes;
    std::string lines = code + "\r\n";
    for (int i = 0; i < 16; ++i) lines += "x\r\n";
    peer.Send(lines);
    QTRY_VERIFY(!boxes.texts.isEmpty());
    app.reset();
    const std::string errors = stderrCapture.Stop();
    const std::string record = dir->Read("session.jsonl");
    // Bytes 2 to 6 of the code in Windows-1250, as a report would quote them.
    for (const std::string& trace : {code.substr(2, 4), std::string("\xC2\xB7,\xE2\x80\x98n")}) {
      QVERIFY2(record.find(trace) == std::string::npos, record.c_str());
      QVERIFY2(errors.find(trace) == std::string::npos, errors.c_str());
    }
    const std::string quote = "'$********' is not a valid integer value";
    QVERIFY2(boxes.texts.front().toStdString().find(quote) != std::string::npos,
             qPrintable(boxes.texts.front()));
    QVERIFY2(errors.find(quote) != std::string::npos, errors.c_str());
    QVERIFY2(record.find(quote) != std::string::npos, record.c_str());
  }

  void theBoxesOfFailedSavesAreRecordedToo() {
    Start("[RECORD]\nFILE=session.jsonl\n");
    int boxes = 0;
    {
      auto* log = Find<QPlainTextEdit>(w(), "mmRecieve");
      test_support::ModalCloser closer;
      closer.onClose = [&](QDialog* dialog) {
        if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
          files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
              ->setText(QString::fromStdString(dir->Path("nincs/mentes.txt")));
        } else {
          ++boxes;
        }
        dialog->accept();
      };
      QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                              log->viewport()->mapToGlobal(QPoint(20, 20)));
      QApplication::sendEvent(log->viewport(), &event);
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      QVERIFY(menu != nullptr);
      menu->findChild<QAction*>(QStringLiteral("saveLog"))->trigger();
      menu->close();
      QTRY_COMPARE(boxes, 1);
      // The graph window's failed save of its data, likewise.
      QApplication::sendEvent(log->viewport(), &event);
      menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      QVERIFY(menu != nullptr);
      menu->findChild<QAction*>(QStringLiteral("showGraph"))->trigger();
      menu->close();
      QTRY_VERIFY(app->Graph() != nullptr);
      app->Graph()->findChild<QPushButton*>(QStringLiteral("btnSaveData"))->click();
      QTRY_COMPARE(boxes, 2);
    }
    app.reset();
    QCOMPARE(Events(dir->Read("session.jsonl")), (QStringList{"box ", "box "}));
  }

  void aReaderThatStopsReadingNeverHoldsTheWindowNorItsEnd() {
    NewFolder();
    const std::string fifo = dir->Path("record.fifo");
    QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader opens its end, then reads nothing until the warning.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    // A peer that floods the link with answer lines: megabytes of record,
    // far more than the pipe and the record's wait hold.
    QTcpServer peer;
    QVERIFY(peer.listen(QHostAddress::LocalHost));
    const QByteArray flood = QByteArray("3300\r\n").repeated(40000);
    connect(&peer, &QTcpServer::newConnection, this,
            [&] { peer.nextPendingConnection()->write(flood); });
    dir->Write("zmtteszt.ini",
               "[COMMUNICATION]\nIP=127.0.0.1\nPORT=" + std::to_string(peer.serverPort()) + "\n");
    StartInFolder(fifo);
    test_support::BoxReader boxes;
    Click("chkTcp");
    // The window goes on, and says once that the record stopped, and why.
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.texts.isEmpty(), 60000);
    QVERIFY2(boxes.texts[0].contains(QString::fromUtf8(texts::kRecordReaderBehind)),
             qPrintable(boxes.texts[0]));
    QVERIFY(boxes.texts[0].contains(QString::fromStdString(fifo)));

    // Once the reader reads again it gets whole lines, in order, up to the
    // one that says the record stopped.
    std::string got;
    const auto drain = [&] {
      char buffer[65536];
      for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) {
        got.append(buffer, static_cast<std::size_t>(n));
      }
      return got.find("\"record-stopped\"") != std::string::npos;
    };
    QTRY_VERIFY_WITH_TIMEOUT(drain(), 30000);
    const QStringList events = Events(got);
    QCOMPARE(events.first(), QStringLiteral("link-open "));
    QCOMPARE(events.last(), QStringLiteral("record-stopped "));
    QCOMPARE(events.count(QStringLiteral("answer ")), events.size() - 2);
    QVERIFY(got.size() > (1 << 20));
    QCOMPARE(boxes.texts.size(), 1);

    // A SIGTERM still closes the window, as the program's own signals do.
    CloseOnSignal closeOnSignal(app->Window(), end_signals::Install());
    ::kill(::getpid(), SIGTERM);
    QTRY_VERIFY(!w().isVisible());
    app.reset();
    ::close(reader);
  }
};

}  // namespace zmt

QTEST_MAIN(zmt::SessionRecordWindowTest)
#include "session_record_window_test.moc"
