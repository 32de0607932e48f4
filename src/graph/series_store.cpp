#include "graph/series_store.h"

#include <algorithm>
#include <limits>

namespace zmt {
namespace {

// Floor of a / 2^shift for negative times too (a view may begin before the
// origin).
std::int64_t FloorShift(std::int64_t a, int shift) { return a >> shift; }

void Merge(ColumnSummary& column, std::int64_t first, std::int64_t last, std::int64_t min,
           std::int64_t max) {
  if (!column.any) {
    column = {true, first, last, min, max};
    return;
  }
  column.last = last;
  column.min = std::min(column.min, min);
  column.max = std::max(column.max, max);
}

}  // namespace

int SeriesStore::Add(std::string_view name, std::int64_t time, std::int64_t value) {
  auto found =
      std::find_if(series_.begin(), series_.end(), [&](const Series& s) { return s.name == name; });
  if (found == series_.end()) {
    if (series_.size() >= kMaxSeries) return -1;
    series_.push_back(Series{std::string(name), {}, {}});
    found = series_.end() - 1;
  }
  Series& series = *found;
  if (!series.points.empty()) time = std::max(time, series.points.back().time);
  series.points.push_back({time, value});
  ++pointCount_;
  newest_ = std::max(newest_, time);
  for (int k = 0; k < kLevels; ++k) {
    auto& level = series.levels[static_cast<std::size_t>(k)];
    const std::int64_t index = FloorShift(time, kFinestShift + k);
    if (level.empty() || level.back().index != index) {
      level.push_back({index, value, value, value, value});
      ++bucketCount_;
    } else {
      Bucket& b = level.back();
      b.last = value;
      b.min = std::min(b.min, value);
      b.max = std::max(b.max, value);
    }
  }
  if (Bytes() > byteBound_) DropOldest();
  return static_cast<int>(found - series_.begin());
}

void SeriesStore::DropOldest() {
  const std::size_t target = byteBound_ - byteBound_ / 16;
  while (Bytes() > target) {
    Series* oldest = nullptr;
    for (Series& s : series_) {
      if (!s.points.empty() && (!oldest || s.points.front().time < oldest->points.front().time)) {
        oldest = &s;
      }
    }
    if (!oldest) return;
    // All points of the oldest series up to the next series' oldest go in one
    // run, so a store of many series does not search them per point.
    std::int64_t until = std::numeric_limits<std::int64_t>::max();
    for (const Series& s : series_) {
      if (&s != oldest && !s.points.empty()) until = std::min(until, s.points.front().time);
    }
    do {
      oldest->points.pop_front();
      --pointCount_;
      ++dropped_;
    } while (Bytes() > target && !oldest->points.empty() && oldest->points.front().time <= until);
    TrimSummaries(*oldest);
  }
}

void SeriesStore::TrimSummaries(Series& series) {
  for (int k = 0; k < kLevels; ++k) {
    auto& level = series.levels[static_cast<std::size_t>(k)];
    const int shift = kFinestShift + k;
    // A bucket goes once none of its points is left.
    while (!level.empty() &&
           (series.points.empty() ||
            level.front().index < FloorShift(series.points.front().time, shift))) {
      level.pop_front();
      --bucketCount_;
    }
    if (level.empty()) continue;
    // The bucket that lost only some of its points is summed again, or a view
    // of the whole span would still show readings no longer kept. The level
    // below is already right, and two of its buckets make one of this level.
    Bucket& front = level.front();
    bool any = false;
    const auto take = [&](std::int64_t first, std::int64_t last, std::int64_t min,
                          std::int64_t max) {
      if (!any) {
        front = {front.index, first, last, min, max};
        any = true;
        return;
      }
      front.last = last;
      front.min = std::min(front.min, min);
      front.max = std::max(front.max, max);
    };
    if (k == 0) {
      for (const GraphPoint& p : series.points) {
        if (FloorShift(p.time, shift) != front.index) break;
        take(p.value, p.value, p.value, p.value);
      }
    } else {
      for (const Bucket& b : series.levels[static_cast<std::size_t>(k - 1)]) {
        if ((b.index >> 1) != front.index) break;
        take(b.first, b.last, b.min, b.max);
      }
    }
  }
}

std::vector<ColumnSummary> SeriesStore::Columns(std::size_t seriesIndex, std::int64_t from,
                                                std::int64_t to, int columns,
                                                std::size_t* visited) const {
  std::vector<ColumnSummary> result(static_cast<std::size_t>(std::max(columns, 0)));
  std::size_t reads = 0;
  if (visited) *visited = 0;
  if (columns <= 0 || to <= from || seriesIndex >= series_.size()) return result;
  const Series& series = series_[seriesIndex];
  const std::int64_t span = to - from;
  const auto columnOf = [&](std::int64_t t) {
    const std::int64_t c = std::max<std::int64_t>(t - from, 0) * columns / span;
    return static_cast<std::size_t>(std::min<std::int64_t>(c, columns - 1));
  };

  // The coarsest level whose bucket fits in a column.
  int level = -1;
  while (level + 1 < kLevels && (std::int64_t{1} << (kFinestShift + level + 1)) * columns <= span) {
    ++level;
  }
  if (level < 0) {
    const auto byTime = [](const GraphPoint& p, std::int64_t t) { return p.time < t; };
    const auto begin = std::lower_bound(series.points.begin(), series.points.end(), from, byTime);
    const auto end = std::lower_bound(begin, series.points.end(), to, byTime);
    // A burst crowding a narrow view is read from the finest summary instead:
    // point by point it would cost what the burst holds.
    if (end - begin <= kMaxPointsPerColumn * static_cast<std::ptrdiff_t>(columns)) {
      for (auto p = begin; p != end; ++p, ++reads) {
        Merge(result[columnOf(p->time)], p->value, p->value, p->value, p->value);
      }
      if (visited) *visited = reads;
      return result;
    }
    level = 0;
  }
  const int shift = kFinestShift + level;
  const auto& buckets = series.levels[static_cast<std::size_t>(level)];
  const std::int64_t firstIndex = FloorShift(from, shift);
  auto b = std::lower_bound(buckets.begin(), buckets.end(), firstIndex,
                            [](const Bucket& x, std::int64_t i) { return x.index < i; });
  for (; b != buckets.end() && (b->index << shift) < to; ++b, ++reads) {
    Merge(result[columnOf(b->index << shift)], b->first, b->last, b->min, b->max);
  }
  if (visited) *visited = reads;
  return result;
}

}  // namespace zmt
