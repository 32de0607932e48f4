#pragma once
// The console's one window: every control at its design place and size,
// with its texts, tab order and cursor. The widgets carry their control
// names as objectName; each caption label is the buddy of its field, and
// every field has an accessible name of its own.
#include <QWidget>
#include <functional>
#include <memory>

#include "console/qt/qt_controls.h"
#include "core/form_controls.h"
#include "event/handler_guard.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QLabel;
class QPushButton;
class QProgressBar;
class QPlainTextEdit;
class QGroupBox;

namespace zmt {

class MainWindow : public QWidget, public Window {
 public:
  explicit MainWindow(HandlerGuard& guard);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  ~MainWindow() override;

  FormControls Controls();

  // Window
  void Close() override { close(); }
  void SetOnClose(Handler handler) override { onClose_ = std::move(handler); }

  // Shows the window centred on its screen.
  void ShowCentred();

  // What the log's "Grafikon…" entry opens; until one is given, the log's
  // menu has no such entry.
  void SetOnGraphRequested(std::function<void()> handler);
  // What the log's "Az eszköz előzményei…" entry opens; until one is given,
  // the log's menu has no such entry.
  void SetOnHistoryRequested(std::function<void()> handler);
  // Told of every log line as it is appended.
  void SetOnLogLine(std::function<void(const std::string&)> watcher);
  // Runs before each of the window's boxes opens.
  void SetBeforeBox(std::function<void()> hook);
  // The box the log's menu reports a failed save in (the window's own until
  // another is given: the session record's, which watches it).
  void SetMenuBox(MessageBox& box);
  // Exactly what a press of Küldés does (nothing while it is disabled).
  void PressSend();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  struct Adapters;
  void BuildLinkGroup();
  void BuildCommandGroup();
  void BuildReceiveGroup();
  void SetTabOrder();

  HandlerGuard& guard_;
  Handler onClose_;

  QGroupBox* groupBox1_ = nullptr;
  QGroupBox* groupBox2_ = nullptr;
  QGroupBox* groupBox3_ = nullptr;
  QCheckBox* chkCom_ = nullptr;
  QCheckBox* chkTcp_ = nullptr;
  QComboBox* cbCom_ = nullptr;
  QComboBox* cbBaud_ = nullptr;
  QLineEdit* edtTCP_ = nullptr;
  QLineEdit* edtPort_ = nullptr;
  QCheckBox* chkService_ = nullptr;
  QProgressBar* pb1_ = nullptr;
  QLineEdit* edtMachineID_ = nullptr;
  QLabel* lbCmd_ = nullptr;
  QComboBox* cbCmd_ = nullptr;
  QPushButton* btnSend_ = nullptr;
  QLabel* lbparam_ = nullptr;
  QComboBox* cbParam_ = nullptr;
  QLineEdit* edtRecieve_ = nullptr;
  QPlainTextEdit* mmRecieve_ = nullptr;
  QPushButton* btnClose_ = nullptr;
  class IndicatorShape* shpCom_ = nullptr;
  class IndicatorShape* shpTCP_ = nullptr;
  class IndicatorShape* shpService_ = nullptr;

  std::unique_ptr<Adapters> adapters_;
  std::unique_ptr<class LogMenu> logMenu_;
  std::unique_ptr<class SpokenFieldMenu> answerMenu_;
};

// "MS Sans Serif" where installed, else Liberation Sans, 11 pixels high
// (8 points at 96 dots per inch, the size the layout was drawn for).
QFont ConsoleFont();

// The program's icon at the sizes a window manager asks for.
QIcon ConsoleIcon();

}  // namespace zmt
