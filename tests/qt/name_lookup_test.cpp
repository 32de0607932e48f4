// A host name typed under "IP cím:" is looked up without holding the
// window, against a name server that never answers (the test runs where
// /etc/resolv.conf names 127.0.0.53, on which it listens and stays silent).
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/texts.h"
#include "support/console_under_test.h"
#include "support/modal_closer.h"
#include "support/pty_pair.h"
#include "support/silent_name_server.h"
#include "support/telnet_peer.h"

namespace zmt {

using test_support::Find;

class NameLookupTest : public QObject, test_support::StartedConsole {
  Q_OBJECT

  test_support::SilentNameServer silentNameServer;
  bool Ticked(const char* box) { return Find<QCheckBox>(w(), box)->isChecked(); }
  bool Enabled(const char* control) { return Find<QWidget>(w(), control)->isEnabled(); }

 private slots:
  void initTestCase() { QVERIFY2(silentNameServer.Bound(), "127.0.0.53:53 is taken"); }
  void cleanup() { Stop(); }

  // The tick returns at once, the window goes on, and once the lookup gives
  // up the tick ends as a name that does not resolve always has: the
  // design's box with the reason, and no link.
  void aNameTheServerNeverAnswersEndsAsAFailedOpenWithoutAFreeze() {
    Start("[COMMUNICATION]\nIP=zmt-device.example\nPORT=23\n");
    test_support::ModalCloser closer;
    QString text;
    closer.onClose = [&](QDialog* box) {
      text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
      box->accept();
    };
    Click("chkTcp");
    QCOMPARE(closer.closed, 0);  // the click did not wait for the lookup
    QVERIFY(Ticked("chkTcp"));
    QVERIFY(Enabled("chkService"));

    QTRY_COMPARE_WITH_TIMEOUT(closer.closed, 1, 20000);
    QCOMPARE(closer.title, QStringLiteral("Error"));
    QVERIFY2(text.startsWith(QString::fromUtf8(texts::kTcpOpenFailed) + "\n"), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("zmt-device.example")));
    QVERIFY(!Ticked("chkTcp"));
    QVERIFY(Enabled("edtTCP") && Enabled("edtPort"));
    QVERIFY(!Enabled("chkService"));
    QVERIFY(!app->Port().Open());
  }

  // While the lookup runs the link is open and connecting, so the link
  // boxes work as they do on an open link: ticking "Soros port" closes it,
  // and the lookup's end changes nothing any more.
  void aLinkChosenDuringTheLookupIsNotUndoneByIt() {
    test_support::PtyPair device;
    Start("[PORTS]\nCOM1=" + device.SlavePath() +
          "\n[COMMUNICATION]\nCOMNUM=0\nIP=zmt-device.example\nPORT=23\n");
    test_support::ModalCloser closer;
    Click("chkTcp");
    Click("chkCom");
    QVERIFY(Ticked("chkCom") && !Ticked("chkTcp"));
    QTest::qWait(5000);  // past the name server's timeout
    QCOMPARE(closer.closed, 0);
    QVERIFY(Ticked("chkCom"));
    QVERIFY(app->Port().Open());
    QCOMPARE(app->Port().GetDeviceLayer(), DeviceLayer::dlWin32);
  }

  // A name the system knows without asking the server connects as before.
  void aKnownNameConnects() {
    test_support::TelnetPeer peer;
    Start("[COMMUNICATION]\nIP=localhost\nPORT=" + peer.Port() + "\n");
    Click("chkTcp");
    QVERIFY(peer.Accept());
    QVERIFY(Ticked("chkTcp"));
  }
};

}  // namespace zmt

QTEST_MAIN(zmt::NameLookupTest)
#include "name_lookup_test.moc"
