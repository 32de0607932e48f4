#include "link/telnet_codec.h"

#include <libtelnet.h>

namespace zmt {
namespace {

// What we do ourselves (us) and what we let the peer do (him).
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_TTYPE, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WONT, TELNET_DO},
    {-1, 0, 0},
};

}  // namespace

TelnetCodec::TelnetCodec(Sink toNetwork, Sink toApplication)
    : toNetwork_(std::move(toNetwork)), toApplication_(std::move(toApplication)) {
  telnet_ = telnet_init(kOptions, &TelnetCodec::OnEvent, 0, this);
}

TelnetCodec::~TelnetCodec() { telnet_free(telnet_); }

void TelnetCodec::Send(std::string_view data) {
  if (localBinary_) {
    telnet_send(telnet_, data.data(), data.size());
    return;
  }
  std::string framed;
  framed.reserve(data.size() + 8);
  for (std::size_t i = 0; i < data.size(); ++i) {
    framed += data[i];
    if (data[i] == '\r' && (i + 1 == data.size() || data[i + 1] != '\n')) framed += '\0';
  }
  telnet_send(telnet_, framed.data(), framed.size());  // doubles every 0xFF
}

void TelnetCodec::Receive(std::string_view bytes) {
  telnet_recv(telnet_, bytes.data(), bytes.size());
}

void TelnetCodec::OnEvent(telnet_t*, telnet_event_t* event, void* self) {
  static_cast<TelnetCodec*>(self)->Handle(*event);
}

void TelnetCodec::Handle(telnet_event_t& event) {
  switch (event.type) {
    case TELNET_EV_DATA:
      DeliverData({event.data.buffer, event.data.size});
      break;
    case TELNET_EV_SEND:
      toNetwork_({event.data.buffer, event.data.size});
      break;
    case TELNET_EV_WILL:
      if (event.neg.telopt == TELNET_TELOPT_BINARY) remoteBinary_ = true;
      break;
    case TELNET_EV_WONT:
      if (event.neg.telopt == TELNET_TELOPT_BINARY) remoteBinary_ = false;
      break;
    case TELNET_EV_DO:
      if (event.neg.telopt == TELNET_TELOPT_BINARY) localBinary_ = true;
      break;
    case TELNET_EV_DONT:
      if (event.neg.telopt == TELNET_TELOPT_BINARY) localBinary_ = false;
      break;
    case TELNET_EV_TTYPE:
      if (event.ttype.cmd == TELNET_TTYPE_SEND) telnet_ttype_is(telnet_, kTerminalType);
      break;
    default:
      break;  // other commands and libtelnet's warnings carry nothing for us
  }
}

void TelnetCodec::DeliverData(std::string_view data) {
  if (remoteBinary_) {
    lastWasCr_ = false;
    toApplication_(data);
    return;
  }
  std::string out;
  out.reserve(data.size());
  for (char byte : data) {
    if (lastWasCr_ && byte == '\0') {
      lastWasCr_ = false;
      continue;
    }
    lastWasCr_ = byte == '\r';
    out += byte;
  }
  if (!out.empty()) toApplication_(out);
}

}  // namespace zmt
