#pragma once
// Every text the operator sees, in one place (UTF-8). The command captions
// and choice lists belong to the command catalogue and live there.
namespace zmt::texts {

// Window
inline constexpr const char* kWindowCaption = "ZMT tesztprogram ver: 1.0.1";
inline constexpr const char* kGroupLink = "Kommunkáció";
inline constexpr const char* kGroupCommands = "Parancsok";
inline constexpr const char* kGroupReceive = "Fogadás";
inline constexpr const char* kSerialPort = "Soros port";
inline constexpr const char* kTcpIp = "TCP/IP";
inline constexpr const char* kPortLabel = "Port:";
inline constexpr const char* kIpLabel = "IP cím:";
inline constexpr const char* kBaudLabel = "Átvitel:";
inline constexpr const char* kServiceMode = "Szervízmód";
inline constexpr const char* kMachineIdLabel = "Gépcím: (0-255)";
inline constexpr const char* kCommandLabel = "Parancs:";
inline constexpr const char* kParameterLabel = "Paraméter:";
inline constexpr const char* kSend = "Küldés";
inline constexpr const char* kClose = "Bezár";
inline constexpr const char* kNoParameter = "Nincs paraméter";

// Names a screen reader speaks where a caption repeats or a control has none
// of its own, and the indicators' states in words.
inline constexpr const char* kSerialPortName = "Soros port száma";
inline constexpr const char* kTcpPortName = "TCP port";
inline constexpr const char* kAnswerName = "Fogadott válasz";
inline constexpr const char* kLogName = "Fogadási napló";
inline constexpr const char* kSerialIndicator = "Soros kapcsolat";
inline constexpr const char* kTcpIndicator = "TCP/IP kapcsolat";
inline constexpr const char* kLinkOn = "van";
inline constexpr const char* kLinkOff = "nincs";
inline constexpr const char* kServiceIndicator = "Szervízmód állapota";
inline constexpr const char* kServiceOn = "aktív";
inline constexpr const char* kServiceOff = "nem aktív";

// Message boxes
inline constexpr const char* kWarningTitle = "Warning";
inline constexpr const char* kErrorTitle = "Error";
inline constexpr const char* kSendOnlyInServiceMode =
    "Parancs küldés csak szervízmódban lehetséges!";
inline constexpr const char* kBadNumber = "Hibás szám!";
inline constexpr const char* kBadMachineId = "Érvénytelen gépcím!";
inline constexpr const char* kDeviceNotFound = "Az eszköz nem található!";
inline constexpr const char* kBadAccessCode =
    "A szervízmód hozzáférési kódja hibás a beállítási fájlban ([SERVICE] ACCESSCODE): "
    "16 hexadecimális számjegy kell. Szervízmód kérés nem ment ki.";
inline constexpr const char* kSerialOpenFailed =
    "Nem sikerült a kiválasztott soros portot megnyitni!";
inline constexpr const char* kTcpOpenFailed = "Nem sikerült a kiválasztott IP címet megnyitni!";

// Answers
inline constexpr const char* kAnswerRefused = "Hibás parancs vagy paraméter!";
inline constexpr const char* kAnswerOk = "Rendben";
// The parameter record's labels; each field is followed by kRecordGap, the
// last by one blank.
inline constexpr const char* kRecordAddress = " Gépcím:";
inline constexpr const char* kRecordBaud = " Átvitel: ";
inline constexpr const char* kRecordPower = " RF Power: ";
inline constexpr const char* kRecordChannel = " RF channel: ";
inline constexpr const char* kRecordGap = "  ";

// Unhandled-error report
inline constexpr const char* kErrorReportTitle = "Váratlan hiba";
inline constexpr const char* kErrorReportIntro = "Váratlan hiba történt, a művelet megszakadt:";
inline constexpr const char* kErrorReportMore = "További hibák a jelentés óta: ";
inline constexpr const char* kErrorReportQuestion =
    "Folytathatja a munkát, vagy kiléphet a programból (a beállítások mentése nélkül).";
inline constexpr const char* kErrorReportContinue = "Folytatás";
inline constexpr const char* kErrorReportQuit = "Kilépés a programból";

// Start-up without a display
inline constexpr const char* kNoDisplay =
    "zmtteszt: nincs grafikus kijelző (DISPLAY/WAYLAND_DISPLAY üres), az ablak nem nyitható meg.";
// Followed by the display's name and the windowing system's reason.
inline constexpr const char* kDisplayUnreachable =
    "zmtteszt: a grafikus kijelző nem érhető el, az ablak nem nyitható meg";

// Command line
inline constexpr const char* kUsage =
    "Használat: zmtteszt [--help | --version] - a ZMT rádiós eszköz tesztkonzolja, "
    "grafikus kijelzőn fut.";

}  // namespace zmt::texts
