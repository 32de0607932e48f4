/*
 * Supplies the history command's own Hungarian messages; those it shares with the rest of zmtctl
 * come from ctl_texts.h. Usage adds the program's name, the help hint and line breaks around an
 * error, while kUsage goes out through Put as it is. A text that ends in a colon and a space, or
 * begins with a space, is joined to a value.
 */
#pragma once
// What `zmtctl history` and the bench's history say to the operator.
namespace zmt::ctl::history_texts {

// Must stay in step with the options ParseHistoryOptions accepts. The last line ends in a newline
// because Put adds none.
inline constexpr const char* kUsage =
    "Használat: zmtctl history AZONOSÍTÓ [--json]\n"
    "           zmtctl history --since NAP [--until NAP] [--outcome pass|fail|error|aborted]\n"
    "                          [--station NÉV] [AZONOSÍTÓ] [--json]\n"
    "           zmtctl history --sync [--history postgresql://...]\n"
    "Egy eszköz futásai és mérései az előzmények adatbázisából, vagy a feltételeknek megfelelő\n"
    "futások. NAP: ÉÉÉÉ-HH-NN, today/ma, yesterday/tegnap vagy a hét egy napja (monday/hétfő,\n"
    "...: a legutóbbi ilyen nap, a mai is); a --until napja is beletartozik.\n"
    "  --history ÚTVONAL   az adatbázis (alapból a beállítási fájl [HISTORY] path= értéke,\n"
    "                      vagy $XDG_DATA_HOME/zmtteszt/history.sqlite3)\n"
    "  --settings FÁJL     beállítási fájl (alapból a konzolé)\n"
    "  --json              soronként egy JSON objektum futásonként\n"
    "  --sync              a gyári szerverre (--history postgresql://... vagy [HISTORY]\n"
    "                      server=) küldi, ami még nem jutott el oda\n";
inline constexpr const char* kNeedsWhat =
    "a history után egy eszköz azonosítója vagy --since NAP kell";
inline constexpr const char* kOneIdentifier = "csak egy eszközazonosító adható meg: ";
// A printf format, unlike its neighbours: it needs exactly one %s, and any other percent sign
// would have to be doubled.
inline constexpr const char* kBadDay =
    "nem nap: %s (ÉÉÉÉ-HH-NN, today, yesterday, ma, tegnap vagy a hét egy napja, pl. monday, "
    "hétfő)";
inline constexpr const char* kBadOutcome = "az --outcome értéke pass, fail, error vagy aborted: ";
inline constexpr const char* kUntilBeforeSince = "a --until napja a --since napja előtt van";
inline constexpr const char* kHistoryOff =
    "az előzmények ki vannak kapcsolva (off); adja meg az adatbázist: --history ÚTVONAL";

// The columns are those of RunText's first line; the newline is added when it is printed.
inline constexpr const char* kHeading = "kezdet | eszköz | állomás | kezelő | terv | eredmény";
inline constexpr const char* kNone = "Nincs a feltételeknek megfelelő futás.";
inline constexpr const char* kNoValue = "nincs érték";
inline constexpr const char* kOmittedMeasurements = " további mérés nem fért a futás ítéletébe";

// The bench's history during a run.
inline constexpr const char* kNotStored = "a futás eredménye nem került az előzmények közé: ";
// The count goes in front. The 73 is kExitHistoryFailed written out, so a new value there needs an
// edit here.
inline constexpr const char* kNotStoredCount =
    " eszköz eredménye nem került az előzmények közé; a rekordok és az összesítés teljesek, az "
    "eszközök eredménye ettől nem változik (kilépési kód: 73)";

}  // namespace zmt::ctl::history_texts
