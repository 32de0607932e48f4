#include "ctl/devices_file.h"

#include <cctype>
#include <optional>
#include <set>

#include "ctl/ctl_texts.h"
#include "protocol/service_frame.h"

namespace zmt::ctl {
namespace {

constexpr const char* kHeader = "link,address,label";

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// One row's fields: comma separated, a field in double quotes may hold
// commas and doubled quotes. Nothing for a quote left open.
std::optional<std::vector<std::string>> SplitRow(std::string_view row) {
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
    } else if (ch == ',') {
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

}  // namespace

std::variant<std::vector<DeviceEntry>, DevicesFileError> ParseDevicesFile(
    std::string_view text, const SerialDevices& ports) {
  if (text.size() > kMaxDevicesFileBytes) {
    return At(0, texts::kDevicesFileTooLarge + std::to_string(kMaxDevicesFileBytes) +
                     texts::kDevicesFileTooLargeEnd);
  }
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<DeviceEntry> devices;
  std::set<std::string> links;
  bool headerSeen = false;
  int lineNumber = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    ++lineNumber;
    // A line ends at LF, CR LF or a lone CR, as in the settings file: an
    // editor or export that ends lines with CR alone still writes lines.
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end + (text.substr(end).starts_with("\r\n") ? 2 : 1);
    if (line.size() > kMaxDevicesLineBytes) {
      return At(lineNumber,
                texts::kDevicesLineTooLong + std::to_string(kMaxDevicesLineBytes) + texts::kBytes);
    }
    if (Trimmed(line).empty()) continue;
    if (HasControlCharacter(line)) return At(lineNumber, texts::kDevicesControlCharacter);
    const auto fields = SplitRow(line);
    if (!fields) return At(lineNumber, texts::kDevicesOpenQuote);
    if (!headerSeen) {
      std::string header;
      for (std::size_t i = 0; i < fields->size(); ++i) {
        if (i > 0) header += ',';
        for (const char ch : (*fields)[i])
          header += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      }
      if (header != kHeader) {
        return At(lineNumber, std::string(texts::kDevicesHeaderFirst) + kHeader);
      }
      headerSeen = true;
      continue;
    }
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
  if (!headerSeen) return At(0, std::string(texts::kDevicesEmptyFile) + kHeader);
  if (devices.empty()) return At(0, texts::kDevicesNone);
  return devices;
}

std::string DescribeDevicesFileError(const DevicesFileError& error) {
  if (error.line == 0) return error.message;
  return std::to_string(error.line) + ". sor: " + error.message;
}

}  // namespace zmt::ctl
