#include "console/command_line.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "core/texts.h"

namespace zmt {
namespace {

// The options QApplication and QGuiApplication document for Qt 6 on Linux
// (the Windows-only -dialogs and -fontengine left out). Qt reads each of them
// with one dash or two.
constexpr std::array<std::string_view, 12> kQtOptionsWithValue = {
    "style",         "stylesheet", "platform",        "platformpluginpath",
    "platformtheme", "plugin",     "qwindowgeometry", "qwindowicon",
    "qwindowtitle",  "session",    "display",         "geometry"};
constexpr std::array<std::string_view, 2> kQtFlags = {"reverse", "widgetcount"};
constexpr std::array<std::string_view, 3> kQtOptionsWithEquals = {
    "style=", "stylesheet=", "qmljsdebugger="};

template <std::size_t N>
bool Names(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::string_view n : names) {
    if (n == name) return true;
  }
  return false;
}

bool PrefixedBy(const std::array<std::string_view, 3>& prefixes, std::string_view name) {
  for (std::string_view p : prefixes) {
    if (name.substr(0, p.size()) == p) return true;
  }
  return false;
}

// Writes the line and flushes, so that a failure shows here and not in the
// flush at exit, which nobody checks.
bool WriteLine(std::FILE* stream, const std::string& line) {
  return std::fputs(line.c_str(), stream) >= 0 && std::fputc('\n', stream) != EOF &&
         std::fflush(stream) == 0;
}

// A request that ends the program before its window.
CommandLineRequest Ends(CommandLineRequest::Kind kind, std::string argument) {
  CommandLineRequest request;
  request.kind = kind;
  request.argument = std::move(argument);
  return request;
}

}  // namespace

CommandLineRequest ReadCommandLine(int argc, const char* const* argv) {
  std::optional<std::string> recordPath;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return Ends(CommandLineRequest::Kind::Help, "");
    if (arg == "--version") return Ends(CommandLineRequest::Kind::Version, "");
    if (arg == "--record") {
      // A missing file name is a usage error, not a record in a file named "".
      if (i + 1 >= argc || *argv[i + 1] == '\0')
        return Ends(CommandLineRequest::Kind::MissingValue, "--record");
      recordPath = argv[++i];
      continue;
    }
    if (arg.substr(0, 9) == "--record=") {
      if (arg.size() == 9) return Ends(CommandLineRequest::Kind::MissingValue, "--record");
      recordPath = std::string(arg.substr(9));
      continue;
    }
    std::string_view name = arg;
    if (name.substr(0, 2) == "--") {
      name.remove_prefix(2);
    } else if (name.substr(0, 1) == "-") {
      name.remove_prefix(1);
    } else {
      return Ends(CommandLineRequest::Kind::Unknown, std::string(arg));
    }
    if (Names(kQtOptionsWithValue, name)) {
      ++i;  // its value, whatever it looks like, as Qt reads it
    } else if (!Names(kQtFlags, name) && !PrefixedBy(kQtOptionsWithEquals, name)) {
      return Ends(CommandLineRequest::Kind::Unknown, std::string(arg));
    }
  }
  CommandLineRequest run;
  run.recordPath = std::move(recordPath);
  return run;
}

int AnswerCommandLine(const CommandLineRequest& request, const char* version, std::FILE* out,
                      std::FILE* err) {
  std::string text;
  switch (request.kind) {
    case CommandLineRequest::Kind::Run:
      return 0;
    case CommandLineRequest::Kind::Unknown:
      WriteLine(err, std::string(texts::kUnknownArgument) + request.argument +
                         texts::kUnknownArgumentHint);
      return kExitUsage;
    case CommandLineRequest::Kind::MissingValue:
      WriteLine(err, std::string(texts::kMissingValue) + request.argument +
                         texts::kMissingValueFix + request.argument + texts::kMissingFileName +
                         texts::kUnknownArgumentHint);
      return kExitUsage;
    case CommandLineRequest::Kind::Help:
      text = texts::kUsage;
      break;
    case CommandLineRequest::Kind::Version:
      text = std::string("zmtteszt ") + version;
      break;
  }
  errno = 0;
  if (WriteLine(out, text)) return 0;
  const int error = errno != 0 ? errno : EIO;
  WriteLine(err, std::string(texts::kOutputFailed) + std::strerror(error));
  return kExitOutputFailed;
}

}  // namespace zmt
