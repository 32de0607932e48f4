#pragma once
// The clauses of core/port.h that a test can drive from the device's end of
// the link, each written once and run against every transport: the port in
// memory (unit/headless_port_test.cpp) and Qt's over a pseudo-terminal and
// a loopback TCP connection (qt/port_test.cpp). A clause runs only on the
// links it holds for: its `applies` says which.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/port.h"
#include "core/texts.h"
#include "link/receive_queue.h"

namespace zmt::test_support {

// One transport of one toolkit: makes ports, and plays the device at the
// other end of their link.
// What decides which clauses hold for a transport.
struct LinkKind {
  const char* name;
  DeviceLayer layer;
  // Whether the device can be linked again after it ended the link (a TCP
  // peer accepts again; a pseudo-terminal's device is gone for good).
  bool comesBackAfterItsEnd;
};

class PortMaker {
 public:
  virtual ~PortMaker() = default;
  virtual LinkKind Kind() const = 0;

  // A closed port set for the device, living as long as the maker unless
  // the clause lets it go. On serial, COM1 and COM2 name two devices and
  // COM9 names none; on TCP, Address() and PortName() reach the peer.
  virtual std::unique_ptr<Port> NewPort() = 0;
  virtual std::string Address() const = 0;
  virtual std::string PortName() const = 0;
  // Opens `port` and waits until the device has the link; false when it
  // never came. After the port has opened again by itself (a handler's
  // SetOpen), AcceptAgain waits for the device's end of the new link.
  virtual bool Connect(Port& port) = 0;
  virtual bool AcceptAgain() = 0;
  // Which device the calls below play, by the COM number that names it
  // (serial; TCP has one).
  virtual void UseDevice(int comNumber) = 0;
  // The device sends bytes, as the console is to read them.
  virtual void Send(const std::string& bytes) = 0;
  // What the console wrote to the device, as written, once `count` bytes
  // came (or the wait gave up).
  virtual std::string Received(std::size_t count) = 0;
  // The device ends the link: the peer closes the connection, the serial
  // device vanishes. Comes after whatever it sent before.
  virtual void End() = 0;
  // How many links the port has opened, and how many of them the console
  // closed, where the device's end can count them (nullopt elsewhere).
  virtual std::optional<int> Opens() const = 0;
  virtual std::optional<int> Closes() const = 0;

  // Runs the loop until `done` holds; false when it gave up.
  virtual bool RunUntil(const std::function<bool()>& done) = 0;
  // Runs the loop a little while: what was due by then has happened.
  virtual void Settle() = 0;
  // From inside a handler: a nested loop for a while, as a box runs one.
  virtual void RunNested() = 0;
};

struct PortClause {
  const char* name;
  bool (*applies)(const LinkKind& link);
  // What broke the clause; empty when it holds.
  std::string (*check)(PortMaker& make);
};

inline void PrintTo(const PortClause& clause, std::ostream* os) { *os << clause.name; }

namespace port_clauses {

inline bool Always(const LinkKind&) { return true; }
inline bool OnSerial(const LinkKind& link) { return link.layer == DeviceLayer::dlWin32; }
inline bool OnTcp(const LinkKind& link) { return link.layer == DeviceLayer::dlWinsock; }
inline bool WhereTheDeviceComesBack(const LinkKind& link) { return link.comesBackAfterItsEnd; }

inline std::string AllBytes() {
  std::string bytes(256, '\0');
  std::iota(bytes.begin(), bytes.end(), '\0');
  return bytes;
}

// Reads every byte each event offers (unless held) and remembers the counts.
struct Collector {
  std::string data;
  std::vector<int> counts;
  bool hold = false;
  Port::TriggerAvail Handler() {
    return [this](Port& cp, std::uint16_t count) {
      counts.push_back(count);
      if (hold) return;
      for (int i = 0; i < count; ++i) data += cp.ReadChar();
    };
  }
};

// Each report of a lost link, with how much the handler had read by then.
struct Losses {
  std::vector<LinkLoss> told;
  std::vector<std::size_t> after;
  Port::LinkLost Handler(const Collector& got) {
    return [this, &got](Port&, const LinkLoss& loss) {
      told.push_back(loss);
      after.push_back(got.data.size());
    };
  }
};

// A new port whose data and losses are watched.
struct Watched {
  std::unique_ptr<Port> port;
  Collector got;
  Losses losses;
  explicit Watched(PortMaker& make) : port(make.NewPort()) {
    port->SetOnTriggerAvail(got.Handler());
    port->SetOnLinkLost(losses.Handler(got));
  }
  Watched(const Watched&) = delete;
  Watched& operator=(const Watched&) = delete;
};

// "" when `count` matches what the device's end counted, or it counts none.
inline std::string Counted(const char* what, std::optional<int> counted, int count) {
  if (!counted || *counted == count) return "";
  return std::string(what) + " " + std::to_string(*counted) + ", not " + std::to_string(count);
}

// "" when `call` raises E, else what it did.
template <class E, class F>
std::string Raises(F call, const char* what) {
  try {
    call();
  } catch (const E&) {
    return "";
  }
  return std::string(what) + " raised nothing";
}

inline std::string WritingToAClosedPortRaisesAndSendsNothing(PortMaker& make) {
  auto port = make.NewPort();
  try {
    port->Write(":VER;");
  } catch (const PortNotOpenError& e) {
    const std::string expected = std::string("ie_NOpen - device not open\n") + texts::kPortNotOpen;
    return e.what() == expected ? "" : std::string("raised '") + e.what() + "'";
  }
  return "no error";
}

inline std::string WritesReachTheDeviceByteExact(PortMaker& make) {
  auto port = make.NewPort();
  if (!make.Connect(*port)) return "not linked";
  port->Write(AllBytes());
  port->Write("\r\n");
  const std::string got = make.Received(258);
  return got == AllBytes() + "\r\n" ? ""
                                    : "the device got " + std::to_string(got.size()) + " bytes";
}

inline std::string BytesFromTheDeviceReachTheHandlerInOrderHoweverSplit(PortMaker& make) {
  auto port = make.NewPort();
  Collector got;
  port->SetOnTriggerAvail(got.Handler());
  if (!make.Connect(*port)) return "not linked";
  std::string expected = AllBytes();
  make.Send(expected);
  if (!make.RunUntil([&] { return got.data.size() >= expected.size(); })) return "not all came";
  // The same again in pieces of every size up to 7, each read before the next.
  const std::string bytes = AllBytes();
  for (std::size_t at = 0, size = 1; at < bytes.size(); at += size, size = size % 7 + 1) {
    const std::string piece = bytes.substr(at, size);
    expected += piece;
    make.Send(piece);
    if (!make.RunUntil([&] { return got.data.size() >= expected.size(); })) return "a piece stuck";
  }
  if (got.data != expected) return "the bytes came changed or out of order";
  const int offered = std::accumulate(got.counts.begin(), got.counts.end(), 0);
  if (offered != static_cast<int>(expected.size())) {
    return "offered " + std::to_string(offered) + " bytes for " + std::to_string(expected.size());
  }
  return port->Open() ? "" : "the link closed";
}

// A flood the handler leaves unread waits, offered in bounded pieces and
// again only with new bytes; once the handler reads, all of it comes, in
// order, never more than a piece at once.
inline std::string BytesAreOfferedInBoundedPiecesAndUnreadOnesWaitForNewOnes(PortMaker& make) {
  Watched w(make);
  Collector& got = w.got;
  got.hold = true;
  if (!make.Connect(*w.port)) return "not linked";
  std::string data;
  for (int i = 0; i < 100000; ++i) data += static_cast<char>(i % 251);
  make.Send(data);
  const int piece = static_cast<int>(ReceiveQueue::kMaxOffer);
  const auto bounded = [&] {
    return std::all_of(got.counts.begin(), got.counts.end(), [&](int c) { return c <= piece; });
  };
  if (!make.RunUntil([&] { return !got.counts.empty() && got.counts.back() == piece; })) {
    return "no whole piece was offered";
  }
  make.Settle();
  const std::size_t offers = got.counts.size();
  make.Settle();
  if (got.counts.size() != offers) return "offered again without new bytes";
  if (!bounded()) return "an offer above the bound while held";
  got.hold = false;
  got.counts.clear();
  make.Send("!");
  if (!make.RunUntil([&] { return got.data.size() >= data.size() + 1; })) {
    return std::to_string(got.data.size()) + " bytes came";
  }
  if (got.data != data + "!") return "the bytes came changed or out of order";
  if (got.counts.front() != piece) return "the first offer was not a whole piece";
  if (!bounded()) return "an offer above the bound";
  const int offered = std::accumulate(got.counts.begin(), got.counts.end(), 0);
  return offered == static_cast<int>(data.size()) + 1 ? "" : "offered " + std::to_string(offered);
}

inline std::string AnAddressOrPortChangedWhileOpenRaisesAndKeepsTheLink(PortMaker& make) {
  using Setter = void (Port::*)(const std::string&);
  struct Setting {
    const char* name;
    Setter set;
    std::string kept;
  };
  for (const Setting& s : {Setting{"address", &Port::SetWsAddress, make.Address()},
                           Setting{"port", &Port::SetWsPort, make.PortName()}}) {
    auto port = make.NewPort();
    if (!make.Connect(*port)) return "not linked";
    const std::string name = s.name;
    port->SetDeviceLayer(DeviceLayer::dlWin32);  // ignored while open
    if (port->GetDeviceLayer() != DeviceLayer::dlWinsock) return "the layer changed while open";
    try {
      ((*port).*s.set)(name == "address" ? "127.0.0.2" : "1");
      return "changing the " + name + " while open raised nothing";
    } catch (const PortOpenError& e) {
      if (e.Kind() != FailureKind::ChangedWhileOpen) return "the " + name + " raised another kind";
    }
    if (!port->Open()) return "the " + name + "'s change closed the link";
    try {
      ((*port).*s.set)(s.kept);  // the same value is no change
    } catch (const PortOpenError&) {
      return "the same " + name + " raised";
    }
    port->Write("x");
    if (make.Received(1) != "x") return "the link did not carry on after the " + name;
    port->SetOpen(false);
    try {
      ((*port).*s.set)("elsewhere");  // closed: kept for the next open
    } catch (const PortOpenError&) {
      return "the " + name + " raised while closed";
    }
  }
  return "";
}

inline std::string ANewComNumberWhileOpenReopensOnTheNewDevice(PortMaker& make) {
  Watched w(make);
  Port& port = *w.port;
  Losses& losses = w.losses;
  if (!make.Connect(port)) return "not linked";
  port.SetComNumber(1);  // the same number: the link stays as it is
  if (auto broken = Counted("opens", make.Opens(), 1); !broken.empty()) return broken;
  port.SetComNumber(2);
  if (!port.Open()) return "closed after the new number";
  if (auto broken = Counted("closes", make.Closes(), 1); !broken.empty()) return broken;
  if (auto broken = Counted("opens", make.Opens(), 2); !broken.empty()) return broken;
  port.Write("x");
  make.UseDevice(2);
  if (make.Received(1) != "x") return "the new device got nothing";
  make.End();
  if (!make.RunUntil([&] { return !losses.told.empty(); })) return "the new device's end untold";
  // Named by its number, as the operator's texts give it.
  const std::string& told = losses.told[0].description;
  return told.find("(COM 2)") != std::string::npos ? "" : "the loss named: " + told;
}

inline std::string AComNumberNamingNoDeviceClosesAndRaises(PortMaker& make) {
  auto port = make.NewPort();
  if (!make.Connect(*port)) return "not linked";
  if (auto broken = Raises<PortOpenError>([&] { port->SetComNumber(9); }, "COM9");
      !broken.empty()) {
    return broken;
  }
  return port->Open() ? "still open" : "";
}

inline std::string AnEndedLinkIsToldOnceAndClosesThePort(PortMaker& make) {
  Watched w(make);
  Port& port = *w.port;
  Losses& losses = w.losses;
  if (!make.Connect(port)) return "not linked";
  make.End();
  if (!make.RunUntil([&] { return !losses.told.empty(); })) return "the end was never told";
  if (port.Open()) return "told while still open";
  const auto expected = make.Kind().layer == DeviceLayer::dlWin32 ? LinkLoss::Kind::SerialDeviceGone
                                                                  : LinkLoss::Kind::TcpDropped;
  if (losses.told[0].kind != expected) return "told as another kind of loss";
  if (auto broken = Raises<PortNotOpenError>([&] { port.Write("x"); }, "a write after the end");
      !broken.empty()) {
    return broken;
  }
  make.Settle();
  return losses.told.size() == 1 ? "" : "told " + std::to_string(losses.told.size()) + " times";
}

// A device that sends a long answer and closes: every byte it sent before
// its close reaches the console, in order, and the loss is told once, after
// the last of them (the device's and the queue's bounded buffers were full
// when the close came).
inline std::string APeerThatEndsTheLinkIsToldAfterTheLastBytesItSent(PortMaker& make) {
  Watched w(make);
  Port& port = *w.port;
  Collector& got = w.got;
  Losses& losses = w.losses;
  if (!make.Connect(port)) return "not linked";
  std::string data;
  for (int i = 0; i < 400000; ++i) data += static_cast<char>('a' + i % 26);
  make.Send(data);
  make.End();
  if (!make.RunUntil([&] { return !losses.told.empty(); })) return "the end was never told";
  make.Settle();
  if (got.data.size() != data.size()) {
    return std::to_string(got.data.size()) + " of " + std::to_string(data.size()) + " bytes came";
  }
  if (got.data != data) return "the bytes came changed or out of order";
  if (losses.after != std::vector<std::size_t>{data.size()}) {
    return "told " + std::to_string(losses.after.size()) + " times, first after " +
           std::to_string(losses.after[0]) + " bytes";
  }
  return port.Open() ? "still open" : "";
}

// Bytes that wait when the operator closes are not the next link's, and
// the close is no loss to tell.
inline std::string AnOperatorsCloseTellsNothingAndDropsWhatWaits(PortMaker& make) {
  Watched w(make);
  Port& port = *w.port;
  Collector& got = w.got;
  Losses& losses = w.losses;
  got.hold = true;
  if (!make.Connect(port)) return "not linked";
  make.Send("abc");
  if (!make.RunUntil([&] { return !got.counts.empty(); })) return "nothing was offered";
  port.SetOpen(false);
  make.Settle();
  if (!losses.told.empty()) return "the close was told as a loss";
  got.hold = false;
  if (!make.Connect(port)) return "not linked again";
  make.Send("d");
  if (!make.RunUntil([&] { return !got.data.empty(); })) return "nothing came after the reopen";
  make.Settle();
  if (got.data != "d") return "the new link read '" + got.data + "'";
  return losses.told.empty() ? "" : "a loss was told";
}

// The operator closes a link that its peer has ended while what the peer
// sent is still being offered: the rest is dropped, and the end is no
// longer told.
inline std::string AnOperatorsCloseBeforeAnEndIsToldTellsNothing(PortMaker& make) {
  Watched w(make);
  Port& port = *w.port;
  Collector& got = w.got;
  Losses& losses = w.losses;
  std::size_t readWhenClosed = 0;
  port.SetOnTriggerAvail([&](Port& cp, std::uint16_t count) {
    for (int i = 0; i < count; ++i) got.data += cp.ReadChar();
    if (readWhenClosed == 0 && !cp.Open()) {
      cp.SetOpen(false);
      readWhenClosed = got.data.size();
    }
  });
  if (!make.Connect(port)) return "not linked";
  make.Send(std::string(400000, 'x'));
  make.End();
  if (!make.RunUntil([&] { return readWhenClosed != 0 || !losses.told.empty(); })) {
    return "the end never came";
  }
  if (readWhenClosed == 0) return "the end was told before it closed the link";
  make.Settle();
  if (!losses.told.empty()) return "the end was told after the operator's close";
  if (got.data.size() != readWhenClosed) return "bytes were offered after the close";
  return port.Open() ? "open" : "";
}

// The console may let go of a port whose link ended, from the report of the
// end itself.
inline std::string ALossHandlerMayFreeThePort(PortMaker& make) {
  auto port = make.NewPort();
  Collector got;
  port->SetOnTriggerAvail(got.Handler());
  int told = 0;
  port->SetOnLinkLost([&](Port&, const LinkLoss&) {
    ++told;
    port.reset();
  });
  if (!make.Connect(*port)) return "not linked";
  make.Send("ab");
  // A serial device that vanishes takes what it held with it: there they
  // are read first; a TCP peer closes right after them.
  if (!OnTcp(make.Kind()) && !make.RunUntil([&] { return got.data == "ab"; }))
    return "nothing came";
  make.End();
  if (!make.RunUntil([&] { return !port; })) return "the port was not let go";
  make.Settle();  // what the ended link left for the loop
  if (told != 1) return "told " + std::to_string(told) + " times";
  return got.data == "ab" ? "" : "read '" + got.data + "'";
}

inline std::string ALossHandlerMayOpenTheLinkAgain(PortMaker& make) {
  auto port = make.NewPort();
  Collector got;
  port->SetOnTriggerAvail(got.Handler());
  int told = 0;
  port->SetOnLinkLost([&](Port& cp, const LinkLoss&) {
    ++told;
    cp.SetOpen(true);
  });
  if (!make.Connect(*port)) return "not linked";
  make.End();
  if (!make.RunUntil([&] { return told > 0; })) return "the end was never told";
  if (!port->Open() || !make.AcceptAgain()) return "not linked again";
  make.Send("again");
  if (!make.RunUntil([&] { return got.data == "again"; })) return "read '" + got.data + "'";
  if (auto broken = Counted("opens", make.Opens(), 2); !broken.empty()) return broken;
  make.Settle();
  return told == 1 ? "" : "told " + std::to_string(told) + " times";
}

// A data handler that replaces the link it was called from, then opens a
// box: the ended device is still inside its own signal, and the box's loop
// must not free it beneath that signal.
inline std::string ADataHandlerMayReplaceItsLinkAndOpenABox(PortMaker& make) {
  auto port = make.NewPort();
  std::string data;
  port->SetOnTriggerAvail([&](Port& cp, std::uint16_t count) {
    for (int i = 0; i < count; ++i) data += cp.ReadChar();
    if (data != "a") return;
    cp.SetOpen(false);
    cp.SetOpen(true);
    make.RunNested();
  });
  if (!make.Connect(*port)) return "not linked";
  make.Send("a");
  if (!make.RunUntil([&] { return data == "a"; })) return "read '" + data + "'";
  if (!make.AcceptAgain()) return "not linked again";
  make.Send("b");
  if (!make.RunUntil([&] { return data == "ab"; })) return "read '" + data + "'";
  if (!port->Open()) return "closed";
  if (auto broken = Counted("opens", make.Opens(), 2); !broken.empty()) return broken;
  return Counted("closes", make.Closes(), 1);
}

}  // namespace port_clauses

inline const std::vector<PortClause>& PortClauses() {
  using namespace port_clauses;
  static const std::vector<PortClause> clauses{
      {"WritingToAClosedPortRaisesAndSendsNothing", Always,
       WritingToAClosedPortRaisesAndSendsNothing},
      {"WritesReachTheDeviceByteExact", Always, WritesReachTheDeviceByteExact},
      {"BytesFromTheDeviceReachTheHandlerInOrderHoweverSplit", Always,
       BytesFromTheDeviceReachTheHandlerInOrderHoweverSplit},
      {"BytesAreOfferedInBoundedPiecesAndUnreadOnesWaitForNewOnes", Always,
       BytesAreOfferedInBoundedPiecesAndUnreadOnesWaitForNewOnes},
      {"AnAddressOrPortChangedWhileOpenRaisesAndKeepsTheLink", OnTcp,
       AnAddressOrPortChangedWhileOpenRaisesAndKeepsTheLink},
      {"ANewComNumberWhileOpenReopensOnTheNewDevice", OnSerial,
       ANewComNumberWhileOpenReopensOnTheNewDevice},
      {"AComNumberNamingNoDeviceClosesAndRaises", OnSerial,
       AComNumberNamingNoDeviceClosesAndRaises},
      {"AnEndedLinkIsToldOnceAndClosesThePort", Always, AnEndedLinkIsToldOnceAndClosesThePort},
      // A serial device that vanishes takes what it held with it.
      {"APeerThatEndsTheLinkIsToldAfterTheLastBytesItSent", OnTcp,
       APeerThatEndsTheLinkIsToldAfterTheLastBytesItSent},
      {"AnOperatorsCloseTellsNothingAndDropsWhatWaits", Always,
       AnOperatorsCloseTellsNothingAndDropsWhatWaits},
      // A vanished device's end has nothing left to offer before it is told.
      {"AnOperatorsCloseBeforeAnEndIsToldTellsNothing", OnTcp,
       AnOperatorsCloseBeforeAnEndIsToldTellsNothing},
      {"ALossHandlerMayFreeThePort", Always, ALossHandlerMayFreeThePort},
      {"ALossHandlerMayOpenTheLinkAgain", WhereTheDeviceComesBack, ALossHandlerMayOpenTheLinkAgain},
      {"ADataHandlerMayReplaceItsLinkAndOpenABox", Always,
       ADataHandlerMayReplaceItsLinkAndOpenABox},
  };
  return clauses;
}

// The clauses that hold for `link`.
inline std::vector<PortClause> PortClausesFor(const LinkKind& link) {
  std::vector<PortClause> holding;
  for (const PortClause& clause : PortClauses()) {
    if (clause.applies(link)) holding.push_back(clause);
  }
  return holding;
}

}  // namespace zmt::test_support
