#pragma once
// How received bytes become answer lines, for every reader of the device:
// byte 0 never reaches a line, a line ends at CR LF (a lone CR or LF is an
// ordinary character), and a run that never ends in CR LF is dropped once it
// passes the cap, so a device that never ends a line holds at most
// kRxBufferCap bytes of memory.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/port.h"

namespace zmt {

class AccessCodeMask;

inline constexpr std::size_t kRxBufferCap = 4096;

// Reads `count` characters from `cp` onto the end of `rx`, drops byte 0,
// then applies the cap. True when the cap emptied the buffer: the line it
// held is lost, and the next line end ends what was left of it. A record's
// reader hands its `mask` the kept bytes before the cap may drop them: `rx`
// is then always the end of what the mask was fed, so rx[i] is stream
// position mask.Received() - rx.size() + i.
bool TakeReceived(std::string& rx, Port& cp, std::uint16_t count, AccessCodeMask* mask = nullptr);
// The same rule for bytes already appended to `rx` from `from` on, so that a
// copy of the reader's buffer (the session record's) cuts the same lines.
bool KeepReceived(std::string& rx, std::size_t from, AccessCodeMask* mask = nullptr);

// Lines are cut by position and the buffer is shortened once, when the cutter
// goes (also when a handler raises), so an event of many lines costs what
// its bytes cost. Nothing else may read or change the buffer meanwhile.
class LineCutter {
 public:
  explicit LineCutter(std::string& rx) : rx_(rx) {}
  ~LineCutter() { rx_.erase(0, start_); }
  LineCutter(const LineCutter&) = delete;
  LineCutter& operator=(const LineCutter&) = delete;

  // The next complete line, without its CR LF; valid until the next call.
  std::optional<std::string_view> Next();

 private:
  std::string& rx_;
  std::size_t start_ = 0;
};

}  // namespace zmt
