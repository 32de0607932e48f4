// The graph window offscreen: readings become series named as the operator
// knows them, each unit in a pane of its own, boxes hide them, a plan names
// them and draws their limits, the picture and the data are saved and read
// back, the repeated Küldés stops where it must, and a flood of readings
// leaves the window responsive.
#include "graph/qt/graph_window.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/texts.h"
#include "event/qt/qt_scheduler.h"
#include "graph/qt/graph_canvas.h"
#include "graph/qt/graph_painter.h"
#include "protocol/catalogue.h"
#include "protocol/reading.h"
#include "support/controls.h"
#include "support/event_loop.h"
#include "support/memory.h"
#include "support/modal_closer.h"
#include "support/recording_presenter.h"
#include "support/temp_dir.h"

namespace zmt {

using test_support::Find;

namespace {

// Matches the colour exactly, so a pixel blended with its neighbour's colour is not counted.
// Callers therefore ask for a minimum where a curve must show and for exactly 0 where it must not.
long PixelsOf(const QImage& image, const QColor& colour) {
  long count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == colour;
  }
  return count;
}

// The rows from top to bottom where the colour is found.
std::pair<int, int> RowsOf(const QImage& image, const QColor& colour) {
  // A colour found nowhere gives {height, -1}: in a picture 400 rows high, bottom minus top is
  // -401. A check that a curve spreads over some height then fails instead of passing on nothing.
  int top = image.height(), bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixelColor(x, y) != colour) continue;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  return {top, bottom};
}

// A reading as the console's decoder gives it, for the command as written.
SeriesReading Decoded(const char* code, const std::string& command, std::int32_t value) {
  Reading reading;
  reading.row = CommandRow(code);
  reading.command = command;
  reading.parameter = ParameterSent(reading.row, command);
  reading.value = value;
  // The result is dereferenced unchecked, so the code and command passed in must be a pair that
  // makes a series reading. The parameter is worked out from the command text, which is how
  // ":ADC0;" and ":ADC1;" become two series of one catalogue row.
  return *SeriesReadingOf(reading);
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  // Returning false passes the event on, so the watched widget still paints as usual while it is
  // being counted.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace

// One object runs every test, so init() and cleanup() build and drop whatever a test may change.
// The scheduler, presenter, reporter and guard live on across tests. Their declaration order
// matters, because each of the later ones is constructed from those before it.
class GraphWindowTest : public QObject {
  Q_OBJECT

  QtScheduler scheduler;
  test_support::RecordingPresenter presenter;
  ErrorReporter reporter{scheduler, presenter};
  HandlerGuard guard{reporter};
  std::unique_ptr<test_support::TempDir> dir;
  std::unique_ptr<GraphWindow> window;
  int presses = 0;
  // Runs inside the window's send callback, after the press has been counted. A test sets it to
  // act on the window in the middle of a press.
  std::function<void()> duringPress;

  void Feed(std::initializer_list<SeriesReading> readings) {
    for (const SeriesReading& reading : readings) window->AddReading(reading);
  }

  QImage Picture() {
    // Paints straight into an image, with no paint event and no turn of the event loop, so it
    // shows the canvas as it stands at the call. A new QImage has undefined pixels, so the colour
    // counts rely on Paint covering the whole rectangle.
    QImage image(window->Canvas().size(), QImage::Format_RGB32);
    QPainter painter(&image);
    window->Canvas().Paint(painter, image.rect());
    return image;
  }

 private slots:
  void init() {
    dir = std::make_unique<test_support::TempDir>();
    // Cleared before the window is built, since the test object is reused and a hook left by an
    // earlier test would otherwise run in the next one.
    presses = 0;
    duringPress = nullptr;
    window = std::make_unique<GraphWindow>(guard, [this] {
      ++presses;
      if (duringPress) duringPress();
    });
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  }
  void cleanup() {
    // The window goes before the folder that its files were written to, and well before the guard
    // it was built with.
    window.reset();
    dir.reset();
  }

  void readingsBecomeSeriesWithABoxEach() {
    QCOMPARE(window->windowTitle(), QString::fromUtf8(texts::kGraphTitle));
    Feed({Decoded("VDD", ":VDD;", 3300), Decoded("ADC", ":ADC1;", 683),
          Decoded("VDD", ":VDD;", 3301)});
    // Three readings of two commands make two series. The second :VDD; adds a point to the first
    // series and no third box, and the boxes are numbered in the order in which the series first
    // appeared.
    QCOMPARE(window->Store().SeriesCount(), std::size_t{2});
    QCOMPARE(window->Store().PointCount(), std::size_t{3});
    auto* vdd = Find<QCheckBox>(*window, "chkSeries0");
    auto* adc = Find<QCheckBox>(*window, "chkSeries1");
    QCOMPARE(vdd->text(), QStringLiteral("Tápfeszültség lekérdezés (mV)"));
    QCOMPARE(adc->text(), QStringLiteral("ADC lekérdezés 1 (counts)"));
    QCOMPARE(adc->accessibleName(), adc->text());
    QVERIFY(vdd->isChecked() && adc->isChecked());
    QVERIFY(!window->findChild<QCheckBox*>(QStringLiteral("chkSeries2")));
    // Every control a screen reader meets has a name.
    for (QWidget* w : window->findChildren<QWidget*>()) {
      if (qobject_cast<QCheckBox*>(w) || qobject_cast<QPushButton*>(w) ||
          qobject_cast<QSpinBox*>(w) || w->objectName() == QStringLiteral("graphCanvas")) {
        QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
      }
    }
  }

  void aSeriesOfOneReadingIsDrawn() {
    Feed({Decoded("VDD", ":VDD;", 3300)});
    // A single reading has no neighbour to draw a line to, so it needs a mark of its own, large
    // enough to leave 20 pixels of the pure colour.
    QVERIFY(PixelsOf(Picture(), SeriesColour(0)) >= 20);
  }

  void eachUnitHasAPaneOfItsOwn() {
    // Counts of a few hundred beside a frequency in the millions: on one
    // axis the counts would lie flat.
    for (int i = 0; i < 40; ++i) {
      // The frequency runs from 12,000,000 to 12,003,000 and the counts from 100 to 900. On a
      // shared axis from zero, in a plot 400 pixels high, those 800 counts would span about 0.03
      // of a pixel.
      window->AddReading(
          SeriesReading{":F;", 12'000'000 + (i % 4) * 1000, "Frekvencia", "Hz", -1, {}});
      window->AddReading(Decoded("ADC", ":ADC0;", 100 + (i % 5) * 200));
      // Lets time pass between the pairs, so the points spread along the time axis and do not fall
      // on one instant.
      QTest::qWait(2);
    }
    const QImage picture = Picture();
    const auto [hzTop, hzBottom] = RowsOf(picture, SeriesColour(0));
    const auto [adcTop, adcBottom] = RowsOf(picture, SeriesColour(1));
    // One pane above the other, each curve spread over its pane.
    QVERIFY2(hzBottom < adcTop, qPrintable(QStringLiteral("%1 %2").arg(hzBottom).arg(adcTop)));
    QVERIFY(hzBottom - hzTop > picture.height() / 4);
    QVERIFY(adcBottom - adcTop > picture.height() / 4);
    // Hidden, the frequency gives its room to the counts.
    Find<QCheckBox>(*window, "chkSeries0")->click();
    const auto [aloneTop, aloneBottom] = RowsOf(Picture(), SeriesColour(1));
    // Two panes share the height, so one left alone should get about twice as much. Asking for one
    // and a half times leaves room for margins: a curve 150 rows high must grow past 225.
    QVERIFY(aloneBottom - aloneTop > (adcBottom - adcTop) * 3 / 2);
  }

  void aPlanNamesTheSeriesAndDrawsItsLimitsBehindThem() {
    for (int i = 0; i < 30; ++i) {
      window->AddReading(Decoded("VDD", ":VDD;", 3300 + (i % 3) * 10));
      window->AddReading(Decoded("ADC", ":ADC0;", 420 + (i % 2) * 5));
      QTest::qWait(2);
    }
    // Painting the band over one white pixel yields the colour it has once blended with white.
    // That blend is what has to be searched for in the picture, since a translucent colour never
    // appears there as itself.
    QImage white(1, 1, QImage::Format_RGB32);
    white.fill(Qt::white);
    {
      // The inner scope ends the painter before the pixel is read back.
      QPainter painter(&white);
      painter.fillRect(white.rect(), BandColour(0));
    }
    const QColor band = white.pixelColor(0, 0);
    // Shows that the blended colour occurs nowhere without a plan, so finding it later can only
    // come from the limits.
    QCOMPARE(PixelsOf(Picture(), band), 0L);

    // A plan that cannot be read changes nothing and says what is wrong.
    const std::string wrong = dir->Write("rossz.plan", "VDD\nVDD measure T mV 3400..3200\n");
    const QString why = window->LoadPlan(QString::fromStdString(wrong));
    QVERIFY2(why.contains(QStringLiteral("2. sor")), qPrintable(why));
    QVERIFY(why.contains(QString::fromUtf8(texts::kGraphPlanWhatToDo)));
    QCOMPARE(Find<QCheckBox>(*window, "chkSeries0")->text(),
             QStringLiteral("Tápfeszültség lekérdezés (mV)"));

    // An empty string means success; anything else is the text to show. COMMISSIONING_PLAN has to
    // expand to a string literal, as QStringLiteral accepts nothing else.
    QCOMPARE(window->LoadPlan(QStringLiteral(COMMISSIONING_PLAN)), QString());
    QCOMPARE(Find<QCheckBox>(*window, "chkSeries0")->text(), QStringLiteral("Tápfeszültség (mV)"));
    QCOMPARE(Find<QCheckBox>(*window, "chkSeries1")->text(), QStringLiteral("Referencia (counts)"));
    QVERIFY(Find<QLabel>(*window, "lbStatus")->text().contains(QStringLiteral("ZMT beüzemelés")));
    // 3200..3400 behind readings of 3300..3320: a band across the pane.
    const QImage planned = Picture();
    // Twenty full rows' worth of pixels: 12,000 in a picture 600 wide. A thin line at each limit
    // would not reach that, a filled band does. The next check shows that the band has not covered
    // the curve.
    QVERIFY(PixelsOf(planned, band) > planned.width() * 20);
    QVERIFY(PixelsOf(planned, SeriesColour(0)) > 20);
  }

  void theOperatorPicksThePlanAndIsToldWhatIsWrongWithIt() {
    Feed({Decoded("VDD", ":VDD;", 3300)});
    const std::string wrong = dir->Write("rossz.plan", "VDD measure T mV 3400..3200\n");
    // Captured by reference below, so changing it between clicks changes the path that the next
    // file dialog receives.
    std::string picked;
    QStringList boxes;
    test_support::ModalCloser closer;
    // Answers both kinds of dialog that a click can open: the file dialog gets the path typed in,
    // a message box has its text noted, and both are then accepted. The fields are found by the
    // object names that Qt's own widget dialogs use, so a native file dialog would not be
    // answered.
    closer.onClose = [&](QDialog* dialog) {
      if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
        files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(QString::fromStdString(picked));
      } else if (qobject_cast<QMessageBox*>(dialog)) {
        boxes << dialog->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
      }
      dialog->accept();
    };
    auto* button = Find<QPushButton>(*window, "btnLoadPlan");
    QCOMPARE(button->text(), QString::fromUtf8(texts::kGraphLoadPlan));
    picked = wrong;
    button->click();
    QTRY_COMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].startsWith(QString::fromUtf8(texts::kGraphPlanNotRead)),
             qPrintable(boxes[0]));
    QVERIFY(boxes[0].contains(QStringLiteral("1. sor")));
    QVERIFY(boxes[0].contains(QString::fromUtf8(texts::kGraphPlanWhatToDo)));
    picked = COMMISSIONING_PLAN;
    button->click();
    QTRY_COMPARE(Find<QCheckBox>(*window, "chkSeries0")->text(),
                 QStringLiteral("Tápfeszültség (mV)"));
    // Still the one box from the faulty plan. The caption is waited for first, so by now the
    // second load has taken effect, and it opened no box.
    QCOMPARE(boxes.size(), 1);
  }

  void aClearedBoxHidesItsSeriesInTheSavedPicture() {
    for (int i = 0; i < 50; ++i) {
      window->AddReading(Decoded("VDD", ":VDD;", 3000 + (i % 7) * 50));
      window->AddReading(Decoded("ADC", ":ADC1;", 600 + (i % 5) * 40));
      QTest::qWait(5);
    }
    const QString png = QString::fromStdString(dir->Path("both.png"));
    QCOMPARE(window->SaveImage(png), QString());
    const QImage both(png);
    // The saved picture has the canvas's own size, so pixel counts taken from the file compare
    // with what the window shows.
    QCOMPARE(both.size(), window->Canvas().size());
    QVERIFY(PixelsOf(both, SeriesColour(0)) > 20);
    QVERIFY(PixelsOf(both, SeriesColour(1)) > 20);

    Find<QCheckBox>(*window, "chkSeries0")->click();
    const QString hidden = QString::fromStdString(dir->Path("hidden.png"));
    QCOMPARE(window->SaveImage(hidden), QString());
    const QImage one(hidden);
    // Not one pixel of the hidden colour may remain, which covers the curve and also any legend or
    // mark drawn in that colour.
    QCOMPARE(PixelsOf(one, SeriesColour(0)), 0L);
    QVERIFY(PixelsOf(one, SeriesColour(1)) > 20);
  }

  void savedDataReadBackAsTheReadings() {
    // A millisecond apart at least: within one, the rows go by series.
    for (const SeriesReading& reading :
         {Decoded("VDD", ":VDD;", 3300), Decoded("ADC", ":ADC1;", -5),
          Decoded("VDD", ":VDD;", 3301)}) {
      window->AddReading(reading);
      QTest::qWait(3);
    }
    const std::string path = dir->Path("adatok.csv");
    QCOMPARE(window->SaveData(QString::fromStdString(path)), QString());
    std::ifstream in(path);
    std::vector<std::string> lines;
    // getline removes the line feed and keeps the carriage return, which is why the header and the
    // expected rows end in "\r".
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    QCOMPARE(lines.size(), std::size_t{4});
    QCOMPARE(lines[0], std::string(texts::kGraphCsvHeader) + "\r");
    const char* expected[] = {",:VDD;,3300\r", ",:ADC1;,-5\r", ",:VDD;,3301\r"};
    for (int i = 0; i < 3; ++i) {
      // "2024-05-01T13:45:12.345" then the series and the value.
      QCOMPARE(lines[i + 1].size(), 23 + std::strlen(expected[i]));
      QCOMPARE(lines[i + 1].substr(23), std::string(expected[i]));
      QCOMPARE(lines[i + 1][10], 'T');
      QCOMPARE(lines[i + 1][19], '.');
    }
    // A file that cannot be written gives its reason and leaves nothing.
    const std::string nowhere = dir->Path("nincs/adatok.csv");
    QVERIFY(!window->SaveData(QString::fromStdString(nowhere)).isEmpty());
    QVERIFY(!window->SaveImage(QString::fromStdString(nowhere)).isEmpty());
    QVERIFY(!std::ifstream(nowhere).good());
  }

  void theWheelAndDragStopFollowingUntilItIsTurnedOn() {
    auto& canvas = window->Canvas();
    auto* follow = Find<QCheckBox>(*window, "chkFollow");
    QVERIFY(canvas.Following() && follow->isChecked());
    const GraphView before = canvas.View();
    const QPointF at(canvas.width() / 2.0, canvas.height() / 2.0);
    // An angle of 120 is one notch of an ordinary wheel, turned away from the user. It must narrow
    // the span of time shown and clear the box as well as the canvas's own following state.
    QWheelEvent wheel(at, canvas.mapToGlobal(at), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&canvas, &wheel);
    QVERIFY(!canvas.Following());
    QVERIFY(!follow->isChecked());
    QVERIFY(canvas.View().to - canvas.View().from < before.to - before.from);
    // Held, the view stays while readings arrive later.
    const GraphView held = canvas.View();
    // The pause gives the next reading a clearly later time, so a canvas that was still following
    // would have to move its view.
    QTest::qWait(50);
    window->AddReading(Decoded("VDD", ":VDD;", 1));
    QCOMPARE(canvas.View().from, held.from);
    QTest::mousePress(&canvas, Qt::LeftButton, {}, at.toPoint());
    QTest::mouseMove(&canvas, at.toPoint() + QPoint(100, 0));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, at.toPoint() + QPoint(100, 0));
    QVERIFY(canvas.View().from < held.from);  // dragged right: earlier time
    follow->click();
    QVERIFY(canvas.Following());
    // Turning the box on again moves the view at once, without waiting for another reading: its
    // end must reach the newest one.
    QVERIFY(canvas.View().to >= window->Store().Newest());
  }

  void anEmptyPlotSaysWhyItIsEmpty() {
    SeriesStore empty;
    SeriesStore kept;
    kept.Add(":VDD;", 0, 3300);
    kept.Add(":ADC1;", 5, 600);
    // The flags may be fewer than the series, and a series without a flag counts as shown. With
    // two series, {false} hides only the first, so the note says that nothing is in view; only
    // {false, false} gives the note for all hidden.
    const struct {
      const SeriesStore& store;
      std::vector<bool> shown;
      const char* note;
    } cases[] = {
        {empty, {}, texts::kGraphNoReadings},
        {kept, {false, true}, texts::kGraphNoneInView},
        {kept, {false}, texts::kGraphNoneInView},  // a series without its box yet
        {kept, {false, false}, texts::kGraphAllHidden},
    };
    for (const auto& c : cases) {
      QCOMPARE(QString::fromUtf8(EmptyPlotNote(c.store, c.shown)), QString::fromUtf8(c.note));
    }
  }

  void repeatsTheSendUntilStoppedOrClosed() {
    auto* button = Find<QPushButton>(*window, "btnPoll");
    auto* interval = Find<QSpinBox>(*window, "spnInterval");
    QCOMPARE(interval->minimum(), 100);
    QCOMPARE(interval->maximum(), 3'600'000);
    // The smallest interval the box accepts, which keeps the waits for repetition short.
    constexpr int kInterval = 100;
    interval->setValue(kInterval);
    QCOMPARE(button->text(), QString::fromUtf8(texts::kGraphStart));
    button->click();
    QVERIFY(window->Polling());
    QCOMPARE(button->text(), QString::fromUtf8(texts::kGraphStop));
    // Three presses from one click show that the sending repeats and is not just the click's own
    // send.
    QTRY_VERIFY(presses >= 3);
    // The main window's warning box stops it, with its reason shown.
    window->StopPolling(QStringLiteral("figyelmeztetés"));
    QVERIFY(!window->Polling());
    QCOMPARE(button->text(), QString::fromUtf8(texts::kGraphStart));
    QVERIFY(Find<QLabel>(*window, "lbStatus")->text().endsWith(QStringLiteral("figyelmeztetés")));
    // Taken after the stop, so a single press during the wait that follows would show as a
    // difference.
    int seen = presses;
    QVERIFY(test_support::RunPastRepetition(kInterval));
    QCOMPARE(presses, seen);

    // Stopped from inside a press, as a box the press opens would.
    duringPress = [this] { window->StopPolling(QStringLiteral("szervízmód vége")); };
    button->click();
    // The press is counted before the hook stops the polling, so exactly one is added. If the
    // repetition were set up again once the callback returned, the count would go on to seen + 2
    // during the wait below.
    QTRY_COMPARE(presses, seen + 1);
    QVERIFY(!window->Polling());
    QVERIFY(test_support::RunPastRepetition(kInterval));
    QCOMPARE(presses, seen + 1);

    // Closing the window stops it; nothing repeats while it is closed.
    duringPress = nullptr;
    button->click();
    QTRY_VERIFY(presses > seen + 1);
    window->close();
    QVERIFY(!window->Polling());
    seen = presses;
    QVERIFY(test_support::RunPastRepetition(kInterval));
    QCOMPARE(presses, seen);
  }

  void aFloodOfReadingsLeavesTheLoopResponsiveWithinTheBound() {
    // A window bounded small enough that the flood passes the bound.
    constexpr std::size_t kBound = std::size_t{1} << 20;
    window = std::make_unique<GraphWindow>(
        guard, [] {}, nullptr, kBound);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Measured once the window is up, so the growth printed at the end leaves out the cost of
    // creating it.
    const long before = test_support::ResidentKilobytes();
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer heartbeat;
    heartbeat.setInterval(10);
    // The gap between two beats shows how long the loop was held. It includes the timer's own 10
    // ms, so an idle loop already reads about 10.
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
      longest = std::max(longest, clock.elapsed() - last);
      last = clock.elapsed();
    });
    heartbeat.start();
    // Lets the first paints of the newly shown window pass before the counter is installed;
    // otherwise they would be added to the flood's.
    QTest::qWait(50);
    PaintCounter counter;
    window->Canvas().installEventFilter(&counter);
    SeriesReading made[] = {Decoded("ADC", ":ADC0;", 0), Decoded("ADC", ":ADC1;", 0),
                            Decoded("VDD", ":VDD;", 0)};
    last = clock.elapsed();
    // The loop never returns to the event loop, so neither the heartbeat nor a posted repaint can
    // run inside it. Only a window that repaints directly from AddReading would raise the count
    // here. Values wrap at 4096, so reading 4096 carries 0 again.
    for (int i = 0; i < 100'000; ++i) {
      SeriesReading& reading = made[i % 3];
      reading.value = i % 4096;
      window->AddReading(reading);
    }
    const int paintsInFlood = counter.paints;
    QTest::qWait(100);
    heartbeat.stop();
    QVERIFY(window->Store().Bytes() <= kBound);
    QVERIFY(window->Store().DroppedCount() > 0);
    // Points kept and points dropped must add up to all readings fed, so none may vanish
    // uncounted.
    QCOMPARE(window->Store().PointCount() + window->Store().DroppedCount(), std::size_t{100'000});
    // What keeps the loop free, counted rather than timed: no reading draws
    // at once, and the whole flood is drawn in one turn.
    QCOMPARE(paintsInFlood, 0);
    QCOMPARE(counter.paints, 1);
    std::printf("flood of 100000 readings: longest stall %lld ms, resident growth %ld kB\n",
                static_cast<long long>(longest), test_support::ResidentKilobytes() - before);
    // The loop still answers at once.
    bool answered = false;
    QTimer::singleShot(0, [&] { answered = true; });
    QTRY_VERIFY(answered);
    // Nothing was reported through the guard during the flood: an error caught in a handler would
    // have left a text in the presenter.
    QCOMPARE(presenter.texts.size(), std::size_t{0});
  }
};

}  // namespace zmt

// The test class is declared in this source file, so the moc output has to be included below it;
// without that its Q_OBJECT members would have no definition.
QTEST_MAIN(zmt::GraphWindowTest)
#include "graph_window_test.moc"
