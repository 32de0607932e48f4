// A device that makes every data event fail: the real error box stays one at
// a time, the event loop keeps running, and the reports sum the flood up.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "console/qt/qt_error_presenter.h"
#include "event/qt/qt_scheduler.h"
#include "link/qt/qt_port.h"
#include "support/modal_closer.h"
#include "support/telnet_peer.h"

namespace zmt {

class ErrorFloodTest : public QObject {
  Q_OBJECT

 private slots:
  void oneReportBoxAtATimeWhileADeviceFloodsErrors() {
    QWidget window;
    window.show();
    QtScheduler scheduler;
    QtErrorPresenter presenter;
    presenter.SetParent(&window);
    ErrorReporter reporter(scheduler, presenter);
    HandlerGuard guard(reporter);

    test_support::TelnetPeer peer;
    QtPort port(guard, SerialDevices{});
    int events = 0;
    port.SetOnTriggerAvail([&](Port& cp, std::uint16_t count) {
      ++events;
      for (int i = 0; i < count; ++i) cp.ReadChar();
      throw std::runtime_error("List index out of bounds (9)");
    });
    port.SetDeviceLayer(DeviceLayer::dlWinsock);
    port.SetWsAddress("127.0.0.1");
    port.SetWsPort(peer.Port());
    port.SetOpen(true);
    QVERIFY(peer.Accept());

    int mostOpen = 0;
    QStringList reports;
    QTimer sender;
    int bursts = 0;
    QObject::connect(&sender, &QTimer::timeout, [&] {
      if (bursts++ < 100) peer.Send("*\r\n");
      int open = 0;
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(w) && w->isVisible()) ++open;
      }
      mostOpen = std::max(mostOpen, open);
    });
    sender.start(2);

    // The operator closes each report once the flood has gone on under it.
    test_support::ModalCloser closer([&] { return bursts >= 100 || reports.isEmpty(); });
    closer.onClose = [&](QDialog* box) {
      reports << box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
      QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("errorReportContinue")),
                        Qt::LeftButton);
    };

    QTRY_VERIFY_WITH_TIMEOUT(bursts >= 100 && events > 1 && reporter.Waiting() == 0 &&
                                 !reporter.Showing() && !QApplication::activeModalWidget(),
                             10000);
    QCOMPARE(mostOpen, 1);
    QVERIFY2(reports.size() >= 2 && reports.size() < events,
             qPrintable(QString::number(reports.size())));
    QVERIFY(reports.first().contains(QStringLiteral("List index out of bounds (9)")));
    // Errors that came while a box was open were summed up in a later one.
    QVERIFY(std::any_of(reports.begin() + 1, reports.end(), [](const QString& report) {
      return report.contains(QStringLiteral("További hibák a jelentés óta: "));
    }));
  }
};

}  // namespace zmt

QTEST_MAIN(zmt::ErrorFloodTest)
#include "error_flood_test.moc"
