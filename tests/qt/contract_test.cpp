// The toolkit behaviours the console relies on, kept by the Qt controls.
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

#include "console/qt/qt_controls.h"
#include "console/qt/qt_error_presenter.h"
#include "event/headless/headless_loop.h"
#include "event/qt/qt_scheduler.h"
#include "support/controls_contract.h"
#include "support/modal_closer.h"
#include "support/recording_presenter.h"

namespace zmt {

using test_support::RecordingPresenter;

namespace {

// Gives the shared clauses real Qt widgets behind the CheckBox and ComboBox interfaces. The maker
// owns widget and wrapper alike, so a reference it hands out is good for as long as the maker
// lives; the guard and the loop are borrowed and must outlive it.
class QtControlsMaker : public test_support::ControlsMaker {
 public:
  QtControlsMaker(HandlerGuard& guard, QtScheduler& loop) : guard_(guard), loop_(loop) {}
  CheckBox& NewCheckBox() override {
    // The widget lives on the heap, so the pointer the wrapper keeps stays good when the vector
    // grows. Both vectors get one entry per call, and ClickAsOperator relies on their equal
    // indexes.
    auto& widget = *checkWidgets_.emplace_back(std::make_unique<QCheckBox>());
    return *checkBoxes_.emplace_back(std::make_unique<QtCheckBox>(&widget, guard_));
  }
  ComboBox& NewComboBox(ComboStyle style) override {
    auto& widget = *comboWidgets_.emplace_back(std::make_unique<QComboBox>());
    auto& combo = *comboBoxes_.emplace_back(std::make_unique<QtComboBox>(&widget, guard_));
    combo.SetStyle(style);
    return combo;
  }
  void ClickAsOperator(CheckBox& box) override {
    for (std::size_t i = 0; i < checkBoxes_.size(); ++i) {
      if (checkBoxes_[i].get() != &box) continue;
      QCheckBox& widget = *checkWidgets_[i];
      // Shown at its first click, since a mouse click needs a widget that is really on the screen.
      // A failed QVERIFY leaves this function, not the clause that called it.
      if (!widget.isVisible()) {
        widget.resize(80, 20);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
      }
      QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(8, 10));
    }
    // Lets events that the click left queued run before the clause looks at the result.
    QCoreApplication::processEvents();
  }
  Scheduler& Loop() override { return loop_; }
  bool RunUntil(const std::function<bool()>& done) override { return QTest::qWaitFor(done, 5000); }

 private:
  HandlerGuard& guard_;
  QtScheduler& loop_;
  // The wrappers after their widgets, so that each wrapper goes first.
  std::vector<std::unique_ptr<QCheckBox>> checkWidgets_;
  std::vector<std::unique_ptr<QComboBox>> comboWidgets_;
  std::vector<std::unique_ptr<QtCheckBox>> checkBoxes_;
  std::vector<std::unique_ptr<QtComboBox>> comboBoxes_;
};

}  // namespace

// The members build on one another in this order: the reporter takes the scheduler and the
// presenter, the guard takes the reporter. All tests share the one set.
class ContractTest : public QObject {
  Q_OBJECT

  QtScheduler scheduler;
  RecordingPresenter presenter;
  ErrorReporter reporter{scheduler, presenter};
  HandlerGuard guard{reporter};

 private slots:
  // Qt Test runs init before each test function and each data row, so a report from one does not
  // count in the next.
  void init() { presenter.texts.clear(); }

  // One row for each shared clause, so a clause added to the list is run here without a change.
  // The row carries the index, which the test looks up again.
  void controlsKeepTheSharedClauses_data() {
    QTest::addColumn<int>("clause");
    const auto& clauses = test_support::ControlsClauses();
    for (std::size_t i = 0; i < clauses.size(); ++i) {
      QTest::newRow(clauses[i].name) << static_cast<int>(i);
    }
  }
  void controlsKeepTheSharedClauses() {
    QFETCH(int, clause);
    // A new maker for each row, so no control or handler is left over from another clause.
    QtControlsMaker make(guard, scheduler);
    // A clause answers with an empty text when it is kept, otherwise with what was broken.
    const std::string broken =
        test_support::ControlsClauses()[static_cast<std::size_t>(clause)].check(make);
    QVERIFY2(broken.empty(), broken.c_str());
  }

  // The shared clause clicks with the mouse; the space bar is the operator's
  // other way to tick a box.
  void checkBoxOperatorClickChangesTheStateThenRunsTheHandler() {
    QCheckBox widget(QStringLiteral("x"));
    widget.resize(80, 20);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QtCheckBox box(&widget, guard);
    std::vector<bool> seen;
    // The handler records the state it sees while it runs. The mouse ticks and the space bar
    // unticks, so {true, false} shows that the state changed before the handler ran; the other
    // order would give {false, true}.
    box.SetOnClick([&] { seen.push_back(box.Checked()); });

    QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(8, 10));
    QTest::keyClick(&widget, Qt::Key_Space);
    QCOMPARE(seen, (std::vector<bool>{true, false}));
  }

  void anErrorOfAHandlerRunByCodeReachesTheCodeThatSetTheBox() {
    QCheckBox widget;
    QtCheckBox box(&widget, guard);
    box.SetOnClick([] { throw std::runtime_error("nested"); });
    bool caught = false;
    try {
      // Setting the box by code runs the handler inside this call, so its exception comes out
      // here. The tick stays, and nothing may reach the presenter, even after the queued events
      // have run: one error is not told twice.
      box.SetChecked(true);
    } catch (const std::runtime_error&) {
      caught = true;
    }
    QVERIFY(caught);
    QVERIFY(widget.isChecked());
    QCoreApplication::processEvents();
    QVERIFY(presenter.texts.empty());
  }

  void anErrorOfAnOperatorsClickGoesToTheReportNotIntoQt() {
    QCheckBox widget(QStringLiteral("x"));
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QtCheckBox box(&widget, guard);
    box.SetOnClick([] { throw std::runtime_error("List index out of bounds (8)"); });
    // Here the handler is called from Qt's event handling, through which an exception must not
    // pass. The guard has to catch it, and the report is waited for because it may come by way of
    // the event loop.
    QTest::keyClick(&widget, Qt::Key_Space);
    QTRY_COMPARE(presenter.texts.size(), std::size_t{1});
    QVERIFY(presenter.texts[0].find("List index out of bounds (8)") != std::string::npos);
  }

  void comboChangeRunsOnlyOnTheOperatorsPick() {
    QComboBox widget;
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QtComboBox combo(&widget, guard);
    combo.AddItem("a");
    combo.AddItem("b");
    combo.AddItem("c");
    int changes = 0;
    combo.SetOnChange([&] { ++changes; });

    combo.SetItemIndex(1);
    combo.SetText("c");
    QCOMPARE(changes, 0);
    // SetText chose "c" at index 2, so the key moves up to "b" at index 1. That the count goes
    // from 0 to 1 also shows that the two changes by code were not just reported late.
    QTest::keyClick(&widget, Qt::Key_Up);
    QCOMPARE(changes, 1);
    QCOMPARE(combo.Text(), std::string("b"));
  }

  void enablingARunningTimerDoesNotRestartIt() {
    QtTimer timer(1000, guard);
    timer.SetEnabled(true);
    QTest::qWait(300);
    // About 700 of the 1000 ms are left here. A restart would put the remaining time back near
    // 1000, above `before`.
    const int before = timer.Raw().remainingTime();
    timer.SetEnabled(true);
    QVERIFY2(timer.Raw().remainingTime() <= before, "the running timer was restarted");
    QCOMPARE(timer.Raw().timerType(), Qt::PreciseTimer);  // a coarse one fires up to 5 % early
    QVERIFY(timer.Enabled());
    timer.SetEnabled(false);
    QVERIFY(!timer.Enabled());
  }

  void progressPastTheMaximumShowsAFullBar() {
    QProgressBar widget;
    QtProgressBar bar(&widget);
    bar.SetMax(60);
    // QProgressBar ignores a value outside its range, so 61 handed straight on would leave the bar
    // where it was. The wrapper keeps 61 as its own position and shows 60.
    bar.SetPosition(61);
    QCOMPARE(bar.Position(), 61);
    QCOMPARE(widget.value(), 60);
  }

  void workPostedToAFinishedSchedulerIsDropped() {
    bool ran = false;
    {
      // The scheduler ends with the work still queued. `ran` is declared outside the block, so
      // work that ran late would still show.
      QtScheduler gone;
      gone.Post([&] { ran = true; });
    }
    QCoreApplication::processEvents();
    QVERIFY(!ran);
    scheduler.Post([&] { ran = true; });
    QTRY_VERIFY(ran);
  }

  void aWaitRunsNoSoonerThanStatedAndACancelledOneHoldsNothing() {
    // Qt's default timer may end a wait up to 5 % early; by the monotonic
    // clock the work never runs before its time.
    QElapsedTimer clock;
    clock.start();
    qint64 ranAfterNs = -1;
    scheduler.PostAfter(200, [&] { ranAfterNs = clock.nsecsElapsed(); });
    auto held = std::make_shared<int>(0);
    // The value tells who ran: -1 is nobody, -2 the cancelled work. Had that run at 100 ms, the
    // wait below would end with -2 and the check against 200'000'000 ns would fail.
    const auto cancelled = scheduler.PostAfter(100, [held, &ranAfterNs] { ranAfterNs = -2; });
    // One count for `held`, one for the copy inside the waiting work.
    QCOMPARE(held.use_count(), 2L);
    scheduler.Cancel(cancelled);
    QCOMPARE(held.use_count(), 1L);  // what the work held is freed at once
    QCOMPARE(scheduler.Waiting(), std::size_t{1});
    QTRY_VERIFY(ranAfterNs != -1);
    QVERIFY2(ranAfterNs >= 200'000'000, qPrintable(QString::number(ranAfterNs)));
    QCOMPARE(scheduler.Waiting(), std::size_t{0});
  }

  void aModalBoxKeepsDeliveringTimerTicksAndReturnsWhenClosed() {
    QWidget window;
    window.show();
    QtMessageBox box(&window);
    QtTimer timer(10, guard);
    int ticks = 0;
    timer.SetOnTimer([&] { ++ticks; });
    timer.SetEnabled(true);
    // Set up before Show, which does not return until the box is closed. The closer waits for five
    // ticks, so a box that held up the timer would not be closed by it.
    test_support::ModalCloser closer([&] { return ticks >= 5; });

    box.Show(MessageKind::Warning, "Az eszköz nem található!");

    QCOMPARE(closer.closed, 1);
    QCOMPARE(closer.title, QStringLiteral("Warning"));
    QVERIFY(ticks >= 5);
  }

  // The timeout's handler opens a box; its timer must not run it again inside.
  void aTimerIsNotFiredAgainWhileItsOwnHandlerHasABoxOpen() {
    QWidget window;
    window.show();
    QtMessageBox box(&window);
    QtTimer timer(10, guard);
    int entries = 0;
    int depth = 0;
    int deepest = 0;
    QElapsedTimer opened;
    timer.SetOnTimer([&] {
      ++entries;
      // depth goes above 1 just when the handler is entered again before it has returned, and
      // deepest keeps that after depth has come back down.
      deepest = std::max(deepest, ++depth);
      // The first entry alone opens a box, so the later ones return at once and can be counted.
      if (entries == 1) {
        opened.start();
        box.Show(MessageKind::Warning, "Az eszköz nem található!");
      }
      --depth;
    });
    // Open for many of the timer's intervals.
    test_support::ModalCloser closer([&] { return opened.isValid() && opened.elapsed() > 150; });
    timer.SetEnabled(true);

    // Three entries show that the timer goes on after the box is closed: it is held back during
    // its handler, not stopped.
    QTRY_VERIFY(entries >= 3);
    QCOMPARE(closer.closed, 1);
    QCOMPARE(deepest, 1);
    timer.SetEnabled(false);
  }
};

}  // namespace zmt

QTEST_MAIN(zmt::ContractTest)
#include "contract_test.moc"
