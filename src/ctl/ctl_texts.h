/*
 * Holds the Hungarian wording of zmtctl's messages as constants, so the code that finds an error
 * picks a text and adds the particulars. Many are fragments: one that ends in a colon and a space,
 * or begins with a space, is joined to a value such as a path, a number or the refused argument.
 * ParseDevicesFile and the history command build whole sentences this way, so a fragment's outer
 * spaces and punctuation matter. The constants are bare char pointers, so a join needs a
 * std::string on one side of the first plus.
 */
#pragma once
// What zmtctl says to the operator, in the operator's language.
namespace zmt::ctl::texts {

inline constexpr const char* kProgram = "zmtctl: ";
inline constexpr const char* kSeeHelp = "Részletek: zmtctl --help";
// Followed by the whole argument as typed: the history command shows --json=1 with its =1, since
// json takes no value there.
inline constexpr const char* kUnknownOption = "ismeretlen kapcsoló: ";
inline constexpr const char* kMissingValue = "a kapcsolóhoz érték kell: ";
inline constexpr const char* kNoValueWanted = "ez a kapcsoló nem kap értéket: ";
inline constexpr const char* kBadNumber = "nem egész szám vagy a határon kívül esik: ";
inline constexpr const char* kAllowedRange = "megengedett: ";
inline constexpr const char* kTwice = "kétszer szerepel: ";
inline constexpr const char* kOneLinkOnly =
    "a --tcp, a --serial és a --devices közül csak egy adható meg";
inline constexpr const char* kDevicesNameTheirOwn =
    "a --devices fájl minden eszköznek maga adja meg a kapcsolatát és a gépcímét; a --tcp, "
    "--serial és --address itt nem adható meg";
inline constexpr const char* kScriptOrWords =
    "parancsok a parancssorban vagy --script, a kettő együtt nem";
inline constexpr const char* kNoLink =
    "nincs megadva kapcsolat: --tcp HOST[:PORT], --serial ÚTVONAL|COMn vagy --devices FÁJL "
    "(a beállítási fájl sem nevez meg IP címet)";
inline constexpr const char* kBadBaud = "a sebesség nincs a lista elemei között: ";
inline constexpr const char* kNoAddress =
    "nincs megadva gépcím: --address N (a beállítási fájl sem nevez meg MACHINEID értéket)";
// Followed by the field as the devices file gives it. 0 is a valid address, so ParseDevicesFile
// tests for a missing result and not for zero.
inline constexpr const char* kBadAddress = "Érvénytelen gépcím! (0-255, pl. 7, $0A, 0x0A): ";
inline constexpr const char* kBadTcp =
    "a --tcp értéke HOST vagy HOST:PORT (IPv6 címnél [CÍM]:PORT): ";
inline constexpr const char* kBadTcpPort =
    "a TCP port 1 és 65535 közötti szám vagy szolgáltatásnév: ";
inline constexpr const char* kBadSerial =
    "a --serial értéke eszköz útvonal (/dev/...) vagy COM1-COM4: ";
inline constexpr const char* kBadDeviceLink =
    "a kapcsolat tcp:HOST:PORT vagy serial:ÚTVONAL alakú: ";
inline constexpr const char* kBadAccessCodeEnv =
    "a ZMT_ACCESS_CODE környezeti változó nem hozzáférési kód: 16 hexadecimális számjegy kell";
inline constexpr const char* kBadAccessCodeFile =
    "a beállítási fájl [SERVICE] ACCESSCODE értéke nem hozzáférési kód: 16 hexadecimális "
    "számjegy kell";
inline constexpr const char* kSettingsUnreadable = "a beállítási fájl nem olvasható: ";
inline constexpr const char* kScriptUnreadable = "a szkript nem olvasható: ";
inline constexpr const char* kDevicesUnreadable = "az eszközlista nem olvasható: ";
inline constexpr const char* kFileMissing = "A fájl nem létezik.";
// Has no final punctuation because kOutputFailedWhatNow continues it, beginning with a space and a
// parenthesis; the history command prints it alone.
inline constexpr const char* kOutputFailed = "nem sikerült írni a szabványos kimenetre";
// After a run whose records could not be written: what now.
inline constexpr const char* kOutputFailedWhatNow =
    " (lezárt cső vagy megtelt lemez); az eszközök kiléptek a szervízmódból, a rekordokat "
    "olvasó programmal vagy több szabad hellyel futtassa újra";
inline constexpr const char* kJobsLowered =
    "a -j értéke a megnyitható fájlok korlátja miatt ennyire csökkent: ";

// The devices file, each error after "N. sor: ".
inline constexpr const char* kDevicesFileTooLarge = "az eszközlista nagyobb ";
inline constexpr const char* kDevicesFileTooLargeEnd = " bájtnál; ennyit a program nem olvas be";
// Takes kMaxDevicesLineBytes and then kBytes, giving "a sor hosszabb 1024 bájtnál". The size is
// that of the raw line, before its text is converted.
inline constexpr const char* kDevicesLineTooLong = "a sor hosszabb ";
inline constexpr const char* kBytes = " bájtnál";
// Does not quote the line, because echoing it would send the control character to the terminal. A
// tab is accepted.
inline constexpr const char* kDevicesControlCharacter = "vezérlőkarakter a sorban";
inline constexpr const char* kDevicesOpenQuote = "lezáratlan idézőjel";
// Followed by both spellings of the header, joined by kDevicesHeaderOr. Blank lines before the
// header are skipped but counted, so the line number in front can be above 1.
inline constexpr const char* kDevicesHeaderFirst = "az első sor a fejléc: ";
inline constexpr const char* kDevicesHeaderOr = " vagy ";
inline constexpr const char* kDevicesThreeFields =
    "három mező kell: link,address,label (a label lehet üres)";
// The limit, 4096, goes between this and kDevicesAtMostEnd. The check comes before the row is
// stored, so the 4097th device row is refused.
inline constexpr const char* kDevicesAtMost = "legfeljebb ";
inline constexpr const char* kDevicesAtMostEnd = " eszköz adható meg";
// Followed by the link's Name(), which is also what is compared, so two spellings count as one
// when they yield the same name.
inline constexpr const char* kDevicesLinkTwice = "ez a kapcsolat már szerepel egy korábbi sorban: ";
// For a file that is empty or has only blank lines. With a header but no device rows, kDevicesNone
// is used instead.
inline constexpr const char* kDevicesEmptyFile = "üres eszközlista; az első sor a fejléc: ";
inline constexpr const char* kDevicesNone = "az eszközlistában nincs eszköz";
inline constexpr const char* kDevicesLine = ". sor: ";  // after a line's number
// Two rows whose links, written differently, reach one device.
inline constexpr const char* kDevicesSameDevice =
    "ugyanazt az eszközt éri el, mint egy korábbi sor (";
// The parenthesis opened at the end of kDevicesSameDevice stays open across this text and is
// closed by kDevicesSameDeviceWhatNow, so the three belong together in this order.
inline constexpr const char* kDevicesThisLine = "; ez a sor: ";
inline constexpr const char* kDevicesSameDeviceWhatNow =
    "): egy eszközön két futás egymás parancsaira válaszolna; a kettő közül csak az egyik sort "
    "hagyja meg";

inline constexpr const char* kInterruptedBeforeStart =
    "megszakítva, mielőtt sorra került: a kapcsolat nem nyílt meg, semmi nem ment ki";

// A plan's name when no file names it.
inline constexpr const char* kPlanFromCommandLine = "parancssor";
inline constexpr const char* kPlanFromStandardInput = "szabványos bemenet";

// The line that ends a device's records, and its failed measurements.
inline constexpr const char* kVerdictLine = "Ítélet: ";
inline constexpr const char* kVerdictNotHeld = "nem teljesült: ";
inline constexpr const char* kVerdictMore = "és még ";
inline constexpr const char* kVerdictStepLine = ". sor: ";  // after the plan's line number
// A JUnit report that could not be saved; the verdicts are on standard output.
inline constexpr const char* kJunitFailed = "a JUnit jelentés nem menthető: ";
inline constexpr const char* kJunitWhatNow =
    "Az ítéletek a szabványos kimeneten vannak; adjon meg írható helyet a --junit "
    "kapcsolóval, és futtassa újra.";

inline constexpr const char* kSummaryTitle = "Összesítés";
inline constexpr const char* kSummaryDevice = "eszköz";
inline constexpr const char* kSummaryVerdict = "eredmény";
inline constexpr const char* kSummaryFailed = "nem teljesült";
inline constexpr const char* kSummaryTime = "idő (ms)";
inline constexpr const char* kProgressDone = " kész";
inline constexpr const char* kProgressFailed = " hibás";

// The operator's questions on the terminal.
inline constexpr const char* kAskIdentifier = "azonosító";
inline constexpr const char* kAskYesNoHint = "igen/nem";
inline constexpr const char* kAskValueHint = "szám";
inline constexpr const char* kAskIdentifierHint = "azonosító: tízes szám vagy $ és hexadecimális";
inline constexpr const char* kAskSeconds = " s";
inline constexpr const char* kAskUnreadable = "Nem értelmezhető válasz: ";
inline constexpr const char* kAskTooLong = "A válasz túl hosszú (legfeljebb 256 bájt); ";
inline constexpr const char* kAskTimedOut = "nem jött válasz ennyi idő alatt (s): ";
inline constexpr const char* kAskTimedOutSaid =
    "Nem jött válasz a megadott időn belül; a kérdés válasz nélkül, hibaként zárult.";
inline constexpr const char* kAskInputClosed =
    "a kezelői bemenet lezárult, mielőtt válasz jött: a kérdés válasz nélkül, hibaként zárult";
inline constexpr const char* kAskInputClosedSaid =
    "A válaszok bemenete lezárult: minden hátralévő kérdés válasz nélkül, hibaként zárul. "
    "Ha kérdezni akar, adja a válaszokat a szabványos bemeneten, vagy futtassa terminálból.";
inline constexpr const char* kAskNoTerminal =
    "a kérdések válaszai a terminálról (/dev/tty) jönnének, mert a szabványos bemenet a "
    "tervet vagy az eszközlistát adja, de terminál nem nyitható meg: ";

}  // namespace zmt::ctl::texts
