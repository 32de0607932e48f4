#pragma once
// Cuts the byte stream a console sends into the two kinds of message it
// knows: the service request (the access code followed by one raw address
// byte) and commands (":" code parameter ";", printable ASCII, no line end).
//
// The two cannot be told apart by their first byte: the address byte may be
// ":" or ";", and a wrong code may be anything. So the access code is watched
// for as a sync word over every byte, whatever else is going on, and the byte
// after it is always the address; a ":" starts a command afresh, a ";" ends
// it, and a byte no command can hold drops it. Only the last few bytes and
// one command's worth of text are kept, and the frames do not depend on how
// the stream was split.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zmtsim {

struct Frame {
  enum class Kind : std::uint8_t {
    Request,  // the access code, then this address byte
    Command,  // the text from ":" to ";", both included
    TooLong,  // a ":" ... ";" longer than kMaxCommand; `ignored` holds its length
    Ignored,  // `ignored` bytes that belong to no message
  };
  Kind kind = Kind::Ignored;
  std::uint8_t address = 0;
  std::string text;
  std::size_t ignored = 0;

  bool operator==(const Frame&) const = default;
};

class InputFramer {
 public:
  static constexpr std::size_t kMaxCommand = 32;

  // `accessCode` must not be empty.
  explicit InputFramer(std::string accessCode);

  // Appends the frames that `bytes` complete to `out`. Noise is reported as
  // an Ignored frame just before the next message, so the frames are the
  // same however the stream is cut into calls.
  void Feed(std::string_view bytes, std::vector<Frame>& out);

  // Reports, as one Ignored frame, the noise received so far that can no
  // longer become part of a message (for watching a peer that went quiet).
  void FlushIgnored(std::vector<Frame>& out);

  // Forgets everything partial (a new connection starts clean).
  void Reset();

 private:
  enum class State : std::uint8_t { Idle, InCommand, Address };

  void Byte(char byte, std::vector<Frame>& out);
  bool CodeEndsHere(char byte);
  std::size_t PartialCode() const;
  void Emit(Frame frame, std::uint64_t start, std::vector<Frame>& out);

  std::string code_;
  std::string window_;  // the last bytes since the previous frame, at most the code's length
  State state_ = State::Idle;
  std::string command_;             // at most kMaxCommand bytes of the running command
  std::uint64_t offset_ = 0;        // bytes consumed
  std::uint64_t commandStart_ = 0;  // offset of the running command's ":"
  std::uint64_t reported_ = 0;      // offset up to which every byte is accounted for
};

}  // namespace zmtsim
