// The port component over a real pseudo-terminal and a real TCP connection.
#include <unistd.h>

#include <QTest>
#include <algorithm>
#include <array>

#include "console/headless/headless_form.h"
#include "console/qt/qt_controls.h"
#include "console/qt/qt_error_presenter.h"
#include "core/errors.h"
#include "core/texts.h"
#include "event/qt/qt_scheduler.h"
#include "link/qt/qt_port.h"
#include "support/memory.h"
#include "support/modal_closer.h"
#include "support/port_contract.h"
#include "support/pty_pair.h"
#include "support/recording_presenter.h"
#include "support/silent_listener.h"
#include "support/telnet_peer.h"
#include "support/telnet_streams.h"
#include "support/temp_dir.h"
#include "zmt_zered.h"

namespace zmt {

namespace {
constexpr char IAC = '\xFF';

using test_support::port_clauses::Collector;

// A maker on Qt's event loop.
class OnQtLoop : public test_support::PortMaker {
 public:
  bool RunUntil(const std::function<bool()>& done) override { return QTest::qWaitFor(done, 20000); }
  void Settle() override { QTest::qWait(100); }
  void RunNested() override { QTest::qWait(100); }
};

// The port over a pseudo-terminal for each of COM1 and COM2.
class PtyPortMaker : public OnQtLoop {
 public:
  static constexpr test_support::LinkKind kKind{"Pty", DeviceLayer::dlWin32, false};
  explicit PtyPortMaker(HandlerGuard& guard) : guard_(guard) {}

  test_support::LinkKind Kind() const override { return kKind; }
  std::unique_ptr<Port> NewPort() override {
    SerialDevices devices;
    devices.Map(1, devices_[0].SlavePath());
    devices.Map(2, devices_[1].SlavePath());
    auto port = std::make_unique<QtPort>(guard_, devices);
    port->SetDeviceLayer(DeviceLayer::dlWin32);
    port->SetComNumber(1);
    port->SetBaud(9600);
    return port;
  }
  std::string Address() const override { return ""; }
  std::string PortName() const override { return ""; }
  bool Connect(Port& port) override {
    port.SetOpen(true);
    return port.Open();
  }
  bool AcceptAgain() override { return true; }  // the same device, open again
  void UseDevice(int comNumber) override { device_ = comNumber - 1; }
  // In pieces, with the loop run between them: the port reads what the
  // device holds only from the loop, and a write to a full pseudo-terminal
  // would wait for it for ever.
  void Send(const std::string& bytes) override {
    for (std::size_t at = 0; at < bytes.size(); at += 4096) {
      Device().Send(bytes.substr(at, 4096));
      QCoreApplication::processEvents();
    }
  }
  std::string Received(std::size_t count) override { return Device().Receive(count); }
  void End() override { Device().CloseMaster(); }  // like an adapter pulled out
  std::optional<int> Opens() const override { return std::nullopt; }
  std::optional<int> Closes() const override { return std::nullopt; }

 private:
  test_support::PtyPair& Device() { return devices_[static_cast<std::size_t>(device_)]; }

  HandlerGuard& guard_;
  std::array<test_support::PtyPair, 2> devices_;
  int device_ = 0;
};

// The port over a loopback TCP connection; the peer frames what it sends
// and unframes what it receives (telnet), so the clauses see plain bytes.
class TcpPortMaker : public OnQtLoop {
 public:
  static constexpr test_support::LinkKind kKind{"Tcp", DeviceLayer::dlWinsock, true};
  explicit TcpPortMaker(HandlerGuard& guard) : guard_(guard) {}

  test_support::LinkKind Kind() const override { return kKind; }
  std::unique_ptr<Port> NewPort() override {
    auto port = std::make_unique<QtPort>(guard_, SerialDevices{});
    port->SetDeviceLayer(DeviceLayer::dlWinsock);
    port->SetWsAddress(Address());
    port->SetWsPort(PortName());
    return port;
  }
  std::string Address() const override { return "127.0.0.1"; }
  std::string PortName() const override { return peer_.Port(); }
  bool Connect(Port& port) override {
    port.SetOpen(true);
    return AcceptAgain();
  }
  bool AcceptAgain() override {
    peer_.Clear();
    return peer_.Accept();
  }
  void UseDevice(int) override {}
  void Send(const std::string& bytes) override {
    std::string framed;
    for (char c : bytes) framed += c == IAC ? std::string{IAC, IAC} : std::string(1, c);
    peer_.Send(framed);
  }
  std::string Received(std::size_t count) override {
    (void)QTest::qWaitFor([&] { return Unframed().size() >= count; }, 5000);
    return Unframed();
  }
  void End() override { peer_.Disconnect(); }
  std::optional<int> Opens() const override { return peer_.Connections(); }
  std::optional<int> Closes() const override { return std::nullopt; }

 private:
  // What came on the current connection, with the console's framing undone:
  // a doubled IAC is one, and a carriage return travels with a NUL.
  std::string Unframed() {
    const std::string& wire = peer_.ReadNow();
    std::string plain;
    for (std::size_t i = 0; i < wire.size(); ++i) {
      plain += wire[i];
      const bool paired = (wire[i] == IAC && i + 1 < wire.size() && wire[i + 1] == IAC) ||
                          (wire[i] == '\r' && i + 1 < wire.size() && wire[i + 1] == '\0');
      if (paired) ++i;
    }
    return plain;
  }

  HandlerGuard& guard_;
  test_support::TelnetPeer peer_;
};

}  // namespace

class PortTest : public QObject {
  Q_OBJECT

  QtScheduler scheduler;
  test_support::RecordingPresenter presenter;
  ErrorReporter reporter{scheduler, presenter};
  HandlerGuard guard{reporter};

  std::unique_ptr<QtPort> SerialPort(std::initializer_list<std::string> paths) {
    SerialDevices devices;
    int n = 1;
    for (const auto& path : paths) devices.Map(n++, path);
    auto port = std::make_unique<QtPort>(guard, devices);
    port->SetDeviceLayer(DeviceLayer::dlWin32);
    port->SetComNumber(1);
    port->SetBaud(9600);
    return port;
  }

  std::unique_ptr<QtPort> TcpPort(const test_support::TelnetPeer& peer) {
    auto port = std::make_unique<QtPort>(guard, SerialDevices{});
    port->SetDeviceLayer(DeviceLayer::dlWinsock);
    port->SetWsAddress("127.0.0.1");
    port->SetWsPort(peer.Port());
    return port;
  }

  // Open, connected to the peer, handing what arrives to the collector.
  std::unique_ptr<QtPort> ConnectedTcpPort(test_support::TelnetPeer& peer, Collector& got) {
    auto port = TcpPort(peer);
    port->SetOnTriggerAvail(got.Handler());
    port->SetOpen(true);
    if (!peer.Accept()) return nullptr;
    return port;
  }

 private slots:
  // The shared clauses of core/port.h, on each link they hold for.
  void portKeepsTheSharedClauses_data() {
    QTest::addColumn<bool>("serial");
    QTest::addColumn<int>("clause");
    for (const auto& link : {PtyPortMaker::kKind, TcpPortMaker::kKind}) {
      const auto clauses = test_support::PortClausesFor(link);
      for (std::size_t i = 0; i < clauses.size(); ++i) {
        QTest::addRow("%s: %s", link.name, clauses[i].name)
            << (link.layer == DeviceLayer::dlWin32) << static_cast<int>(i);
      }
    }
  }
  void portKeepsTheSharedClauses() {
    QFETCH(bool, serial);
    QFETCH(int, clause);
    std::unique_ptr<test_support::PortMaker> make;
    if (serial) {
      make = std::make_unique<PtyPortMaker>(guard);
    } else {
      make = std::make_unique<TcpPortMaker>(guard);
    }
    const auto clauses = test_support::PortClausesFor(make->Kind());
    const std::string broken = clauses[static_cast<std::size_t>(clause)].check(*make);
    QVERIFY2(broken.empty(), broken.c_str());
  }

  void serialMissingOrBusyDeviceFailsToOpen() {
    auto missing = SerialPort({"/dev/zmt-no-such-device"});
    QVERIFY_THROWS_EXCEPTION(PortOpenError, missing->SetOpen(true));
    QVERIFY(!missing->Open());

    auto noPort = SerialPort({});
    noPort->SetComNumber(0);
    QVERIFY_THROWS_EXCEPTION(PortOpenError, noPort->SetOpen(true));

    test_support::PtyPair pty;
    auto first = SerialPort({pty.SlavePath()});
    auto second = SerialPort({pty.SlavePath()});
    first->SetOpen(true);
    QVERIFY_THROWS_EXCEPTION(PortOpenError, second->SetOpen(true));
    QVERIFY(!second->Open());
  }

  void tcpWritesAreFramedAndTextBeforeTheConnectionIsKept() {
    test_support::TelnetPeer peer;
    auto port = TcpPort(peer);
    port->SetOpen(true);
    port->Write(std::string{':', 'A', IAC, '\r', ';'});  // before the connection is up
    QVERIFY(peer.Accept());
    port->Write("\r\n");
    QCOMPARE(peer.Received(9), (std::string{':', 'A', IAC, IAC, '\r', '\0', ';', '\r', '\n'}));
  }

  void tcpNegotiationsAreAnsweredOnTheWire() {
    test_support::TelnetPeer peer;
    Collector got;
    auto port = ConnectedTcpPort(peer, got);
    QVERIFY(port);
    peer.Send(std::string{IAC, '\xFD', 24, IAC, '\xFA', 24, 1, IAC, '\xF0', IAC, '\xFB', 1, IAC,
                          '\xFD', 99} +
              "SS\r\n");
    const std::string expected = std::string{IAC, '\xFB', 24, IAC, '\xFA', 24, 0} + "vt100" +
                                 std::string{IAC, '\xF0', IAC, '\xFD', 1, IAC, '\xFC', 99};
    QCOMPARE(peer.Received(expected.size()), expected);
    QTRY_COMPARE(got.data, std::string("SS\r\n"));
  }

  // Streams that crashed or bloated the console when its telnet framing came
  // from a library: over a real connection the data around them arrives
  // exactly, the port stays open and memory stays flat.
  void tcpHostilePeerCannotCrashBloatOrConfuseTheLink_data() {
    QTest::addColumn<std::string>("stream");
    QTest::addColumn<std::string>("data");
    QTest::newRow("unrequested compression, then environ")
        << hostile::kCompressThenEnviron << hostile::kCompressThenEnvironData;
    QTest::newRow("environ, then data") << hostile::kEnvironSplit << std::string("abc");
    QTest::newRow("endless subnegotiation")
        << hostile::EndlessSubnegotiation(4'000'000) << std::string("before after");
    QTest::newRow("option flipping") << hostile::OptionFlipper(200'000) << std::string();
    QTest::newRow("compressed stream") << hostile::CompressedStream() << hostile::ZlibBomb();
  }
  void tcpHostilePeerCannotCrashBloatOrConfuseTheLink() {
    QFETCH(std::string, stream);
    QFETCH(std::string, data);
    test_support::TelnetPeer peer;
    Collector got;
    auto port = ConnectedTcpPort(peer, got);
    QVERIFY(port);
    test_support::ResetPeakMemory();
    const long before = test_support::ResidentKilobytes();

    // A NOP first, so that the stream's first byte cannot join the marker.
    peer.Send("<" + std::string{IAC, '\xF1'} + stream + std::string{IAC, '\xF1'} + ">");
    QTRY_VERIFY_WITH_TIMEOUT(!got.data.empty() && got.data.back() == '>', 20000);
    QCOMPARE(got.data, "<" + data + ">");
    QVERIFY(port->Open());
    const long growth = test_support::PeakResidentKilobytes() - before;
    if (test_support::kResidentMemoryIsMeaningful) {
      QVERIFY2(growth < 32 * 1024, (std::to_string(growth) + " kB more at the peak").c_str());
    }
  }

  void tcpPeerClosingClosesThePortAndOpenConnectsAgain_data() {
    QTest::addColumn<bool>("reset");
    QTest::newRow("closed by the peer") << false;
    QTest::newRow("reset by the peer") << true;
  }
  void tcpPeerClosingClosesThePortAndOpenConnectsAgain() {
    QFETCH(bool, reset);
    test_support::TelnetPeer peer;
    auto port = TcpPort(peer);
    port->SetOpen(true);
    QVERIFY(peer.Accept());
    if (reset) {
      peer.Reset();
    } else {
      peer.Disconnect();
    }
    QTRY_VERIFY(!port->Open());
    port->SetOpen(true);
    QVERIFY(peer.Accept());
    QCOMPARE(peer.Connections(), 2);
    port->Write("x");
    QCOMPARE(peer.Received(1), std::string("x"));
  }

  // A connect nobody answers: what is written meanwhile waits with it; once
  // the connect's bound has passed, the loss is told once, as a link that
  // did not open, the port is closed, and a further write is refused aloud
  // rather than dropped in silence.
  void tcpAWriteToAConnectThatNeverCameUpIsNotDroppedInSilence() {
    test_support::SilentListener silent;
    QtPort port(guard, SerialDevices{});
    port.SetDeviceLayer(DeviceLayer::dlWinsock);
    port.SetWsAddress("127.0.0.1");
    port.SetWsPort(silent.Port());
    std::vector<LinkLoss> losses;
    port.SetOnLinkLost([&](Port&, const LinkLoss& loss) { losses.push_back(loss); });
    port.SetOpen(true);
    port.Write(":VER;");
    QVERIFY(port.Open());
    QTRY_COMPARE_WITH_TIMEOUT(losses.size(), std::size_t{1}, kConnectWaitMs + 5000);
    QCOMPARE(losses[0].kind, LinkLoss::Kind::TcpNotConnected);
    QVERIFY2(losses[0].description.find(texts::kTcpNoAnswerBefore) != std::string::npos,
             losses[0].description.c_str());
    QVERIFY(!port.Open());
    QVERIFY_THROWS_EXCEPTION(PortNotOpenError, port.Write(":VER;"));
    QTest::qWait(100);
    QCOMPARE(losses.size(), std::size_t{1});
  }

  // A peer that closes while the handler is inside a box (a nested event
  // loop) on its first piece: the loss waits for the handler and for the
  // bytes after it.
  void tcpTheLossWaitsForAHandlerInsideABox() {
    test_support::TelnetPeer peer;
    bool inside = false;
    std::string data;
    auto port = TcpPort(peer);
    port->SetOnTriggerAvail([&](Port& cp, std::uint16_t count) {
      inside = true;
      for (int i = 0; i < count; ++i) data += cp.ReadChar();
      if (data.size() == ReceiveQueue::kMaxOffer) QTest::qWait(300);
      inside = false;
    });
    std::vector<std::size_t> lostAfter;
    bool toldInside = false;
    port->SetOnLinkLost([&](Port&, const LinkLoss&) {
      toldInside = toldInside || inside;
      lostAfter.push_back(data.size());
    });
    port->SetOpen(true);
    QVERIFY(peer.Accept());
    peer.Send(std::string(5000, 'z'));
    peer.Disconnect();
    QTRY_VERIFY_WITH_TIMEOUT(!lostAfter.empty(), 20000);
    QCOMPARE(lostAfter, std::vector<std::size_t>{5000});
    QVERIFY(!toldInside);
  }

  // A reset the port first meets inside one of the console's writes: the
  // bytes that wait are offered from the event loop, never inside the write.
  void tcpALossMetInsideAWriteOffersNothingInsideIt() {
    test_support::TelnetPeer peer;
    Collector got;
    got.hold = true;
    auto port = ConnectedTcpPort(peer, got);
    QVERIFY(port);
    peer.Send("abc");
    QTRY_VERIFY(!got.counts.empty());
    got.hold = false;
    got.counts.clear();
    peer.Reset();
    // The reset reaches the kernel; Qt has not looked yet.
    ::usleep(100 * 1000);
    bool lost = false;
    port->SetOnLinkLost([&](Port&, const LinkLoss&) { lost = true; });
    try {
      port->Write("x");
      port->Write("y");
    } catch (const PortNotOpenError&) {
      // the first write's error closed the link
    }
    QVERIFY(!port->Open());  // the loss was met inside the writes
    QVERIFY(got.counts.empty());
    QTRY_VERIFY(lost);
    QCOMPARE(got.data, std::string("abc"));
  }

  void dataArrivesWhileAModalBoxIsOpen() {
    test_support::TelnetPeer peer;
    Collector got;
    auto port = ConnectedTcpPort(peer, got);
    QVERIFY(port);
    QWidget window;
    QtMessageBox box(&window);
    QTimer::singleShot(50, [&] { peer.Send("N\r\n"); });
    test_support::ModalCloser closer([&] { return got.data == "N\r\n"; });
    box.Show(MessageKind::Warning, "Hibás szám!");
    QCOMPARE(closer.closed, 1);
    QCOMPARE(got.data, std::string("N\r\n"));
  }

  // The link selector with the real port: each failure of opening gives its
  // message and leaves no link.
  void openFailuresThroughTheLinkSelector_data() {
    QTest::addColumn<bool>("serial");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reason");  // a line below the first
    const auto text = [](const char* t) { return QString::fromUtf8(t); };
    QTest::newRow("serial device missing")
        << true << "device"
        << "/dev/zmt-no-such-device" << text(texts::kSerialNotFound);
    QTest::newRow("no COM selected") << true << "com"
                                     << "-1" << text(texts::kSerialNoSuchPort);
    QTest::newRow("no baud selected") << true << "baud"
                                      << "-1"
                                      << "'' is not a valid integer value";
    QTest::newRow("empty address") << false << "address"
                                   << "" << text(texts::kTcpNoAddress);
    QTest::newRow("unresolvable host") << false << "address"
                                       << "no-such-host.invalid" << text(texts::kTcpHostNotFound);
    QTest::newRow("port 0") << false << "port"
                            << "0" << text(texts::kTcpBadPort);
    QTest::newRow("unknown service name") << false << "port"
                                          << "no-such-service" << text(texts::kTcpBadPort);
  }
  void openFailuresThroughTheLinkSelector() {
    QFETCH(bool, serial);
    QFETCH(QString, setting);
    QFETCH(QString, value);
    QFETCH(QString, reason);
    test_support::PtyPair pty;
    test_support::TempDir dir;
    headless::HeadlessForm ui;
    SerialDevices devices;
    devices.Map(1, setting == "device" ? value.toStdString() : pty.SlavePath());
    QtPort port(guard, devices);
    TForm1 form(ui.controls(), port, std::make_unique<IniDocument>(dir.Path("zmtteszt.ini")));
    form.FormCreate();
    if (setting == "com") ui.cbCom.SetItemIndex(-1);
    if (setting == "baud") ui.cbBaud.SetItemIndex(-1);
    if (setting == "address") ui.edtTCP.SetText(value.toStdString());
    if (setting == "port") ui.edtPort.SetText(value.toStdString());

    (serial ? ui.chkCom : ui.chkTcp).Click();

    // A host name is looked up after the tick has returned.
    QTRY_COMPARE(ui.box.shown.size(), std::size_t{1});
    // The design's sentence, then why.
    const std::string& shown = ui.box.shown[0].text;
    QCOMPARE(shown.substr(0, shown.find('\n')),
             std::string(serial ? texts::kSerialOpenFailed : texts::kTcpOpenFailed));
    QVERIFY2(shown.find("\n" + reason.toStdString()) != std::string::npos, shown.c_str());
    QVERIFY(!ui.chkCom.Checked() && !ui.chkTcp.Checked());
    QVERIFY(!port.Open());
    QVERIFY(!ui.chkService.Enabled());
    QVERIFY(ui.shpCom.BrushColour() == kIndicatorOff && ui.shpTCP.BrushColour() == kIndicatorOff);
  }

  void aRefusedConnectionClosesThePortAndIsShownDown() {
    quint16 freePort = 0;
    {
      QTcpServer probe;
      probe.listen(QHostAddress::LocalHost, 0);
      freePort = probe.serverPort();
    }
    test_support::TempDir dir;
    headless::HeadlessForm ui;
    QtPort port(guard, SerialDevices{});
    TForm1 form(ui.controls(), port, std::make_unique<IniDocument>(dir.Path("zmtteszt.ini")));
    form.FormCreate();
    ui.edtPort.SetText(std::to_string(freePort));
    ui.chkTcp.Click();
    QVERIFY(ui.box.shown.empty());
    QVERIFY(ui.chkTcp.Checked());
    QTRY_VERIFY(!port.Open());
    // Told from the event loop, once, with the box still ticked.
    QTRY_COMPARE(ui.box.shown.size(), std::size_t{1});
    const std::string& shown = ui.box.shown[0].text;
    QCOMPARE(shown.substr(0, shown.find('\n')), std::string(texts::kTcpConnectFailed));
    QVERIFY(ui.chkTcp.Checked());
    QVERIFY(ui.shpTCP.BrushColour() == kIndicatorOff);
  }
};

}  // namespace zmt

QTEST_MAIN(zmt::PortTest)
#include "port_test.moc"
