/*
 * Keeps the command table and what is derived from it: the lookups by code, the parameter list
 * parallel to it and the contents of the command and parameter boxes. The row number ties them
 * together, since a command's place in Commands is also its place in cbCmd and in the parameter
 * list. FillCommandBox has to run before PresentSelectedCommand, which looks the box's text up
 * among its items and takes the parameter kind from the console state.
 */
#include "protocol/catalogue.h"

#include <stdexcept>

#include "core/texts.h"

namespace zmt {
namespace {

// The index goes on the wire, not the text: "9600" stands at index 5 and is sent as ":BR5;".
// Moving an entry therefore changes what the device is told.
constexpr const char* kBauds[] = {"300", "600", "1200", "2400", "4800", "9600", "19200", "38400"};
constexpr const char* kChannels[] = {"433,1", "433,2", "433,3", "433,4", "433,5", "433,6",
                                     "433,7", "433,8", "433,9", "434,0", "434,1", "434,2",
                                     "434,3", "434,4", "434,5", "434,6", "434,7"};
constexpr const char* kPowers[] = {"-10", "-2", "+6", "+10"};

constexpr auto kValue = ParameterKind::Value;
constexpr auto kList = ParameterKind::List;
constexpr auto kNo = ParameterKind::No;
constexpr auto kNone = ParamFormat::None;
constexpr auto kDec = ParamFormat::Dec;
constexpr auto kHex = ParamFormat::Hex;

}  // namespace

// clang-format off
const std::array<Command, kCommandCount> Commands{{
    {"ADC lekérdezés",           "ADC", kValue, {},        "0-3",           kDec,  AnswerFormat::Hex,    "counts"},
    {"Gépcím beállítás",         "ADR", kValue, {},        "0-255",         kHex,  AnswerFormat::C,      ""},
    {"Soros baudrate",           "BR",  kList,  kBauds,    "0-7",           kDec,  AnswerFormat::C,      ""},
    {"RF csatorna",              "CH",  kList,  kChannels, "00-15",         kDec,  AnswerFormat::C,      ""},
    {"RF vivő bekapcsolás",      "CR",  kNo,    {},        "",              kNone, AnswerFormat::C,      ""},
    {"Azonosító lekérdezés",     "GDN", kNo,    {},        "",              kNone, AnswerFormat::Hex,    ""},
    {"Paraméter lekérdezés",     "GP",  kNo,    {},        "",              kNone, AnswerFormat::HexDec, ""},
    {"RF adóteljesítmény",       "PW",  kList,  kPowers,   "0-3",           kDec,  AnswerFormat::C,      ""},
    {"Azonosító beállítás",      "SDN", kValue, {},        "0-4.294 mlrd.", kHex,  AnswerFormat::C,      ""},
    {"Tápfeszültség lekérdezés", "VDD", kNo,    {},        "",              kNone, AnswerFormat::Hex,    "mV"},
    {"SW verzió lekérdezés",     "VER", kNo,    {},        "",              kNone, AnswerFormat::Dec,    ""},
}};
// clang-format on

int CommandRow(std::string_view code) {
  // The whole code must match, case included, so "GD" does not find "GDN".
  for (std::size_t row = 0; row < Commands.size(); ++row) {
    if (code == Commands[row].code) return static_cast<int>(row);
  }
  return -1;
}

int RowOf(std::string_view code) {
  const int row = CommandRow(code);
  if (row < 0) throw std::out_of_range("no command " + std::string(code) + " in the catalogue");
  return row;
}

const ParamKindList& CatalogueParamKinds() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. C++ runs this initialiser once even if several threads arrive together.
  static const ParamKindList kinds = [] {
    ParamKindList made;
    made.reserve(Commands.size());
    for (const Command& command : Commands) {
      made.push_back({command.paramKind, {command.choices.begin(), command.choices.end()}});
    }
    return made;
  }();
  return kinds;
}

void FillCommandBox(ComboBox& cbCmd) {
  // Added in table order because SendCommand takes the box's ItemIndex as the catalogue row; a
  // sorted box would send a different command from the one shown.
  for (const auto& command : Commands) cbCmd.AddItem(command.caption);
  cbCmd.SetItemIndex(0);
}

void PresentSelectedCommand(const Console& console) {
  const FormControls& c = console.c;
  const ParamKindList& kinds = console.state.ParamKinds;
  const int row = c.cbCmd.IndexOf(c.cbCmd.Text());
  // A negative row turns into a huge index here, so at() raises std::out_of_range instead of
  // reading outside the table.
  c.lbCmd.SetCaption(Commands.at(static_cast<std::size_t>(row)).code);

  const ParamKind& entry = kinds.at(static_cast<std::size_t>(c.cbCmd.ItemIndex()));
  if (entry.kind == ParameterKind::No) {
    c.cbParam.SetEnabled(false);
    c.cbParam.SetText("");
    c.cbParam.Clear();
    // The notice set next is no item of the emptied list, so the box needs the style that takes
    // free text. It is not sent either: ParameterField returns an empty field for this kind before
    // it looks at the text.
    c.cbParam.SetStyle(ComboStyle::DropDown);
    c.cbParam.SetText(texts::kNoParameter);
    c.lbparam.SetCaption("");
  } else if (entry.kind == ParameterKind::Value) {
    c.cbParam.SetEnabled(true);
    c.cbParam.SetText("");
    c.cbParam.Clear();
    c.cbParam.SetStyle(ComboStyle::DropDown);
    c.lbparam.SetCaption(Commands.at(static_cast<std::size_t>(row)).paramRange);
  } else if (entry.kind == ParameterKind::List) {
    c.cbParam.SetEnabled(true);
    c.cbParam.Clear();
    c.cbParam.SetItems(entry.choices);
    // A list starts with a valid choice, because the composer sends this index as the parameter.
    c.cbParam.SetItemIndex(0);
    c.cbParam.SetStyle(ComboStyle::DropDownList);
    c.lbparam.SetCaption("");
  }
}

}  // namespace zmt
