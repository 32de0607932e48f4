// A bench of devices on the virtual clock: a silent, a refusing and a
// vanishing device among healthy ones, at most `jobs` links open at once.
#include "ctl/bench_run.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "ctl/summary_table.h"
#include "event/error_reporter.h"
#include "event/handler_guard.h"
#include "event/headless/headless_loop.h"
#include "protocol/catalogue.h"
#include "record/record_format.h"
#include "support/recording_presenter.h"
#include "support/scripted_device.h"

namespace zmt::ctl {
namespace {

class Bench {
 public:
  // One device a port; `arrange` makes device i misbehave.
  Bench(int count, int jobs,
        std::function<void(int, test_support::ScriptedDevice&, headless::HeadlessPort&)> arrange =
            nullptr)
      : arrange_(std::move(arrange)) {
    RunStep gp;
    gp.row = RowOf("GP");
    gp.wire = ":GP;";
    RunStep ver = gp;
    ver.row = RowOf("VER");
    ver.wire = ":VER;";
    plan_.steps = {gp, ver};
    plan_.accessCode = kDefaultAccessCode;
    plan_.planName = "beüzemelés";
    plan_.planHash = "ab12";
    std::vector<BenchDevice> devices;
    for (int i = 0; i < count; ++i) {
      LinkTarget link;
      link.host = "127.0.0.1";
      link.port = std::to_string(2300 + i);
      devices.push_back({link, static_cast<std::uint8_t>(i), "", "9600"});
    }
    live_.resize(static_cast<std::size_t>(count));
    bench_ = std::make_unique<BenchRun>(
        devices, plan_, jobs, loop, [this] { return loop.Now(); },
        [this](const BenchDevice& d) { return MakePort(d); },
        [this](const Record& r) { records.push_back(r); },
        [this](int worst) { finished.push_back(worst); });
    bench_->OnVerdict(
        {"állomás 3", "kovacs"}, [this] { return kWallStart + loop.Now(); },
        [this](const DeviceVerdict& v) { verdicts.push_back(v); });
  }

  static constexpr std::int64_t kWallStart = 1797339787000LL;

  // interruptAt: when Ctrl-C comes, on the virtual clock; -1: never.
  void Run(std::int64_t interruptAt = -1) {
    bench_->Start();
    for (int ms = 0; ms < 60000 && finished.empty(); ++ms) {
      if (loop.Now() == interruptAt) bench_->Interrupt();
      for (auto& live : live_) {
        if (live.port != nullptr) live.device->Answer();
      }
      loop.Advance(1);
    }
  }

  int Open() const {
    int open = 0;
    for (const auto& live : live_) open += live.port != nullptr && live.port->Open();
    return open;
  }

  const BenchRun& Run_() const { return *bench_; }

  headless::HeadlessLoop loop;
  test_support::RecordingPresenter presenter;
  ErrorReporter reporter{loop, presenter};
  HandlerGuard guard{reporter};
  std::vector<Record> records;
  std::vector<int> finished;
  std::vector<DeviceVerdict> verdicts;
  int mostOpen = 0;

 private:
  // The port tells the test when the bench lets it go, so its device stops.
  struct Live {
    headless::HeadlessPort* port = nullptr;
    std::unique_ptr<test_support::ScriptedDevice> device;
  };
  class TrackedPort : public headless::HeadlessPort {
   public:
    TrackedPort(headless::HeadlessLoop& loop, HandlerGuard& guard, Live& live, Bench& bench)
        : HeadlessPort(loop, guard), live_(live), bench_(bench) {}
    ~TrackedPort() override { live_.port = nullptr; }
    void SetOpen(bool open) override {
      HeadlessPort::SetOpen(open);
      bench_.mostOpen = std::max(bench_.mostOpen, bench_.Open());
    }

   private:
    Live& live_;
    Bench& bench_;
  };

  std::unique_ptr<Port> MakePort(const BenchDevice& d) {
    const int i = d.address;
    Live& live = live_[static_cast<std::size_t>(i)];
    auto port = std::make_unique<TrackedPort>(loop, guard, live, *this);
    live.port = port.get();
    live.device = std::make_unique<test_support::ScriptedDevice>(*port, loop, d.address);
    if (arrange_) arrange_(i, *live.device, *port);
    return port;
  }

  std::function<void(int, test_support::ScriptedDevice&, headless::HeadlessPort&)> arrange_;
  RunPlan plan_;
  std::vector<Live> live_;
  std::unique_ptr<BenchRun> bench_;
};

TEST(BenchRun, OneDevicesTroubleNeitherStopsNorSlowsTheOthers) {
  Bench bench(6, 6, [](int i, test_support::ScriptedDevice& device, headless::HeadlessPort& port) {
    if (i == 1) device.replies.erase(":GP;");      // silent after service mode
    if (i == 2) device.replies[":GP;"] = "*\r\n";  // refuses
    if (i == 3) port.failOpen = true;              // no link
    if (i == 4) device.replies.erase(ServiceRequestFrame(kDefaultAccessCode, 4));  // never confirms
  });
  bench.Run();
  ASSERT_EQ(bench.finished, std::vector<int>{3}) << "the worst of all, once";
  const auto& s = bench.Run_().Summaries();
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(s[0].verdict, Verdict::Ok);
  EXPECT_EQ(s[1].verdict, Verdict::NoAnswer);
  EXPECT_EQ(s[2].verdict, Verdict::Refused);
  EXPECT_EQ(s[3].verdict, Verdict::LinkFailed);
  EXPECT_EQ(s[4].verdict, Verdict::NoAnswer);
  EXPECT_EQ(s[5].verdict, Verdict::Ok);
  // The healthy ones took what a device alone takes: service in, two
  // commands and the leave, 20 ms each, not the others' timeouts.
  EXPECT_EQ(s[0].elapsedMs, s[5].elapsedMs);
  EXPECT_LT(s[0].elapsedMs, 200);
  EXPECT_EQ(s[2].failed, 1);
}

TEST(BenchRun, AnInterruptedBenchCallsNoDeviceAPass) {
  // One job at a time, the first device still waiting for its answer: it
  // is left, and the two never started say so too.
  Bench bench(3, 1, [](int i, test_support::ScriptedDevice& device, headless::HeadlessPort&) {
    if (i == 0) device.replies.erase(":GP;");
  });
  bench.Run(/*interruptAt=*/500);
  std::vector<std::string> seen;
  for (const Record& r : bench.records) {
    seen.push_back(r.device + " " + EventKey(r.event) + " " + VerdictKey(r.verdict));
  }
  // The never-started devices are told at once; the first one's leave
  // is confirmed after.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "tcp:127.0.0.1:2300 service-in ok", "tcp:127.0.0.1:2300 command interrupted",
                      "tcp:127.0.0.1:2301 link interrupted", "tcp:127.0.0.1:2302 link interrupted",
                      "tcp:127.0.0.1:2300 service-out ok"}));
  for (const DeviceSummary& summary : bench.Run_().Summaries()) {
    EXPECT_EQ(summary.verdict, Verdict::Interrupted) << summary.device;
  }
  // Only the device that ran has a verdict to store, and it is no pass.
  ASSERT_EQ(bench.verdicts.size(), 1u);
  EXPECT_EQ(bench.verdicts[0].outcome, Outcome::Aborted);
  const auto table = SummaryTable(bench.Run_().Summaries());
  for (std::size_t row = 2; row < table.size(); ++row) {
    EXPECT_NE(table[row].find("MEGSZAKÍTVA"), std::string::npos) << table[row];
  }
}

// Each device's verdict comes once, as its run ends and before the bench's
// end is told, with the steps it took and the worst outcome they reached.
TEST(BenchRun, EachDeviceHasOneVerdictWhenItsRunEnds) {
  Bench bench(4, 2, [](int i, test_support::ScriptedDevice& device, headless::HeadlessPort& port) {
    if (i == 1) device.replies.erase(":GP;");      // silent after service mode
    if (i == 2) device.replies[":GP;"] = "*\r\n";  // refuses
    if (i == 3) port.failOpen = true;              // no link
  });
  bench.Run();
  ASSERT_EQ(bench.finished.size(), 1u);
  ASSERT_EQ(bench.verdicts.size(), 4u);
  std::map<std::string, const DeviceVerdict*> byLink;
  for (const DeviceVerdict& v : bench.verdicts) byLink[v.link] = &v;
  ASSERT_EQ(byLink.size(), 4u) << "one each";
  const auto outcome = [&](int i) {
    return std::string(OutcomeKey(byLink["tcp:127.0.0.1:" + std::to_string(2300 + i)]->outcome));
  };
  EXPECT_EQ(outcome(0), "pass");
  EXPECT_EQ(outcome(1), "error");
  EXPECT_EQ(outcome(2), "fail");
  EXPECT_EQ(outcome(3), "error");
  for (const auto& [link, v] : byLink) {
    std::size_t records = 0;
    for (const Record& r : bench.records) records += r.device == link;
    EXPECT_EQ(v->steps.size(), records) << link;
    EXPECT_EQ(v->station, "állomás 3");
    EXPECT_EQ(v->operatorName, "kovacs");
    EXPECT_EQ(v->plan, "beüzemelés");
    EXPECT_EQ(v->planHash, "ab12");
    EXPECT_GE(v->startMs, Bench::kWallStart);
    EXPECT_GE(v->endMs, v->startMs);
  }
  // The healthy device: service in, two commands and the leave.
  EXPECT_EQ(byLink["tcp:127.0.0.1:2300"]->steps.size(), 4u);
  EXPECT_EQ(byLink["tcp:127.0.0.1:2300"]->address, 0);
}

// A device the interrupt found running is aborted, not passed; one that
// never started has no verdict at all, since nothing was checked.
TEST(BenchRun, AnInterruptGivesVerdictsOnlyToDevicesThatStarted) {
  Bench bench(3, 1, [](int i, test_support::ScriptedDevice& device, headless::HeadlessPort&) {
    if (i == 0) device.replies.erase(":GP;");
  });
  bench.Run(/*interruptAt=*/500);
  ASSERT_EQ(bench.verdicts.size(), 1u);
  EXPECT_EQ(bench.verdicts[0].link, "tcp:127.0.0.1:2300");
  EXPECT_EQ(bench.verdicts[0].outcome, Outcome::Aborted);
  EXPECT_EQ(bench.verdicts[0].steps.size(), 3u) << "service in, the interrupted command, the leave";
}

TEST(BenchRun, KeepsAtMostJobsLinksOpenAndRunsEveryDevice) {
  Bench bench(10, 3);
  bench.Run();
  EXPECT_EQ(bench.finished, std::vector<int>{0});
  EXPECT_EQ(bench.mostOpen, 3);
  int leaves = 0;
  for (const Record& r : bench.records) leaves += r.event == RecordEvent::ServiceOut;
  EXPECT_EQ(leaves, 10);
  EXPECT_EQ(bench.Run_().Done(), 10u);
}

}  // namespace
}  // namespace zmt::ctl
