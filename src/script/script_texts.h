/*
 * Holds the Hungarian wording for script errors and failed expectations, next to the keywords of
 * the script language itself. Many entries are pieces, not sentences: a trailing blank, or an
 * opening colon, comma or blank, marks the side where a word, number or hint is joined. That
 * punctuation is part of the text, and trimming it would run two pieces together. A limit spelled
 * out inside a text has to be kept equal to its constant in script.h by hand.
 */
#pragma once
// Every text the script room says to the operator (UTF-8). Where a message
// names something the operator wrote, the word is put between „ and ”, so a
// stray blank or an empty word shows.
namespace zmt::script_texts {

// Command words; each message begins with the command's code and a colon.
inline constexpr const char* kUnknownCommand = "Ismeretlen parancs: ";
// Opens with a full stop because it ends the sentence that named the unknown word; the list of
// codes follows its colon.
inline constexpr const char* kKnownCommands = ". Ismert parancsok: ";
// Ends in a semicolon, so it needs a hint after it, such as kIntegerWanted or kChoicesWanted.
inline constexpr const char* kMissingParameter = "hiányzik a paraméter; ";
inline constexpr const char* kNoParameterAllowed =
    "ennek a parancsnak nincs paramétere, mégis áll utána: ";
// The opening blank separates this from the quoted word in front of it; the two texts below are
// built the same way.
inline constexpr const char* kNotAChoice = " nem választható; ";
inline constexpr const char* kNotAnInteger = " nem egész szám; ";
inline constexpr const char* kOutOfRange = " kívül esik a parancs tartományán; ";
inline constexpr const char* kIntegerWanted = "egész szám kell";  // then the range hint
inline constexpr const char* kChoicesWanted = "választható (a szöveg vagy a sorszáma): ";

// Expectations, written after "expect".
inline constexpr const char* kExpectWord = "expect";
inline constexpr const char* kExpectEmpty = "expect: hiányzik, mit vár; ";
// Base of a hint that grows to the right: the three pieces below open with a comma, so each can be
// added or left out, as in "állhat utána: ok, refused, A..B tartomány".
inline constexpr const char* kExpectAllowed = "állhat utána: ok, refused";
inline constexpr const char* kExpectAllowedRange = ", A..B tartomány";
// The field names are spelled again in kKnownFields, so a new field has to be added to both texts.
inline constexpr const char* kExpectAllowedFields = ", mezők: address=… baud=… power=… channel=…";
inline constexpr const char* kExpectAllowedText = ", a válasz szövege";
inline constexpr const char* kRangeNotHere = "expect: tartomány (A..B) csak ezek után állhat: ";
inline constexpr const char* kBadRange =
    " nem jó tartomány; két egész szám kell, A..B, és A nem nagyobb B-nél.";
inline constexpr const char* kFieldsNotHere =
    "expect: mezők (kulcs=érték) csak ezek után állhatnak: ";
inline constexpr const char* kOneWordOnly = "expect: egyetlen szó állhat itt, nem több: ";
inline constexpr const char* kNotAField = "expect: nem kulcs=érték alakú: ";
inline constexpr const char* kUnknownField = "expect: ismeretlen mező: ";
inline constexpr const char* kKnownFields = "; ismert mezők: address, baud, power, channel.";
inline constexpr const char* kFieldTwice = "expect: kétszer szerepel a mező: ";
// Names address alone, as the one field wanted as an integer; a value outside a fixed set has
// kFieldNotAChoice and kFieldChoices.
inline constexpr const char* kFieldNotAnInteger = "expect: az address értéke nem egész szám: ";
inline constexpr const char* kFieldNotAChoice = "expect: nem választható érték: ";
inline constexpr const char* kFieldChoices = "; választható: ";

// What an expectation says when it does not hold.
inline constexpr const char* kExpected = "várt: ";
// Joins the two halves of one sentence: "várt: X, jött: Y".
inline constexpr const char* kCame = ", jött: ";
inline constexpr const char* kFieldSeparator = "; ";
inline constexpr const char* kAnswerNotRefused = "válasz, nem elutasítás";
inline constexpr const char* kRefusal = "elutasítás (*)";
inline constexpr const char* kNoAnswer = "nem jött válasz";
inline constexpr const char* kUnreadableAnswer =
    "olvashatatlan válasz ";  // then the line, ": ", why

// The script.
inline constexpr const char* kLine = ". sor: ";  // after the line number
// The number goes between this and the unit text, so the wording need not change with the limit;
// kMaxScriptBytes, 1 << 20, is 1048576. The line and step limits below are split in the same way.
inline constexpr const char* kScriptTooLarge = "A szkript túl nagy: legfeljebb ";
inline constexpr const char* kScriptTooLargeUnit = " bájt lehet.";
inline constexpr const char* kLineTooLong = "a sor túl hosszú: legfeljebb ";
inline constexpr const char* kLineTooLongUnit = " bájt lehet (a sorvég nélkül).";
inline constexpr const char* kTooManySteps = "túl sok lépés: a szkriptben legfeljebb ";
inline constexpr const char* kTooManyStepsUnit = " lépés lehet.";
inline constexpr const char* kEmptyScript =
    "A szkript üres: nincs benne egyetlen parancs vagy várakozás sem.";
inline constexpr const char* kControlCharacter = "a sor vezérlőkaraktert tartalmaz: ";
inline constexpr const char* kWaitWord = "wait";
inline constexpr const char* kWaitMissing = "wait: hiányzik az idő; ";
inline constexpr const char* kWaitBad = " nem jó idő; ";
// The upper bound goes between this and kWaitWantedEnd; with kMaxWaitMs it reads "0 és 86400000
// között". Both kWaitMissing and kWaitBad end in a semicolon, ready for this hint.
inline constexpr const char* kWaitWanted = "egész szám kell ezredmásodpercben, 0 és ";
inline constexpr const char* kWaitWantedEnd = " között.";
inline constexpr const char* kWaitExtra = "wait: az idő után nem állhat más: ";
inline constexpr const char* kExtraWord =
    "a parancs után csak expect és a várt válasz állhat, ez nem: ";
inline constexpr const char* kCannotOpen = "A szkript nem nyitható meg: ";
inline constexpr const char* kCannotRead = "A szkript nem olvasható: ";

// The plan's statements.
inline constexpr const char* kQuoteUnclosed =
    "hiányzik a záró idézőjel: az idézőjelek közti szöveg a sor végéig sem ért véget.";
inline constexpr const char* kQuoteNotAlone = "a záró idézőjel után szóköz kell: ";
// Keywords as they stand in a script. The messages below repeat them as plain text, so renaming
// one here leaves its messages naming the old word.
inline constexpr const char* kPlanWord = "plan";
inline constexpr const char* kReconnectWord = "reconnect";
inline constexpr const char* kIdentifyWord = "identify";
inline constexpr const char* kAssignWord = "assign";
inline constexpr const char* kAskWord = "ask";
inline constexpr const char* kMeasureWord = "measure";
inline constexpr const char* kTimeoutWord = "timeout";
// Opens with a colon because the statement's keyword comes first, as in "plan: fölösleges szó a
// sor végén: "; kEmptyText is joined likewise.
inline constexpr const char* kExtra = ": fölösleges szó a sor végén: ";
inline constexpr const char* kPlanMissing =
    "plan: hiányzik a terv neve (egy szó, vagy idézőjelek között több).";
// One message for two mistakes: a second plan line, and one that comes after a step.
inline constexpr const char* kPlanPlace =
    "plan: a terv neve csak egyszer állhat, és az első lépés előtt.";
inline constexpr const char* kReconnectPlace =
    "reconnect: csak egyszer állhat, és az első lépés előtt.";
inline constexpr const char* kEmptyText = ": üres szöveg; írjon valamit az idézőjelek közé.";
inline constexpr const char* kMeasureUsage =
    "measure: név, mértékegység és határok kellenek utána, például: VDD measure "
    "\"Tápfeszültség\" mV 3000..3600.";
inline constexpr const char* kMeasureNotNumeric =
    "measure: csak számot adó válasz mérhető; mérhető parancsok: ";
// Matches the rule in CommandStep that a step never has both measure and expect.
inline constexpr const char* kMeasureAndExpect =
    "measure: a mérés maga ellenőrzi a határokat, expect nem állhat mellette.";
inline constexpr const char* kUnknownUnit = "ismeretlen mértékegység: ";
// Goes after the quoted unknown unit; the units themselves are in kUnits, not in this text.
inline constexpr const char* kKnownUnits = "; ismert mértékegységek: ";
// Unlike the ranges of expect, these limits may be decimals, and a comma counts as a decimal
// point: 8,5..12 runs from 8.5 to 12.
inline constexpr const char* kBadLimits =
    " nem jó határ; két szám kell A..B alakban (egész vagy tizedes, ponttal vagy vesszővel), "
    "például 3000..3600 vagy 8,5..12.";
// For limits that are readable but in the wrong order, such as 3600..3000; equal limits do not fit
// this message.
inline constexpr const char* kLimitsReversed =
    " fordított határok: az alsó határ (elöl) nem lehet nagyobb a felsőnél.";
inline constexpr const char* kIdentifyExtra = "identify: utána nem állhat más: ";
inline constexpr const char* kAssignUsage =
    "assign: utána counter FÁJL vagy ask \"KÉRDÉS\" állhat, például: assign counter "
    "/srv/zmt/szamlalo.txt.";
inline constexpr const char* kAskUsage =
    "ask: utána yesno \"KÉRDÉS\" vagy value NÉV EGYSÉG A..B \"KÉRDÉS\" állhat, "
    "például: ask yesno \"Világít a LED?\".";
// The bounds 1 and 3600 are written into this text and the next, so a change of
// kMaxQuestionSeconds has to be made in both as well.
inline constexpr const char* kTimeoutBad =
    "timeout: 1 és 3600 közötti egész szám kell (másodperc), ez nem: ";
inline constexpr const char* kTimeoutMissing =
    "timeout: hiányzik az idő; 1 és 3600 közötti egész szám kell (másodperc).";

}  // namespace zmt::script_texts
