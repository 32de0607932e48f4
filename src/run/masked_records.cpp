#include "run/masked_records.h"

#include <algorithm>

#include "record/record_texts.h"

namespace zmt {

MaskedRecords::MaskedRecords(const AccessCode& code, Sink sink)
    : mask_(code), sink_(std::move(sink)) {}

bool MaskedRecords::Known(const Held& held) const {
  if (!held.lineAt || !held.record.raw) return true;
  return *held.lineAt + held.record.raw->size() <= mask_.Decided();
}

void MaskedRecords::Put(Record record) {
  const std::optional<std::uint64_t> at = record.raw ? lineAt_ : std::nullopt;
  Held held{std::move(record), at};
  if (held_.empty() && Known(held)) {
    Send(held);
    return;
  }
  held_.push_back(std::move(held));
}

void MaskedRecords::Release(std::uint64_t keepFrom) {
  while (!held_.empty() && Known(held_.front())) {
    Held held = std::move(held_.front());
    held_.pop_front();
    Send(held);
  }
  for (const Held& held : held_) {
    if (held.lineAt) keepFrom = std::min(keepFrom, *held.lineAt);
  }
  mask_.Forget(keepFrom);
}

void MaskedRecords::End() {
  mask_.End();
  Release(mask_.Received());
}

void MaskedRecords::Send(Held& held) {
  Record& record = held.record;
  if (held.lineAt && record.raw && mask_.AnyMarked(*held.lineAt, record.raw->size())) {
    record.rawMasked = mask_.Marks(*held.lineAt, record.raw->size());
    // What the run decoded from the line, or said about it, may carry the
    // code in another form (its text, a number read from it): only the
    // run's own words stay.
    if (record.event == RecordEvent::Command) {
      if (!record.answer.empty()) record.answer = record_texts::kMaskedText;
      if (!record.detail.empty()) record.detail = record_texts::kMaskedText;
    }
  }
  if (sink_) sink_(record);
}

}  // namespace zmt
