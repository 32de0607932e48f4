#include "ctl/bench_run.h"

#include <algorithm>
#include <chrono>

#include "ctl/ctl_texts.h"

namespace zmt::ctl {
namespace {

// Which verdict says more about a device: the one with the worse exit class,
// the first of equals; an interrupted run is never a pass, though its exit
// class is that of one.
std::int64_t WallClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool Worse(Verdict a, Verdict b) {
  if (ExitClass(a) != ExitClass(b)) return ExitClass(a) > ExitClass(b);
  return a == Verdict::Interrupted && b == Verdict::Ok;
}

}  // namespace

BenchRun::BenchRun(std::vector<BenchDevice> devices, const RunPlan& plan, int jobs,
                   Scheduler& scheduler, DeviceRun::Clock clock, PortMaker makePort,
                   DeviceRun::RecordSink record, std::function<void(int)> finished)
    : devices_(std::move(devices)),
      plan_(plan),
      jobs_(std::max(1, jobs)),
      scheduler_(scheduler),
      clock_(std::move(clock)),
      makePort_(std::move(makePort)),
      record_(std::move(record)),
      finished_(std::move(finished)),
      slots_(devices_.size()),
      summaries_(devices_.size()),
      startedAt_(devices_.size(), 0),
      alive_(std::make_shared<BenchRun*>(this)) {
  for (std::size_t i = 0; i < devices_.size(); ++i) {
    summaries_[i].device = devices_[i].link.Name();
    summaries_[i].label = devices_[i].label;
  }
}

BenchRun::~BenchRun() {
  // Runs first: each unhooks itself from its port.
  for (Slot& slot : slots_) slot.run.reset();
}

void BenchRun::Start() {
  if (devices_.empty()) {
    ReportIfDone();
    return;
  }
  while (running_ < static_cast<std::size_t>(jobs_) && next_ < devices_.size()) StartNext();
}

void BenchRun::Interrupt() {
  if (interrupted_) return;
  interrupted_ = true;
  for (Slot& slot : slots_) {
    if (slot.run && !slot.run->Done()) slot.run->Interrupt();
  }
  // Devices never started are done as they are, and say so: a device
  // without a record could be taken for one that passed.
  while (next_ < devices_.size()) {
    const std::size_t index = next_++;
    ++done_;
    const BenchDevice& device = devices_[index];
    Record record;
    record.device = device.link.Name();
    record.label = device.label;
    record.address = device.address;
    record.event = RecordEvent::Link;
    record.verdict = Verdict::Interrupted;
    record.detail = texts::kInterruptedBeforeStart;
    OnRecord(index, record);
  }
  if (running_ == 0) ReportIfDone();
}

void BenchRun::ReportIfDone() {
  if (reported_ || running_ != 0 || done_ != devices_.size()) return;
  reported_ = true;
  // From the loop, never from inside Start or Interrupt, so the caller's
  // state is whole when it hears of the end.
  std::weak_ptr<BenchRun*> weak = alive_;
  scheduler_.Post([weak] {
    if (const auto self = weak.lock()) (*self)->finished_((*self)->worst_);
  });
}

void BenchRun::StartNext() {
  const std::size_t index = next_++;
  ++running_;
  const BenchDevice& device = devices_[index];
  Slot& slot = slots_[index];
  slot.port = makePort_(device);
  startedAt_[index] = clock_();
  summaries_[index].started = true;
  slot.verdict.Begin(device.link.Name(), device.label, device.address, WallClockMs());
  slot.run = std::make_unique<DeviceRun>(
      *slot.port, scheduler_, clock_,
      DeviceIdentity{device.link.Name(), device.label, device.address}, plan_,
      [this, index](const Record& record) { OnRecord(index, record); },
      [this, index](int exitClass) { OnFinished(index, exitClass); });
  slot.run->Start();
}

void BenchRun::OnRecord(std::size_t index, const Record& record) {
  DeviceSummary& summary = summaries_[index];
  if (Worse(record.verdict, summary.verdict)) summary.verdict = record.verdict;
  if (record.verdict != Verdict::Ok && record.verdict != Verdict::Interrupted) ++summary.failed;
  if (slots_[index].run) slots_[index].verdict.Add(record);
  if (record_) record_(record);
}

void BenchRun::OnFinished(std::size_t index, int exitClass) {
  worst_ = std::max(worst_, exitClass);
  summaries_[index].elapsedMs = clock_() - startedAt_[index];
  --running_;
  ++done_;
  if (verdictSink_) verdictSink_(slots_[index].verdict.Finish(WallClockMs()));
  // The run and its port go once this call has returned to the loop: it is
  // the run's own callback that is running.
  std::weak_ptr<BenchRun*> weak = alive_;
  scheduler_.Post([weak, index] {
    const auto self = weak.lock();
    if (!self) return;
    BenchRun& bench = **self;
    bench.slots_[index].run.reset();
    bench.slots_[index].port.reset();
    if (!bench.interrupted_) {
      while (bench.running_ < static_cast<std::size_t>(bench.jobs_) &&
             bench.next_ < bench.devices_.size()) {
        bench.StartNext();
      }
    }
    bench.ReportIfDone();
  });
}

}  // namespace zmt::ctl
