/*
 * Merges the readings of several series into one CSV text ordered by time. WriteCsv keeps a cursor
 * per series, takes the earliest unread reading, which needs each series to be in time order
 * itself, and formats the row with LocalIsoTime and AppendField. Text collects in a buffer that
 * goes to the sink once it reaches kPiece, and the rest follows at the end.
 */
#include "graph/csv_export.h"

#include <time.h>

#include <cstdio>
#include <vector>

#include "core/integer_text.h"
#include "core/texts.h"

namespace zmt {
namespace {

constexpr std::size_t kPiece = std::size_t{64} << 10;

// Quotes only a field holding a comma, a quote or a line break; an inner quote is doubled, so a"b
// becomes "a""b".
void AppendField(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(text);
    return;
  }
  out.push_back('"');
  for (const char ch : text) {
    if (ch == '"') out.push_back('"');
    out.push_back(ch);
  }
  out.push_back('"');
}

}  // namespace

std::string LocalIsoTime(std::int64_t epochMs) {
  std::int64_t seconds = epochMs / 1000;
  std::int64_t ms = epochMs % 1000;
  // Division truncates towards zero: -1 gives 0 s and -1 ms, corrected here to -1 s and 999 ms.
  if (ms < 0) {
    ms += 1000;
    --seconds;
  }
  const time_t t = static_cast<time_t>(seconds);
  tm local{};
  localtime_r(&t, &local);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(ms));
  return text;
}

bool WriteCsv(const SeriesStore& store, std::int64_t originEpochMs,
              const std::function<bool(std::string_view)>& sink) {
  std::string out;
  out.reserve(kPiece + 256);
  out.append(texts::kGraphCsvHeader).append("\r\n");
  std::vector<std::size_t> next(store.SeriesCount(), 0);
  for (;;) {
    // SeriesCount() stands for "none picked yet"; the strict comparison below leaves a tie with
    // the earlier series.
    std::size_t pick = store.SeriesCount();
    for (std::size_t s = 0; s < store.SeriesCount(); ++s) {
      const auto& points = store.Points(s);
      if (next[s] < points.size() && (pick == store.SeriesCount() ||
                                      points[next[s]].time < store.Points(pick)[next[pick]].time)) {
        pick = s;
      }
    }
    if (pick == store.SeriesCount()) break;
    const GraphPoint& p = store.Points(pick)[next[pick]++];
    out.append(LocalIsoTime(originEpochMs + p.time)).push_back(',');
    AppendField(out, store.Name(pick));
    out.push_back(',');
    out.append(DecimalText64(p.value)).append("\r\n");
    if (out.size() >= kPiece) {
      if (!sink(out)) return false;
      out.clear();
    }
  }
  // An empty store still sends its header line here.
  return sink(out);
}

}  // namespace zmt
