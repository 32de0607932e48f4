#pragma once
// What the command line asks of the program before any window. The console's
// own options are --help, --version and --record FILE; Qt's documented
// options pass through untouched, for QApplication to take them out.
#include <cstdio>
#include <optional>
#include <string>

namespace zmt {

// Exit statuses of a command line that ends the program before its window,
// as sysexits.h names them for command-line programs.
inline constexpr int kExitUsage = 64;         // EX_USAGE
inline constexpr int kExitOutputFailed = 74;  // EX_IOERR

struct CommandLineRequest {
  enum class Kind { Run, Help, Version, Unknown, MissingValue };
  Kind kind = Kind::Run;
  // Unknown: the first argument the console does not know; MissingValue:
  // the option whose value is missing or empty.
  std::string argument;
  // --record FILE (or --record=FILE): the session record's file; the last one counts.
  std::optional<std::string> recordPath;
};

// Reads the arguments in order; the first one that ends the program decides.
CommandLineRequest ReadCommandLine(int argc, const char* const* argv);

// Answers a request other than Run: the help or the version on out, the
// complaint about an unknown argument on err, each one line. Returns the
// exit status (a usage error for Unknown and MissingValue); output that out cannot take (a closed
// standard output, a full disk) is an error said on err, never a silent success.
int AnswerCommandLine(const CommandLineRequest& request, const char* version, std::FILE* out,
                      std::FILE* err);

}  // namespace zmt
