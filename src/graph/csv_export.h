#pragma once
// The store's readings as CSV, oldest first across the series: local time
// in ISO form to the millisecond, the series, the value. Readings of one
// millisecond come in the order of their series (first seen first).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "graph/series_store.h"

namespace zmt {

// "2024-05-01T13:45:12.345" in the machine's time zone.
std::string LocalIsoTime(std::int64_t epochMs);

// Hands the text to `sink` in pieces of about 64 KiB, so a store of days
// never stands in memory twice; stops at the first piece the sink refuses
// and returns false. `originEpochMs` is the wall time of the store's origin.
bool WriteCsv(const SeriesStore& store, std::int64_t originEpochMs,
              const std::function<bool(std::string_view)>& sink);

}  // namespace zmt
