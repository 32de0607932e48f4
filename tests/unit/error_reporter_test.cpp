/*
 * Checks that an error raised in a handler is shown later, from the loop, and in one box at a
 * time. The guard passes a failure to the reporter, which posts to the loop; nothing reaches the
 * presenter until a test calls RunPending. The presenter keeps each text and runs whileOpen during
 * the box, which lets tests raise errors under an open one.
 */
#include "event/error_reporter.h"

#include <gtest/gtest.h>

#include <memory>

#include "console/headless/headless_controls.h"
#include "core/texts.h"
#include "event/handler_guard.h"

namespace zmt {
namespace {

struct Reporting {
  headless::HeadlessLoop loop;
  headless::HErrorPresenter presenter;
  // Built on loop and presenter, so both must be declared before it; the guard in turn needs the
  // reporter.
  ErrorReporter reporter{loop, presenter};
  HandlerGuard guard{reporter};
  void Fail(const std::string& message) {
    guard.Run([&] { throw std::runtime_error(message); });
  }
};

TEST(ErrorReporter, ReportsAfterTheFailingHandlerReturned) {
  Reporting r;
  r.Fail("List index out of bounds (9)");
  EXPECT_TRUE(r.presenter.presented.empty());
  r.loop.RunPending();
  ASSERT_EQ(r.presenter.presented.size(), 1u);
  EXPECT_EQ(r.presenter.presented[0], ErrorReportText("List index out of bounds (9)", 0));
}

TEST(ErrorReporter, WhatAReporterThatIsGonePostedShowsNothing) {
  headless::HeadlessLoop loop;
  headless::HErrorPresenter presenter;
  auto reporter = std::make_unique<ErrorReporter>(loop, presenter);
  reporter->Report("late");
  // Its post is still queued here, so RunPending must find nothing that uses the dead reporter.
  reporter.reset();
  loop.RunPending();
  EXPECT_TRUE(presenter.presented.empty());
}

TEST(ErrorReporter, AFloodOfErrorsGivesOneBoxAtATime) {
  Reporting r;
  int open = 0;
  int deepest = 0;
  r.presenter.whileOpen = [&] {
    ++open;
    deepest = std::max(deepest, open);
    // A device keeps failing while the box is open; its events run in the
    // box's nested loop.
    if (r.presenter.presented.size() == 1) {
      for (int i = 0; i < 1000; ++i) r.Fail("error " + std::to_string(i));
      r.loop.RunPending();
    }
    --open;
  };
  r.Fail("first");
  r.loop.RunPending();

  EXPECT_EQ(deepest, 1);
  ASSERT_EQ(r.presenter.presented.size(), 2u);
  // Of the 1000 errors raised under the first box, "error 0" gives the text and the other 999 are
  // only counted. The size check above keeps the second box from starting another flood.
  EXPECT_EQ(r.presenter.presented[1], ErrorReportText("error 0", 999));
  EXPECT_EQ(r.reporter.Waiting(), 0u);
}

TEST(ErrorReporter, QuitEndsTheProgramAndShowsNothingMore) {
  Reporting r;
  r.presenter.answer = ErrorPresenter::Choice::Quit;
  // This error is already waiting when Quit is answered; it is dropped, so one box stays the
  // total.
  r.presenter.whileOpen = [&] { r.Fail("second"); };
  r.Fail("first");
  r.loop.RunPending();
  EXPECT_TRUE(r.presenter.quit);
  EXPECT_EQ(r.presenter.presented.size(), 1u);
}

TEST(ErrorReporter, TextIsHungarianWithTheMessageAndTheCount) {
  const std::string text = ErrorReportText("ie_NOpen - device not open", 3);
  EXPECT_NE(text.find(texts::kErrorReportIntro), std::string::npos);
  EXPECT_NE(text.find("ie_NOpen - device not open"), std::string::npos);
  EXPECT_NE(text.find(std::string(texts::kErrorReportMore) + "3"), std::string::npos);
  EXPECT_NE(text.find(texts::kErrorReportQuestion), std::string::npos);
}

}  // namespace
}  // namespace zmt
