#pragma once
// Every device of a bench through the same run, at most `jobs` at a time, on
// one event loop: each device has its own port and its own run, so one
// that fails, falls silent or resets waits only on its own timers and never
// holds back another.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/port.h"
#include "ctl/link_target.h"
#include "ctl/records_verdict.h"
#include "event/scheduler.h"
#include "record/record.h"
#include "run/device_run.h"
#include "run/run_plan.h"

namespace zmt::ctl {

struct BenchDevice {
  LinkTarget link;
  std::uint8_t address = 0;
  std::string label;
  std::string baud;  // serial only: the window's list text
};

// Makes the port a device is reached on, set up and closed.
using PortMaker = std::function<std::unique_ptr<Port>(const BenchDevice&)>;

struct DeviceSummary {
  std::string device;
  std::string label;
  Verdict verdict = Verdict::Ok;  // the worst of its records
  int failed = 0;                 // records that did not hold
  std::int64_t elapsedMs = 0;
  bool started = false;
};

class BenchRun {
 public:
  BenchRun(std::vector<BenchDevice> devices, const RunPlan& plan, int jobs, Scheduler& scheduler,
           DeviceRun::Clock clock, PortMaker makePort, DeviceRun::RecordSink record,
           std::function<void(int worstExitClass)> finished);
  ~BenchRun();

  void Start();
  // Every running device leaves service mode and ends; none not yet started starts.
  void Interrupt();

  // Told each started device's verdict as the device ends (the bench's
  // history). A stop-gap hook: the verdict is gathered from the records.
  void SetVerdictSink(std::function<void(const DeviceVerdict&)> sink) {
    verdictSink_ = std::move(sink);
  }

  const std::vector<DeviceSummary>& Summaries() const { return summaries_; }
  std::size_t Done() const { return done_; }
  std::size_t Count() const { return devices_.size(); }
  int Worst() const { return worst_; }

 private:
  struct Slot {
    std::unique_ptr<Port> port;
    std::unique_ptr<DeviceRun> run;
    RecordsVerdict verdict;
  };

  void StartNext();
  void OnRecord(std::size_t index, const Record& record);
  void OnFinished(std::size_t index, int exitClass);
  void ReportIfDone();

  std::vector<BenchDevice> devices_;
  const RunPlan& plan_;
  int jobs_;
  Scheduler& scheduler_;
  DeviceRun::Clock clock_;
  PortMaker makePort_;
  DeviceRun::RecordSink record_;
  std::function<void(int)> finished_;

  std::vector<Slot> slots_;
  std::vector<DeviceSummary> summaries_;
  std::vector<std::int64_t> startedAt_;
  std::size_t next_ = 0;
  std::size_t running_ = 0;
  std::size_t done_ = 0;
  int worst_ = 0;
  bool interrupted_ = false;
  bool reported_ = false;
  std::shared_ptr<BenchRun*> alive_;
  std::function<void(const DeviceVerdict&)> verdictSink_;
};

}  // namespace zmt::ctl
