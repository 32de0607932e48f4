#include "link/qt/qt_serial_transport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "link/serial_lock.h"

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

QtSerialTransport::QtSerialTransport(Listener& listener, QObject& owner)
    : listener_(listener), serial_(new QSerialPort(&owner)) {}

void QtSerialTransport::Close() {
  serial_->disconnect();
  serial_->close();
}

QtSerialTransport::~QtSerialTransport() {
  if (serial_) serial_->deleteLater();
}

namespace {

// A device that would open but for a lock file whose process runs no more:
// Qt removes such a lock only when it may write the file, so one left by
// another user (or read-only) blocks the device for good. Removed here where
// the folder allows it, and said plainly where it does not.
std::optional<Failure> StaleLockFailure(const std::string& path, bool& removed) {
  removed = false;
  const std::string lock = SerialLockPath(path);
  if (lock.empty() || CheckLockHolder(lock) != LockHolder::Gone) return std::nullopt;
  if (::unlink(lock.c_str()) == 0) {
    removed = true;
    return std::nullopt;
  }
  return Failure{FailureKind::StaleLock, FailureFromErrno(errno).systemText, lock};
}

}  // namespace

std::optional<Failure> QtSerialTransport::Open(const std::string& path, std::int32_t baud) {
  serial_->setPortName(QString::fromStdString(path));
  bool opened = serial_->open(QIODevice::ReadWrite);
  if (!opened && SerialOpenFailureKind(serial_->error(), path) == FailureKind::Busy) {
    bool removed = false;
    if (auto stale = StaleLockFailure(path, removed)) return stale;
    if (removed) opened = serial_->open(QIODevice::ReadWrite);
  }
  if (!opened) {
    return Failure{SerialOpenFailureKind(serial_->error(), path),
                   serial_->errorString().toStdString()};
  }
  if (auto refused = ApplySettings(baud)) return refused;
  serial_->setReadBufferSize(static_cast<qint64>(ReceiveQueue::kMaxWaiting));
  QObject::connect(serial_, &QSerialPort::readyRead, serial_, [this] { listener_.Readable(); });
  QObject::connect(serial_, &QSerialPort::errorOccurred, serial_,
                   [this](QSerialPort::SerialPortError error) { OnError(error); });
  return std::nullopt;
}

void QtSerialTransport::OnError(QSerialPort::SerialPortError error) {
  // An adapter pulled out while open. Qt reports a vanished device as
  // ResourceError or as ReadError; on the latter it re-raises the error for
  // as long as the port stays open, hundreds of thousands of times a second,
  // so the port closes at the first and says so once.
  if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError) {
    listener_.Lost(LinkLoss::Kind::SerialDeviceGone,
                   {FailureKind::DeviceGone, serial_->errorString().toStdString()});
  } else if (error == QSerialPort::WriteError) {
    // What was written did not reach the device (Qt writes from its buffer
    // on the loop, so this comes after Write has returned): the link is no
    // link, and what the console sends next would go the same way.
    listener_.Lost(LinkLoss::Kind::SerialDeviceGone,
                   {FailureKind::WriteFailed, serial_->errorString().toStdString()});
  }
}

std::optional<Failure> QtSerialTransport::SetBaud(std::int32_t baud) {
  if (serial_->setBaudRate(baud)) return std::nullopt;
  return Failure{FailureKind::SettingsRefused, serial_->errorString().toStdString()};
}

std::optional<Failure> QtSerialTransport::ApplySettings(std::int32_t baud) {
  const bool ok = serial_->setBaudRate(baud) && serial_->setDataBits(QSerialPort::Data8) &&
                  serial_->setParity(QSerialPort::NoParity) &&
                  serial_->setStopBits(QSerialPort::OneStop) &&
                  serial_->setFlowControl(QSerialPort::NoFlowControl);
  if (!ok) return Failure{FailureKind::SettingsRefused, serial_->errorString().toStdString()};
  // Devices without modem lines (pseudo-terminals, some USB adapters)
  // refuse these; the link works without them.
  serial_->setDataTerminalReady(false);
  serial_->setRequestToSend(true);
  serial_->clearError();
  return std::nullopt;
}

void QtSerialTransport::Write(std::string_view bytes) {
  // Qt takes the whole text into its buffer while the device is open; a
  // refusal ends the link as a failed write, told like any other.
  if (serial_->write(bytes.data(), static_cast<qint64>(bytes.size())) !=
      static_cast<qint64>(bytes.size())) {
    listener_.Lost(LinkLoss::Kind::SerialDeviceGone,
                   {FailureKind::WriteFailed, serial_->errorString().toStdString()});
  }
}

void QtSerialTransport::Pull(std::size_t room, ReceiveQueue& queue) {
  const QByteArray bytes = serial_->read(static_cast<qint64>(room));
  queue.Append({bytes.constData(), static_cast<std::size_t>(bytes.size())});
}

}  // namespace zmt
