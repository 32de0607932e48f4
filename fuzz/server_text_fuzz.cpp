// Any bytes a device or a settings file gave, on their way to the factory's
// server: the text sent is valid UTF-8 without a zero byte, the same text
// sent again is unchanged, and text that was already such goes as it
// came. The same bytes as a server's URI are read or refused, never more.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/utf8.h"
#include "fuzz/check.h"
#include "history/server_connection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  const std::string sent = zmt::history::ServerText(text);
  ZMT_FUZZ_CHECK(zmt::IsUtf8(sent));
  ZMT_FUZZ_CHECK(sent.find('\0') == std::string::npos);
  ZMT_FUZZ_CHECK(zmt::history::ServerText(sent) == sent);
  if (zmt::IsUtf8(text) && text.find('\0') == std::string_view::npos) {
    ZMT_FUZZ_CHECK(sent == text);
  }
  const auto problem = zmt::history::ServerUriProblem(std::string(text));
  if (!text.starts_with("postgresql://") && !text.starts_with("postgres://")) {
    ZMT_FUZZ_CHECK(problem.has_value());
  }
  if (problem) ZMT_FUZZ_CHECK(zmt::IsUtf8(*problem));
  return 0;
}
