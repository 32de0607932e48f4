#pragma once
// TForm1: the main window's state and handlers. It owns the console state
// and delegates each handler to the unit that owns its logic. It sees the
// controls and the port only through their toolkit-free interfaces, so the
// same class runs in the Qt window and headless in tests.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/console_state.h"
#include "protocol/reading.h"
#include "settings/ini_document.h"

namespace zmt {

class TForm1 : public ConsoleState {
 public:
  // settings: the settings file, already read (the start-up reads it once,
  // for the port's [PORTS] and the record as well). Form1 keeps it from
  // here on, so every handler, FormClose included, finds it.
  TForm1(FormControls controls, Port& port, std::unique_ptr<IniDocument> settings);
  // The controls' and the port's handlers hold this object: it stays where
  // it was made, and takes them back before it goes (the controls and the
  // port outlive it).
  ~TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;
  TForm1(TForm1&&) = delete;
  TForm1& operator=(TForm1&&) = delete;

  // Handlers, wired to their controls by the constructor.
  void FormCreate();
  void FormClose();
  void btnCloseClick();
  void chkComClick();
  void chkTcpClick();
  void chkServiceClick();
  void cbCmdChange();
  void btnSendClick();
  void ApdWSPTriggerAvail(Port& cp, std::uint16_t count);
  void ApdWSPLinkLost(Port& cp, const LinkLoss& loss);
  void tmr0Timer();
  void tmr1Timer();

  // Methods no event calls directly.
  void ProcessAnswer(std::string_view line);
  void LoadSettings();
  void SaveSettings();

  // The settings file (the console state is inherited from ConsoleState).
  std::unique_ptr<IniDocument> IniFile;

  const FormControls& Controls() const { return c_; }
  Port& ApdWSP;

  // Not the design's: who else hears of each answer as a number (the graph,
  // the session record), and of a link that ended by itself (told before
  // the window shows it, which may open a box).
  void SetOnReading(ReadingListener listener) { onReading_ = std::move(listener); }
  void SetOnLinkLost(std::function<void()> listener) { onLinkLost_ = std::move(listener); }

 private:
  ReadingListener onReading_;
  std::function<void()> onLinkLost_;
  FormControls c_;
  Console console_{c_, ApdWSP, *this};  // what each unit works on
  // The settings file could not be read at start-up, and the operator was
  // told that it will be kept as it is.
  bool settingsUnreadAtStart_ = false;
};

}  // namespace zmt
