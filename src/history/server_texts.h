/*
 * Supplies the Hungarian wording that reporting code joins with values such as a host name or a
 * number of seconds, so leading spaces, trailing colons and open brackets are part of the text.
 */
#pragma once
// What a delivery to the factory's server says to the operator, in the
// operator's language.
namespace zmt::history::server_texts {

inline constexpr const char* kUnreachable = "a gyári szerver nem érhető el (";
inline constexpr const char* kRefused = "a gyári szerver hibát jelzett a futások átvételekor (";
inline constexpr const char* kNewerSchema = "a gyári szerver adatbázisa újabb változatú (";
// Closes the bracket kNewerSchema opens; the 1 is literal text and does not follow a change of
// schema version.
inline constexpr const char* kNewerSchemaEnd =
    "), mint amit ez a zmtctl ismer (1); frissítse a zmtctl-t";
inline constexpr const char* kUnknownSchema =
    "a gyári szerver adatbázisában ismeretlen a változat jelölése (";
inline constexpr const char* kInterrupted =
    "a kézbesítés megszakítva, ahogy kérte (Ctrl-C vagy leállító jel)";
inline constexpr const char* kWaiting = " futás vár kézbesítésre; zmtctl history --sync küldi el";
inline constexpr const char* kClosed = "a kapcsolat egy válasz nélkül maradt kérés után bezárult";
inline constexpr const char* kNoAnswerWithin = "nem válaszolt ennyi másodpercen belül: ";
// LookUpServerHosts puts its seconds between this and kNameServerSilentWhatNow, also when the
// operator's stop ended the wait.
inline constexpr const char* kNameServerSilent =
    "a névszerver nem adta meg a gép címét ennyi másodpercen belül: ";
inline constexpr const char* kNameServerSilentWhatNow =
    "; a szervert IP-címével megadva nem kell rá várni";
// WithAddresses adds the first failed name and its reason, and returns this only when no host is
// left to try.
inline constexpr const char* kNameUnknown = "a gép neve nem oldható fel: ";
inline constexpr const char* kBadServerUri =
    "a gyári szerver címe nem postgresql://FELHASZNÁLÓ@GÉP:PORT/ADATBÁZIS alakú: ";

}  // namespace zmt::history::server_texts
