#pragma once
// One device with its connections: a telnet server for one client at a
// time, and optionally a pseudo-terminal for the serial side. All I/O is
// non-blocking and driven from the caller's poll loop, so a peer that stalls
// holds up nothing but its own channel.
#include <poll.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "channel.h"
#include "device.h"
#include "options.h"

namespace zmtsim {

class Station {
 public:
  // `tcpName` and `ptyName` begin the log lines of each side; `label` those
  // the device says while no peer is there to hear it ("" for none).
  Station(const Options& options, const DeviceSetup& setup, std::string tcpName,
          std::string ptyName, std::string label);
  ~Station();
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  // Serves telnet clients from `listener`, which the station now owns.
  void Serve(int listener);
  // Opens the serial side; false (with the reason on stderr) if it cannot.
  bool OpenPty();
  const std::string& PtyPath() const { return ptyPath_; }
  const Device& Unit() const { return device_; }

  // The device's timed behaviour and the output due at `now`.
  void Pump(std::int64_t now);
  // Appends what poll should watch; Act then handles what poll reported.
  void Watch(std::vector<pollfd>& polls);
  void Act(const std::vector<pollfd>& polls);
  // When Pump next has something to do without any descriptor waking it.
  std::optional<std::int64_t> NextDue() const;

 private:
  void Accept();
  void Read(Channel& channel);
  void Handle(Channel& channel, std::int64_t now);
  void Deliver(Channel& channel, Output output, std::int64_t now);
  void Send(Channel& channel, std::int64_t now);
  void Drop(Channel& channel, const std::string& why);
  void Log(const Channel& channel, const std::string& line) const;

  const Options& options_;
  Device device_;
  Channel tcp_;
  Channel pty_;
  std::string label_;
  Channel* last_ = nullptr;  // the channel that spoke last hears what the device says unasked
  int listener_ = -1;
  int ptySlave_ = -1;
  std::string ptyPath_;
  // Where Watch put each descriptor in the poll set, or -1.
  int listenerAt_ = -1, tcpAt_ = -1, ptyAt_ = -1;
};

}  // namespace zmtsim
