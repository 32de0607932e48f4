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
#include "event/scheduler.h"
#include "record/device_verdict.h"
#include "record/record.h"
#include "run/device_run.h"
#include "run/run_plan.h"
#include "run/verdict_builder.h"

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

// Where and by whom a bench runs, as every verdict names it.
struct VerdictStamp {
  std::string station;
  std::string operatorName;
};

// Hears each device's verdict once, when its run has ended: interrupted
// devices too, never one that had not started when the run was ended.
// The program hands each on to every output that keeps verdicts (the
// records' stream, a report file, a history).
using VerdictSink = std::function<void(const DeviceVerdict&)>;

class BenchRun {
 public:
  BenchRun(std::vector<BenchDevice> devices, const RunPlan& plan, int jobs, Scheduler& scheduler,
           DeviceRun::Clock clock, PortMaker makePort, DeviceRun::RecordSink record,
           std::function<void(int worstExitClass)> finished);
  BenchRun(const BenchRun&) = delete;
  BenchRun& operator=(const BenchRun&) = delete;
  ~BenchRun();

  // Before Start. wallClock: milliseconds since the Unix epoch, for a
  // verdict's start and end.
  void OnVerdict(VerdictStamp stamp, DeviceRun::Clock wallClock, VerdictSink sink);

  void Start();
  // Every running device leaves service mode and ends; none not yet started starts.
  void Interrupt();

  const std::vector<DeviceSummary>& Summaries() const { return summaries_; }
  std::size_t Done() const { return done_; }
  std::size_t Count() const { return devices_.size(); }
  int Worst() const { return worst_; }

 private:
  struct Slot {
    std::unique_ptr<Port> port;
    std::unique_ptr<DeviceRun> run;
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
  VerdictStamp stamp_;
  DeviceRun::Clock wallClock_;
  VerdictSink verdict_;
  // Each running device's verdict as it grows; gone once it was handed on.
  std::vector<std::unique_ptr<VerdictBuilder>> builders_;
  std::size_t next_ = 0;
  std::size_t running_ = 0;
  std::size_t done_ = 0;
  int worst_ = 0;
  bool interrupted_ = false;
  bool reported_ = false;
  std::shared_ptr<BenchRun*> alive_;
};

}  // namespace zmt::ctl
