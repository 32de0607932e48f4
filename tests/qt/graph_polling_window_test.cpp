// The graph window from the real console against the device simulator: it
// opens from the log's menu, draws the readings that reach the log, and its
// repetition presses Küldés until a box, a refusal or the end of service
// mode stops it.
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "core/texts.h"
#include "graph/qt/graph_window.h"
#include "support/console_under_test.h"
#include "support/event_loop.h"
#include "support/modal_closer.h"
#include "support/simulator.h"

namespace zmt {

using test_support::Find;
using test_support::Simulator;

class GraphPollingWindowTest : public QObject, test_support::StartedConsole {
  Q_OBJECT

  // The log's menu, opened with the right mouse button, and its "Grafikon…".
  GraphWindow* OpenGraph() {
    auto* log = Find<QPlainTextEdit>(w(), "mmRecieve");
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                            log->viewport()->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(log->viewport(), &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return nullptr;
    if (auto* graph = menu->findChild<QAction*>(QStringLiteral("showGraph"))) graph->trigger();
    menu->close();
    // The entry opens the window from the event loop, once the menu is gone.
    (void)QTest::qWaitFor([&] { return app->Graph() != nullptr; }, 2000);
    return app->Graph();
  }

  void StartPolling(GraphWindow* graph, int everyMs) {
    graph->findChild<QSpinBox*>(QStringLiteral("spnInterval"))->setValue(everyMs);
    graph->findChild<QPushButton*>(QStringLiteral("btnPoll"))->click();
  }

  bool EnterServiceModeOnTcp(const Simulator& sim, const char* command, const QString& param = {}) {
    Start("[COMMUNICATION]\nIP=127.0.0.1\nPORT=" + sim.Port() + "\nMACHINEID=0\n");
    Click("chkTcp");
    Click("chkService");
    if (!QTest::qWaitFor([&] { return app->Form1().ServiceActive; }, 5000)) return false;
    auto* cbCmd = Find<QComboBox>(w(), "cbCmd");
    for (int i = 0; i < cbCmd->count(); ++i) {
      if (cbCmd->itemText(i).startsWith(QString::fromUtf8(command))) cbCmd->setCurrentIndex(i);
    }
    if (!param.isEmpty()) Find<QComboBox>(w(), "cbParam")->setEditText(param);
    return true;
  }

  static QString Status(GraphWindow* graph) {
    return graph->findChild<QLabel*>(QStringLiteral("lbStatus"))->text();
  }

 private slots:
  void cleanup() { Stop(); }

  void pollingDrawsEveryReadingUntilTheDeviceLeavesServiceMode() {
    Simulator sim({"--leave-after", "30"});
    QVERIFY(EnterServiceModeOnTcp(sim, "Tápfeszültség"));
    GraphWindow* graph = OpenGraph();
    QVERIFY(graph != nullptr);
    QVERIFY(graph->isVisible());
    StartPolling(graph, 100);
    QVERIFY(graph->Polling());
    // Thirty VDD readings, then the device says N; the next turn stops.
    QVERIFY(QTest::qWaitFor([&] { return !graph->Polling(); }, 20000));
    QVERIFY2(Status(graph).contains(QStringLiteral("szervízmód")), qPrintable(Status(graph)));
    QCOMPARE(graph->Store().SeriesCount(), std::size_t{1});
    QCOMPARE(graph->Store().PointCount(), std::size_t{30});
    QCOMPARE(sim.Log().count(":VDD;"), 30);
    // For the user guide: ZMT_SCREENSHOT_DIR=docs/images ctest -R graph_polling
    const QByteArray target = qgetenv("ZMT_SCREENSHOT_DIR");
    if (!target.isEmpty()) {
      graph->resize(640, 400);
      QTest::qWait(50);
      graph->grab().save(QDir(QString::fromLocal8Bit(target)).filePath("graph-window.png"));
    }
  }

  void aFloodThroughTheConsoleReachesTheGraphWhole() {
    // 100 000 VDD answers to one press, through the port, the reader and the
    // log into the open graph window; a heartbeat measures the loop.
    Simulator sim({"--flood", "100000"});
    QVERIFY(EnterServiceModeOnTcp(sim, "Tápfeszültség"));
    GraphWindow* graph = OpenGraph();
    QVERIFY(graph != nullptr);
    QElapsedTimer sinceBeat;
    qint64 longestStall = 0;
    QTimer heartbeat;
    heartbeat.setInterval(10);
    QObject::connect(&heartbeat, &QTimer::timeout,
                     [&] { longestStall = std::max(longestStall, sinceBeat.restart()); });
    sinceBeat.start();
    heartbeat.start();
    Click("btnSend");
    QVERIFY(QTest::qWaitFor([&] { return graph->Store().PointCount() >= 100000; }, 60000));
    heartbeat.stop();
    QCOMPARE(graph->Store().PointCount(), std::size_t{100000});
    QVERIFY(graph->Store().Bytes() <= graph->Store().ByteBound());
    // A figure, not a verdict: how long the loop went without a turn.
    qInfo("flood of 100000 readings: longest event-loop stall %lld ms", longestStall);
  }

  void theGraphsOwnWarningStopsPollingBeforeItOpens() {
    Simulator sim;
    QVERIFY(EnterServiceModeOnTcp(sim, "Tápfeszültség"));
    GraphWindow* graph = OpenGraph();
    QVERIFY(graph != nullptr);
    StartPolling(graph, 1000);
    bool pollingWhileBoxOpen = true;
    int boxes = 0;
    test_support::ModalCloser closer;
    closer.onClose = [&](QDialog* dialog) {
      if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
        files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(QStringLiteral("/nincs/ilyen/mappa/grafikon.csv"));
      } else if (qobject_cast<QMessageBox*>(dialog)) {
        ++boxes;
        pollingWhileBoxOpen = graph->Polling();
      }
      dialog->accept();
    };
    graph->findChild<QPushButton*>(QStringLiteral("btnSaveData"))->click();
    QTRY_COMPARE(boxes, 1);
    QVERIFY(!pollingWhileBoxOpen);
  }

  void readingsFromBeforeTheGraphWasOpenedAreInIt() {
    Simulator sim;
    QVERIFY(EnterServiceModeOnTcp(sim, "Tápfeszültség"));
    auto* log = Find<QPlainTextEdit>(w(), "mmRecieve");
    for (int press = 1; press <= 2; ++press) {
      Click("btnSend");
      QVERIFY(QTest::qWaitFor([&] { return log->toPlainText().count(":VDD;") == press; }, 5000));
    }
    GraphWindow* graph = OpenGraph();
    QVERIFY(graph != nullptr);
    QCOMPARE(graph->Store().PointCount(), std::size_t{2});
  }

  void aRefusalStopsPolling() {
    Simulator sim;
    QVERIFY(EnterServiceModeOnTcp(sim, "ADC", QStringLiteral("4")));  // the device has ADC 0..3
    GraphWindow* graph = OpenGraph();
    QVERIFY(graph != nullptr);
    StartPolling(graph, 100);
    QVERIFY(QTest::qWaitFor([&] { return !graph->Polling(); }, 5000));
    QVERIFY2(Status(graph).contains(QStringLiteral("elutasította")), qPrintable(Status(graph)));
    QCOMPARE(sim.Log().count(":ADC4;"), 1);
  }

  // The refusal still stands in the answer field when the operator mends the
  // parameter and starts again; it belongs to the earlier round.
  void aNewRoundAfterARefusalPollsTheMendedCommand() {
    Simulator sim;
    QVERIFY(EnterServiceModeOnTcp(sim, "ADC", QStringLiteral("4")));
    GraphWindow* graph = OpenGraph();
    QVERIFY(graph != nullptr);
    StartPolling(graph, 100);
    QVERIFY(QTest::qWaitFor([&] { return !graph->Polling(); }, 5000));
    Find<QComboBox>(w(), "cbParam")->setEditText(QStringLiteral("1"));
    graph->findChild<QPushButton*>(QStringLiteral("btnPoll"))->click();
    QVERIFY(QTest::qWaitFor([&] { return sim.Log().count(":ADC1;") >= 3; }, 5000));
    QVERIFY2(graph->Polling(), qPrintable(Status(graph)));
    QCOMPARE(graph->Store().SeriesCount(), std::size_t{1});
  }

  // The device drops the connection while the graph polls: the repetition
  // stops at once and says why in the graph's window, no box opens, and
  // "Folytatás" goes on once the operator has the link and service mode back.
  void aLostLinkStopsPollingUntilTheOperatorHasTheLinkBack() {
    Simulator sim({"--close-after", "6"});
    QVERIFY(EnterServiceModeOnTcp(sim, "Tápfeszültség"));
    GraphWindow* graph = OpenGraph();
    QVERIFY(graph != nullptr);
    int boxes = 0;
    test_support::ModalCloser closer;
    closer.onClose = [&](QDialog* dialog) {
      ++boxes;
      dialog->accept();
    };
    auto* resume = graph->findChild<QPushButton*>(QStringLiteral("btnResume"));
    QVERIFY(resume != nullptr);
    QVERIFY(!resume->isVisible());
    StartPolling(graph, 100);
    QVERIFY(QTest::qWaitFor([&] { return graph->WaitingForLink(); }, 10000));
    QVERIFY(!graph->Polling());
    QCOMPARE(Status(graph), QString::fromUtf8(texts::kGraphPollingStopped) +
                                QString::fromUtf8(texts::kPollingStoppedLinkLost));
    QVERIFY(resume->isVisible());
    QVERIFY(!resume->isEnabled());
    const int sent = sim.Log().count(":VDD;");
    // Past the time it would have pressed again three times.
    QVERIFY(test_support::RunPastRepetition(100, 4));
    QCOMPARE(sim.Log().count(":VDD;"), sent);
    QCOMPARE(boxes, 0);

    // The operator's way back: the untick of "Szervízmód" connects again
    // and leaves service mode; the tick enters it.
    Click("chkService");
    QVERIFY(QTest::qWaitFor([&] { return app->Port().Open(); }, 5000));
    QVERIFY(!resume->isEnabled());
    Click("chkService");
    QVERIFY(QTest::qWaitFor([&] { return app->Form1().ServiceActive; }, 5000));
    QTRY_VERIFY(resume->isEnabled());
    resume->click();
    QVERIFY(graph->Polling());
    QVERIFY(!resume->isVisible());
    QVERIFY(QTest::qWaitFor([&] { return sim.Log().count(":VDD;") >= sent + 2; }, 5000));
    QCOMPARE(boxes, 0);
  }

  void aWarningBoxStopsPollingBeforeItOpens() {
    Simulator sim;
    QVERIFY(EnterServiceModeOnTcp(sim, "ADC", QStringLiteral("x")));  // no integer: a warning
    GraphWindow* graph = OpenGraph();
    QVERIFY(graph != nullptr);
    bool pollingWhileBoxOpen = true;
    int boxes = 0;
    test_support::ModalCloser closer;
    closer.onClose = [&](QDialog* dialog) {
      if (qobject_cast<QMessageBox*>(dialog)) {
        ++boxes;
        pollingWhileBoxOpen = graph->Polling();
      }
      dialog->accept();
    };
    StartPolling(graph, 100);
    QVERIFY(QTest::qWaitFor([&] { return boxes > 0 && !graph->Polling(); }, 5000));
    // Past the time it would have pressed again three times.
    QVERIFY(test_support::RunPastRepetition(100, 4));
    QCOMPARE(boxes, 1);
    QVERIFY(!pollingWhileBoxOpen);
  }
};

}  // namespace zmt

QTEST_MAIN(zmt::GraphPollingWindowTest)
#include "graph_polling_window_test.moc"
