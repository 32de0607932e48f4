#pragma once
// What the operator types (or a scanner sends) in answer to a question:
// hostile bytes, read into lines of bounded length and checked before any
// of it is believed or shown.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zmt {

enum class AnswerKind {
  YesNo,       // igen/nem, i/n, yes/no
  Value,       // a number, "." or "," before its decimals, the unit after it if wished
  Identifier,  // decimal, or "$" and hexadecimal; 32 bits
};

using OperatorAnswer = std::variant<bool, double, std::uint32_t>;

// An answer longer than this is no answer.
inline constexpr std::size_t kMaxAnswerBytes = 256;

// The answer a line gives, or what the operator should type instead
// (Hungarian, one line).
std::variant<OperatorAnswer, std::string> ParseOperatorAnswer(AnswerKind kind,
                                                              std::string_view line,
                                                              std::string_view unit);

// Lines from the bytes as they come: CR, LF or CR LF end a line; empty
// lines are skipped; a line past kMaxAnswerBytes is dropped as it comes and
// told as too long once it ends. Holds at most kMaxAnswerBytes of a line
// and whatever was added while lines still waited, so the reader adds only
// when Next() has none. The lines are the same however the bytes are split.
class AnswerLines {
 public:
  struct Line {
    std::string text;  // empty when too long
    bool tooLong = false;
  };
  void Add(std::string_view bytes);
  std::optional<Line> Next();

 private:
  std::string pending_;
  std::size_t scanned_ = 0;
  bool dropping_ = false;  // within a line past the bound
};

}  // namespace zmt
