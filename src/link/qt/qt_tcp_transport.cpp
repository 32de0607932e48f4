#include "link/qt/qt_tcp_transport.h"

#include <QHostAddress>
#include <algorithm>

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

QtTcpTransport::~QtTcpTransport() {
  *self_ = nullptr;
  socket_->disconnect();
  socket_->abort();
  socket_->deleteLater();
}

void QtTcpTransport::Open(const std::string& address, int port) {
  QHostAddress literal;
  if (literal.setAddress(QString::fromStdString(address))) {
    socket_->connectToHost(literal, static_cast<quint16>(port));
    return;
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
}

void QtTcpTransport::ConnectTo(const QHostInfo& info, int port) {
  if (const auto failure = LookupFailure(info)) {
    listener_.Lost(LinkLoss::Kind::TcpNameNotResolved, *failure);
    return;
  }
  socket_->connectToHost(PreferIpv4(info.addresses()), static_cast<quint16>(port));
}

void QtTcpTransport::OnError(QAbstractSocket::SocketError error) {
  const bool refusedOrReset = error == QAbstractSocket::ConnectionRefusedError ||
                              error == QAbstractSocket::RemoteHostClosedError ||
                              (connected_ && error == QAbstractSocket::NetworkError);
  if (refusedOrReset) {
    // Closed, so that Open := True connects again.
    const std::string why = socket_->errorString().toStdString();
    if (connected_) {
      listener_.Lost(LinkLoss::Kind::TcpDropped, {FailureKind::Other, why});
    } else {
      listener_.Lost(LinkLoss::Kind::TcpRefused, {FailureKind::Refused, why});
    }
  } else if (!connected_) {
    connectFailed_ = true;  // stays open and silent
  }
}

void QtTcpTransport::Write(std::string_view bytes) {
  std::string wire;
  telnet_.Send(bytes, wire);
  SendToNetwork(wire);
}

void QtTcpTransport::SendToNetwork(std::string_view bytes) {
  if (connected_) {
    socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
    // Out now, not on the loop's next turn: a command's answer can only come
    // once it has left, and flush() never blocks. A failure it meets comes
    // back as the socket's error, which closes through deleteLater, so the
    // socket outlives this call.
    socket_->flush();
  } else if (!connectFailed_) {
    waitingOut_.append(bytes);
  }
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
