#include "ctl/devices_file.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>
#include <set>

#include "core/user_file_text.h"
#include "ctl/ctl_texts.h"
#include "protocol/service_frame.h"

namespace zmt::ctl {
namespace {

constexpr const char* kHeader = "link,address,label";
constexpr std::string_view kHeaderNames[] = {"link", "address", "label"};
// A spreadsheet set to a language whose decimal mark is the comma (Hungarian
// among them) saves its CSV with semicolons between the fields.
constexpr char kSeparators[] = {',', ';'};

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// One row's fields: split at `separator`, a field in double quotes may hold
// separators and doubled quotes. Nothing for a quote left open.
std::optional<std::vector<std::string>> SplitRow(std::string_view row, char separator) {
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false;
  bool wasQuoted = false;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const char ch = row[i];
    if (quoted) {
      if (ch == '"' && i + 1 < row.size() && row[i + 1] == '"') {
        field.push_back('"');
        ++i;
      } else if (ch == '"') {
        quoted = false;
      } else {
        field.push_back(ch);
      }
    } else if (ch == '"' && Trimmed(field).empty()) {
      quoted = true;
      wasQuoted = true;
      field.clear();
    } else if (ch == separator) {
      fields.push_back(wasQuoted ? field : Trimmed(field));
      field.clear();
      wasQuoted = false;
    } else {
      field.push_back(ch);
    }
  }
  if (quoted) return std::nullopt;
  fields.push_back(wasQuoted ? field : Trimmed(field));
  return fields;
}

DevicesFileError At(int line, std::string message) { return {line, std::move(message)}; }

// A control character would reach the terminal in a message or a record
// and could move its cursor or change its colours; none belongs in a link
// or a label. C1 controls count too, as UTF-8 spells them.
bool HasControlCharacter(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return true;
    if (byte == 0xC2 && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(line[i + 1]) <= 0x9F) {
      return true;
    }
  }
  return false;
}

std::string SemicolonHeader() {
  std::string header = kHeader;
  for (char& ch : header) ch = ch == ',' ? ';' : ch;
  return header;
}

// The separator whose fields spell the header, in any letter case; nothing
// when neither does.
std::optional<char> HeaderSeparator(std::string_view line) {
  for (const char separator : kSeparators) {
    const auto fields = SplitRow(line, separator);
    if (!fields) continue;
    // Field by field: joined again, "link;address,label" would pass.
    std::vector<std::string> names;
    for (std::string name : *fields) {
      for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      names.push_back(std::move(name));
    }
    if (std::equal(names.begin(), names.end(), std::begin(kHeaderNames), std::end(kHeaderNames))) {
      return separator;
    }
  }
  return std::nullopt;
}

}  // namespace

std::variant<std::vector<DeviceEntry>, DevicesFileError> ParseDevicesFile(
    std::string_view bytes, const SerialDevices& ports) {
  if (bytes.size() > kMaxDevicesFileBytes) {
    return At(0, texts::kDevicesFileTooLarge + std::to_string(kMaxDevicesFileBytes) +
                     texts::kDevicesFileTooLargeEnd);
  }
  UserFileLines lines(bytes);
  std::vector<DeviceEntry> devices;
  std::set<std::string> links;
  std::optional<char> separator;  // from the header
  int lineNumber = 0;
  std::string_view raw;
  while (lines.Next(raw)) {
    ++lineNumber;
    if (raw.size() > kMaxDevicesLineBytes) {
      return At(lineNumber,
                texts::kDevicesLineTooLong + std::to_string(kMaxDevicesLineBytes) + texts::kBytes);
    }
    const std::string line = lines.Text(raw);
    if (Trimmed(line).empty()) continue;
    if (HasControlCharacter(line)) return At(lineNumber, texts::kDevicesControlCharacter);
    if (!separator) {
      separator = HeaderSeparator(line);
      if (!separator) {
        return At(lineNumber, std::string(texts::kDevicesHeaderFirst) + kHeader +
                                  texts::kDevicesHeaderOr + SemicolonHeader());
      }
      continue;
    }
    const auto fields = SplitRow(line, *separator);
    if (!fields) return At(lineNumber, texts::kDevicesOpenQuote);
    if (fields->size() < 2 || fields->size() > 3) {
      return At(lineNumber, texts::kDevicesThreeFields);
    }
    if (devices.size() >= kMaxDevices) {
      return At(lineNumber,
                texts::kDevicesAtMost + std::to_string(kMaxDevices) + texts::kDevicesAtMostEnd);
    }
    DeviceEntry entry;
    entry.line = lineNumber;
    auto link = ParseLinkName((*fields)[0], ports);
    if (auto* error = std::get_if<LinkError>(&link)) return At(lineNumber, error->message);
    entry.link = std::get<LinkTarget>(std::move(link));
    const auto address = ReadMachineAddress((*fields)[1]);
    if (!address) {
      return At(lineNumber, texts::kBadAddress + (*fields)[1]);
    }
    entry.address = *address;
    if (fields->size() == 3) entry.label = (*fields)[2];
    // Two runs on one link would answer each other's commands.
    if (!links.insert(entry.link.Name()).second) {
      return At(lineNumber, texts::kDevicesLinkTwice + entry.link.Name());
    }
    devices.push_back(std::move(entry));
  }
  if (!separator) {
    return At(0, std::string(texts::kDevicesEmptyFile) + kHeader + texts::kDevicesHeaderOr +
                     SemicolonHeader());
  }
  if (devices.empty()) return At(0, texts::kDevicesNone);
  return devices;
}

std::string DescribeDevicesFileError(const DevicesFileError& error) {
  if (error.line == 0) return error.message;
  return std::to_string(error.line) + texts::kDevicesLine + error.message;
}

}  // namespace zmt::ctl
