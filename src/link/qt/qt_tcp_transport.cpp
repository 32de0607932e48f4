#include "link/qt/qt_tcp_transport.h"

#include <QHostAddress>
#include <QTimer>
#include <algorithm>

#include "link/tcp_port_name.h"

namespace zmt {
namespace {

// What a finished lookup says: the address to connect to, or why there is none.
std::optional<Failure> LookupFailure(const QHostInfo& info) {
  if (info.error() == QHostInfo::HostNotFound ||
      (info.error() == QHostInfo::NoError && info.addresses().isEmpty())) {
    return Failure{FailureKind::HostNotFound, ""};
  }
  if (info.error() != QHostInfo::NoError) {
    return Failure{FailureKind::LookupFailed, info.errorString().toStdString()};
  }
  return std::nullopt;
}

// Why a connect that never came up failed, as far as Qt tells it apart:
// it reports a missing route (to the host or to its network) as a network
// error, with the system's words for which.
Failure ConnectFailure(QAbstractSocket::SocketError error, const QString& systemText) {
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
      return {FailureKind::Refused, systemText.toStdString()};
    case QAbstractSocket::NetworkError:
      return {FailureKind::Unreachable, systemText.toStdString()};
    case QAbstractSocket::SocketTimeoutError:
      return {FailureKind::ConnectTimedOut, ""};
    default:
      return {FailureKind::ConnectFailed, systemText.toStdString()};
  }
}

QHostAddress PreferIpv4(const QList<QHostAddress>& addresses) {
  const auto ipv4 = std::find_if(addresses.begin(), addresses.end(), [](const QHostAddress& a) {
    return a.protocol() == QAbstractSocket::IPv4Protocol;
  });
  return ipv4 != addresses.end() ? *ipv4 : addresses.front();
}

}  // namespace

QtTcpTransport::QtTcpTransport(Listener& listener, QObject& owner)
    : listener_(listener), socket_(new QTcpSocket(&owner)) {
  QObject::connect(socket_, &QTcpSocket::connected, socket_, [this] {
    connected_ = true;
    if (!waitingOut_.empty()) {
      socket_->write(waitingOut_.data(), static_cast<qint64>(waitingOut_.size()));
      waitingOut_.clear();
    }
  });
  // Qt stops reading from the system once this much waits in the socket,
  // so a peer that sends faster than the console works off is held back by
  // TCP's flow control instead of by our memory.
  socket_->setReadBufferSize(static_cast<qint64>(ReceiveQueue::kMaxWaiting));
  QObject::connect(socket_, &QTcpSocket::readyRead, socket_, [this] { listener_.Readable(); });
  QObject::connect(socket_, &QTcpSocket::errorOccurred, socket_,
                   [this](QAbstractSocket::SocketError error) { OnError(error); });
}

void QtTcpTransport::Close() {
  *self_ = nullptr;
  socket_->disconnect();
  socket_->abort();
}

QtTcpTransport::~QtTcpTransport() {
  if (socket_) socket_->deleteLater();
}

std::optional<Failure> QtTcpTransport::Open(const std::string& address,
                                            const std::string& portName) {
  if (address.empty()) return Failure{FailureKind::NoAddress, ""};
  const int port = ResolveTcpPort(portName);
  if (port <= 0) return Failure{FailureKind::BadTcpPort, ""};
  QHostAddress literal;
  if (literal.setAddress(QString::fromStdString(address))) {
    Connect(literal, port);
    return std::nullopt;
  }
  // A name is looked up without holding the window: a name server that does
  // not answer would freeze it, timers and data included, for as long as it
  // takes. Until the lookup ends the link is open and connecting, as it is
  // while the connection comes up; a name that does not resolve then ends
  // it as a failed open would have.
  // A lookup the link no longer waits for (closed, or opened again) is left
  // to finish and its answer dropped: Qt's abortHostLookup would keep the
  // callback's memory for good, a little more at every untick meanwhile.
  QHostInfo::lookupHost(
      QString::fromStdString(address), socket_->parent(),
      [self = std::weak_ptr<QtTcpTransport*>(self_), port](const QHostInfo& info) {
        const auto alive = self.lock();
        if (alive && *alive) (*alive)->ConnectTo(info, port);
      });
  return std::nullopt;
}

void QtTcpTransport::ConnectTo(const QHostInfo& info, int port) {
  if (const auto failure = LookupFailure(info)) {
    listener_.Lost(LinkLoss::Kind::TcpNameNotResolved, *failure);
    return;
  }
  Connect(PreferIpv4(info.addresses()), port);
}

void QtTcpTransport::Connect(const QHostAddress& address, int port) {
  // Our own bound rather than Qt's (30 seconds) or the system's (minutes):
  // a connect that no one answers is a link that did not open, told while
  // the operator still waits for it (kConnectWaitMs says why this long).
  QTimer::singleShot(kConnectWaitMs, Qt::PreciseTimer, socket_,
                     [self = std::weak_ptr<QtTcpTransport*>(self_)] {
                       const auto alive = self.lock();
                       if (alive && *alive && !(*alive)->connected_) {
                         (*alive)->listener_.Lost(LinkLoss::Kind::TcpNotConnected,
                                                  {FailureKind::ConnectTimedOut, ""});
                       }
                     });
  // The system may refuse at once (no route to the host or its network):
  // then the failure is told from the loop, as every other connect failure
  // is, so that the open returns with the link connecting and what is
  // written at once (a service request) waits and goes with it.
  startingConnect_ = true;
  socket_->connectToHost(address, static_cast<quint16>(port));
  startingConnect_ = false;
}

void QtTcpTransport::OnError(QAbstractSocket::SocketError error) {
  // Every error ends the link, closed so that Open := True connects again:
  // before the connection was up it did not open, whatever the reason;
  // after, it is gone, and what is written to it would go nowhere.
  if (connected_) {
    listener_.Lost(LinkLoss::Kind::TcpDropped,
                   {FailureKind::Other, socket_->errorString().toStdString()});
    return;
  }
  const Failure why = ConnectFailure(error, socket_->errorString());
  if (!startingConnect_) {
    listener_.Lost(LinkLoss::Kind::TcpNotConnected, why);
    return;
  }
  QMetaObject::invokeMethod(
      socket_,
      [self = std::weak_ptr<QtTcpTransport*>(self_), why] {
        const auto alive = self.lock();
        if (alive && *alive) (*alive)->listener_.Lost(LinkLoss::Kind::TcpNotConnected, why);
      },
      Qt::QueuedConnection);
}

void QtTcpTransport::Write(std::string_view bytes) {
  std::string wire;
  telnet_.Send(bytes, wire);
  SendToNetwork(wire);
}

void QtTcpTransport::SendToNetwork(std::string_view bytes) {
  if (!connected_) {
    waitingOut_.append(bytes);
    return;
  }
  if (socket_->write(bytes.data(), static_cast<qint64>(bytes.size())) !=
      static_cast<qint64>(bytes.size())) {
    // Qt takes every byte into its buffer while the socket is connected; one
    // it refuses means the connection is gone, and the link ends as it would.
    listener_.Lost(LinkLoss::Kind::TcpDropped,
                   {FailureKind::Other, socket_->errorString().toStdString()});
    return;
  }
  // Out now, not on the loop's next turn: a command's answer can only come
  // once it has left, and flush() never blocks. A failure it meets comes
  // back as the socket's error, which closes through deleteLater, so the
  // socket outlives this call.
  socket_->flush();
}

void QtTcpTransport::Pull(std::size_t room, ReceiveQueue& queue) {
  // Telnet decoding never makes the data longer than the bytes it came in.
  const QByteArray bytes = socket_->read(static_cast<qint64>(room));
  if (bytes.isEmpty()) return;
  std::string data;
  std::string reply;
  telnet_.Receive({bytes.constData(), static_cast<std::size_t>(bytes.size())}, data, reply);
  // The decoder has returned before the console sees a byte, so nothing
  // the console's handler does can re-enter it. The data goes in before the
  // answers go out: a send that fails ends the link, which takes what
  // follows in the stream into the queue after it.
  queue.Append(data);
  if (!reply.empty()) SendToNetwork(reply);
}

}  // namespace zmt
