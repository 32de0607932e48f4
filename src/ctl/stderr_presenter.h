#pragma once
// Errors that escaped a handler, for a program without a window: said on
// standard error as one line, and the run goes on (each device's run has
// its own way out; a report is no reason to stop the others).
#include <cstdio>
#include <string>

#include "ctl/ctl_texts.h"
#include "event/error_reporter.h"

namespace zmt::ctl {

class StderrPresenter : public ErrorPresenter {
 public:
  Choice Present(const std::string& text) override {
    std::string line = std::string(texts::kProgram) + text;
    for (char& ch : line) {
      if (ch == '\n') ch = ' ';
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    return Choice::Continue;
  }
  void Quit() override {}
};

}  // namespace zmt::ctl
