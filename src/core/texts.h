#pragma once
// The texts the window's operator sees (UTF-8); every other room keeps its
// own texts header. The command captions and choice lists belong to the
// command catalogue and live there.
namespace zmt::texts {

// Window
// Followed by the project's version (core/version.h).
inline constexpr const char* kWindowCaptionBeforeVersion = "ZMT tesztprogram ver: ";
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
inline constexpr const char* kWaitName = "Várakozás a szervízmódra";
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
inline constexpr const char* kOkButton = "OK";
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

// Below a link failure's first line: what was opened, why it failed, and
// the fix where there is one (core/failure.cpp puts them together).
inline constexpr const char* kFailedDevice = "Eszköz: ";
inline constexpr const char* kFailedComNumber = "Soros port: COM ";
inline constexpr const char* kFailedAddress = "Cím: ";
inline constexpr const char* kFailedTcpPort = ", port: ";
inline constexpr const char* kNotGiven = "(nincs megadva)";
inline constexpr const char* kSystemSays = "A rendszer üzenete: ";
inline constexpr const char* kSerialNotFound =
    "Nincs ilyen eszköz: nincs csatlakoztatva, vagy más néven jelent meg.";
inline constexpr const char* kSerialNotFoundFix =
    "Megoldás: a beállítási fájl [PORTS] szakaszában adja meg, melyik eszközt nyissa a COM "
    "szám, lehetőleg a /dev/serial/by-id/ alatti állandó névvel (például "
    "COM1=/dev/serial/by-id/usb-...), mert az újracsatlakoztatáskor sem változik.";
inline constexpr const char* kSerialPathNotFoundFix =
    "Megoldás: ellenőrizze az útvonalat. A gép soros eszközeit állandó nevükkel "
    "(/dev/serial/by-id/...) a zmtctl --list-ports sorolja fel.";
inline constexpr const char* kSerialPermission = "Nincs jogosultsága az eszköz megnyitásához.";
inline constexpr const char* kSerialPermissionFix =
    "Megoldás: a soros portokat a dialout csoport tagjai használhatják. Belépés a csoportba: "
    "sudo usermod -aG dialout $USER - a tagság új bejelentkezés után érvényes (jelentkezzen ki, "
    "majd be).";
inline constexpr const char* kSerialBusy =
    "Az eszköz foglalt: egy másik program (vagy a konzol egy másik példánya) használja. Zárja "
    "be azt, majd próbálja újra.";
// Followed by the lock file's path; the fix names it between its two parts.
inline constexpr const char* kSerialStaleLock =
    "Az eszközt egy ottmaradt zárolófájl jelöli foglaltnak: a program, amely létrehozta, már nem "
    "fut (például leállították vagy összeomlott), a fájlt pedig ez a program nem törölheti:";
inline constexpr const char* kSerialStaleLockFixBefore = "Megoldás: törölje a fájlt (sudo rm ";
inline constexpr const char* kSerialStaleLockFixAfter = "), majd próbálja újra.";
inline constexpr const char* kSerialSettingsRefused =
    "Az eszköz nem fogadta el az átviteli beállításokat (sebesség, 8 adatbit, paritás nélkül, "
    "1 stopbit).";
inline constexpr const char* kSerialNoSuchPort =
    "Ehhez a COM számhoz nem tartozik soros port (COM 1-4 választható).";
inline constexpr const char* kTcpNoAddress = "Nincs megadva IP cím vagy gépnév.";
inline constexpr const char* kTcpHostNotFound =
    "A gépnév nem oldható fel IP címre; ellenőrizze a nevet és a hálózati kapcsolatot.";
inline constexpr const char* kTcpBadPort =
    "A port érvénytelen: 1 és 65535 közötti szám vagy ismert szolgáltatásnév (például telnet) "
    "kell.";
inline constexpr const char* kTcpLookupFailed =
    "A gépnevet nem sikerült feloldani: a névkiszolgáló nem válaszolt, vagy nem érhető el.";
inline constexpr const char* kTcpLookupFailedFix =
    "Megoldás: ellenőrizze a hálózati kapcsolatot, vagy a gépnév helyett adja meg az IP címet.";
inline constexpr const char* kTcpChangedWhileOpen =
    "A kapcsolat más címmel vagy porttal már nyitva van.";

// A link that ended by itself: the box's first line, then what was open and
// why it ended (core/failure.cpp), then what to do.
inline constexpr const char* kSerialLinkLost = "A soros kapcsolat megszakadt!";
inline constexpr const char* kSerialGone =
    "Az eszköz eltűnt: valószínűleg kihúzták az USB soros átalakítót, vagy kikapcsolták az "
    "eszközt.";
// Below "Unable to write to <device>".
inline constexpr const char* kSerialWriteFailed =
    "Az eszköz nem fogadta el, amit a konzol küldött: valószínűleg kihúzták az USB soros "
    "átalakítót, kikapcsolták az eszközt, vagy hibás az eszköz illesztőprogramja.";
inline constexpr const char* kSerialGoneFix =
    "Megoldás: csatlakoztassa újra az eszközt, majd jelölje be újra a Soros port "
    "jelölőnégyzetet.";
inline constexpr const char* kTcpConnectFailed = "A TCP/IP kapcsolat nem jött létre!";
inline constexpr const char* kTcpRefused =
    "A távoli fél elutasította a kapcsolatot: ezen a címen és porton nem fogad kapcsolatot "
    "semmi (nem fut az eszköz vagy a szimulátor, vagy más a port).";
inline constexpr const char* kTcpUnreachable =
    "A cím nem érhető el: nincs út a géphez vagy a hálózatához (az eszköz ki van kapcsolva, más "
    "hálózaton van, vagy ennek a gépnek nincs hálózati kapcsolata).";
// Between them, how many seconds the connect was given.
inline constexpr const char* kTcpNoAnswerBefore = "A távoli fél ";
inline constexpr const char* kTcpNoAnswerAfter =
    " másodperc alatt sem válaszolt a kapcsolódásra: az eszköz ki van kapcsolva, más hálózaton "
    "van, vagy egy tűzfal eldobja a csomagokat.";
inline constexpr const char* kTcpNotConnected =
    "A kapcsolódás nem sikerült; az okát a rendszer üzenete mondja meg.";
// Below every TCP connect failure: what to check, and what comes next.
inline constexpr const char* kTcpRefusedFix =
    "Megoldás: ellenőrizze a címet és a portot. A következő szervízmód kérés újra kapcsolódik; "
    "más címhez vagy porthoz törölje a TCP/IP jelölőnégyzet jelölését, javítsa a mezőket, és "
    "jelölje be újra.";

// Below "ie_NOpen - device not open" in the unhandled-error report.
inline constexpr const char* kPortNotOpen =
    "A kapcsolat nincs nyitva, semmi sem ment ki az eszköznek. Nyissa meg a kapcsolatot (Soros "
    "port vagy TCP/IP), majd próbálja újra.";

// Why the settings file could not be read or written.
inline constexpr const char* kFileNotFound = "A fájl mappája nem létezik.";
inline constexpr const char* kFilePermission =
    "Nincs jogosultsága hozzá (a fájl vagy a mappája jogai nem engedik).";
inline constexpr const char* kFileReadOnly =
    "A fájl csak olvasható (vagy csak olvasható fájlrendszeren van), a program nem írja felül.";
inline constexpr const char* kFileNoSpace = "Megtelt a lemez (vagy elfogyott a kvóta).";
inline constexpr const char* kFileNoReader =
    "Ezen a néven csővezeték (FIFO) áll, és most senki sem olvassa.";
inline constexpr const char* kFileNoReaderFix =
    "Megoldás: előbb indítsa el a csővezeték olvasóját, vagy adjon meg közönséges fájlt.";
inline constexpr const char* kFileNoNewFile =
    "A mappa létezik, de a rendszer nem hoz létre benne új fájlt (ilyen például a /proc és a "
    "/sys), így oda nem lehet menteni.";
inline constexpr const char* kFileBusy = "A fájlt egy másik program foglalja.";
inline constexpr const char* kFileNotRegular =
    "Ezen a néven nem közönséges fájl áll, hanem például mappa, csővezeték vagy eszköz.";
inline constexpr const char* kFileTooLarge =
    "A fájl túl nagy: beállítási fájlként legfeljebb 1 MiB méretűt olvas be a program.";
inline constexpr const char* kFileWideEncoding =
    "A fájl UTF-16 vagy UTF-32 kódolású (ezt jelzi az eleje), ilyen fájlt a program nem olvas "
    "be.";
inline constexpr const char* kFileWideEncodingFix =
    "Megoldás: mentse el a fájlt a szövegszerkesztőben ANSI (Windows-1250) kódolással.";
inline constexpr const char* kFileWouldBeTooLarge =
    "Mentés után a fájl nagyobb lenne 1 MiB-nál, és a program a következő induláskor nem "
    "olvasná be, ezért nem menti.";
inline constexpr const char* kFileWouldBeTooLargeFix =
    "Megoldás: rövidítse a beírt értéket vagy a fájl kézzel írt részét, majd zárja be újra a "
    "programot.";
// Followed by the key and the character, then the fix.
inline constexpr const char* kValueNotInCodePage =
    "Egy mező olyan karaktert tartalmaz, amelyet a beállítási fájl kódlapja (Windows-1250) nem "
    "tud tárolni, ezért a program nem menti a fájlt:";
inline constexpr const char* kValueNotInCodePageFix =
    "Megoldás: javítsa a mezőt (a magyar ékezetes betűk mind tárolhatók), majd zárja be újra a "
    "programot.";
// The session record (zmtteszt --record): its path and why follow the first
// line, the last line says what happens now.
inline constexpr const char* kRecordUnwritable = "A munkamenet rögzítése nem írható fájlba:";
inline constexpr const char* kRecordGoesOn = "A konzol rögzítés nélkül dolgozik tovább.";
inline constexpr const char* kRecordLimit =
    "A rögzítés elérte a munkamenetenkénti 1 GiB-os korlátot, ezért leállt; a fájl utolsó sora "
    "(record-stopped) ezt jelzi. Új rögzítést a program újraindítása kezd.";
inline constexpr const char* kRecordReaderBehind =
    "A fájl olvasója (például egy csővezeték túlsó végén álló program) nem győzi olvasni a "
    "sorokat: 1 MiB várt már rá, ezért a rögzítés leállt, hogy az ablak ne akadjon meg.";
inline constexpr const char* kSettingsUnread =
    "A beállítási fájl nem olvasható be, ezért a program az alapbeállításokkal indul, és "
    "bezáráskor sem írja felül:";
inline constexpr const char* kSettingsKeptUnread =
    "A fájlt a program nem tudta teljesen beolvasni, ezért nem írja felül (így semmi sem vész "
    "el belőle):";

// The log's first line once its oldest lines have been dropped.
// Between them, how many lines the log keeps.
inline constexpr const char* kLogTrimmedBefore =
    "[A napló legrégebbi sorai törlődtek: a napló legfeljebb a legújabb ";
inline constexpr const char* kLogTrimmedAfter = " sort tartja meg.]";

// The log's context menu, below Qt's own entries, and saving the log.
inline constexpr const char* kLogMenuName = "A napló helyi menüje";
inline constexpr const char* kAnswerMenuName = "A fogadott válasz helyi menüje";
inline constexpr const char* kLogMenuSave = "Napló mentése…";
inline constexpr const char* kLogMenuGraph = "Grafikon…";
inline constexpr const char* kLogMenuHistory = "Az eszköz előzményei…";
inline constexpr const char* kSaveLogTitle = "Napló mentése";
inline constexpr const char* kSaveLogTextFiles = "Szövegfájl (*.txt)";
inline constexpr const char* kSaveLogAllFiles = "Minden fájl (*)";
inline constexpr const char* kSaveLogFileName = "zmtteszt-naplo.txt";
// Followed by the path, why, and the fix.
inline constexpr const char* kLogNotSaved = "A naplót nem sikerült menteni ide:";
inline constexpr const char* kLogNotSavedFix =
    "Megoldás: mentse a naplót egy olyan mappába, ahová van írási joga és van elég hely (például "
    "a saját mappájába). A napló tartalma megmaradt az ablakban, ott új fájl nem keletkezett, és "
    "az "
    "ott lévő korábbi fájl sem változott.";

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
    "Használat: zmtteszt [--help | --version | --record FÁJL | a Qt kapcsolói, például -platform "
    "xcb] - a ZMT rádiós eszköz tesztkonzolja, grafikus kijelzőn fut; --record: a munkamenet "
    "eseményei JSON sorokként a FÁJL végére.";
// Followed by the argument, then the hint.
inline constexpr const char* kUnknownArgument = "zmtteszt: ismeretlen kapcsoló vagy argumentum: ";
inline constexpr const char* kUnknownArgumentHint = " (a használatot a zmtteszt --help írja ki)";
// An option given without its value: the option, the fix (the option again
// with what it needs), then kUnknownArgumentHint.
inline constexpr const char* kMissingValue = "zmtteszt: hiányzik a fájl neve a kapcsoló után: ";
inline constexpr const char* kMissingValueFix = "; így adja meg: ";
inline constexpr const char* kMissingFileName = " FÁJL";
// Followed by the system's reason.
inline constexpr const char* kOutputFailed = "zmtteszt: nem sikerült írni a szabványos kimenetre: ";

// The serial device list (zmtctl --list-ports): the column headers, then
// what is said below the list.
inline constexpr const char* kPortsDevice = "Eszköz";
inline constexpr const char* kPortsById = "Állandó név";
inline constexpr const char* kPortsAccess = "Hozzáférés";
inline constexpr const char* kPortsUsable = "olvasható és írható";
inline constexpr const char* kPortsNoById = "-";
inline constexpr const char* kPortsHint =
    "Az eszköz a --serial után, vagy a beállítási fájl [PORTS] szakaszában (például "
    "COM1=/dev/serial/by-id/...) adható meg; az állandó név az újracsatlakoztatáskor sem "
    "változik.";
inline constexpr const char* kPortsNone =
    "Nem található soros eszköz ezen a gépen. Ellenőrizze, hogy csatlakozik-e a kábel vagy az "
    "USB soros átalakító, és hogy betöltődött-e az illesztőprogramja: csatlakoztatás után a "
    "sudo dmesg kimenetének végén meg kell jelennie az eszköznek (például ttyUSB0 vagy ttyACM0).";

// The graph window: readings over time.
inline constexpr const char* kGraphTitle = "Grafikon";
inline constexpr const char* kGraphCanvasName = "Mért értékek grafikonja";
inline constexpr const char* kGraphSeriesName = "Sorozatok";
inline constexpr const char* kGraphRepeatLabel = "Ismétlés (ms):";
inline constexpr const char* kGraphStart = "Indítás";
inline constexpr const char* kGraphStop = "Leállítás";
inline constexpr const char* kGraphStartName = "Küldés ismétlésének indítása";
inline constexpr const char* kGraphStopName = "Küldés ismétlésének leállítása";
inline constexpr const char* kGraphFollow = "Követés";
inline constexpr const char* kGraphFollowName = "A legújabb érték követése";
inline constexpr const char* kGraphSaveImage = "Kép mentése…";
inline constexpr const char* kGraphSaveData = "Adatok mentése…";
inline constexpr const char* kGraphImageFilter = "PNG kép (*.png)";
inline constexpr const char* kGraphDataFilter = "CSV fájl (*.csv)";
inline constexpr const char* kGraphStatusName = "A grafikon állapota";
inline constexpr const char* kGraphNoReadings = "Még nincs mért érték.";
inline constexpr const char* kGraphAllHidden = "Minden sorozat el van rejtve.";
inline constexpr const char* kGraphNoneInView =
    "Ebben az időszakban nincs mért érték; a Követés a legújabbakhoz visz.";
// Followed by the reason the main window gives.
inline constexpr const char* kGraphPollingStopped = "Az ismétlés leállt: ";
inline constexpr const char* kPollingStoppedByBox = "üzenetablak jelent meg";
inline constexpr const char* kPollingStoppedServiceEnded = "a szervízmód véget ért";
inline constexpr const char* kPollingStoppedRefused = "az eszköz elutasította a parancsot";
inline constexpr const char* kGraphWindowClosed = "a grafikon ablaka bezárult";
inline constexpr const char* kPollingStoppedLinkLost =
    "a kapcsolat megszakadt. Állítsa helyre a kapcsolatot és a szervízmódot, majd nyomja meg a "
    "Folytatás gombot.";
inline constexpr const char* kGraphResume = "Folytatás";
inline constexpr const char* kGraphResumeName = "Küldés ismétlésének folytatása";
inline constexpr const char* kGraphImageFailed = "Nem sikerült a képet menteni: ";
inline constexpr const char* kGraphDataFailed = "Nem sikerült az adatokat menteni: ";
inline constexpr const char* kGraphImageNotMade = "A képet nem sikerült PNG formába alakítani.";
inline constexpr const char* kGraphCsvHeader = "idő,sorozat,érték";
// A plan's limits drawn behind the readings they hold.
inline constexpr const char* kGraphLoadPlan = "Terv betöltése…";
inline constexpr const char* kGraphLoadPlanName = "Határértékek betöltése egy tervből";
inline constexpr const char* kGraphPlanFilter = "Terv (*.plan);;Minden fájl (*)";
inline constexpr const char* kGraphPlanNotRead = "A tervet nem sikerült betölteni:";
inline constexpr const char* kGraphPlanMissing = "A fájl nem található.";
inline constexpr const char* kGraphPlanWhatToDo =
    "Javítsa ki a tervet (a zmtctl is ugyanígy olvassa), vagy válasszon másik tervfájlt, és "
    "töltse be újra. A grafikon addig a korábbi nevekkel és határértékekkel rajzol.";
// Followed by the plan's name (or its file's) and the number of limits.
inline constexpr const char* kGraphPlanLoaded = "Betöltött terv: ";
inline constexpr const char* kGraphPlanLimits = ", határértékes mérések: ";

}  // namespace zmt::texts
