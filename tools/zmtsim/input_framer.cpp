#include "input_framer.h"

#include <algorithm>
#include <utility>

namespace zmtsim {
namespace {

bool Printable(char byte) { return byte >= 0x20 && byte <= 0x7E; }

}  // namespace

InputFramer::InputFramer(std::string accessCode) : code_(std::move(accessCode)) {
  window_.reserve(code_.size() + 1);
}

void InputFramer::Reset() {
  window_.clear();
  state_ = State::Idle;
  command_.clear();
  offset_ = commandStart_ = reported_ = 0;
}

void InputFramer::Feed(std::string_view bytes, std::vector<Frame>& out) {
  for (char byte : bytes) {
    Byte(byte, out);
    ++offset_;
  }
}

bool InputFramer::CodeEndsHere(char byte) {
  window_ += byte;
  if (window_.size() > code_.size()) window_.erase(0, 1);
  return window_ == code_;
}

void InputFramer::Emit(Frame frame, std::uint64_t start, std::vector<Frame>& out) {
  if (start > reported_) {
    Frame noise;
    noise.ignored = static_cast<std::size_t>(start - reported_);
    out.push_back(std::move(noise));
  }
  out.push_back(std::move(frame));
  reported_ = offset_ + 1;  // the current byte ends the frame
  window_.clear();          // a code never borrows bytes from the message before it
}

void InputFramer::Byte(char byte, std::vector<Frame>& out) {
  if (state_ == State::Address) {
    Frame request;
    request.kind = Frame::Kind::Request;
    request.address = static_cast<std::uint8_t>(byte);
    state_ = State::Idle;
    Emit(std::move(request), offset_ - code_.size(), out);
    return;
  }
  // The code wins over a command in progress: a console that sends a
  // request means it, and the command bytes before it were noise.
  if (CodeEndsHere(byte)) {
    state_ = State::Address;
    command_.clear();
    return;
  }
  if (byte == ':') {
    state_ = State::InCommand;
    commandStart_ = offset_;
    command_.assign(1, byte);
    return;
  }
  if (state_ != State::InCommand) return;
  if (!Printable(byte)) {
    state_ = State::Idle;  // not a command after all; accounted as noise later
    command_.clear();
    return;
  }
  const std::uint64_t length = offset_ - commandStart_ + 1;
  if (command_.size() < kMaxCommand) command_ += byte;
  if (byte != ';') return;
  state_ = State::Idle;
  Frame frame;
  if (length > kMaxCommand) {
    frame.kind = Frame::Kind::TooLong;
    frame.ignored = static_cast<std::size_t>(length);
  } else {
    frame.kind = Frame::Kind::Command;
    frame.text = std::move(command_);
  }
  command_.clear();
  Emit(std::move(frame), commandStart_, out);
}

std::size_t InputFramer::PartialCode() const {
  // The longest end of the window that could still grow into the code.
  for (std::size_t n = std::min(window_.size(), code_.size() - 1); n > 0; --n) {
    if (window_.compare(window_.size() - n, n, code_, 0, n) == 0) return n;
  }
  return 0;
}

void InputFramer::FlushIgnored(std::vector<Frame>& out) {
  std::uint64_t held = PartialCode();
  if (state_ == State::Address) held = code_.size();
  if (state_ == State::InCommand) held = std::max(held, offset_ - commandStart_);
  const std::uint64_t settled = offset_ - held;
  if (settled <= reported_) return;
  Frame noise;
  noise.ignored = static_cast<std::size_t>(settled - reported_);
  out.push_back(std::move(noise));
  reported_ = settled;
}

}  // namespace zmtsim
