/*
 * Holds the Hungarian sentences and labels that the history shows to the operator, with no logic
 * of its own. The first namespace is for database problems, the second for the window of one
 * device's runs. Many entries are fragments to be joined around a path, an identifier or a count,
 * so their leading and trailing brackets, quotes and spaces must be kept when the wording changes.
 * The window takes its labels, accessible names and table headers straight from the second group.
 */
#pragma once
// What the history's database says to the operator: each problem in one
// line that names the file and what to do about it.
namespace zmt::history::texts {

// Opens the bracket that the tails below close with "): ", so the path goes between them. With the
// path /a/b.db and kFull the line starts "az előzmények adatbázisa (/a/b.db): betelt a lemez". A
// new tail has to start the same way.
inline constexpr const char* kDatabase = "az előzmények adatbázisa (";
inline constexpr const char* kReadOnly =
    "): nem írható; adjon írási jogot a fájlra és a mappájára, vagy adjon meg másikat "
    "(--history ÚTVONAL, [HISTORY] path=)";
inline constexpr const char* kFull =
    "): betelt a lemez; szabadítson fel helyet, vagy adjon meg másik helyet (--history ÚTVONAL)";
inline constexpr const char* kLocked =
    "): egy másik folyamat a megengedett időn túl fogja; várja meg, amíg a másik zmtctl vagy "
    "sqlite3 véget ér, és próbálja újra";
inline constexpr const char* kCorrupt =
    "): sérült, vagy nem adatbázis; nevezze át vagy tegye félre (a program újat kezd), a régiből "
    "a sqlite3 .recover parancsa mentheti, ami menthető";
inline constexpr const char* kNewer =
    "): újabb változatú, mint amit ez a program ismer; frissítse a programot, vagy adjon meg "
    "másik fájlt (a fájlhoz nem nyúlt)";
inline constexpr const char* kForeign =
    "): nem a zmtteszt előzményeinek adatbázisa; adjon meg másik fájlt (a fájlhoz nem nyúlt)";
inline constexpr const char* kDuplicate =
    "): ez a futás már szerepel benne (azonos állomás, eszköz, kapcsolat és kezdet); a régi "
    "megmaradt";
// Ends in a colon and a space, as kOther does, so it needs a reason put after it, while the tails
// above are complete as they stand.
inline constexpr const char* kUnopenable = "): nem nyitható meg; ellenőrizze az útvonalat: ";
inline constexpr const char* kMissing =
    "): nem létezik; még egy futás sem került bele, vagy másik fájlt kell megadni "
    "(--history ÚTVONAL)";
inline constexpr const char* kOther = "): hiba történt: ";

}  // namespace zmt::history::texts

// The window that shows one device's runs, read-only.
namespace zmt::history::window_texts {

inline constexpr const char* kTitle = "Az eszköz előzményei";
// The '&' makes the next letter an Alt shortcut in Qt. The four in this window are E, F, T and M;
// a repeated letter would make the shortcut ambiguous, which matters when a label is reworded.
inline constexpr const char* kIdentifierLabel = "&Eszközazonosító:";
inline constexpr const char* kIdentifierName = "Az eszköz azonosítója";
inline constexpr const char* kRefresh = "&Frissítés";
inline constexpr const char* kRefreshName = "Az eszköz előzményeinek újraolvasása";
inline constexpr const char* kRunsLabel = "Fu&tások (a legújabb felül):";
inline constexpr const char* kRunsName = "Az eszköz tárolt futásai";
inline constexpr const char* kRunsLineName = "A futások listájának állapota";
inline constexpr const char* kMeasurementsLabel = "A kijelölt futás &mérései:";
inline constexpr const char* kMeasurementsName = "A kijelölt futás mérései";
inline constexpr const char* kMeasurementsLineName = "A mérések listájának állapota";

// The order has to match the cells of a run's row, since the window fills columns by position. The
// window takes the number of headers from kRunColumnCount, not from this array, so a count larger
// than the array would read past its end. The measurement headers follow the same rule with
// kMeasurementColumnCount.
inline constexpr const char* kRunColumns[] = {"Kezdet", "Állomás", "Kezelő", "Terv", "Eredmény"};
inline constexpr const char* kMeasurementColumns[] = {"Mérés", "Érték", "Mértékegység", "Határok",
                                                      "Eredmény"};

// Also the line the window starts with, before anything is read.
inline constexpr const char* kNoIdentifier =
    "Írja be az eszköz azonosítóját, és nyomja meg a Frissítés gombot (az eszközből kiolvasott "
    "azonosítót az ablak magától beírja).";
inline constexpr const char* kHistoryOff =
    "Az előzmények ki vannak kapcsolva (a beállítási fájlban [HISTORY] path=off), így nincs mit "
    "megmutatni.";
inline constexpr const char* kReadFailed = "Az előzmények nem olvashatók: ";
// The file's path between these.
inline constexpr const char* kMissingBefore = "Az előzmények adatbázisa (";
inline constexpr const char* kMissingAfter =
    ") még nem létezik: ezen a gépen a zmtctl még nem tárolt futást. Ha máshol van, a beállítási "
    "fájl [HISTORY] path= kulcsa adja meg a helyét.";
inline constexpr const char* kUnreadableAfter =
    ") nem olvasható: nincs jog a fájlhoz vagy a mappájához. Kérjen olvasási jogot, vagy adja meg "
    "a helyét a beállítási fájl [HISTORY] path= kulcsában.";
// The identifier between these.
inline constexpr const char* kNoRunsBefore = "A(z) „";
inline constexpr const char* kNoRunsAfter = "” azonosítójú eszköznek nincs tárolt futása.";
// The count before it.
inline constexpr const char* kRunsCount = " tárolt futás; a kijelölt futás mérései alul láthatók.";
// The count between these.
inline constexpr const char* kOlderLeftOutBefore = "A ";
inline constexpr const char* kOlderLeftOutAfter =
    " legújabb futás látszik, a régebbiek kimaradtak (a zmtctl history parancsa mindet "
    "kilistázza).";

inline constexpr const char* kNoValue = "nincs érték";
inline constexpr const char* kNoMeasurements = "Ez a futás nem tárolt mérést.";
// The count before these.
inline constexpr const char* kMeasurementsCount = " mérés.";
inline constexpr const char* kOmittedMeasurements =
    " további mérés nem fért a futás tárolt ítéletébe.";
inline constexpr const char* kRunGone =
    "A kijelölt futás már nincs az adatbázisban; nyomja meg a Frissítés gombot.";

}  // namespace zmt::history::window_texts
