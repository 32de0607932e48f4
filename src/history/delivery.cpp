#include "history/delivery.h"

#include <exception>
#include <memory>
#include <unordered_set>

#include "core/integer_text.h"
#include "history/postgres_history.h"
#include "history/server_texts.h"

namespace zmt::history {

std::string DeliveryFailureLine(const ServerFailure& failure, std::size_t waiting) {
  using namespace server_texts;
  std::string line;
  switch (failure.kind) {
    case ServerFailure::Kind::Unreachable:
      line = kUnreachable + failure.detail + ")";
      break;
    case ServerFailure::Kind::Refused:
      line = kRefused + failure.detail + ")";
      break;
    case ServerFailure::Kind::NewerSchema:
      line = kNewerSchema + failure.detail + kNewerSchemaEnd;
      break;
  }
  return line + "; " + DecimalText64(static_cast<std::int64_t>(waiting)) + kWaiting;
}

namespace {

bool Stopped(const ServerLimits& limits) { return limits.stopped && limits.stopped(); }

std::string InterruptedLine(std::size_t waiting) {
  return std::string(server_texts::kInterrupted) + "; " +
         DecimalText64(static_cast<std::int64_t>(waiting)) + server_texts::kWaiting;
}

// A wait cut short by the operator is no fault of the server's: the line
// says who ended it.
std::string FailureLine(const ServerFailure& failure, const ServerLimits& limits,
                        std::size_t waiting) {
  return Stopped(limits) ? InterruptedLine(waiting) : DeliveryFailureLine(failure, waiting);
}

void Deliver(Outbox& outbox, const std::string& serverUri, const ServerLimits& limits,
             std::size_t batch, DeliveryReport& report) {
  auto runs = outbox.Waiting(batch);
  // Nothing to hand over: the server is not even asked, so a bench with
  // nothing waiting never waits on it.
  if (runs.empty()) return;
  const auto interrupted = [&] { report.failure = InterruptedLine(outbox.WaitingCount()); };
  if (Stopped(limits)) return interrupted();
  auto opened = PostgresHistory::Open(serverUri, limits);
  if (auto* failure = std::get_if<ServerFailure>(&opened)) {
    report.failure = FailureLine(*failure, limits, outbox.WaitingCount());
    return;
  }
  PostgresHistory& server = *std::get<std::unique_ptr<PostgresHistory>>(opened);
  // A run offered again within one delivery was not marked: taking it again
  // would go round for ever, so the delivery ends and the next one resends.
  std::unordered_set<std::int64_t> sent;
  const auto offeredAgain = [&sent](const auto& offered) {
    for (const auto& run : offered) {
      if (sent.contains(run.first)) return true;
    }
    return false;
  };
  while (!runs.empty() && !offeredAgain(runs)) {
    if (Stopped(limits)) return interrupted();
    if (auto failure = server.Deliver(runs)) {
      report.failure = FailureLine(*failure, limits, outbox.WaitingCount());
      return;
    }
    std::vector<std::int64_t> ids;
    ids.reserve(runs.size());
    for (const auto& run : runs) ids.push_back(run.first);
    sent.insert(ids.begin(), ids.end());
    outbox.Delivered(ids);
    report.delivered += ids.size();
    runs = outbox.Waiting(batch);
  }
}

}  // namespace

DeliveryReport DeliverWaiting(Outbox& outbox, const std::string& serverUri,
                              const ServerLimits& limits, std::size_t batch) {
  DeliveryReport report;
  try {
    Deliver(outbox, serverUri, limits, batch, report);
  } catch (const std::exception& failure) {
    // The bench's own database failed; it says why in the operator's words,
    // and what it had not marked waits for the next delivery.
    report.failure = failure.what();
  }
  return report;
}

}  // namespace zmt::history
