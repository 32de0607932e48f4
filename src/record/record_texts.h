#pragma once
// The words a readable record uses, in the operator's language.
namespace zmt::record_texts {

inline constexpr const char* kServiceRequest = "szervízmód kérés";
inline constexpr const char* kLink = "kapcsolat";
// The operator's answer to a yes-or-no question, as read back.
inline constexpr const char* kYes = "igen";
inline constexpr const char* kNo = "nem";
// The window's record: the service request in place of its bytes (followed
// by the machine address and ">"), and who closed the link.
inline constexpr const char* kServiceRequestCaption = "<szervízmód kérés, gépcím ";
inline constexpr const char* kClosedByOperator = "a kezelő bontotta a kapcsolatot";
inline constexpr const char* kBoxOk = "OK";
// In place of a text made from an answer line that held the access code
// (a device that echoes the service request): the text could carry the code
// in some form.
inline constexpr const char* kMaskedText = "<hozzáférési kód, takarva>";
// The window's record stops: its last line says why.
inline constexpr const char* kRecordLimitReached =
    "a rögzítés elérte a munkamenetenkénti 1 GiB-os korlátot, itt leállt";
inline constexpr const char* kRecordReaderBehind =
    "a rögzítés olvasója lemaradt (1 MiB várt rá), a rögzítés itt leállt";

inline constexpr const char* kOk = "rendben";
inline constexpr const char* kFailed = "NEM FELELT MEG";
inline constexpr const char* kRefused = "ELUTASÍTVA";
inline constexpr const char* kNoAnswer = "NINCS VÁLASZ";
inline constexpr const char* kLeftService = "KILÉPETT A SZERVÍZMÓDBÓL";
inline constexpr const char* kLinkFailed = "NEM NYÍLT MEG";
inline constexpr const char* kLinkLost = "MEGSZAKADT";
inline constexpr const char* kInterrupted = "MEGSZAKÍTVA";
inline constexpr const char* kUncertain = "BIZONYTALAN";

// A device's outcome at the end of its run.
inline constexpr const char* kOutcomePass = "MEGFELELT";
inline constexpr const char* kOutcomeFail = "NEM FELELT MEG";
inline constexpr const char* kOutcomeError = "HIBA, NINCS ÍTÉLET";
inline constexpr const char* kOutcomeAborted = "MEGSZAKÍTVA";

// A JUnit report's test case names and messages.
inline constexpr const char* kPassWord = "menet";
inline constexpr const char* kLineWord = "sor";
inline constexpr const char* kExpectWord = "várt";
inline constexpr const char* kAnswerWord = "válasz";

}  // namespace zmt::record_texts
