// Any bytes as the bench's history file, shown as the window shows one
// device's runs: each identifier the file holds (and one it does not) gives
// rows within the bound, or one line that says what went wrong; every cell
// is text a screen shows as it is (valid UTF-8, no control character), and
// each run's measurements come back bounded. Nothing is written to the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "fuzz/check.h"
#include "history/device_history.h"
#include "history/history_reader.h"

namespace {

void CheckShown(const std::string& text) {
  ZMT_FUZZ_CHECK(zmt::IsUtf8(text));
  for (std::size_t at = 0; at < text.size();) {
    const auto character = zmt::Utf8CharacterAt(text, at);
    ZMT_FUZZ_CHECK(character && !zmt::IsControlCharacter(character->code));
    at += character->length;
  }
}

void CheckLine(const std::string& line) {
  ZMT_FUZZ_CHECK(!line.empty());
  CheckShown(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace zmt::history;
  const std::string path =
      "/tmp/zmt-device-history-fuzz-" + std::to_string(::getpid()) + ".sqlite3";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ZMT_FUZZ_CHECK(file != nullptr);
  std::fwrite(bytes, 1, size, file);
  std::fclose(file);

  std::vector<std::string> identifiers{"1234567"};
  if (auto opened = HistoryReader::Open(path);
      auto* reader = std::get_if<std::unique_ptr<HistoryReader>>(&opened)) {
    RunQuery query;
    query.measurements = false;
    query.limit = 3;
    (*reader)->ForEach(query, [&](StoredRun&& run) {
      identifiers.push_back(run.verdict.identifier);
      return true;
    });
  }
  constexpr std::size_t kLimit = 20;
  for (const std::string& identifier : identifiers) {
    const DeviceHistory history = ReadDeviceHistory(path, identifier, kLimit);
    CheckLine(history.line);
    ZMT_FUZZ_CHECK(history.runs.size() <= kLimit);
    ZMT_FUZZ_CHECK(!history.failed || history.runs.empty());
    for (const RunRow& run : history.runs) {
      for (const std::string& cell : run.cells) CheckShown(cell);
      const RunMeasurements shown = ReadRunMeasurements(path, run);
      CheckLine(shown.line);
      ZMT_FUZZ_CHECK(shown.rows.size() <= zmt::kMaxVerdictMeasurements);
      for (const auto& row : shown.rows) {
        for (const std::string& cell : row) CheckShown(cell);
      }
    }
  }

  // Reading made nothing beside the file, and changed none of it.
  std::FILE* back = std::fopen(path.c_str(), "rb");
  std::string content(size, '\0');
  ZMT_FUZZ_CHECK(std::fread(content.data(), 1, size, back) == size);
  ZMT_FUZZ_CHECK(std::fgetc(back) == EOF);
  std::fclose(back);
  ZMT_FUZZ_CHECK(content == std::string(reinterpret_cast<const char*>(bytes), size));
  for (const char* side : {"-wal", "-shm"}) std::remove((path + side).c_str());
  std::remove(path.c_str());
  return 0;
}
