#pragma once
// The run's records on their way out: one that carries an answer line waits
// until every byte of the line is known to be, or not to be, part of the
// access code (a device that echoes the service request sends it back), and
// goes out with those bytes masked; the records behind it wait with it, so
// the order holds. A line's bytes are known at once unless the code holds
// CR LF and the line's end may begin an occurrence; then they wait for the
// next bytes or the run's end.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "core/console_state.h"
#include "protocol/access_code_mask.h"
#include "record/record.h"

namespace zmt {

class MaskedRecords {
 public:
  using Sink = std::function<void(const Record&)>;
  MaskedRecords(const AccessCode& code, Sink sink);

  // Fed by the run's reader (TakeReceived) with every byte kept.
  AccessCodeMask& Mask() { return mask_; }
  // The stream position of the line the next records are made from;
  // nothing outside a line's handling.
  void SetLine(std::optional<std::uint64_t> at) { lineAt_ = at; }

  void Put(Record record);
  // After new bytes: what is known goes out. Marks before `keepFrom` (where
  // the reader's buffer begins) and before the oldest waiting line go.
  void Release(std::uint64_t keepFrom);
  // No more bytes come: everything goes out.
  void End();

 private:
  struct Held {
    Record record;
    std::optional<std::uint64_t> lineAt;
  };
  bool Known(const Held& held) const;
  void Send(Held& held);

  AccessCodeMask mask_;
  Sink sink_;
  std::optional<std::uint64_t> lineAt_;
  std::deque<Held> held_;
};

}  // namespace zmt
