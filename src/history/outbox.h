#pragma once
// The bench's own database is the outbox of the factory's: every run is
// stored on the bench first, and a delivery takes what waits, hands it to
// the server and marks it delivered only once the server has it.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "record/device_verdict.h"

namespace zmt::history {

class Outbox {
 public:
  virtual ~Outbox() = default;
  // Up to `limit` runs not yet delivered, oldest first, with their local ids.
  virtual std::vector<std::pair<std::int64_t, DeviceVerdict>> Waiting(std::size_t limit) = 0;
  // The server holds these now; they are never offered again.
  virtual void Delivered(const std::vector<std::int64_t>& ids) = 0;
  // How many runs are not yet delivered: what the operator is told waits.
  virtual std::size_t WaitingCount() = 0;
};

}  // namespace zmt::history
