#pragma once
// Readings over time, one series per command, kept within a fixed number of
// bytes however long the console runs.
//
// The bound: kDefaultByteBound (64 MiB) of points and summary buckets, which
// at ten readings a second is about three days. Past it the oldest readings
// go (whichever series holds them), down to 15/16 of the bound, so a full
// store drops in batches rather than on every reading. Old readings are
// dropped rather than merged into coarser ones because the exported data
// must be what the device said; the summaries are trimmed to the readings
// kept, so a view never shows a reading the data no longer hold.
//
// Drawing reads summaries, not points: each series keeps, beside its points,
// the first, last, lowest and highest value per bucket at kLevels levels,
// level k holding buckets of 2^(kFinestShift + k) ms (1.024 s up to about
// twelve days). A view of W columns is answered from the coarsest level
// whose bucket is no wider than a column, so it visits fewer than 2 W + 2
// buckets whatever its span. Where a column is narrower than the finest
// bucket, the points themselves are read, as long as they number at most
// kMaxPointsPerColumn a column (ten readings a second make about ten); a
// burst denser than that is read from the finest level instead. Either way
// a view costs at most 16 W reads.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace zmt {

struct GraphPoint {
  std::int64_t time = 0;  // ms since the store's origin
  std::int64_t value = 0;
};

// What one column of a view holds: first and last in time, lowest, highest.
struct ColumnSummary {
  bool any = false;
  std::int64_t first = 0, last = 0, min = 0, max = 0;
  friend bool operator==(const ColumnSummary&, const ColumnSummary&) = default;
};

class SeriesStore {
 public:
  static constexpr std::size_t kDefaultByteBound = std::size_t{64} << 20;
  static constexpr int kFinestShift = 10;
  static constexpr int kLevels = 21;
  // Series are commands, a handful; a bound still, since the log's lines
  // are not ours to trust.
  static constexpr std::size_t kMaxSeries = 64;
  static constexpr int kMaxPointsPerColumn = 16;

  explicit SeriesStore(std::size_t byteBound = kDefaultByteBound) : byteBound_(byteBound) {}

  // Adds a reading; a time before the series' newest is taken as its newest
  // (the clock is the caller's and readings arrive in order). Returns the
  // series' index, or -1 when a new series would pass kMaxSeries.
  int Add(std::string_view series, std::int64_t time, std::int64_t value);

  std::size_t SeriesCount() const { return series_.size(); }
  const std::string& Name(std::size_t series) const { return series_[series].name; }
  const std::deque<GraphPoint>& Points(std::size_t series) const { return series_[series].points; }
  std::size_t PointCount() const { return pointCount_; }
  std::size_t DroppedCount() const { return dropped_; }
  // Newest time over all series; 0 when empty.
  std::int64_t Newest() const { return newest_; }

  // Points and buckets, as counted against the bound.
  std::size_t Bytes() const {
    return pointCount_ * sizeof(GraphPoint) + bucketCount_ * sizeof(Bucket);
  }
  std::size_t ByteBound() const { return byteBound_; }

  // The view [from, to) cut into `columns` equal columns. A summary bucket
  // counts in the column where it starts (the first column also takes one
  // that began before the view), so a column's edges are exact to one bucket,
  // which is narrower than the column. `visited` counts the buckets or points
  // read.
  std::vector<ColumnSummary> Columns(std::size_t series, std::int64_t from, std::int64_t to,
                                     int columns, std::size_t* visited = nullptr) const;

 private:
  struct Bucket {
    std::int64_t index;  // start time >> level's shift
    std::int64_t first, last, min, max;
  };
  struct Series {
    std::string name;
    std::deque<GraphPoint> points;
    std::array<std::deque<Bucket>, kLevels> levels;
  };

  void DropOldest();
  void TrimSummaries(Series& series);

  std::size_t byteBound_;
  std::vector<Series> series_;
  std::size_t pointCount_ = 0;
  std::size_t bucketCount_ = 0;
  std::size_t dropped_ = 0;
  std::int64_t newest_ = 0;
};

}  // namespace zmt
