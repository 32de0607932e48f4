// What the operator types, read as each kind of answer: what is accepted,
// and the hint for what is not.
#include "run/operator_answer.h"

#include <gtest/gtest.h>

#include <string>

namespace zmt {
namespace {

// "yes"/"no", the value, the identifier, or "? hint".
std::string Read(AnswerKind kind, const std::string& line) {
  // The unit is fixed to dBm for every kind, which is why "12dBm" is read as a value below and "12
  // mW" is not.
  const auto parsed = ParseOperatorAnswer(kind, line, "dBm");
  // The outer variant holds either a hint or an answer, so the hint has to be ruled out before
  // std::get may take the answer.
  if (const auto* hint = std::get_if<std::string>(&parsed)) return "? " + *hint;
  const auto& answer = std::get<OperatorAnswer>(parsed);
  if (const bool* yes = std::get_if<bool>(&answer)) return *yes ? "yes" : "no";
  // std::to_string prints six decimals, hence "9.500000" for the typed "9,5".
  if (const double* value = std::get_if<double>(&answer)) return std::to_string(*value);
  return std::to_string(std::get<std::uint32_t>(answer));
}

TEST(OperatorAnswer, EachKindTakesItsOwnWords) {
  struct Case {
    AnswerKind kind;
    std::string line;
    std::string read;
  };
  // Only the opening words of each hint, enough to tell which kind of answer refused the line.
  const std::string yesNo = "? igen vagy nem (i/n, yes/no) lehet a válasz.";
  const std::string value = "? egy szám lehet a válasz";
  const std::string identifier = "? az azonosító tízes számrendszerben, vagy $ után";
  const Case cases[] = {
      {AnswerKind::YesNo, "igen", "yes"},
      {AnswerKind::YesNo, "  IGEN\t", "yes"},
      {AnswerKind::YesNo, "i", "yes"},
      {AnswerKind::YesNo, "Yes", "yes"},
      {AnswerKind::YesNo, "nem", "no"},
      {AnswerKind::YesNo, "N", "no"},
      {AnswerKind::YesNo, "no", "no"},
      {AnswerKind::YesNo, "igenis", yesNo},
      {AnswerKind::YesNo, "y", yesNo},
      {AnswerKind::YesNo, "1", yesNo},
      {AnswerKind::Value, "9,5", "9.500000"},
      {AnswerKind::Value, " -3.25 dBm ", "-3.250000"},
      {AnswerKind::Value, "12dBm", "12.000000"},
      {AnswerKind::Value, "12 mW", value},
      {AnswerKind::Value, "1e3", value},
      {AnswerKind::Value, "nan", value},
      {AnswerKind::Value, "9.", value},
      {AnswerKind::Value, "1234567890123456", value},
      {AnswerKind::Identifier, "4294967295", "4294967295"},
      {AnswerKind::Identifier, "0007", "7"},
      {AnswerKind::Identifier, "$ffFF", "65535"},
      {AnswerKind::Identifier, "$FFFFFFFF", "4294967295"},
      {AnswerKind::Identifier, "4294967296", identifier},
      {AnswerKind::Identifier, "$100000000", identifier},
      {AnswerKind::Identifier, "$", identifier},
      {AnswerKind::Identifier, "-1", identifier},
      {AnswerKind::Identifier, "0x10", identifier},
      {AnswerKind::YesNo, "igen\xFF", "? a válasz nem érvényes UTF-8 szöveg; írja be újra."},
      {AnswerKind::YesNo, std::string(257, 'i'), "? a válasz túl hosszú"},
  };
  for (const Case& c : cases) {
    // Compared as a prefix so that the shortened hints match; the message shows the typed line and
    // the full reading.
    EXPECT_TRUE(Read(c.kind, c.line).starts_with(c.read)) << c.line << ": " << Read(c.kind, c.line);
  }
}

TEST(OperatorAnswer, LinesEndAtCrLfOrEitherAloneAndTooLongOnesAreToldOnce) {
  AnswerLines lines;
  std::vector<std::string> got;
  // Covers CR LF, an empty line, a lone CR, a line over the bound and a last one with no end yet.
  // The empty line yields nothing.
  const std::string input = "igen\r\n\nnem\r" + std::string(300, 'x') + "\n9,5";
  // Byte by byte: the bound holds however the bytes arrive.
  for (const char c : input) {
    // Next is drained after each byte, so a long line reported before its end, or once per extra
    // byte, would show up as repeated entries in got.
    lines.Add(std::string_view(&c, 1));
    while (const auto line = lines.Next()) got.push_back(line->tooLong ? "(too long)" : line->text);
  }
  // "9,5" is missing here because no line end has arrived; the line break added next releases it,
  // which also shows that the overlong line did not spoil the one after it.
  EXPECT_EQ(got, (std::vector<std::string>{"igen", "nem", "(too long)"}));
  lines.Add("\n");
  EXPECT_EQ(lines.Next()->text, "9,5");
}

}  // namespace
}  // namespace zmt
