#pragma once
// Readings over time, in a window of their own. The main window feeds it
// every reading (AddReading) and gives it, at construction, a press of
// Küldés; the window repeats that press while the operator lets it, and the
// main window stops the repetition (StopPolling) where the operator must look
// at the console instead: a warning box, the end of service mode. Closing the
// window stops it too; nothing repeats while it is closed. A link that ends
// by itself stops it as well (StopForLostLink), and the window offers to go
// on once the link is back. A plan (zmtctl's) names the readings it
// measures and draws their limits behind them (LoadPlan).
#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/controls.h"
#include "event/handler_guard.h"
#include "event/qt/qt_scheduler.h"
#include "graph/poller.h"
#include "graph/series_legend.h"
#include "graph/series_reading.h"
#include "graph/series_store.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;
class QVBoxLayout;

namespace zmt {

class GraphCanvas;

class GraphWindow : public QWidget {
 public:
  // `parent` owns the window, which is still a window of its own.
  GraphWindow(HandlerGuard& guard, std::function<void()> pressSend, QWidget* parent = nullptr,
              std::size_t byteBound = SeriesStore::kDefaultByteBound);
  GraphWindow(const GraphWindow&) = delete;
  GraphWindow& operator=(const GraphWindow&) = delete;
  ~GraphWindow() override;

  // Drawn at once.
  void AddReading(const SeriesReading& reading);

  // Told when the operator starts a round, before its first press: what the
  // console remembers of an earlier round's presses no longer holds.
  void SetOnPollingStarted(std::function<void()> handler) {
    onPollingStarted_ = std::move(handler);
  }
  void StopPolling(const QString& why);
  // The link ended by itself: the repetition stops, the status says so, and
  // "Folytatás" goes on with it once `linkReady` (given here) says the link
  // is back; until then the button is offered disabled.
  void StopForLostLink();
  void SetLinkReady(std::function<bool()> linkReady) { linkReady_ = std::move(linkReady); }
  bool WaitingForLink() const { return waitingForLink_; }
  // The box its warnings go to (the session record's, which watches it);
  // until one is given, a box of its own.
  void SetWarningBox(MessageBox& box) { warningBox_ = &box; }
  bool Polling() const { return poller_.Running(); }

  // What the buttons save once a file is picked; the reason on failure,
  // empty on success. The data are written whole or not at all.
  QString SaveImage(const QString& path);
  QString SaveData(const QString& path);
  // Names the series and draws the limits as the plan in the file has them;
  // what is wrong with it, for the operator, when it cannot be used (the
  // names and limits are then those the window had).
  QString LoadPlan(const QString& path);

  const SeriesStore& Store() const { return store_; }
  const SeriesLegend& Legend() const { return legend_; }
  GraphCanvas& Canvas() { return *canvas_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  MessageBox* warningBox_ = nullptr;
  void AddSeriesBox(std::size_t series);
  void StartOrStopPolling();
  void StartPolling();
  void Resume();
  void ShowLinkReady();
  void EndWaitForLink();
  void ShowPolling();
  void WarnAndStopPolling(const std::string& text);
  void AskAndSaveImage();
  void AskAndSaveData();
  void AskAndLoadPlan();

  HandlerGuard& guard_;
  std::function<void()> pressSend_;
  std::function<void()> onPollingStarted_;
  std::function<bool()> linkReady_;
  bool waitingForLink_ = false;
  QtScheduler scheduler_;
  Poller poller_;
  SeriesStore store_;
  SeriesLegend legend_;
  std::vector<QCheckBox*> seriesBoxes_;
  std::vector<bool> shown_;
  std::int64_t originEpochMs_;
  QElapsedTimer clock_;

  GraphCanvas* canvas_ = nullptr;
  QVBoxLayout* seriesList_ = nullptr;
  QSpinBox* interval_ = nullptr;
  QPushButton* pollButton_ = nullptr;
  QPushButton* resumeButton_ = nullptr;
  // Looks whether the link is back while the window waits for it, and only then.
  QTimer* linkWatch_ = nullptr;
  QCheckBox* follow_ = nullptr;
  QLabel* status_ = nullptr;
};

}  // namespace zmt
