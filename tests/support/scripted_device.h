#pragma once
// A device on the virtual clock behind a headless port: each text written
// to the port is answered with its reply after a delay; a text with no
// reply goes unanswered. Call Answer() as the clock moves.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "link/headless/headless_port.h"
#include "protocol/service_frame.h"

namespace zmt::test_support {

class ScriptedDevice {
 public:
  ScriptedDevice(headless::HeadlessPort& port, headless::HeadlessLoop& loop, std::uint8_t address)
      : port_(port), loop_(loop) {
    replies = {{ServiceRequestFrame(kDefaultAccessCode, address), "SS\r\n"},
               {":GP;", "07050307\r\n"},
               {":VER;", "V01.07\r\n"},
               {":CH16;", "OK\r\n"},
               {":NORM;", "N\r\n"}};
  }

  void Answer() {
    while (answered_ < port_.written.size()) {
      writtenAt.push_back(loop_.Now());
      const auto reply = replies.find(port_.written[answered_++]);
      if (reply != replies.end()) port_.Receive(reply->second, delayMs);
    }
  }

  std::map<std::string, std::string> replies;
  std::int64_t delayMs = 20;
  std::vector<std::int64_t> writtenAt;

 private:
  headless::HeadlessPort& port_;
  headless::HeadlessLoop& loop_;
  std::size_t answered_ = 0;
};

}  // namespace zmt::test_support
