// Prints what the graph costs over a day: 864 000 readings (ten a second)
// fed into the store, then the whole day and its last minute drawn into an
// offscreen image 1000 pixels wide, each beside the reference, a plain
// 1000-point polyline drawn into the same image: time per draw and its
// ratio, the buckets a draw reads, resident memory and the store's bytes per
// reading. A measurement, not a test.
//
// Usage: graph_bench [draws]
//        graph_bench --check   (one draw each; asserts the day was kept and
//                               each view drew readings)
#include <malloc.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "bench_check.h"
#include "day_of_readings.h"
#include "graph/qt/graph_painter.h"
#include "graph/series_store.h"
#include "support/memory.h"

using namespace zmt::bench;

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const bool check = bench::CheckMode(argc, argv);
  QApplication app(argc, argv);
  const int draws = check ? 1 : argc >= 2 ? std::atoi(argv[1]) : 200;

  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  QPainter painter(&image);
  malloc_trim(0);
  const long before = zmt::test_support::ResidentKilobytes();

  zmt::SeriesStore store;
  QElapsedTimer feedClock;
  feedClock.start();
  std::int64_t readings = 0;
  for (std::int64_t t = 0; t < kDay; t += 100, ++readings) {
    store.Add(":VDD;", t, ReadingAt(t));
  }
  const double feedMs = feedClock.nsecsElapsed() / 1e6;
  zmt::SeriesLegend legend;
  legend.Add({":VDD;", 0, "Tápfeszültség lekérdezés", "mV", -1, {}});
  const long grown = zmt::test_support::ResidentKilobytes() - before;

  const double reference = ReferenceMicros(draws, image, painter);

  const std::int64_t origin = QDateTime::currentMSecsSinceEpoch() - kDay;
  struct View {
    const char* name;
    zmt::GraphView view;
  };
  const View views[] = {{"whole day", {0, kDay}}, {"last minute", {kDay - 60'000, kDay}}};
  std::printf("graph bench: %lld readings (a day at 10/s) fed in %.0f ms (%.2f us a reading)\n",
              static_cast<long long>(readings), feedMs, feedMs * 1000 / readings);
  std::printf(
      "store: %.1f MB counted (%.1f B a reading), bound %.0f MB; resident growth %.1f MB "
      "(%.1f B a reading)\n",
      store.Bytes() / 1048576.0, static_cast<double>(store.Bytes()) / readings,
      store.ByteBound() / 1048576.0, grown / 1024.0, grown * 1024.0 / readings);
  std::printf("%-28s | %10s | %8s | %6s\n", "draw into 1000 x 400", "us a draw", "buckets",
              "ratio");
  std::printf("%-28s | %10.1f | %8d | %6.2f\n", "reference: 1000-pt polyline", reference, kWidth,
              1.0);
  for (const View& v : views) {
    std::size_t buckets = 0;
    const double us = MedianMicros(draws, [&] {
      buckets = zmt::PaintGraph(painter, image.rect(), store, legend, {}, v.view, origin);
    });
    std::printf("%-28s | %10.1f | %8zu | %6.2f\n", v.name, us, buckets, us / reference);
    if (check) {
      // The same view over no readings: what the draw leaves without them.
      const QImage drawn = image.copy();
      zmt::PaintGraph(painter, image.rect(), zmt::SeriesStore{}, legend, {}, v.view, origin);
      const std::string view = std::string(" (") + v.name + ")";
      bench::Check(buckets > 0, "the draw read the store's buckets" + view);
      bench::Check(drawn != image, "the readings were drawn" + view);
    }
  }
  if (check) {
    bench::Check(store.PointCount() + store.DroppedCount() == static_cast<std::size_t>(readings) &&
                     store.PointCount() > 0,
                 "the store took the day's readings");
    bench::Check(store.Newest() == kDay - 100, "the store holds the day's last reading");
    bench::Check(store.Bytes() <= store.ByteBound(), "the store within its bound");
  }
  return 0;
}
