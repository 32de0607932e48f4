// Every way a TCP connect fails, in the window and in zmtctl alike: refused,
// no route to the host, no route to its network, and a connect nobody ever
// answers (a listener whose accept queue is full drops the connection
// request, as a firewall that drops packets does). The test runs in a
// network namespace of its own (support/with_own_network.sh), in which
// 127.0.0.2 has no route and nothing beyond loopback is routed.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTest>

#include "core/port.h"
#include "core/texts.h"
#include "support/box_reader.h"
#include "support/console_under_test.h"
#include "support/event_loop.h"
#include "support/silent_listener.h"
#include "support/temp_dir.h"

namespace zmt {

using test_support::BoxReader;
using test_support::Find;

namespace {

const QColor kRed(255, 0, 0);

QString Utf8(const char* text) { return QString::fromUtf8(text); }

std::string ClosedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return std::to_string(probe.serverPort());
}

// Each way, the address and port it is met on, and the reason the report gives.
void AddTheWays() {
  QTest::addColumn<QString>("address");
  QTest::addColumn<QString>("reason");
  QTest::newRow("refused") << "127.0.0.1" << Utf8(texts::kTcpRefused);
  QTest::newRow("no route to host") << "127.0.0.2" << Utf8(texts::kTcpUnreachable);
  QTest::newRow("network unreachable") << "10.20.30.40" << Utf8(texts::kTcpUnreachable);
  QTest::newRow("never answered") << "silent"
                                  << Utf8(texts::kTcpNoAnswerBefore) +
                                         QString::number(kConnectWaitMs / 1000) +
                                         Utf8(texts::kTcpNoAnswerAfter);
}

}  // namespace

class ConnectFailureTest : public QObject, test_support::StartedConsole {
  Q_OBJECT

  test_support::SilentListener silent;

  // The address column's host and a port that fails there.
  std::pair<std::string, std::string> Target(const QString& address) {
    if (address == "silent") return {"127.0.0.1", silent.Port()};
    if (address == "127.0.0.1") return {"127.0.0.1", ClosedPort()};
    return {address.toStdString(), "23"};
  }

 private slots:
  void cleanup() { Stop(); }

  // The operator ticks "TCP/IP" and asks for service mode at once: the link
  // fails however its connect failed, with one warning that says where and
  // why, the indicator red, and the request ended with it, so that no
  // "Az eszköz nem található!" follows at its timeout.
  void aConnectThatFailsIsOneWarningWhateverTheWay_data() { AddTheWays(); }
  void aConnectThatFailsIsOneWarningWhateverTheWay() {
    QFETCH(QString, address);
    QFETCH(QString, reason);
    const auto [host, port] = Target(address);
    Start("[COMMUNICATION]\nIP=" + host + "\nPORT=" + port + "\n");
    BoxReader boxes;
    Click("chkTcp");
    Click("chkService");
    QElapsedTimer sinceTheRequest;
    sinceTheRequest.start();

    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, kConnectWaitMs + 5000);
    const QString warning = boxes.texts[0];
    QVERIFY2(warning.startsWith(Utf8(texts::kTcpConnectFailed) + "\n"), qPrintable(warning));
    QVERIFY(warning.contains(QString::fromStdString(host)));
    QVERIFY(warning.contains(QString::fromStdString(port)));
    QVERIFY2(warning.contains(reason), qPrintable(warning));
    QVERIFY(warning.contains(Utf8(texts::kTcpRefusedFix)));
    QVERIFY(!app->Port().Open());
    QCOMPARE(Find<QWidget>(w(), "shpTCP")->grab().toImage().pixelColor(8, 8), kRed);
    QVERIFY(Find<QCheckBox>(w(), "chkTcp")->isChecked());
    QVERIFY(!Find<QCheckBox>(w(), "chkService")->isChecked());
    QVERIFY(!app->Form1().WaitingForService);

    // Past the request's own deadline (its 6 s timer falls due before the
    // marker), and past the box it would queue: nothing more to say.
    QVERIFY(test_support::RunPastDue(
        static_cast<int>(std::max<qint64>(0, 6500 - sinceTheRequest.elapsed()))));
    QVERIFY(!test_support::ModalOpenAfterQueued());
    QCOMPARE(boxes.texts.size(), 1);
  }

  // zmtctl: a link that did not open, recorded as such, exit 3 as its
  // manual says, whatever the way.
  void zmtctlRecordsEveryFailedConnectAsALinkThatDidNotOpen_data() { AddTheWays(); }
  void zmtctlRecordsEveryFailedConnectAsALinkThatDidNotOpen() {
    QFETCH(QString, address);
    QFETCH(QString, reason);
    const auto [host, port] = Target(address);
    test_support::TempDir folder;
    QProcess zmtctl;
    zmtctl.start(QStringLiteral(ZMTCTL_PATH),
                 {"--settings", QString::fromStdString(folder.Write("zmtteszt.ini", "")), "--tcp",
                  QString::fromStdString(host + ":" + port), "--address", "0", "--json", "GP"});
    QVERIFY(zmtctl.waitForFinished(kConnectWaitMs + 10000));
    QCOMPARE(zmtctl.exitCode(), 3);
    const QList<QByteArray> lines = zmtctl.readAllStandardOutput().trimmed().split('\n');
    // The link's record, then the device's verdict: no link is no answer.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(QJsonDocument::fromJson(lines[1]).object()["outcome"].toString(),
             QStringLiteral("error"));
    const QJsonObject record = QJsonDocument::fromJson(lines[0]).object();
    QCOMPARE(record["event"].toString(), QStringLiteral("link"));
    QCOMPARE(record["verdict"].toString(), QStringLiteral("link-failed"));
    const QString detail = record["detail"].toString();
    QVERIFY2(detail.startsWith(Utf8(texts::kTcpConnectFailed)), qPrintable(detail));
    QVERIFY2(detail.contains(reason), qPrintable(detail));
  }
};

}  // namespace zmt

QTEST_MAIN(zmt::ConnectFailureTest)
#include "connect_failure_test.moc"
