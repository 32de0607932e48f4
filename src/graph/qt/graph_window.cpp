/*
 * Shows readings as live curves and repeats a press at the interval the operator sets. A reading
 * goes from AddReading into store_, and a series met for the first time also gets a legend entry
 * and a checkbox; its number from the store indexes legend_, shown_ and seriesBoxes_ alike. The
 * repetition runs, is stopped, or is stopped and waiting for the link: poller_ and waitingForLink_
 * hold this and are never both on. Clicks and the link timer act through guard_. The Save and Load
 * methods return a reason, empty on success, which the Ask methods turn into a warning.
 */
#include "graph/qt/graph_window.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>

#include "console/qt/qt_controls.h"
#include "console/qt/qt_text.h"
#include "core/texts.h"
#include "core/whole_file_save.h"
#include "graph/csv_export.h"
#include "graph/plan_limits.h"
#include "graph/qt/graph_canvas.h"

namespace zmt {
namespace {

// The label doubles as the accessible name; a caller whose label says too little by itself sets a
// fuller one afterwards.
QPushButton* NamedButton(QWidget* parent, const char* name, const char* text) {
  auto* button = new QPushButton(ToQt(text), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAccessibleName(ToQt(text));
  return button;
}

// Why a save failed, in the words the other file reports use; empty when
// it did not.
QString WhyNotSaved(const std::optional<Failure>& failure) {
  return failure ? ToQt(DescribeFileFailure(*failure)) : QString();
}

}  // namespace

GraphWindow::GraphWindow(HandlerGuard& guard, std::function<void()> pressSend, QWidget* parent,
                         std::size_t byteBound)
    : QWidget(parent, Qt::Window),
      guard_(guard),
      pressSend_(std::move(pressSend)),
      // The press runs from the event loop: through the guard, as the
      // operator's own click on Küldés would.
      poller_(scheduler_, [this] { guard_.Run(pressSend_); }),
      store_(byteBound),
      originEpochMs_(QDateTime::currentMSecsSinceEpoch()) {
  // Started right after originEpochMs_ was read, so the two share one zero: a reading stamped 2500
  // was taken at originEpochMs_ + 2500.
  clock_.start();
  setObjectName(QStringLiteral("GraphWindow"));
  setWindowTitle(ToQt(texts::kGraphTitle));
  if (parent) setWindowIcon(parent->windowIcon());

  auto* intervalLabel = new QLabel(ToQt(texts::kGraphRepeatLabel), this);
  interval_ = new QSpinBox(this);
  interval_->setObjectName(QStringLiteral("spnInterval"));
  // The range must come before the value: a spin box cuts its value to the range it has, by
  // default 0 to 99, so 1000 set first would become 99.
  interval_->setRange(static_cast<int>(Poller::kMinInterval),
                      static_cast<int>(Poller::kMaxInterval));
  interval_->setValue(1000);
  interval_->setAccessibleName(intervalLabel->text());
  intervalLabel->setBuddy(interval_);
  pollButton_ = NamedButton(this, "btnPoll", texts::kGraphStart);
  resumeButton_ = NamedButton(this, "btnResume", texts::kGraphResume);
  resumeButton_->setAccessibleName(ToQt(texts::kGraphResumeName));
  // Takes no room until StopForLostLink has something to resume.
  resumeButton_->setVisible(false);
  linkWatch_ = new QTimer(this);
  // Often enough that the button is ready as soon as the operator looks.
  linkWatch_->setInterval(200);
  follow_ = new QCheckBox(ToQt(texts::kGraphFollow), this);
  follow_->setObjectName(QStringLiteral("chkFollow"));
  follow_->setAccessibleName(ToQt(texts::kGraphFollowName));
  // Ticked before toggled is connected below, so this does not call SetFollowing.
  follow_->setChecked(true);
  auto* saveImage = NamedButton(this, "btnSaveImage", texts::kGraphSaveImage);
  auto* saveData = NamedButton(this, "btnSaveData", texts::kGraphSaveData);
  auto* loadPlan = NamedButton(this, "btnLoadPlan", texts::kGraphLoadPlan);
  loadPlan->setAccessibleName(ToQt(texts::kGraphLoadPlanName));

  auto* top = new QHBoxLayout;
  top->addWidget(intervalLabel);
  top->addWidget(interval_);
  top->addWidget(pollButton_);
  top->addWidget(resumeButton_);
  top->addSpacing(16);
  top->addWidget(follow_);
  top->addStretch(1);
  top->addWidget(loadPlan);
  top->addWidget(saveImage);
  top->addWidget(saveData);

  canvas_ = new GraphCanvas(store_, legend_, shown_, originEpochMs_, this);
  auto* seriesPanel = new QWidget;
  seriesPanel->setObjectName(QStringLiteral("seriesPanel"));
  seriesPanel->setAccessibleName(ToQt(texts::kGraphSeriesName));
  seriesList_ = new QVBoxLayout(seriesPanel);
  // The stretch stays the last item and keeps the boxes at the top; AddSeriesBox counts on it
  // being there.
  seriesList_->addStretch(1);
  auto* scroll = new QScrollArea(this);
  scroll->setWidget(seriesPanel);
  scroll->setWidgetResizable(true);
  // Room for a name and its unit: "Tápfeszültség lekérdezés (mV)".
  scroll->setFixedWidth(230);

  auto* middle = new QHBoxLayout;
  middle->addWidget(canvas_, 1);
  middle->addWidget(scroll);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("lbStatus"));
  status_->setAccessibleName(ToQt(texts::kGraphStatusName));

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(middle, 1);
  layout->addWidget(status_);
  resize(980, 520);

  connect(pollButton_, &QPushButton::clicked, this,
          [this] { guard_.Run([this] { StartOrStopPolling(); }); });
  connect(resumeButton_, &QPushButton::clicked, this, [this] { guard_.Run([this] { Resume(); }); });
  connect(linkWatch_, &QTimer::timeout, this, [this] { guard_.Run([this] { ShowLinkReady(); }); });
  connect(follow_, &QCheckBox::toggled, this,
          [this](bool on) { guard_.Run([this, on] { canvas_->SetFollowing(on); }); });
  canvas_->SetOnFollowingLost([this] {
    // The canvas already knows it has stopped following; without the blocker, unticking the box
    // would call SetFollowing(false) back into it.
    const QSignalBlocker quiet(follow_);
    follow_->setChecked(false);
  });
  connect(saveImage, &QPushButton::clicked, this,
          [this] { guard_.Run([this] { AskAndSaveImage(); }); });
  connect(saveData, &QPushButton::clicked, this,
          [this] { guard_.Run([this] { AskAndSaveData(); }); });
  connect(loadPlan, &QPushButton::clicked, this,
          [this] { guard_.Run([this] { AskAndLoadPlan(); }); });
}

GraphWindow::~GraphWindow() = default;

void GraphWindow::AddReading(const SeriesReading& reading) {
  const int series = store_.Add(reading.series, clock_.elapsed(), reading.value);
  // The store takes no further series once it is full; such a reading gets no box and no legend
  // entry, and needs no repaint.
  if (series < 0) return;
  // The store numbers series in order of appearance and keeps the number even when old points are
  // dropped, so a number equal to shown_.size() means a new series. The legend comes first because
  // AddSeriesBox reads the name from it.
  if (static_cast<std::size_t>(series) >= shown_.size()) {
    legend_.Add(reading);
    AddSeriesBox(shown_.size());
  }
  // Repaints are gathered by Qt: a flood of readings costs one draw a turn.
  canvas_->update();
}

void GraphWindow::AddSeriesBox(std::size_t series) {
  shown_.push_back(true);
  const QString name = ToQt(legend_.Text(series));
  auto* box = new QCheckBox(name);
  box->setObjectName(QStringLiteral("chkSeries%1").arg(series));
  box->setAccessibleName(name);
  seriesBoxes_.push_back(box);
  // Ticked before the connection below, so the handler runs only for later changes.
  box->setChecked(true);
  QPalette palette = box->palette();
  palette.setColor(QPalette::WindowText, SeriesColour(series));
  box->setPalette(palette);
  // Goes in just above the closing stretch: with no boxes yet count() is 1 and the box lands at 0,
  // the next at 1. The layout also gives the box its parent, which then owns it.
  seriesList_->insertWidget(seriesList_->count() - 1, box);
  connect(box, &QCheckBox::toggled, this, [this, series](bool on) {
    guard_.Run([this, series, on] {
      shown_[series] = on;
      canvas_->update();
    });
  });
}

void GraphWindow::StartOrStopPolling() {
  if (poller_.Running()) {
    poller_.Stop();
    // The operator's own stop needs no explanation, so the status is emptied, where StopPolling
    // writes a reason.
    status_->clear();
    ShowPolling();
  } else {
    StartPolling();
  }
}

void GraphWindow::StartPolling() {
  // The start button works during a wait for the link too, so both ways of starting end the wait
  // here.
  EndWaitForLink();
  if (onPollingStarted_) onPollingStarted_();
  poller_.Start(interval_->value());
  status_->clear();
  ShowPolling();
}

void GraphWindow::StopPolling(const QString& why) {
  // With nothing running, the status keeps the reason already there; closeEvent relies on this.
  if (!poller_.Running()) return;
  poller_.Stop();
  status_->setText(ToQt(texts::kGraphPollingStopped) + why);
  ShowPolling();
}

void GraphWindow::StopForLostLink() {
  // A repetition the operator had already stopped is not offered for resuming.
  if (!poller_.Running()) return;
  StopPolling(ToQt(texts::kPollingStoppedLinkLost));
  waitingForLink_ = true;
  resumeButton_->setVisible(true);
  // Sets the button at once rather than at the timer's first tick, 200 ms later. It reads
  // waitingForLink_, which therefore has to be set before this call.
  ShowLinkReady();
  linkWatch_->start();
}

void GraphWindow::ShowLinkReady() {
  // Without a linkReady_ handler the button stays disabled.
  resumeButton_->setEnabled(waitingForLink_ && linkReady_ && linkReady_());
}

void GraphWindow::Resume() {
  // The link may have gone again since the button was enabled.
  ShowLinkReady();
  if (!resumeButton_->isEnabled()) return;
  // The interval is read afresh, so a value changed during the wait takes effect.
  StartPolling();
}

void GraphWindow::EndWaitForLink() {
  waitingForLink_ = false;
  linkWatch_->stop();
  resumeButton_->setVisible(false);
}

// Brings the button and the interval box in line with poller_; to be called after each start or
// stop.
void GraphWindow::ShowPolling() {
  const bool on = poller_.Running();
  pollButton_->setText(ToQt(on ? texts::kGraphStop : texts::kGraphStart));
  pollButton_->setAccessibleName(ToQt(on ? texts::kGraphStopName : texts::kGraphStartName));
  // The interval is read at the start; while running, it cannot mislead.
  interval_->setEnabled(!on);
}

QString GraphWindow::SaveImage(const QString& path) {
  QImage image(canvas_->size(), QImage::Format_RGB32);
  {
    // The painter must be finished before the image is encoded, hence the inner block.
    QPainter painter(&image);
    canvas_->Paint(painter, image.rect());
  }
  // Made in memory first, so the file's writes are all ours to check.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return ToQt(texts::kGraphImageNotMade);
  return WhyNotSaved(SaveWholeFile(QFile::encodeName(path).toStdString(),
                                   std::string_view(png.constData(), png.size())));
}

QString GraphWindow::SaveData(const QString& path) {
  // shown_ plays no part here: unticking a series takes it off the picture, not out of the data
  // file.
  WholeFileSave file(QFile::encodeName(path).toStdString());
  WriteCsv(store_, originEpochMs_, [&](std::string_view piece) { return file.Write(piece); });
  return WhyNotSaved(file.Commit());
}

QString GraphWindow::LoadPlan(const QString& path) {
  auto read = ReadGraphPlan(QFile::encodeName(path).toStdString());
  // Returned before the legend is touched, so the earlier names and limits stay.
  if (const auto* why = std::get_if<std::string>(&read)) return ToQt(*why);
  const GraphPlan& plan = std::get<GraphPlan>(read);
  legend_.SetPlan(plan);
  // Boxes carry their own copy of the name, so each is renamed; a box added later gets the plan's
  // name from the legend.
  for (std::size_t s = 0; s < seriesBoxes_.size(); ++s) {
    const QString name = ToQt(legend_.Text(s));
    seriesBoxes_[s]->setText(name);
    seriesBoxes_[s]->setAccessibleName(name);
  }
  // The count is of limits in the plan, not of bands drawn: a plan with 20 limits on one command
  // reports 20, though that series shows 8 at most.
  status_->setText(ToQt(texts::kGraphPlanLoaded) +
                   (plan.name.empty() ? QFileInfo(path).fileName() : ToQt(plan.name)) +
                   ToQt(texts::kGraphPlanLimits) + QString::number(plan.limits.size()));
  canvas_->update();
  return {};
}

// A wait for the link is left as it is, since nothing is pressed again until the operator clicks.
void GraphWindow::WarnAndStopPolling(const std::string& text) {
  // A box's own loop keeps timers running: the repetition ends before it
  // opens, as it does for the main window's boxes.
  if (Polling()) StopPolling(ToQt(texts::kPollingStoppedByBox));
  if (warningBox_) {
    warningBox_->Show(MessageKind::Warning, text);
  } else {
    QtMessageBox(this).Show(MessageKind::Warning, text);
  }
}

void GraphWindow::AskAndSaveImage() {
  const QString path =
      QFileDialog::getSaveFileName(this, ToQt(texts::kGraphSaveImage),
                                   QStringLiteral("grafikon.png"), ToQt(texts::kGraphImageFilter));
  // An empty path means the dialog was cancelled, which is no failure and gives no warning.
  if (path.isEmpty()) return;
  // Drawn only now, so the picture shows the curves as they are after the dialog, not at the
  // click.
  const QString reason = SaveImage(path);
  if (!reason.isEmpty()) {
    WarnAndStopPolling(texts::kGraphImageFailed + FromQt(path) + " (" + FromQt(reason) + ")");
  }
}

void GraphWindow::AskAndSaveData() {
  const QString path =
      QFileDialog::getSaveFileName(this, ToQt(texts::kGraphSaveData),
                                   QStringLiteral("grafikon.csv"), ToQt(texts::kGraphDataFilter));
  if (path.isEmpty()) return;
  const QString reason = SaveData(path);
  if (!reason.isEmpty()) {
    WarnAndStopPolling(texts::kGraphDataFailed + FromQt(path) + " (" + FromQt(reason) + ")");
  }
}

void GraphWindow::AskAndLoadPlan() {
  // Qt's own picker, as the log's save uses: it speaks Hungarian where the
  // desktop's may not.
  const QString path = QFileDialog::getOpenFileName(this, ToQt(texts::kGraphLoadPlan), QString(),
                                                    ToQt(texts::kGraphPlanFilter), nullptr,
                                                    QFileDialog::DontUseNativeDialog);
  if (path.isEmpty()) return;
  const QString why = LoadPlan(path);
  // The reason is shown as it stands, without the path the save warnings add.
  if (!why.isEmpty()) WarnAndStopPolling(FromQt(why));
}

void GraphWindow::closeEvent(QCloseEvent* event) {
  // Nothing repeats while the window is closed, nor waits to.
  if (waitingForLink_) {
    // While waiting, poller_ is not running and StopPolling below would return without a word, so
    // the new reason is written here.
    EndWaitForLink();
    status_->setText(ToQt(texts::kGraphPollingStopped) + ToQt(texts::kGraphWindowClosed));
  }
  StopPolling(ToQt(texts::kGraphWindowClosed));
  QWidget::closeEvent(event);
}

}  // namespace zmt
