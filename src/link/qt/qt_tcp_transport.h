#pragma once
// A TCP client connection (QTcpSocket) with telnet framing. The link counts
// as open from the moment it is asked for: a host name is looked up and the
// connection comes up meanwhile, and what is written before then waits. A
// connect that fails in any way, or is not answered within kConnectWaitMs,
// ends the link as not opened.
#include <QHostInfo>
#include <QTcpSocket>
#include <memory>
#include <optional>
#include <string>

#include "link/qt/qt_transport.h"
#include "link/telnet_codec.h"

namespace zmt {

class QtTcpTransport final : public QtTransport {
 public:
  // The socket is a child of `owner`, which frees it at the latest.
  QtTcpTransport(Listener& listener, QObject& owner);
  ~QtTcpTransport() override;
  QtTcpTransport(const QtTcpTransport&) = delete;
  QtTcpTransport& operator=(const QtTcpTransport&) = delete;

  // Starts connecting to `address` (a literal or a host name) at `port`.
  void Open(const std::string& address, int port);

  void Write(std::string_view bytes) override;
  void Pull(std::size_t room, ReceiveQueue& queue) override;

 private:
  void ConnectTo(const QHostInfo& info, int port);
  // Starts the connect and its bounded wait (kConnectWaitMs).
  void Connect(const QHostAddress& address, int port);
  void OnError(QAbstractSocket::SocketError error);
  void SendToNetwork(std::string_view bytes);

  Listener& listener_;
  // Closed with deleteLater: the socket may be dropped from inside one of
  // its own signals.
  QTcpSocket* socket_;
  TelnetCodec telnet_;
  bool connected_ = false;
  bool startingConnect_ = false;  // inside connectToHost
  std::string waitingOut_;        // written before the connection is up
  // A lookup outlives the transport that asked for it (see Open).
  std::shared_ptr<QtTcpTransport*> self_ = std::make_shared<QtTcpTransport*>(this);
};

}  // namespace zmt
