#pragma once
// The delivery of what a bench's database holds to the factory's server:
// batches of waiting runs, each marked delivered only once the server has
// committed it. A server that cannot be reached ends the delivery with one
// line for the operator, and the runs wait for the next one.
#include <cstddef>
#include <optional>
#include <string>

#include "history/outbox.h"
#include "history/server_connection.h"

namespace zmt::history {

// Runs a transaction carries: fewer round trips than one each, and a bound
// on what is held in memory while it goes.
inline constexpr std::size_t kDeliveryBatch = 64;

struct DeliveryReport {
  std::size_t delivered = 0;
  // The operator's line when runs were left waiting; nothing when none was.
  std::optional<std::string> failure;
};

// Once `limits.stopped` says so, no further batch is sent and the wait on
// the server ends; what the server committed is marked, the rest waits.
DeliveryReport DeliverWaiting(Outbox& outbox, const std::string& serverUri,
                              const ServerLimits& limits = {}, std::size_t batch = kDeliveryBatch);

// The line that says why the server did not take the runs and how many
// still wait.
std::string DeliveryFailureLine(const ServerFailure& failure, std::size_t waiting);

}  // namespace zmt::history
