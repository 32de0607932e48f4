#include "session/observed_port.h"

#include <algorithm>
#include <exception>

#include "protocol/answer_lines.h"

namespace zmt {

ObservedPort::ObservedPort(Port& inner, const SessionObservers& observers,
                           AccessCodeSource accessCode, SerialPath serialPath)
    : inner_(inner),
      observers_(observers),
      accessCode_(std::move(accessCode)),
      serialPath_(std::move(serialPath)) {}

void ObservedPort::SetComNumber(int comNumber) {
  inner_.SetComNumber(comNumber);
  comNumber_ = comNumber;
}

void ObservedPort::SetWsAddress(const std::string& address) {
  inner_.SetWsAddress(address);
  address_ = address;
}

void ObservedPort::SetWsPort(const std::string& port) {
  inner_.SetWsPort(port);
  tcpPort_ = port;
}

std::string ObservedPort::Device() const {
  if (inner_.GetDeviceLayer() == DeviceLayer::dlWinsock) {
    const bool ipv6 = address_.find(':') != std::string::npos;
    return "tcp:" + (ipv6 ? "[" + address_ + "]" : address_) + ":" + tcpPort_;
  }
  const std::string path = serialPath_ ? serialPath_(comNumber_) : "";
  return "serial:" + (path.empty() ? "COM" + std::to_string(comNumber_) : path);
}

void ObservedPort::SetOpen(bool open) {
  const bool was = inner_.Open();
  if (!open) {
    inner_.SetOpen(false);
    if (was && !inner_.Open()) {
      observers_.Tell([&](SessionObserver& o) { o.OnLinkEnded(Device(), LinkEnd::Operator, ""); });
    }
    return;
  }
  try {
    inner_.SetOpen(true);
  } catch (const std::exception& error) {
    const std::string why = error.what();
    observers_.Tell([&](SessionObserver& o) { o.OnLinkEnded(Device(), LinkEnd::Failed, why); });
    throw;
  }
  if (!was && inner_.Open()) {
    observers_.Tell([&](SessionObserver& o) { o.OnLinkOpened(Device()); });
  }
}

void ObservedPort::Write(std::string_view bytes) {
  inner_.Write(bytes);
  // The request is the access code and the address byte: only the address
  // leaves this function.
  const auto code = accessCode_ ? accessCode_() : std::nullopt;
  if (code && bytes.size() == code->size() + 1 &&
      std::equal(code->begin(), code->end(), bytes.begin(),
                 [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); })) {
    const auto address = static_cast<std::uint8_t>(bytes.back());
    observers_.Tell([&](SessionObserver& o) { o.OnServiceRequest(address); });
    return;
  }
  const std::string text(bytes);
  observers_.Tell([&](SessionObserver& o) { o.OnWritten(text); });
}

char ObservedPort::ReadChar() {
  const char c = inner_.ReadChar();
  read_.push_back(c);
  return c;
}

std::size_t ObservedPort::ReadInto(std::string& into, std::size_t count) {
  const std::size_t from = into.size();
  const std::size_t got = inner_.ReadInto(into, count);
  read_.append(into, from, std::string::npos);
  return got;
}

void ObservedPort::TellLines() {
  const std::size_t from = rx_.size();
  rx_ += read_;
  read_.clear();
  KeepReceived(rx_, from);
  LineCutter cutter(rx_);
  while (const auto line = cutter.Next()) {
    const std::string raw(*line);
    observers_.Tell([&](SessionObserver& o) { o.OnAnswerLine(raw); });
  }
}

void ObservedPort::SetOnTriggerAvail(TriggerAvail handler) {
  if (!handler) {
    inner_.SetOnTriggerAvail(nullptr);
    return;
  }
  inner_.SetOnTriggerAvail([this, handler = std::move(handler)](Port&, std::uint16_t count) {
    // The lines are told once the handler has shown them, also when it
    // raised for one of them: the reader handled every line all the same.
    try {
      handler(*this, count);
    } catch (...) {
      TellLines();
      throw;
    }
    TellLines();
  });
}

void ObservedPort::SetOnLinkLost(LinkLost handler) {
  inner_.SetOnLinkLost([this, handler = std::move(handler)](Port&, const LinkLoss& loss) {
    observers_.Tell(
        [&](SessionObserver& o) { o.OnLinkEnded(Device(), LinkEnd::Lost, loss.description); });
    if (handler) handler(*this, loss);
  });
}

}  // namespace zmt
