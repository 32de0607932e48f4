#pragma once
// One device through one run: open the link, ask for service mode, send each
// command and wait for its answer, check it, and leave service mode whenever
// it was confirmed. Toolkit-free: the port and the scheduler are whatever
// the program gives it (Qt's, or the virtual clock's in tests), and every
// step is an event, so one thread runs any number of devices side by side.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/port.h"
#include "event/scheduler.h"
#include "record/record.h"
#include "run/masked_records.h"
#include "run/run_plan.h"

namespace zmt {

struct DeviceIdentity {
  std::string link;  // "tcp:HOST:PORT" or "serial:PATH", as records name it
  std::string label;
  std::uint8_t address = 0;
};

class DeviceRun {
 public:
  using RecordSink = std::function<void(const Record&)>;
  // Called once, from the event loop, with the run's worst exit class; the
  // link is closed by then and the run may be destroyed.
  using Finished = std::function<void(int exitClass)>;
  using Clock = std::function<std::int64_t()>;  // steady milliseconds

  // The port is set up (layer, device, address, baud) and closed.
  DeviceRun(Port& port, Scheduler& scheduler, Clock clock, DeviceIdentity identity,
            const RunPlan& plan, RecordSink record, Finished finished);
  ~DeviceRun();
  DeviceRun(const DeviceRun&) = delete;
  DeviceRun& operator=(const DeviceRun&) = delete;

  void Start();
  // Ends the run from outside: leaves service mode if it was confirmed, and
  // sends nothing else.
  void Interrupt();

  bool Done() const { return phase_ == Phase::Done; }
  int ExitClass() const { return worst_; }

 private:
  // Asking: a question waits for the operator.
  enum class Phase {
    Idle,
    Requesting,
    Running,
    Answering,
    Waiting,
    Asking,
    Leaving,
    Reconnecting,
    Done
  };
  // Where an assign step is: the number is being written, or read back.
  enum class Assigning { No, Setting, ReadingBack };

  void OnData(Port& cp, std::uint16_t count);
  // Cuts the lines of what was appended to rx_ from `from` on.
  void Cut(std::size_t from);
  // What the port holds already, read as its events would offer it: a wait
  // that ends while answers wait unread (the loop was held up) judges them,
  // not their absence.
  void ReadWaiting();
  // `stale`: the line came before the last write, so it answers nothing.
  // `wasCut`: the line is what was left of one the 4096-byte bound cut.
  void OnLine(std::string_view line, bool stale, bool wasCut);
  void Unsolicited(std::string_view line, bool wasCut);
  void OnLinkLost(const LinkLoss& loss);

  // With the plan's `reconnect`: whether a link lost now is worth opening
  // again (the run was under way and has steps or passes left).
  bool MayReconnect() const;
  void StartReconnecting();
  // One attempt: open the link and ask for service mode; a failure (or no
  // confirmation) tries again after kReconnectRetryMs.
  void Reconnect();
  void RetryLater();
  // The device is back in service mode: on with what the loss interrupted.
  void Resume();

  void NextStep();
  void SendCommand(const RunStep& step);
  void Send(int row, std::string wire);
  void Answered(std::optional<std::string_view> line, bool wasCut = false);
  // The plan's steps beyond a command: run/device_run_plan.cpp.
  void JudgeMeasurement(const RunStep& step, Record& record) const;
  // Whether the answer carried on the run (an identity step that did not
  // hold ends it).
  bool AfterIdentityAnswer(Record& record);
  void TakeFromCounter(std::int64_t since);
  void AskOperator(const RunStep& step);
  void OnReply(OperatorReply reply);
  void Assign(std::uint32_t identifier);
  void WithdrawQuestion();
  // Goes on with the plan after a step that was not a command's answer.
  void Continue(Verdict verdict);
  void Leave();
  void Finish();

  // Runs `work` after `ms` unless another wait was started or the run
  // ended; what arrived meanwhile is read first.
  void After(std::int64_t ms, std::function<void()> work);
  void CancelWait();
  // shown: what a record may say was written; the service request carries
  // the access code, so it is shown as nothing.
  bool Write(const std::string& bytes, const std::string& shown);
  void Emit(Record record);
  Record Base(RecordEvent event) const;

  Port& port_;
  Scheduler& scheduler_;
  Clock clock_;
  DeviceIdentity identity_;
  const RunPlan& plan_;
  RecordSink record_;
  DeviceRun::Finished finished_;
  MaskedRecords records_;  // every record goes out through it, the access code masked

  Phase phase_ = Phase::Idle;
  bool confirmed_ = false;  // "SS"/"SR" came: the device is in service mode
  bool leaveSent_ = false;  // ":NORM;" went out; never twice
  bool interrupted_ = false;
  // The bound cut a line: the next line end ends what is left of it.
  bool cut_ = false;
  // The bound dropped bytes since the last write: a line may have been lost
  // whole, so a wait that ends without an answer cannot say none came.
  bool dropped_ = false;
  // A line came that no command asked for: from then on an answer may be
  // an earlier command's, and no verdict from a line is sure.
  bool unsure_ = false;
  bool betweenPasses_ = false;  // Waiting is --every's pause, not a wait step
  // A lost link is being opened again; Requesting then asks for service
  // mode on the new link.
  bool reconnecting_ = false;
  std::int64_t lostAt_ = 0;
  std::string rx_;
  bool cutting_ = false;  // OnData is cutting rx_ into lines
  std::uint64_t writes_ = 0;
  int pass_ = 1;
  std::size_t step_ = 0;
  int sentRow_ = -1;        // what the run waits to be answered
  std::string sentWire_;    // as it went on the wire
  std::string identifier_;  // the device's own, decimal; every record carries it once known
  Assigning assigning_ = Assigning::No;
  std::uint32_t assigned_ = 0;  // the number being given
  OperatorQuestions::Id question_ = 0;
  std::int64_t passStart_ = 0;
  std::int64_t sentAt_ = 0;
  std::uint64_t waitGeneration_ = 0;
  Scheduler::WaitId wait_ = 0;
  int worst_ = 0;
  // Posted work holds this weakly: a run destroyed before its timers fire
  // is never touched by them.
  std::shared_ptr<DeviceRun*> alive_;
};

}  // namespace zmt
