#include "link/qt/qt_port.h"

#include <fcntl.h>
#include <netdb.h>
#include <unistd.h>

#include <QHostAddress>
#include <QHostInfo>
#include <QTcpSocket>
#include <algorithm>
#include <cerrno>
#include <optional>

#include "core/errors.h"

namespace zmt {
namespace {

// The system said permission error: Qt reports a device that another
// program holds (its lock file, or an exclusive open) the same way as one
// the user may not open, so ask the file system which it is.
FailureKind SerialOpenFailureKind(QSerialPort::SerialPortError error, const std::string& path) {
  switch (error) {
    case QSerialPort::DeviceNotFoundError:
      return FailureKind::NotFound;
    case QSerialPort::PermissionError:
      if (::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) == 0)
        return FailureKind::Busy;
      return errno == ENOENT ? FailureKind::NotFound : FailureKind::PermissionDenied;
    case QSerialPort::UnsupportedOperationError:
      return FailureKind::SettingsRefused;
    default:
      return FailureKind::Other;
  }
}

}  // namespace

void QtPort::FailTcp(FailureKind kind, const std::string& systemText) const {
  throw PortOpenError(DescribeTcpFailure(address_, port_, {kind, systemText}), kind);
}

void QtPort::FailSerial(FailureKind kind, const std::string& path,
                        const std::string& systemText) const {
  throw PortOpenError(
      DescribeSerialFailure(devices_.IsDirect() ? 0 : comNumber_, path, {kind, systemText}), kind);
}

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

QtPort::QtPort(HandlerGuard& guard, SerialDevices devices, QObject* parent)
    : QObject(parent), guard_(guard), devices_(std::move(devices)) {}

QtPort::~QtPort() { CloseNow(); }

void QtPort::SetDeviceLayer(DeviceLayer layer) {
  if (!open_) layer_ = layer;
}

void QtPort::SetComNumber(int comNumber) {
  const bool reopen = open_ && openLayer_ == DeviceLayer::dlWin32 && comNumber != comNumber_;
  comNumber_ = comNumber;
  if (reopen) {
    CloseNow();
    SetOpen(true);
  }
}

void QtPort::SetBaud(std::int32_t baud) {
  baud_ = baud;
  if (open_ && serial_ && !serial_->setBaudRate(baud_)) {
    FailSerial(FailureKind::SettingsRefused, devices_.PathFor(comNumber_),
               serial_->errorString().toStdString());
  }
}

void QtPort::SetWsAddress(const std::string& address) {
  if (open_ && openLayer_ == DeviceLayer::dlWinsock && address != address_) {
    FailTcp(FailureKind::ChangedWhileOpen);
  }
  address_ = address;
}

void QtPort::SetWsPort(const std::string& port) {
  if (open_ && openLayer_ == DeviceLayer::dlWinsock && port != port_) {
    FailTcp(FailureKind::ChangedWhileOpen);
  }
  port_ = port;
}

void QtPort::SetOpen(bool open) {
  if (open == open_) return;
  if (!open) {
    CloseNow();
    return;
  }
  ++opens_;
  if (layer_ == DeviceLayer::dlWin32) {
    OpenSerial();
  } else {
    OpenTcp();
  }
  open_ = true;
  openLayer_ = layer_;
}

void QtPort::OpenSerial() {
  const std::string path = devices_.PathFor(comNumber_);
  if (path.empty()) FailSerial(FailureKind::NoSuchPort, path);
  auto* serial = new QSerialPort(this);
  serial->setPortName(QString::fromStdString(path));
  if (!serial->open(QIODevice::ReadWrite)) {
    const FailureKind kind = SerialOpenFailureKind(serial->error(), path);
    const std::string systemText = serial->errorString().toStdString();
    delete serial;
    FailSerial(kind, path, systemText);
  }
  serial_ = serial;
  try {
    ApplySerialSettings();
  } catch (...) {
    CloseNow();
    throw;
  }
  serial_->setReadBufferSize(static_cast<qint64>(ReceiveQueue::kMaxWaiting));
  connect(serial_, &QSerialPort::readyRead, this, &QtPort::DeliverWaiting);
  connect(serial_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
    // An adapter pulled out while open. Qt reports a vanished device as
    // ResourceError or as ReadError; on the latter it re-raises the error
    // for as long as the port stays open, hundreds of thousands of times a
    // second, so the port closes at the first and says so once.
    if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError) {
      Lose(LinkLoss::Kind::SerialDeviceGone,
           {FailureKind::DeviceGone, serial_->errorString().toStdString()});
    }
  });
}

void QtPort::ApplySerialSettings() {
  const bool ok = serial_->setBaudRate(baud_) && serial_->setDataBits(QSerialPort::Data8) &&
                  serial_->setParity(QSerialPort::NoParity) &&
                  serial_->setStopBits(QSerialPort::OneStop) &&
                  serial_->setFlowControl(QSerialPort::NoFlowControl);
  if (!ok) {
    FailSerial(FailureKind::SettingsRefused, devices_.PathFor(comNumber_),
               serial_->errorString().toStdString());
  }
  // Devices without modem lines (pseudo-terminals, some USB adapters)
  // refuse these; the link works without them.
  serial_->setDataTerminalReady(false);
  serial_->setRequestToSend(true);
  serial_->clearError();
}

void QtPort::OpenTcp() {
  if (address_.empty()) FailTcp(FailureKind::NoAddress);
  QHostAddress literal;
  const bool named = !literal.setAddress(QString::fromStdString(address_));
  const int port = ResolveTcpPort(port_);
  if (port <= 0) FailTcp(FailureKind::BadTcpPort);

  socket_ = new QTcpSocket(this);
  telnet_ = std::make_unique<TelnetCodec>();
  connected_ = false;
  connectFailed_ = false;
  waitingOut_.clear();

  connect(socket_, &QTcpSocket::connected, this, [this] {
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
  connect(socket_, &QTcpSocket::readyRead, this, &QtPort::DeliverWaiting);
  connect(socket_, &QTcpSocket::errorOccurred, this, &QtPort::OnSocketError);
  if (!named) {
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
      QString::fromStdString(address_), this, [this, opens = opens_, port](const QHostInfo& info) {
        if (opens != opens_ || !open_ || !socket_) return;
        if (const auto failure = LookupFailure(info)) {
          Lose(LinkLoss::Kind::TcpNameNotResolved, *failure);
          return;
        }
        socket_->connectToHost(PreferIpv4(info.addresses()), static_cast<quint16>(port));
      });
}

void QtPort::OnSocketError(QAbstractSocket::SocketError error) {
  const bool refusedOrReset = error == QAbstractSocket::ConnectionRefusedError ||
                              error == QAbstractSocket::RemoteHostClosedError ||
                              (connected_ && error == QAbstractSocket::NetworkError);
  if (refusedOrReset) {
    // Closed, so that Open := True connects again.
    const std::string why = socket_->errorString().toStdString();
    if (connected_) {
      Lose(LinkLoss::Kind::TcpDropped, {FailureKind::Other, why});
    } else {
      Lose(LinkLoss::Kind::TcpRefused, {FailureKind::Refused, why});
    }
  } else if (!connected_) {
    connectFailed_ = true;  // stays open and silent
  }
}

void QtPort::Lose(LinkLoss::Kind kind, const Failure& why) {
  LinkLoss loss{kind, kind == LinkLoss::Kind::SerialDeviceGone
                          ? DescribeSerialFailure(devices_.IsDirect() ? 0 : comNumber_,
                                                  devices_.PathFor(comNumber_), why)
                          : DescribeTcpFailure(address_, port_, why)};
  CloseNow();
  QMetaObject::invokeMethod(
      this,
      [this, opens = opens_, loss = std::move(loss)] {
        if (opens != opens_ || open_ || !onLinkLost_) return;
        guard_.Run([this, &loss] { onLinkLost_(*this, loss); });
      },
      Qt::QueuedConnection);
}

void QtPort::CloseNow() {
  if (serial_) {
    serial_->disconnect(this);
    serial_->close();
    serial_->deleteLater();
    serial_ = nullptr;
  }
  if (socket_) {
    socket_->disconnect(this);
    socket_->abort();
    socket_->deleteLater();
    socket_ = nullptr;
  }
  telnet_.reset();
  connected_ = false;
  waitingOut_.clear();
  received_.Clear();
  open_ = false;
}

void QtPort::Write(std::string_view bytes) {
  if (!open_) throw PortNotOpenError();
  if (serial_) {
    serial_->write(bytes.data(), static_cast<qint64>(bytes.size()));
  } else if (telnet_) {
    std::string wire;
    telnet_->Send(bytes, wire);
    SendToNetwork(wire);
  }
}

void QtPort::SendToNetwork(std::string_view bytes) {
  if (!socket_) return;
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

char QtPort::ReadChar() { return received_.ReadChar(); }
std::size_t QtPort::ReadInto(std::string& into, std::size_t count) {
  return received_.ReadInto(into, count);
}

void QtPort::Pull(std::size_t room) {
  if (room == 0) return;
  const auto most = static_cast<qint64>(room);
  if (serial_) {
    const QByteArray bytes = serial_->read(most);
    received_.Append({bytes.constData(), static_cast<std::size_t>(bytes.size())});
  } else if (socket_ && telnet_) {
    // Telnet decoding never makes the data longer than the bytes it came in.
    const QByteArray bytes = socket_->read(most);
    if (bytes.isEmpty()) return;
    std::string data;
    std::string reply;
    telnet_->Receive({bytes.constData(), static_cast<std::size_t>(bytes.size())}, data, reply);
    // The decoder has returned before the console sees a byte, so nothing
    // the console's handler does can re-enter it.
    if (!reply.empty()) SendToNetwork(reply);
    received_.Append(data);
  }
}

void QtPort::DeliverWaiting() {
  // Without a handler the bytes wait with the device, which the queue's
  // bound then holds back.
  if (!onTriggerAvail_) return;
  received_.DeliverPaced(
      [this](std::uint16_t count) {
        if (onTriggerAvail_) guard_.Run([this, count] { onTriggerAvail_(*this, count); });
      },
      [this](std::function<void()> work) {
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
      },
      [this](std::size_t room) { Pull(room); });
}

}  // namespace zmt
