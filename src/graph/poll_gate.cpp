#include "graph/poll_gate.h"

#include "protocol/reading.h"

namespace zmt {

void PollGate::Restart() {
  serviceAtLastPress_ = false;
  refused_ = false;
}

void PollGate::OnReading(const Reading& reading) { refused_ = reading.refused; }

PollVerdict PollGate::BeforePress(bool serviceActive, bool linkLost) {
  // A press on a lost link would only raise the port's error; the operator
  // gets the link back first.
  if (linkLost) return PollVerdict::LinkLost;
  if (serviceAtLastPress_ && !serviceActive) {
    serviceAtLastPress_ = false;
    return PollVerdict::ServiceEnded;
  }
  // Asking again would only be refused again.
  if (serviceAtLastPress_ && refused_) return PollVerdict::Refused;
  serviceAtLastPress_ = serviceActive;
  // The press empties the answer field: an answer still to come is this
  // press's.
  refused_ = false;
  return PollVerdict::Press;
}

}  // namespace zmt
