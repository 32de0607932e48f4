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
    TellLines(true);
  } catch (...) {
  }
  if (setOnTriggerAvail_) inner_.SetOnTriggerAvail(nullptr);
  if (setOnLinkLost_) inner_.SetOnLinkLost(nullptr);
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
      TellLinkEnded(LinkEnd::Operator, "");
    }
    return;
  }
  try {
    inner_.SetOpen(true);
  } catch (const std::exception& error) {
    const std::string why = error.what();
    TellLinkEnded(LinkEnd::Failed, why);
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
  MaskFromHere();
  return c;
}

std::size_t ObservedPort::ReadInto(std::string& into, std::size_t count) {
  const std::size_t from = into.size();
  const std::size_t got = inner_.ReadInto(into, count);
  read_.append(into, from, std::string::npos);
  MaskFromHere();
  return got;
}

void ObservedPort::MaskFromHere() {
  if (mask_ || read_.empty()) return;
  const auto code = accessCode_ ? accessCode_() : std::nullopt;
  mask_ = std::make_unique<AccessCodeMask>(code.value_or(AccessCode{}));
}

void ObservedPort::TellLines(bool end) {
  if (!mask_) return;  // nothing was ever read
  const std::size_t from = rx_.size();
  rx_ += read_;
  read_.clear();
  KeepReceived(rx_, from, mask_.get());
  {
    LineCutter cutter(rx_);
    while (const auto line = cutter.Next()) {
      const std::uint64_t at =
          mask_->Received() - rx_.size() + static_cast<std::uint64_t>(line->data() - rx_.data());
      held_.push_back({std::string(*line), at});
    }
  }
  if (end) mask_->End();
  // Every line whose bytes are all decided goes now; only those within the
  // undecided tail (less than the code's length) wait, so at most a few.
  std::vector<ReceivedLine> lines;
  while (!held_.empty() && held_.front().at + held_.front().raw.size() <= mask_->Decided()) {
    HeldLine& held = held_.front();
    ReceivedLine line{std::move(held.raw), {}};
    if (mask_->AnyMarked(held.at, line.raw.size())) {
      line.masked = mask_->Marks(held.at, line.raw.size());
    }
    lines.push_back(std::move(line));
    held_.pop_front();
  }
  if (!lines.empty()) {
    const bool more = !held_.empty();
    observers_.Tell([&](SessionObserver& o) { o.OnAnswerLines(lines, more); });
  }
  std::uint64_t keepFrom = mask_->Received() - rx_.size();
  if (!held_.empty()) keepFrom = std::min(keepFrom, held_.front().at);
  mask_->Forget(keepFrom);
}

void ObservedPort::TellLinkEnded(LinkEnd why, const std::string& detail) {
  // The lines of this link are its own: they go before its end is told,
  // and never after the next link's open.
  TellLines(true);
  observers_.Tell([&](SessionObserver& o) { o.OnLinkEnded(Device(), why, detail); });
}

void ObservedPort::SetOnTriggerAvail(TriggerAvail handler) {
  setOnTriggerAvail_ = handler != nullptr;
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
      TellLines(false);
      throw;
    }
    TellLines(false);
  });
}

void ObservedPort::SetOnLinkLost(LinkLost handler) {
  // Set also without a handler: the record sees every end of the link.
  setOnLinkLost_ = true;
  inner_.SetOnLinkLost([this, handler = std::move(handler)](Port&, const LinkLoss& loss) {
    TellLinkEnded(LinkEnd::Lost, loss.description);
    if (handler) handler(*this, loss);
  });
}

}  // namespace zmt
