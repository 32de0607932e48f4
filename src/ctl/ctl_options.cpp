/*
 * Turns zmtctl's arguments into filled-in options, a request for help or the version, or a usage
 * error. One table ties each option's name to a function that checks its value and writes it into
 * the result, so the parsing loop holds no per-option code beyond --help and --version. The loop
 * walks the arguments once, left to right, and the first error ends it. Rules that span several
 * options are tested after the loop, so the order on the command line does not matter to them. The
 * help text is kept by hand beside the table.
 */
#include "ctl/ctl_options.h"

#include <functional>
#include <set>
#include <string_view>

#include "core/integer_text.h"
#include "ctl/ctl_texts.h"

namespace zmt::ctl {
namespace {

// One row of the option table. The parser finds a row by either name, settles whether a value is
// present as takesValue demands, and only then calls apply.
struct Option {
  const char* name;  // without "--"
  char shortName;    // 0: none
  bool takesValue;
  // Writes into the options and returns nothing, or returns the whole message to show. For an
  // option without a value the text is empty and ignored.
  std::function<std::optional<std::string>(CtlOptions&, const std::string&)> apply;  // error
};

// A decimal count within [low, high]; the message names the option and the range.
std::optional<std::string> ReadCount(const std::string& name, const std::string& text,
                                     std::int64_t low, std::int64_t high, std::int64_t& out) {
  // Digits alone pass, so a sign, a space or a hex form is refused before the number is read: "+5"
  // fails although it would lie in range.
  const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  const auto value = digits ? TryReadInteger(text) : std::nullopt;
  // Both ends are allowed: for --jobs, 1 and 1024 pass while 0 and 1025 are refused. `out` is
  // written only after this test, so a refused value leaves it alone.
  if (!value || *value < low || *value > high) {
    return std::string(texts::kBadNumber) + "--" + name + " " + text + " (" + texts::kAllowedRange +
           std::to_string(low) + ".." + std::to_string(high) + ")";
  }
  out = *value;
  return std::nullopt;
}

// Builds the apply function for a numeric field. The bounds must fit T, because the checked 64-bit
// value is cast to it; the int fields here end at kMaxRepeat and kMaxJobs. `name` is captured as a
// pointer and must outlive the table, which the string literals do.
template <typename T>
std::function<std::optional<std::string>(CtlOptions&, const std::string&)> Count(
    const char* name, T CtlOptions::*field, std::int64_t low, std::int64_t high) {
  return [=](CtlOptions& o, const std::string& text) -> std::optional<std::string> {
    std::int64_t value = 0;
    if (auto error = ReadCount(name, text, low, high, value)) return error;
    o.*field = static_cast<T>(value);
    return std::nullopt;
  };
}

// Stores the text unchecked, an empty one included; whatever the value must satisfy is left to the
// code that uses it, such as CheckBaud for the baud rate.
std::function<std::optional<std::string>(CtlOptions&, const std::string&)> Text(
    std::optional<std::string> CtlOptions::*field) {
  return [=](CtlOptions& o, const std::string& text) -> std::optional<std::string> {
    o.*field = text;
    return std::nullopt;
  };
}

// Only ever sets the field, so giving a flag twice means the same as giving it once.
std::function<std::optional<std::string>(CtlOptions&, const std::string&)> Flag(
    bool CtlOptions::*field) {
  return [=](CtlOptions& o, const std::string&) -> std::optional<std::string> {
    o.*field = true;
    return std::nullopt;
  };
}

// Both output forms write the same field, so with --json and --csv together the later one wins.
std::function<std::optional<std::string>(CtlOptions&, const std::string&)> Form(RecordForm form) {
  return [=](CtlOptions& o, const std::string&) -> std::optional<std::string> {
    o.form = form;
    return std::nullopt;
  };
}

const std::vector<Option>& Options() {
  // Built on the first call and kept from then on, so the parser may hold a pointer to a row. A
  // new option needs a row here, a field in CtlOptions and its lines in CtlHelpText.
  static const std::vector<Option> options = {
      {"tcp", 0, true, Text(&CtlOptions::tcp)},
      {"serial", 0, true, Text(&CtlOptions::serial)},
      {"baud", 0, true, Text(&CtlOptions::baud)},
      {"address", 0, true, Text(&CtlOptions::address)},
      {"settings", 0, true, Text(&CtlOptions::settings)},
      {"list-ports", 0, false, Flag(&CtlOptions::listPorts)},
      {"script", 0, true, Text(&CtlOptions::script)},
      {"repeat", 0, true, Count("repeat", &CtlOptions::repeat, 1, kMaxRepeat)},
      {"every", 0, true, Count("every", &CtlOptions::everyMs, 0, kMaxEveryMs)},
      {"answer-timeout", 0, true,
       Count("answer-timeout", &CtlOptions::answerTimeoutMs, 1, kMaxAnswerTimeoutMs)},
      {"stop-on-fail", 0, false, Flag(&CtlOptions::stopOnFail)},
      {"stay", 0, false, Flag(&CtlOptions::stay)},
      {"reconnect", 0, false, Flag(&CtlOptions::reconnect)},
      {"devices", 0, true, Text(&CtlOptions::devices)},
      {"jobs", 'j', true, Count("jobs", &CtlOptions::jobs, 1, kMaxJobs)},
      {"json", 0, false, Form(RecordForm::Json)},
      {"csv", 0, false, Form(RecordForm::Csv)},
      {"junit", 0, true, Text(&CtlOptions::junit)},
      {"station", 0, true, Text(&CtlOptions::station)},
      {"operator", 0, true, Text(&CtlOptions::operatorName)},
      {"history", 0, true, Text(&CtlOptions::history)},
  };
  return options;
}

UsageError Usage(std::string message) { return UsageError{std::move(message)}; }

}  // namespace

ParsedOptions ParseCtlOptions(const std::vector<std::string>& args) {
  CtlOptions options;
  // Holds long names, whichever spelling was used, so "-j 4 --jobs 8" counts as the same option
  // twice.
  std::set<std::string> seen;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument are words too, and after "--" so is everything, even what
    // looks like an option.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-' || arg == "-") {
      options.words.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Answered at once, whatever follows; an error in an earlier argument has already returned. As
    // the value of an option before it, "--help" never gets here.
    if (arg == "--help") return ShowHelp{};
    if (arg == "--version") return ShowVersion{};
    const Option* option = nullptr;
    std::optional<std::string> value;
    if (arg.starts_with("--")) {
      const std::size_t equals = arg.find('=');
      // Without "=", the count is npos and the name runs to the end. For "--jobs=4", equals is 6,
      // so four characters from position 2 give "jobs". Only the first "=" splits; later ones
      // belong to the value.
      const std::string name = arg.substr(2, equals == std::string::npos ? equals : equals - 2);
      for (const Option& o : Options()) {
        if (name == o.name) option = &o;
      }
      if (equals != std::string::npos) value = arg.substr(equals + 1);
    } else {
      for (const Option& o : Options()) {
        if (o.shortName != 0 && arg[1] == o.shortName) option = &o;
      }
      // The rest of the argument is the value: "-j8" gives "8". Short options therefore can't be
      // bundled, and "-jobs" is refused for the bad number "obs".
      if (option && arg.size() > 2) value = arg.substr(2);
      // A word like "-1" is a parameter (SDN -1), not an unknown option.
      if (!option && TryReadInteger(arg)) {
        options.words.push_back(arg);
        continue;
      }
    }
    if (!option) return Usage(texts::kUnknownOption + arg);
    const std::string shown = std::string("--") + option->name;
    // "--stay=" is refused as well, since an empty value after "=" is still a value.
    if (!option->takesValue && value) return Usage(texts::kNoValueWanted + shown);
    if (option->takesValue && !value) {
      if (i + 1 >= args.size()) return Usage(texts::kMissingValue + shown);
      // The next argument is taken whatever it looks like, which lets "--script -" name standard
      // input; it also means "--settings --stay" reads "--stay" as the path. The increment keeps
      // the loop from seeing it again.
      value = args[++i];
    }
    // The insert must come first in the condition, so that every option is recorded. Only a
    // repeated value is refused, as the two could contradict each other.
    if (!seen.insert(option->name).second && option->takesValue) {
      return Usage(texts::kTwice + shown);
    }
    if (auto error = option->apply(options, value.value_or(""))) return Usage(*error);
  }
  // Each has_value() adds 0 or 1, so --tcp with --serial gives 2 and is refused. None at all
  // passes here: MakeSetup may still find a link in the settings file.
  const int links =
      options.tcp.has_value() + options.serial.has_value() + options.devices.has_value();
  if (links > 1) return Usage(texts::kOneLinkOnly);
  // A devices file gives an address for each of its devices, so a single one beside it would have
  // no clear owner.
  if (options.devices && options.address) return Usage(texts::kDevicesNameTheirOwn);
  // Both are sources of the run's steps, and MakeSetup reads only one of them. Neither being given
  // is no error here.
  if (options.script && !options.words.empty()) return Usage(texts::kScriptOrWords);
  return options;
}

// The defaults shown, such as 1, 2000 and 16, are typed in by hand and must follow the
// initialisers in CtlOptions. The raw string ends at the first closing parenthesis directly
// followed by a double quote, so the text must not contain that pair.
std::string CtlHelpText() {
  return R"(Használat: zmtctl [KAPCSOLÓK] [PARANCS [PARAMÉTER]]...
A ZMT eszközzel ugyanúgy beszél, mint a zmtteszt ablaka, de kijelző nélkül:
megnyitja a kapcsolatot, szervízmódba kapcsolja az eszközt, elküldi a
parancsokat, kiírja a dekódolt válaszokat, végül :NORM; paranccsal kilép a
szervízmódból.

Kapcsolat:
  --tcp HOST[:PORT]      TCP/IP telnet kerettel (port nélkül 23)
  --serial ÚTVONAL|COMn  soros port; a COMn a beállítási fájl [PORTS] része szerint
  --baud N               soros sebesség az ablak listájából: 600 1200 2400 4800
                         9600 14400 19200 28800 38400 56000 115200
  --address N            gépcím, 0-255 (7, $0A, 0x0A)
  --settings FÁJL        beállítási fájl (alapból a konzolé, ugyanott keresve)
  --list-ports           a gép soros portjai, stabil nevük (/dev/serial/by-id)
                         és hogy megnyithatók-e; majd kilép
Futás:
  --script FÁJL|-        szkript (a - a szabványos bemenet): soronként egy
                         parancs, # megjegyzés, wait MS, és várt válasz:
                         PARANCS [PARAMÉTER] expect ok | refused | A..B |
                         address=.. baud=.. power=.. channel=.. | szöveg
  --repeat N             N-szer futtatja a parancsokat egy szervízmódban (1)
  --every MS             a menetek kezdete között ennyi ms telik el
  --answer-timeout MS    ennyi ideig vár egy válaszra (2000)
  --stop-on-fail         az első nem teljesült várakozás vagy elutasítás után
                         nem küld több parancsot (a szervízmódból kilép)
  --stay                 a végén az eszköz szervízmódban marad
  --reconnect            megszakadt kapcsolat után másodpercenként újra
                         megnyitja (soros portot a /dev/serial/by-id nevén),
                         újra szervízmódot kér, és a következő paranccsal
                         folytatja; a kiesés a rekordokban és a kilépési
                         kódban megmarad
Több eszköz:
  --devices FÁJL         CSV, fejléc: link,address,label (link: tcp:HOST:PORT
                         vagy serial:ÚTVONAL); mindegyiken egyszerre fut
  -j, --jobs N           legfeljebb N eszköz egyszerre (16)
Állomás:
  --station NÉV          az állomás neve az ítéletekben (alapból a beállítási
                         fájl [STATION] name kulcsa, majd a gép neve)
  --operator NÉV         a kezelő neve az ítéletekben (alapból a [STATION]
                         operator kulcs, majd a bejelentkezési név)
Kimenet:
  --json                 JSON Lines rekordok, eszközönként egy ítélettel
                         ("event":"verdict"; docs/records.md)
  --csv                  CSV rekordok
                         (alapból parancsonként egy olvasható sor, és
                         eszközönként egy sor az ítélettel)
  --junit FÁJL           JUnit XML jelentés: eszközönként egy testsuite,
                         lépésenként egy testcase; a futás végén íródik,
                         Ctrl-C vagy SIGTERM után is
Előzmények:
  --history ÚTVONAL|off  minden eszköz futása és mérései ebbe az SQLite fájlba
                         kerülnek (alapból [HISTORY] path=, vagy
                         $XDG_DATA_HOME/zmtteszt/history.sqlite3); off: sehova
  --history postgresql://...
                         a gyári szerver: a futás végén oda is elküldi, ami
                         még nem jutott el (alapból [HISTORY] server=)
  zmtctl history AZONOSÍTÓ | --since NAP ...
                         az előzmények lekérdezése (zmtctl history --help)
  --help                 ez a szöveg
  --version              a program változata

Parancsok: ADC ADR BR CH CR GDN GP PW SDN VDD VER (kis- vagy nagybetűvel), a
paraméter úgy, ahogy az ablak elfogadja: ADC 1, ADR $10, SDN -1, CH 434,7 vagy
CH 16, PW +6, BR 9600.

A hozzáférési kód soha nem a parancssorban van: a ZMT_ACCESS_CODE környezeti
változóból vagy a beállítási fájl [SERVICE] ACCESSCODE kulcsából jön.

Kilépési kód: 0 minden teljesült; 1 egy várakozás nem teljesült vagy az eszköz
elutasított egy parancsot; 2 az eszköz nem lépett szervízmódba vagy nem
válaszolt; 3 a kapcsolat nem nyílt meg; több eszköznél a legrosszabb. 73 egy
eszköz futása nem került az előzmények közé (az eredmények a rekordokban és az
összesítésben teljesek); 64 hibás parancssor; 74 nem sikerült írni a
kimenetre vagy a JUnit jelentést. Ctrl-C vagy SIGTERM: kilép a szervízmódból,
majd véget ér.
)";
}

}  // namespace zmt::ctl
