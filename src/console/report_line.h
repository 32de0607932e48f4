#pragma once
// Every box the operator sees is also written to standard error as one
// line, so that support has something to read when the operator cannot
// say what the box said. Nothing goes to a log file.
#include <string>
#include <string_view>

namespace zmt {

// "zmtteszt: <title>: <text>" with each run of line breaks folded into
// " | " and other control characters (C0 and C1) made blanks, so the report
// stays one line and cannot steer the terminal; ends with a line feed.
std::string ReportLine(std::string_view title, std::string_view text);

// Writes ReportLine to standard error in one write.
void WriteReportLine(std::string_view title, std::string_view text);

}  // namespace zmt
