#pragma once
// A TCP client connection (QTcpSocket) with telnet framing. The link counts
// as open from the moment it is asked for: a host name is looked up and the
// connection comes up meanwhile, and what is written before then waits. A
// connect that fails in any way, or is not answered within kConnectWaitMs,
// ends the link as not opened.
#include <QHostInfo>
#include <QPointer>
#include <QTcpSocket>
#include <memory>
#include <optional>
#include <string>

#include "link/port_transport.h"
#include "link/telnet_codec.h"

namespace zmt {

class QtTcpTransport final : public TcpTransport {
 public:
  // The socket is a child of `owner`, which frees it at the latest.
  QtTcpTransport(Listener& listener, QObject& owner);
  ~QtTcpTransport() override;
  QtTcpTransport(const QtTcpTransport&) = delete;
  QtTcpTransport& operator=(const QtTcpTransport&) = delete;

  // Starts connecting to `address` (a literal or a host name) at `port`
  // (a number or a service name).
  std::optional<Failure> Open(const std::string& address, const std::string& port) override;

  void Write(std::string_view bytes) override;
  void Pull(std::size_t room, ReceiveQueue& queue) override;
  void Close() override;

 private:
  void ConnectTo(const QHostInfo& info, int port);
  // Starts the connect and its bounded wait (kConnectWaitMs).
  void Connect(const QHostAddress& address, int port);
  void OnError(QAbstractSocket::SocketError error);
  void SendToNetwork(std::string_view bytes);

  Listener& listener_;
  // Freed with deleteLater when the transport is; gone already when its
  // owner went first.
  QPointer<QTcpSocket> socket_;
  TelnetCodec telnet_;
  bool connected_ = false;
  bool startingConnect_ = false;  // inside connectToHost
  std::string waitingOut_;        // written before the connection is up
  // A lookup outlives the transport that asked for it (see Open).
  std::shared_ptr<QtTcpTransport*> self_ = std::make_shared<QtTcpTransport*>(this);
};

}  // namespace zmt
