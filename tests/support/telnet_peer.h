#pragma once
// A TCP peer on 127.0.0.1 standing in for the telnet device.
#include <sys/socket.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <string>

namespace zmt::test_support {

class TelnetPeer {
 public:
  // receiveBuffer: the kernel's receive buffer for the connections it
  // accepts, in bytes (0: the system's). Set on the listening socket, as the
  // window scale is agreed in the handshake.
  explicit TelnetPeer(int receiveBuffer = 0) {
    if (!server_.listen(QHostAddress::LocalHost, 0)) qFatal("listen failed");
    if (receiveBuffer > 0 && ::setsockopt(static_cast<int>(server_.socketDescriptor()), SOL_SOCKET,
                                          SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer) != 0) {
      qFatal("SO_RCVBUF refused");
    }
  }
  std::string Port() const { return std::to_string(server_.serverPort()); }
  int Connections() const { return connections_; }

  // Waits for the console's connection.
  bool Accept() {
    if (!QTest::qWaitFor([&] { return server_.hasPendingConnections(); }, 5000)) return false;
    socket_ = server_.nextPendingConnection();
    ++connections_;
    return socket_ != nullptr;
  }
  void Send(const std::string& bytes) {
    socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
    socket_->flush();
  }
  // What arrived so far, once at least count bytes did (or five seconds passed).
  std::string Received(std::size_t count) {
    (void)QTest::qWaitFor([&] { return ReadNow().size() >= count; }, 5000);
    return received_;
  }
  // What arrived so far, without waiting.
  const std::string& ReadNow() {
    received_ += socket_->readAll().toStdString();
    return received_;
  }
  // A hung device: Qt takes at most one more byte from the kernel, so the
  // kernel's buffers on both sides fill up.
  void StopReading() { socket_->setReadBufferSize(1); }
  void ResumeReading() { socket_->setReadBufferSize(0); }
  void Clear() { received_.clear(); }
  bool Connected() const { return socket_->state() == QAbstractSocket::ConnectedState; }
  void Disconnect() { socket_->disconnectFromHost(); }
  // Drops the connection with a reset (RST) instead of an orderly close.
  void Reset() {
    const linger hard{1, 0};
    ::setsockopt(static_cast<int>(socket_->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard,
                 sizeof hard);
    socket_->abort();
  }

 private:
  QTcpServer server_;
  QTcpSocket* socket_ = nullptr;
  std::string received_;
  int connections_ = 0;
};

}  // namespace zmt::test_support
