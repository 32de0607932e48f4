#include "protocol/catalogue.h"

#include "core/texts.h"

namespace zmt {

const std::array<Command, kCommandCount> Commands{{
    {"ADC lekérdezés", "ADC", "0-3", "DEC", "HEX"},
    {"Gépcím beállítás", "ADR", "0-255", "HEX", "C"},
    {"Soros baudrate", "BR", "0-7", "DEC", "C"},
    {"RF csatorna", "CH", "00-15", "DEC", "C"},
    {"RF vivő bekapcsolás", "CR", "", "", "C"},
    {"Azonosító lekérdezés", "GDN", "", "", "HEX"},
    {"Paraméter lekérdezés", "GP", "", "", "HEXDEC"},
    {"RF adóteljesítmény", "PW", "0-3", "DEC", "C"},
    {"Azonosító beállítás", "SDN", "0-4.294 mlrd.", "HEX", "C"},
    {"Tápfeszültség lekérdezés", "VDD", "", "", "HEX"},
    {"SW verzió lekérdezés", "VER", "", "", "DEC"},
}};

ParamKindList BuildParamKinds() {
  ParamKindList kinds;
  kinds.push_back({kKindValue, {}});
  kinds.push_back({kKindValue, {}});
  kinds.push_back({kKindList, {"300", "600", "1200", "2400", "4800", "9600", "19200", "38400"}});
  kinds.push_back({kKindList,
                   {"433,1", "433,2", "433,3", "433,4", "433,5", "433,6", "433,7", "433,8", "433,9",
                    "434,0", "434,1", "434,2", "434,3", "434,4", "434,5", "434,6", "434,7"}});
  for (int i = 0; i < 3; ++i) kinds.push_back({kKindNo, {}});
  kinds.push_back({kKindList, {"-10", "-2", "+6", "+10"}});
  kinds.push_back({kKindValue, {}});
  for (int i = 0; i < 2; ++i) kinds.push_back({kKindNo, {}});
  return kinds;
}

void FillCommandBox(ComboBox& cbCmd) {
  for (const auto& command : Commands) cbCmd.AddItem(command.caption);
  cbCmd.SetItemIndex(0);
}

void PresentSelectedCommand(const Console& console) {
  const FormControls& c = console.c;
  const ParamKindList& kinds = console.state.ParamKinds;
  const int row = c.cbCmd.IndexOf(c.cbCmd.Text());
  c.lbCmd.SetCaption(Commands.at(static_cast<std::size_t>(row)).code);

  const ParamKind& entry = kinds.at(static_cast<std::size_t>(c.cbCmd.ItemIndex()));
  if (entry.kind == kKindNo) {
    c.cbParam.SetEnabled(false);
    c.cbParam.SetText("");
    c.cbParam.Clear();
    c.cbParam.SetStyle(ComboStyle::DropDown);
    c.cbParam.SetText(texts::kNoParameter);
    c.lbparam.SetCaption("");
  } else if (entry.kind == kKindValue) {
    c.cbParam.SetEnabled(true);
    c.cbParam.SetText("");
    c.cbParam.Clear();
    c.cbParam.SetStyle(ComboStyle::DropDown);
    c.lbparam.SetCaption(Commands.at(static_cast<std::size_t>(row)).paramRange);
  } else if (entry.kind == kKindList) {
    c.cbParam.SetEnabled(true);
    c.cbParam.Clear();
    c.cbParam.SetItems(entry.choices);
    c.cbParam.SetItemIndex(0);
    c.cbParam.SetStyle(ComboStyle::DropDownList);
    c.lbparam.SetCaption("");
  }
}

}  // namespace zmt
