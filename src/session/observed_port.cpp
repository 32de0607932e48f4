#include "session/observed_port.h"

#include <algorithm>
#include <exception>

#include "core/errors.h"
#include "protocol/answer_lines.h"

namespace zmt {

ObservedPort::ObservedPort(Port& inner, const SessionObservers& observers,
                           AccessCodeSource accessCode, SerialPath serialPath)
    : inner_(inner),
      observers_(observers),
      accessCode_(std::move(accessCode)),
      serialPath_(std::move(serialPath)) {}

ObservedPort::~ObservedPort() {
  try {
    TellHeld(true);
  } catch (...) {
  }
}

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

bool ObservedPort::TellLines() {
  if (!mask_) {
    const auto code = accessCode_ ? accessCode_() : std::nullopt;
    mask_ = std::make_unique<AccessCodeMask>(code.value_or(AccessCode{}));
  }
  const std::size_t from = rx_.size();
  rx_ += read_;
  read_.clear();
  KeepReceived(rx_, from, mask_.get());
  bool masked = false;
  {
    LineCutter cutter(rx_);
    while (const auto line = cutter.Next()) {
      const std::uint64_t at =
          mask_->Received() - rx_.size() + static_cast<std::uint64_t>(line->data() - rx_.data());
      masked = masked || mask_->AnyMarked(at, line->size());
      held_.push_back({std::string(*line), at});
    }
  }
  TellHeld(false);
  return masked || !held_.empty();
}

void ObservedPort::TellHeld(bool end) {
  if (!mask_) return;
  if (end) mask_->End();
  std::uint64_t keepFrom = mask_->Received() - rx_.size();
  if (!held_.empty()) {
    const HeldLine& last = held_.back();
    // The lines of an event go out together, once the last is known: the
    // answer field's text may come from any of them.
    if (last.at + last.raw.size() > mask_->Decided()) {
      mask_->Forget(std::min(keepFrom, held_.front().at));
      return;
    }
    std::vector<ReceivedLine> lines;
    lines.reserve(held_.size());
    for (HeldLine& held : held_) {
      ReceivedLine line{std::move(held.raw), {}};
      if (mask_->AnyMarked(held.at, line.raw.size())) {
        line.masked = mask_->Marks(held.at, line.raw.size());
      }
      lines.push_back(std::move(line));
    }
    held_.clear();
    observers_.Tell([&](SessionObserver& o) { o.OnAnswerLines(lines); });
  }
  mask_->Forget(keepFrom);
}

void ObservedPort::SetOnTriggerAvail(TriggerAvail handler) {
  if (!handler) {
    inner_.SetOnTriggerAvail(nullptr);
    return;
  }
  inner_.SetOnTriggerAvail([this, handler = std::move(handler)](Port&, std::uint16_t count) {
    // The lines are told once the handler has shown them, also when it
    // raised for one of them: the reader handled every line all the same.
    // Its errors quote a line with the access code masked already.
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
