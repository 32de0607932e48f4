/*
 * Checks integer text in both directions, by comparing results with tables of literal inputs. The
 * lenient 32-bit reader takes leading spaces, a sign and hexadecimal prefixes, and reports a
 * refusal as an empty optional; its raising counterpart is checked for the message it throws. The
 * strict 64-bit reader takes bare decimal digits with at most a minus. The writers are held to the
 * extremes of their ranges. The tests share no state, so their order does not matter.
 */
#include "core/integer_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "core/errors.h"
#include "support/printed_name.h"

namespace zmt {
namespace {

struct Case {
  const char* text;
  // nullopt means the text must be refused, which keeps a refusal apart from a valid 0.
  std::optional<std::int32_t> value;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// The quotes make empty and blank-only texts visible in a failure.
void PrintTo(const Case& c, std::ostream* os) { *os << "'" << c.text << "'"; }

class IntegerTextTest : public ::testing::TestWithParam<Case> {};

TEST_P(IntegerTextTest, ReadsByTheRules) {
  const Case& c = GetParam();
  EXPECT_EQ(TryReadInteger(c.text), c.value) << "text: '" << c.text << "'";
}

// The sign applies after the hexadecimal digits are taken as a 32-bit pattern: $FFFFFFFF is -1, so
// -$FFFFFFFF is 1, and negating $80000000 wraps back to INT32_MIN. Leading zeros are not
// significant, so $0000000000FF passes while the nine digits of $100000000 do not. Decimal has no
// such pattern reading: 4294967295 is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerTextTest,
    ::testing::Values(
        // decimal
        Case{"0", 0}, Case{"7", 7}, Case{"007", 7}, Case{"-0", 0}, Case{"+7", 7}, Case{"-7", -7},
        Case{"2147483647", 2147483647}, Case{"2147483648", std::nullopt},
        Case{"+2147483648", std::nullopt}, Case{"-2147483648", INT32_MIN},
        Case{"-2147483649", std::nullopt}, Case{"4294967295", std::nullopt},
        Case{"99999999999999999999", std::nullopt},
        // blanks: leading spaces only, nothing after the number
        Case{"  7", 7}, Case{"7 ", std::nullopt}, Case{"\t7", std::nullopt},
        Case{"- 7", std::nullopt}, Case{" -7", -7}, Case{"--7", std::nullopt},
        Case{"+-7", std::nullopt}, Case{"", std::nullopt}, Case{"   ", std::nullopt},
        Case{"7a", std::nullopt}, Case{"1.5", std::nullopt}, Case{"FF", std::nullopt},
        // hexadecimal prefixes
        Case{"$FF", 255}, Case{"$ff", 255}, Case{"xFF", 255}, Case{"XfF", 255}, Case{"0x10", 16},
        Case{"0X10", 16}, Case{"-$10", -16}, Case{"+$10", 16}, Case{"$", std::nullopt},
        Case{"0x", std::nullopt}, Case{"x", std::nullopt}, Case{"$G", std::nullopt},
        Case{"$ 1", std::nullopt}, Case{"$1 ", std::nullopt}, Case{"00x1", std::nullopt},
        Case{"0$1", std::nullopt},
        // 32-bit two's-complement pattern, at most 8 significant digits
        Case{"$7FFFFFFF", 2147483647}, Case{"$80000000", INT32_MIN}, Case{"$FFFFFFFF", -1},
        Case{"$000000001", 1}, Case{"$0000000000FF", 255}, Case{"$100000000", std::nullopt},
        Case{"-$FFFFFFFF", 1}, Case{"-$80000000", INT32_MIN}),
    test_support::PrintedName());

TEST(IntegerText, ReadIntegerRaisesWithTheTextRead) {
  EXPECT_EQ(ReadInteger("$10"), 16);
  try {
    // The leading space is legal, the letter is not; the message must quote the text untrimmed.
    ReadInteger(" 2a");
    FAIL() << "no error raised";
  } catch (const ConvertError& e) {
    EXPECT_STREQ(e.what(), "' 2a' is not a valid integer value");
  }
}

TEST(IntegerText, HexTextPadsToWidthAndShowsThePattern) {
  // Width is a minimum, never a cut: 256 at width 2 gives "100", and a negative value shows all
  // eight digits of its pattern.
  const struct {
    std::int32_t value;
    int width;
    const char* text;
  } cases[] = {{255, 2, "FF"},
               {10, 2, "0A"},
               {256, 2, "100"},
               {-1, 2, "FFFFFFFF"},
               {1, 8, "00000001"},
               {-1, 8, "FFFFFFFF"},
               {INT32_MIN, 2, "80000000"},
               {0, 2, "00"}};
  for (const auto& c : cases) EXPECT_EQ(HexText(c.value, c.width), c.text) << c.value;
}

TEST(IntegerText, DecimalText) {
  EXPECT_EQ(DecimalText(0), "0");
  EXPECT_EQ(DecimalText(-1), "-1");
  // The magnitude 2147483648 does not fit in 32 bits, so negating before writing would overflow.
  EXPECT_EQ(DecimalText(INT32_MIN), "-2147483648");
  EXPECT_EQ(DecimalText(2147483647), "2147483647");
}

// Readings are base 10 as the decoder writes them, and past 32 bits: no
// blanks, prefixes or "+" that TryReadInteger would take.
TEST(IntegerText, TryReadDecimalTakesPlainBase10Only) {
  // Both 64-bit limits are paired with the value one past them, which must be refused and not
  // wrapped.
  const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
      {"0", 0},
      {"683", 683},
      {"0683", 683},
      {"-5", -5},
      {"12648430", 12648430},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"$FF", std::nullopt},
      {"0x10", std::nullopt},
      {"01.07", std::nullopt},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(TryReadDecimal(text), value) << text;
  EXPECT_EQ(DecimalText64(INT64_MIN), "-9223372036854775808");
}

}  // namespace
}  // namespace zmt
