/*
 * Holds the Hungarian wording as plain constants, with no logic. Some are whole messages, others
 * are pieces: one that ends in a colon and a space expects a value or a cause behind it, and one
 * that begins with a bracket, a comma or a full stop continues the text before it. They are C
 * strings, so two of them join with + only once one side is a std::string. Numbers inside the
 * wording are typed by hand and do not follow the constants they repeat.
 */
#pragma once
// What a run tells the operator about a device, in the operator's language.
namespace zmt::run_texts {

inline constexpr const char* kServiceConfirmed = "szervízmód aktív";
inline constexpr const char* kServiceLeft = "szervízmód vége";
inline constexpr const char* kServiceKept = "a --stay miatt az eszköz szervízmódban maradt";
inline constexpr const char* kNoServiceAnswer =
    "6 másodpercen belül nem jött SS/SR: rossz gépcím, hozzáférési kód vagy sebesség, vagy az "
    "eszköz nem válaszol";
// The time in milliseconds goes behind this, so a wait of 2000 ms ends the message with "(ms):
// 2000".
inline constexpr const char* kNoAnswerWithin = "nem jött válasz ennyi idő alatt (ms): ";
inline constexpr const char* kLeftByItself =
    "az eszköz magától visszatért normál módba (N); a további parancsok nem mentek ki";
inline constexpr const char* kTcpDropped =
    "A TCP/IP kapcsolat megszakadt: a távoli fél bontotta vagy alaphelyzetbe állította.";
inline constexpr const char* kWriteFailed = "Az írás nem sikerült: ";
// This one can say that :NORM; was not sent, as service mode was not yet confirmed. The other
// interruption texts speak only of the commands or passes left over.
inline constexpr const char* kInterruptedBeforeService =
    "megszakítva a szervízmód visszaigazolása előtt; :NORM; nem ment ki";
inline constexpr const char* kInterruptedWaiting =
    "megszakítva várakozás közben; a hátralévő parancsok nem mentek ki";
inline constexpr const char* kInterruptedBetweenPasses =
    "megszakítva két ismétlés között; a hátralévő ismétlések nem mentek ki";
inline constexpr const char* kInterruptedAsking =
    "megszakítva, amíg a kérdés a kezelő válaszára várt; a hátralévő parancsok nem mentek ki";
inline constexpr const char* kOutOfLimits = "a mért érték kívül esik a határokon: ";
inline constexpr const char* kOperatorSaidNo = "a kezelő nemmel válaszolt";
inline constexpr const char* kOperatorOutOfLimits =
    "a kezelő által megadott érték kívül esik a határokon: ";
// Fits a plan whose questions pointer is null, where every question ends without an answer.
inline constexpr const char* kNobodyToAsk =
    "nincs, aki a kérdésre válaszoljon: a futásnak nincs kezelői bemenete";
// Two pieces around two numbers: "kiadott 1200, visszaolvasott 1201". The comma and the spaces
// belong to the pieces, not to the numbers.
inline constexpr const char* kReadBackDiffers = "a visszaolvasott azonosító más: kiadott ";
inline constexpr const char* kReadBackCame = ", visszaolvasott ";
// The 30 seconds repeat kCounterLockWaitMs (30000) in run_plan.h; change both together. Unlike the
// counter file messages below, this text has no place for the path.
inline constexpr const char* kCounterBusyTooLong =
    "az azonosítók számlálófájlját 30 másodperc alatt sem lehetett zárolni: egy másik folyamat "
    "tartja. Nézze meg, melyik, majd indítsa újra a futást; azonosító nem lett kiadva.";
// A tail for another message: it starts with a space and a bracket, so it cannot stand alone.
inline constexpr const char* kLeaveUnanswered =
    " (N); az eszköz szervízmódban maradhatott: ellenőrizze, vagy kérjen tőle :NORM;-ot újra";
inline constexpr const char* kCutLine =
    "4096 bájtnál hosszabb sor jött, az eleje elveszett: a válasz nem ismerhető meg biztosan";
// This tells of the unasked line itself; kAfterUnsolicited is the reason given for an answer that
// comes later.
inline constexpr const char* kUnsolicitedLine =
    "olyan sor jött, amelyet egy parancs sem kért: ettől kezdve egy válasz egy korábbi "
    "parancshoz is tartozhat, ezért a további válaszok bizonytalanok";
inline constexpr const char* kAfterUnsolicited =
    "egy kéretlen sor után nem dönthető el, hogy ez a válasz ehhez a parancshoz tartozik-e";
inline constexpr const char* kLeaveNotSent =
    "a kapcsolat megszakadt, ezért a :NORM; nem ment ki; az eszköz szervízmódban maradhatott";
// "Másodpercenként" (every second) repeats kReconnectRetryMs, which is 1000.
inline constexpr const char* kReconnecting =
    "a --reconnect miatt a futás másodpercenként újra megnyitja a kapcsolatot, amíg az eszköz "
    "vissza nem tér (Ctrl-C leállítja)";
inline constexpr const char* kLinkBackAfter =
    "a kapcsolat helyreállt, az eszköz újra szervízmódban van; a kiesés hossza (ms): ";
inline constexpr const char* kInterruptedReconnecting =
    "megszakítva, miközben a futás a megszakadt kapcsolat visszatérésére várt; a hátralévő "
    "parancsok nem mentek ki";

// The counter file of identifiers; each message begins with kCounterFile
// and the path.
inline constexpr const char* kCounterFile = "Az azonosítók számlálófájlja (";
inline constexpr const char* kCounterMissing =
    ") nem létezik. Hozza létre, és írja bele az első kiadandó azonosítót tízes "
    "számrendszerben; azonosító nem lett kiadva.";
// This and the next two name the failed operation and leave the cause to follow the colon. They do
// not say whether a number was given; kCounterNothingGiven can close them, its leading space
// setting it apart.
inline constexpr const char* kCounterUnreadable = ") nem olvasható: ";
inline constexpr const char* kCounterUnwritable = ") nem írható: ";
inline constexpr const char* kCounterNoLock = ") nem zárolható (a .lock végű társfájlja): ";
inline constexpr const char* kCounterNothingGiven = " Azonosító nem lett kiadva.";
inline constexpr const char* kCounterNotANumber = ") nem egy számot tartalmaz, hanem ezt: ";
// Follows the quoted file content, whose sentence its full stop ends. The upper bound is
// kCounterEnd - 1: a file holding 4294967294 can still give that number, and then holds
// 4294967295, which means exhausted.
inline constexpr const char* kCounterNotANumberFix =
    ". Írja bele a következő kiadandó azonosítót tízes számrendszerben (0 és 4294967294 "
    "között), és indítsa újra a futást; azonosító nem lett kiadva.";
// The number is kCounterEnd, which the file may hold but which is not given out.
inline constexpr const char* kCounterExhausted =
    ") elérte a legnagyobb azonosítót (4294967295): több azonosító nem adható ki belőle.";

// The operator's answers.
inline constexpr const char* kAnswerTooLong =
    "a válasz túl hosszú (legfeljebb 256 bájt lehet); írja be újra.";
inline constexpr const char* kAnswerNotUtf8 = "a válasz nem érvényes UTF-8 szöveg; írja be újra.";
// Also the text ParseOperatorAnswer falls back to for a kind outside its switch.
inline constexpr const char* kAnswerYesNo = "igen vagy nem (i/n, yes/no) lehet a válasz.";
inline constexpr const char* kAnswerValue =
    "egy szám lehet a válasz, tizedesponttal vagy -vesszővel, utána a mértékegység is állhat.";
// The limit shows in the parser as at most eight digits after $, or a decimal number up to
// 4294967295.
inline constexpr const char* kAnswerIdentifier =
    "az azonosító tízes számrendszerben, vagy $ után hexadecimálisan (legfeljebb 32 bit) adható "
    "meg.";

// In place of the window's advice, which names its check boxes.
inline constexpr const char* kTcpRefusedFix =
    "Megoldás: ellenőrizze a címet és a portot, és hogy fut-e az eszköz vagy a szimulátor.";
inline constexpr const char* kSerialGoneFix =
    "Megoldás: csatlakoztassa újra az eszközt, majd indítsa újra a futást.";

}  // namespace zmt::run_texts
