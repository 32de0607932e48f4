// End to end: the real window, clicked, sends commands to a TCP peer.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/texts.h"
#include "support/console_under_test.h"
#include "support/modal_closer.h"
#include "support/telnet_peer.h"

namespace zmt {

using test_support::Find;

class SendWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test_support::TempDir> dir;
  std::unique_ptr<ConsoleApp> app;
  std::unique_ptr<test_support::TelnetPeer> peer;
  QWidget& w() { return app->Window(); }

  void Click(const char* name) {
    QTest::mouseClick(Find<QWidget>(w(), name), Qt::LeftButton, {}, QPoint(6, 8));
  }

  void PickCommand(int row) {
    auto* cbCmd = Find<QComboBox>(w(), "cbCmd");
    cbCmd->setFocus();
    QTest::keyClick(cbCmd, Qt::Key_Home);
    for (int i = 0; i < row; ++i) QTest::keyClick(cbCmd, Qt::Key_Down);
  }

 private slots:
  void init() {
    dir = std::make_unique<test_support::TempDir>();
    peer = std::make_unique<test_support::TelnetPeer>();
    app = test_support::StartConsole(*dir);
    auto* port = Find<QLineEdit>(w(), "edtPort");
    port->setFocus();
    port->selectAll();
    QTest::keyClicks(port, QString::fromStdString(peer->Port()));
    Click("chkTcp");
    QVERIFY(peer->Accept());
    QVERIFY(Find<QCheckBox>(w(), "chkService")->isEnabled());
    Click("chkService");
    QVERIFY(Find<QCheckBox>(w(), "chkService")->isChecked());
    peer->Received(0);
    peer->Clear();
  }
  void cleanup() {
    app.reset();
    peer.reset();
    dir.reset();
  }

  void aTypedParameterGoesOutAsTheCommandText() {
    PickCommand(1);  // "Gépcím beállítás"
    auto* cbParam = Find<QComboBox>(w(), "cbParam");
    cbParam->setFocus();
    QTest::keyClicks(cbParam, QStringLiteral("255"));
    Click("btnSend");
    QCOMPARE(peer->Received(7), std::string(":ADRFF;"));
  }

  void aChoiceGoesOutAsItsIndex() {
    PickCommand(3);  // "RF csatorna"
    auto* cbParam = Find<QComboBox>(w(), "cbParam");
    cbParam->setFocus();
    QTest::keyClick(cbParam, Qt::Key_End);
    QCOMPARE(cbParam->currentText(), QStringLiteral("434,7"));
    Click("btnSend");
    QCOMPARE(peer->Received(6), std::string(":CH16;"));
  }

  void aBadNumberIsRefusedWithAWarning() {
    PickCommand(0);
    auto* cbParam = Find<QComboBox>(w(), "cbParam");
    cbParam->setFocus();
    QTest::keyClicks(cbParam, QStringLiteral("2 "));
    test_support::ModalCloser closer;
    QString text;
    closer.onClose = [&](QDialog* box) {
      text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
      box->accept();
    };
    Click("btnSend");
    QCOMPARE(closer.closed, 1);
    QCOMPARE(closer.title, QStringLiteral("Warning"));
    QCOMPARE(text, QString::fromUtf8(texts::kBadNumber));
    PickCommand(10);
    Click("btnSend");
    QCOMPARE(peer->Received(5), std::string(":VER;"));  // nothing went out before it
  }
};

}  // namespace zmt

QTEST_MAIN(zmt::SendWindowTest)
#include "send_window_test.moc"
