/*
 * Sorts errno values into a FailureKind and turns the resulting Failure into the operator's text.
 * FailureFromErrno and FailureOfFile pair the kind with the system's own words; WordSerialFailure,
 * DescribeTcpFailure and DescribeFileFailure then choose sentences from texts by that kind. Kinds
 * one of these three has no sentence for reach its default branch, which shows the system's words
 * or, when there are none, "?". The texts for the log, the session record and unread settings wrap
 * DescribeFileFailure with a first line and the path. Nothing is kept between calls.
 */
#include "core/failure.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "core/integer_text.h"
#include "core/port.h"
#include "core/texts.h"
#include "core/utf8.h"

namespace zmt {
namespace {

// Judges by the number alone. ENXIO and ENOENT both come out as NotFound here, which FailureOfFile
// may replace once it has looked at the path. A value without a case becomes Other, so its report
// rests on the system's text.
FailureKind KindOfErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENODEV:
    case ENXIO:
      return FailureKind::NotFound;
    case EACCES:
    case EPERM:
      return FailureKind::PermissionDenied;
    case EBUSY:
    case ETXTBSY:
      return FailureKind::Busy;
    case EROFS:
      return FailureKind::ReadOnly;
    case ENOSPC:
    case EDQUOT:
      return FailureKind::NoSpace;
    case EISDIR:
      return FailureKind::NotRegularFile;
    case EFBIG:
      return FailureKind::TooLarge;
    default:
      return FailureKind::Other;
  }
}

// The system's text on a line of its own, for the kinds we cannot word.
std::string SystemLine(const Failure& failure) {
  // Returns an empty string rather than an empty line, so callers can append the result without
  // checking for system text first.
  if (failure.systemText.empty()) return "";
  return std::string("\n") + texts::kSystemSays + failure.systemText;
}

}  // namespace

Failure FailureFromErrno(int error) {
  return {KindOfErrno(error), std::error_code(error, std::generic_category()).message()};
}

Failure FailureOfFile(const std::string& path, int error) {
  Failure failure = FailureFromErrno(error);
  struct stat st {};
  // The stat confirms that the path really is a FIFO. For anything else ENXIO keeps the NotFound
  // it got from KindOfErrno.
  if (error == ENXIO && ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
    failure.kind = FailureKind::NoReader;
  } else if (error == ENOENT && ::lstat(path.c_str(), &st) != 0) {
    // The path is missing, not a dangling link: when its folder is there,
    // the folder itself refused the new file.
    const std::size_t slash = path.find_last_of('/');
    // The three cases by example: "log.txt" has no slash and gives ".", "/log.txt" gives "/"
    // because cutting at position 0 would leave an empty path, and "/proc/log.txt" gives "/proc".
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    // DescribeFileFailure words NotFound as a missing folder, which would be untrue when the
    // folder exists. If the folder is missing too, or is not a folder, NotFound stays.
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      failure.kind = FailureKind::NoNewFile;
    }
  }
  // Only the kind may have been changed; systemText still holds the message for the errno passed
  // in, not for the stat calls made here.
  return failure;
}

// Has no case for WriteFailed, which DescribeSerialFailure words by itself before calling this. An
// empty fix means there is no separate advice; the caller must then leave that line out.
SerialFailureWords WordSerialFailure(const Failure& failure) {
  switch (failure.kind) {
    case FailureKind::NotFound:
      return {texts::kSerialNotFound, texts::kSerialNotFoundFix};
    case FailureKind::PermissionDenied:
      return {texts::kSerialPermission, texts::kSerialPermissionFix};
    case FailureKind::Busy:
      return {texts::kSerialBusy, ""};
    case FailureKind::StaleLock:
      // The parentheses make "\n" join a std::string first; without them two character pointers
      // would be added, which does not compile. The file is named twice, once in the reason and
      // once inside the command the fix tells the operator to run.
      return {texts::kSerialStaleLock + ("\n" + failure.file) + SystemLine(failure),
              texts::kSerialStaleLockFixBefore + failure.file + texts::kSerialStaleLockFixAfter};
    case FailureKind::NoSuchPort:
      return {texts::kSerialNoSuchPort, ""};
    case FailureKind::SettingsRefused:
      return {texts::kSerialSettingsRefused + SystemLine(failure), ""};
    case FailureKind::DeviceGone:
      // The system's words here name a failed ioctl or I/O, which would only
      // mislead: the cause is worded instead.
      return {texts::kSerialGone, texts::kSerialGoneFix};
    default:
      return {failure.systemText.empty() ? "?" : texts::kSystemSays + failure.systemText, ""};
  }
}

std::string DescribeSerialFailure(int comNumber, const std::string& device,
                                  const Failure& failure) {
  // COM number 0: a device named by its path alone, which no [PORTS] entry
  // maps; the advice to map one would send the operator the wrong way.
  const bool byPath = comNumber == 0 && !device.empty();
  // With COM 3 and no device this gives the COM number alone, with COM 0 and /dev/ttyUSB0 the path
  // alone, and with COM 3 and /dev/ttyUSB0 the path followed by "(COM 3)".
  std::string text =
      device.empty() ? texts::kFailedComNumber + std::to_string(comNumber)
      : byPath       ? texts::kFailedDevice + device
                     : texts::kFailedDevice + device + " (COM " + std::to_string(comNumber) + ")";
  // Returns before WordSerialFailure is asked, so the first line built above is dropped and the
  // report opens with its own "Unable to write to" line.
  if (failure.kind == FailureKind::WriteFailed) {
    // The design's report of a write the port could not make, then why and
    // what to do; the system's words come from the port's last call, which
    // need not be the write, so they follow only as the system's.
    const std::string where = device.empty() ? "COM " + std::to_string(comNumber)
                              : byPath       ? device
                                             : device + " (COM " + std::to_string(comNumber) + ")";
    return "Unable to write to " + where + "\n" + texts::kSerialWriteFailed + SystemLine(failure) +
           "\n" + texts::kSerialGoneFix;
  }
  SerialFailureWords words = WordSerialFailure(failure);
  // The usual NotFound advice is about [PORTS], so for a device opened by path only the fix is
  // swapped; the reason stays as WordSerialFailure gave it.
  if (byPath && failure.kind == FailureKind::NotFound) words.fix = texts::kSerialPathNotFoundFix;
  text += '\n' + words.why;
  return words.fix.empty() ? text : text + '\n' + words.fix;
}

std::string DescribeTcpFailure(const std::string& address, const std::string& port,
                               const Failure& failure) {
  // Address and port are shown even when the failure concerns just one of them; an empty one is
  // shown as kNotGiven, so the line never has a gap. The text ends in a newline, so each case
  // below adds its reason directly.
  std::string text = texts::kFailedAddress + (address.empty() ? texts::kNotGiven : address) +
                     texts::kFailedTcpPort + (port.empty() ? texts::kNotGiven : port) + "\n";
  switch (failure.kind) {
    case FailureKind::NoAddress:
      return text + texts::kTcpNoAddress;
    case FailureKind::HostNotFound:
      return text + texts::kTcpHostNotFound + SystemLine(failure);
    case FailureKind::BadTcpPort:
      return text + texts::kTcpBadPort;
    case FailureKind::ChangedWhileOpen:
      return text + texts::kTcpChangedWhileOpen;
    case FailureKind::LookupFailed:
      return text + texts::kTcpLookupFailed + SystemLine(failure) + "\n" +
             texts::kTcpLookupFailedFix;
    case FailureKind::Refused:
      return text + texts::kTcpRefused + SystemLine(failure) + "\n" + texts::kTcpRefusedFix;
    case FailureKind::Unreachable:
      return text + texts::kTcpUnreachable + SystemLine(failure) + "\n" + texts::kTcpRefusedFix;
    case FailureKind::ConnectTimedOut:
      // The wait is worded in whole seconds from the constant itself, 5000 / 1000 = 5, so the text
      // follows a change of kConnectWaitMs. The division drops any fraction: 2500 would read as 2.
      return text + texts::kTcpNoAnswerBefore + std::to_string(kConnectWaitMs / 1000) +
             texts::kTcpNoAnswerAfter + "\n" + texts::kTcpRefusedFix;
    case FailureKind::ConnectFailed:
      return text + texts::kTcpNotConnected + SystemLine(failure) + "\n" + texts::kTcpRefusedFix;
    default:
      return text + (failure.systemText.empty() ? "?" : texts::kSystemSays + failure.systemText);
  }
}

// Shared by the settings, log and session record reports, which put their own lines around it.
// Among the kinds worded here only NoNewFile carries the system's line as well. Serial and TCP
// kinds have no case and end in the default.
std::string DescribeFileFailure(const Failure& failure) {
  switch (failure.kind) {
    case FailureKind::NotFound:
      return texts::kFileNotFound;
    case FailureKind::PermissionDenied:
      return texts::kFilePermission;
    case FailureKind::ReadOnly:
      return texts::kFileReadOnly;
    case FailureKind::NoSpace:
      return texts::kFileNoSpace;
    case FailureKind::Busy:
      return texts::kFileBusy;
    case FailureKind::NotRegularFile:
      return texts::kFileNotRegular;
    case FailureKind::TooLarge:
      return texts::kFileTooLarge;
    case FailureKind::WouldBeTooLarge:
      return std::string(texts::kFileWouldBeTooLarge) + "\n" + texts::kFileWouldBeTooLargeFix;
    case FailureKind::WideEncoding:
      return std::string(texts::kFileWideEncoding) + "\n" + texts::kFileWideEncodingFix;
    case FailureKind::NoReader:
      return std::string(texts::kFileNoReader) + "\n" + texts::kFileNoReaderFix;
    case FailureKind::NoNewFile:
      return texts::kFileNoNewFile + SystemLine(failure);
    case FailureKind::RecordLimit:
      return texts::kRecordLimit;
    case FailureKind::ReaderBehind:
      return texts::kRecordReaderBehind;
    default:
      return failure.systemText.empty() ? "?" : texts::kSystemSays + failure.systemText;
  }
}

// The path stands on a line of its own between the headline and the cause, and
// DescribeRecordFailure and DescribeUnreadSettings keep the same order.
std::string DescribeLogNotSaved(const std::string& path, const Failure& failure) {
  return std::string(texts::kLogNotSaved) + "\n" + path + "\n" + DescribeFileFailure(failure) +
         "\n" + texts::kLogNotSavedFix;
}

std::string DescribeValueNotInCodePage(const std::string& section, const std::string& key,
                                       const std::string& character) {
  // The code as well as the character: it may be one no font draws, or
  // one that draws nothing.
  const auto code = character.empty() ? std::nullopt : Utf8CharacterAt(character, 0);
  // HexText pads to four digits but does not cut longer codes: U+03A9 is written as 03A9, U+1F600
  // as 1F600. When the character is empty or yields no code, FFFD, the Unicode replacement
  // character, is shown instead.
  return std::string(texts::kValueNotInCodePage) + "\n[" + section + "] " + key + ": \u201E" +
         character + "\u201D (U+" +
         HexText(code ? static_cast<std::int32_t>(code->code) : 0xFFFD, 4) + ")\n" +
         texts::kValueNotInCodePageFix;
}

std::string DescribeRecordFailure(const std::string& path, const Failure& failure) {
  return std::string(texts::kRecordUnwritable) + "\n" + path + "\n" + DescribeFileFailure(failure) +
         "\n" + texts::kRecordGoesOn;
}

// No closing advice follows the cause; kSettingsUnread already says that the defaults are used and
// the file will not be overwritten.
std::string DescribeUnreadSettings(const std::string& path, const Failure& failure) {
  return std::string(texts::kSettingsUnread) + "\n" + path + "\n" + DescribeFileFailure(failure);
}

}  // namespace zmt
