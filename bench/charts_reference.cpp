// The road not taken, measured: the same day of readings (864 000, ten a
// second) in Qt Charts, drawn into the same 1000 x 400 image as
// graph_bench draws ours, beside the same reference (a 1000-point
// polyline): time to load the points, time per draw of the whole day and of
// its last minute, and resident memory. Built only where qt6-charts-dev is
// installed; the product never links Qt Charts. A measurement, not a test.
//
// Usage: charts_reference [draws]
//        charts_reference --check   (a draw of each: asserts the chart holds
//                                    the day and drew it)
#include <malloc.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QElapsedTimer>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "bench_check.h"
#include "day_of_readings.h"
#include "support/memory.h"

using namespace zmt::bench;

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const bool check = bench::CheckMode(argc, argv);
  QApplication app(argc, argv);
  const int draws = check ? 1 : argc >= 2 ? std::atoi(argv[1]) : 20;

  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  QPainter painter(&image);
  malloc_trim(0);
  const long before = zmt::test_support::ResidentKilobytes();

  // The same readings graph_bench feeds ours.
  QElapsedTimer feedClock;
  feedClock.start();
  QList<QPointF> points;
  points.reserve(static_cast<qsizetype>(kDay / 100));
  for (qint64 t = 0; t < kDay; t += 100) {
    points.append(QPointF(static_cast<double>(t), static_cast<double>(ReadingAt(t))));
  }
  auto* series = new QLineSeries;
  series->replace(points);
  points.clear();
  points.squeeze();
  auto* chart = new QChart;  // the view takes it
  chart->legend()->hide();
  chart->addSeries(series);
  auto* x = new QValueAxis;
  auto* y = new QValueAxis;
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  series->attachAxis(x);
  series->attachAxis(y);
  y->setRange(3000, 3600);
  QChartView view(chart);
  view.resize(kWidth, kHeight);
  const double feedMs = feedClock.nsecsElapsed() / 1e6;
  const long grown = zmt::test_support::ResidentKilobytes() - before;

  const double reference = ReferenceMicros(check ? 1 : 200, image, painter);
  view.show();
  QApplication::processEvents();
  // Each draw moves the range by a millisecond, so the chart lays its series
  // out again as it must when a reading comes: a draw of a picture it kept
  // would measure nothing.
  const auto drawView = [&](double from, double to) {
    int turn = 0;
    return MedianMicros(draws, [&] {
      const double shift = (turn++ % 2) ? 1.0 : 0.0;
      x->setRange(from + shift, to + shift);
      QApplication::processEvents();
      painter.fillRect(image.rect(), Qt::white);
      view.render(&painter);
    });
  };
  const double day = drawView(0, static_cast<double>(kDay));
  const double minute = drawView(static_cast<double>(kDay - 60'000), static_cast<double>(kDay));
  if (check) {
    QImage blank(image.size(), image.format());
    blank.fill(Qt::white);
    bench::Check(series->count() == static_cast<int>(kDay / 100), "the chart holds the day");
    bench::Check(image != blank, "the chart drew into the image");
  }

  std::printf("Qt Charts reference: 864000 readings loaded in %.0f ms (%.2f us a reading)\n",
              feedMs, feedMs * 1000 / 864000);
  std::printf("resident growth %.1f MB (%.1f B a reading)\n", grown / 1024.0,
              grown * 1024.0 / 864000);
  std::printf("draw into %d x %d         |  us a draw |  ratio\n", kWidth, kHeight);
  std::printf("reference: 1000-pt polyline  | %10.1f |   1.00\n", reference);
  std::printf("whole day                    | %10.1f | %6.2f\n", day, day / reference);
  std::printf("last minute                  | %10.1f | %6.2f\n", minute, minute / reference);
  return 0;
}
