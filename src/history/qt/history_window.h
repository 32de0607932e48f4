#pragma once
// One device's runs from the bench's history, in a window of its own: the
// device's identifier, its runs newest first and the selected run's
// measurements. The window only reads the file, and only when it is
// opened, the identifier changes or the operator asks; what goes wrong is
// a line in the window, never a box.
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "event/handler_guard.h"
#include "history/device_history.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zmt {

class HistoryWindow : public QWidget {
 public:
  // `databasePath`: the history's file, nothing when none is kept. `parent`
  // owns the window, which is still a window of its own.
  HistoryWindow(HandlerGuard& guard, std::optional<std::string> databasePath,
                QWidget* parent = nullptr);

  // The device's own identifier, once the console has read it: written
  // into the field, and its runs read at once while the window shows (a
  // closed window reads when it is opened again).
  void SetIdentifier(const std::string& identifier);
  std::string Identifier() const;
  // Reads the field's device's runs again.
  void Refresh();

 private:
  void ShowRuns(const history::DeviceHistory& history);
  void ShowMeasurements();

  HandlerGuard& guard_;
  std::optional<std::string> databasePath_;
  std::vector<history::RunRow> runs_;

  QLineEdit* identifier_ = nullptr;
  QPushButton* refresh_ = nullptr;
  QTableWidget* runsTable_ = nullptr;
  QLabel* runsLine_ = nullptr;
  QTableWidget* measurementsTable_ = nullptr;
  QLabel* measurementsLine_ = nullptr;
};

}  // namespace zmt
