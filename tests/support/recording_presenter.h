#pragma once
#include <string>
#include <vector>

#include "event/error_reporter.h"

namespace zmt::test_support {

// Error reports, recorded instead of shown.
class RecordingPresenter : public ErrorPresenter {
 public:
  Choice Present(const std::string& text) override {
    texts.push_back(text);
    return Choice::Continue;
  }
  void Quit() override {}
  std::vector<std::string> texts;
};

}  // namespace zmt::test_support
