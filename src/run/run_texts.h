#pragma once
// What a run tells the operator about a device, in the operator's language.
namespace zmt::run_texts {

inline constexpr const char* kServiceConfirmed = "szervízmód aktív";
inline constexpr const char* kServiceLeft = "szervízmód vége";
inline constexpr const char* kServiceKept = "a --stay miatt az eszköz szervízmódban maradt";
inline constexpr const char* kNoServiceAnswer =
    "6 másodpercen belül nem jött SS/SR: rossz gépcím, hozzáférési kód vagy sebesség, vagy az "
    "eszköz nem válaszol";
inline constexpr const char* kNoAnswerWithin = "nem jött válasz ennyi idő alatt (ms): ";
inline constexpr const char* kLeftByItself =
    "az eszköz magától visszatért normál módba (N); a további parancsok nem mentek ki";
inline constexpr const char* kTcpDropped =
    "A TCP/IP kapcsolat megszakadt: a távoli fél bontotta vagy alaphelyzetbe állította.";
inline constexpr const char* kWriteFailed = "Az írás nem sikerült: ";
inline constexpr const char* kInterruptedBeforeService =
    "megszakítva a szervízmód visszaigazolása előtt; :NORM; nem ment ki";
inline constexpr const char* kLeaveNotSent =
    "a kapcsolat megszakadt, ezért a :NORM; nem ment ki; az eszköz szervízmódban maradhatott";

// In place of the window's advice, which names its check boxes.
inline constexpr const char* kTcpRefusedFix =
    "Megoldás: ellenőrizze a címet és a portot, és hogy fut-e az eszköz vagy a szimulátor.";
inline constexpr const char* kSerialGoneFix =
    "Megoldás: csatlakoztassa újra az eszközt, majd indítsa újra a futást.";

}  // namespace zmt::run_texts
