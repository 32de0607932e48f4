// Any bytes as the bench's history file, read as `zmtctl history` and the
// window read it: opening refuses it in one line, or every run comes back
// within the bounds (texts, measurements, steps), and a failure halfway is
// one line too. Nothing is written to the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/check.h"
#include "history/history_reader.h"

namespace {

void CheckLine(const std::string& text) {
  ZMT_FUZZ_CHECK(!text.empty() && text.find('\n') == std::string::npos);
}

void CheckBounded(const std::string& text) {
  ZMT_FUZZ_CHECK(text.size() <= zmt::history::kMaxReadTextBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace zmt::history;
  const std::string path = "/tmp/zmt-history-fuzz-" + std::to_string(::getpid()) + ".sqlite3";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ZMT_FUZZ_CHECK(file != nullptr);
  std::fwrite(bytes, 1, size, file);
  std::fclose(file);
  auto opened = HistoryReader::Open(path);
  if (const auto* error = std::get_if<HistoryError>(&opened)) {
    CheckLine(error->text);
  } else {
    RunQuery query;
    query.steps = true;
    query.sinceMs = INT64_MIN;
    std::size_t runs = 0;
    const auto failed =
        std::get<std::unique_ptr<HistoryReader>>(opened)->ForEach(query, [&](StoredRun&& run) {
          const zmt::DeviceVerdict& v = run.verdict;
          for (const std::string* text :
               {&v.identifier, &v.link, &v.label, &v.station, &v.operatorName, &v.plan}) {
            CheckBounded(*text);
          }
          ZMT_FUZZ_CHECK(v.measurements.size() <= zmt::kMaxVerdictMeasurements);
          ZMT_FUZZ_CHECK(v.steps.size() <= zmt::kMaxVerdictSteps);
          for (const auto& m : v.measurements) CheckBounded(m.name), CheckBounded(m.detail);
          for (const auto& s : v.steps) {
            CheckBounded(s.answer);
            ZMT_FUZZ_CHECK(!s.raw || s.raw->size() <= zmt::history::kMaxReadTextBytes);
          }
          return ++runs < 1000;
        });
    if (failed) CheckLine(failed->text);
  }
  // Reading made nothing beside the file, and changed none of it.
  std::FILE* back = std::fopen(path.c_str(), "rb");
  std::string content(size, '\0');
  ZMT_FUZZ_CHECK(std::fread(content.data(), 1, size, back) == size);
  ZMT_FUZZ_CHECK(std::fgetc(back) == EOF);
  std::fclose(back);
  ZMT_FUZZ_CHECK(content == std::string(reinterpret_cast<const char*>(bytes), size));
  std::remove(path.c_str());
  return 0;
}
