#pragma once
// What zmtctl says about the delivery to the factory's server.
namespace zmt::ctl::texts {

inline constexpr const char* kNoHistoryServer =
    "nincs megadva gyári szerver: --history postgresql://FELHASZNÁLÓ@GÉP:PORT/ADATBÁZIS vagy a "
    "beállítási fájl [HISTORY] server= kulcsa";
inline constexpr const char* kHistoryDelivered = " futás került a gyári szerverre";

}  // namespace zmt::ctl::texts
