#pragma once
// What graph_bench and charts_reference share, so the two programs measure
// the same thing: the size of the image, the day of readings, the median
// timer and the reference draw, a plain 1000-point polyline.
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace zmt::bench {

constexpr std::int64_t kDay = 86'400'000;
constexpr int kWidth = 1000;
constexpr int kHeight = 400;

// The reading at `t` ms into the day: a slow wave with a little noise.
inline std::int64_t ReadingAt(std::int64_t t) {
  const double wave = 3300 + 200 * std::sin(static_cast<double>(t) / 3'600'000.0);
  return static_cast<std::int64_t>(wave) + (t / 100) % 17;
}

// The median time of one draw, in microseconds.
inline double MedianMicros(int draws, const std::function<void()>& draw) {
  std::vector<double> times;
  for (int i = 0; i < draws; ++i) {
    QElapsedTimer clock;
    clock.start();
    draw();
    times.push_back(clock.nsecsElapsed() / 1000.0);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The least any drawing of 1000 points costs, in microseconds a draw.
inline double ReferenceMicros(int draws, QImage& image, QPainter& painter) {
  QPolygonF polyline;
  for (int i = 0; i < kWidth; ++i) {
    polyline << QPointF(i + 0.5, kHeight / 2.0 + 150 * std::sin(i / 40.0));
  }
  return MedianMicros(draws, [&] {
    painter.fillRect(image.rect(), Qt::white);
    painter.setPen(QPen(Qt::blue, 1));
    painter.drawPolyline(polyline);
  });
}

}  // namespace zmt::bench
