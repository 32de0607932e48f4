#pragma once
// Errors that escaped a handler, for a program without a window: said on
// standard error as one line, and the run goes on (each device's run has
// its own way out; a report is no reason to stop the others).
#include <cstdio>
#include <string>

#include "core/utf8.h"
#include "ctl/ctl_texts.h"
#include "event/error_reporter.h"

namespace zmt::ctl {

class StderrPresenter : public ErrorPresenter {
 public:
  Choice Present(const std::string& text) override {
    // One line, and nothing in it (C0, C1) that steers a terminal.
    const std::string line = std::string(texts::kProgram) + BlankControls(text, false);
    std::fprintf(stderr, "%s\n", line.c_str());
    return Choice::Continue;
  }
  void Quit() override {}
};

}  // namespace zmt::ctl
