#pragma once
// What the history's database says to the operator: each problem in one
// line that names the file and what to do about it.
namespace zmt::history::texts {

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
inline constexpr const char* kUnopenable = "): nem nyitható meg; ellenőrizze az útvonalat: ";
inline constexpr const char* kMissing =
    "): nem létezik; még egy futás sem került bele, vagy másik fájlt kell megadni "
    "(--history ÚTVONAL)";
inline constexpr const char* kOther = "): hiba történt: ";

}  // namespace zmt::history::texts
