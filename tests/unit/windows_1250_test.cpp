// The code page both ways: every byte comes back as it went, and a text the
// code page cannot hold is refused with the character that stops it, never
// written as another character.
#include "core/windows_1250.h"

#include <gtest/gtest.h>

namespace zmt {
namespace {

TEST(Windows1250, EveryByteComesBackAsItWent) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const EncodedText back = Utf8ToWindows1250(Windows1250ToUtf8(all));
  EXPECT_FALSE(back.lacking);
  EXPECT_EQ(back.bytes, all);
}

struct Typed {
  const char* name;
  std::string text;  // UTF-8 from the controls
  std::string bytes;
  std::optional<std::string> lacking;
};

void PrintTo(const Typed& t, std::ostream* os) { *os << t.name; }

class Windows1250Typed : public ::testing::TestWithParam<Typed> {};

TEST_P(Windows1250Typed, IsWrittenOrRefused) {
  const EncodedText got = Utf8ToWindows1250(GetParam().text);
  EXPECT_EQ(got.lacking, GetParam().lacking);
  if (!GetParam().lacking) {
    EXPECT_EQ(got.bytes, GetParam().bytes);
  }
}

const std::string kReplacement = "\uFFFD";

INSTANTIATE_TEST_SUITE_P(
    Cases, Windows1250Typed,
    ::testing::Values(Typed{"hungarian", "Árvíztűrő tükörfúrógép",
                            "\xC1rv\xEDzt\xFBr\xF5 t\xFCk\xF6rf\xFAr\xF3g\xE9p", std::nullopt},
                      Typed{"euroAndQuotes", "€„”", "\x80\x84\x94", std::nullopt},
                      Typed{"empty", "", "", std::nullopt},
                      // Latin-1 letters that Windows-1250 does not have.
                      Typed{"notInTheCodePage", "ab\u00E6c", "", "\u00E6"},
                      Typed{"c1ControlOtherThanTheUnusedFive", "\u0082", "", "\u0082"},
                      Typed{"cjkAfterAccents", "gép日本", "", "日"},
                      Typed{"outsideTheBasicPlane", "a\U0001F600", "", "\U0001F600"},
                      // Bytes that are no UTF-8: no character to name.
                      Typed{"cutShort", "ab\xC3", "", kReplacement},
                      Typed{"overlongSlash", "\xC0\xAF", "", kReplacement},
                      Typed{"surrogate", "\xED\xA0\x80", "", kReplacement},
                      Typed{"pastTheLastCode", "\xF4\x90\x80\x80", "", kReplacement},
                      Typed{"loneContinuation", "\x80", "", kReplacement}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace zmt
