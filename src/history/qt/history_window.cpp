/*
 * Shows one device's stored runs in an upper table and the selected run's measurements in a lower
 * one. Refresh reads the runs for the identifier in the field, ShowRuns keeps them in runs_, fills
 * the table and selects the first, and ShowMeasurements reads the selected run's measurements from
 * the database. A table row is looked up in runs_ by its number, so the two must keep the same
 * order and the table must not be sorted on its own. The button, Enter and selection handlers run
 * through guard_, which has to outlive the window.
 */
#include "history/qt/history_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include "console/qt/qt_text.h"
#include "history/history_texts.h"

namespace zmt {
namespace {

namespace wt = history::window_texts;

// The table belongs to parent. columnCount must not exceed the length of columns, which is a bare
// pointer with no length to check against.
QTableWidget* ReadOnlyTable(QWidget* parent, const char* name, const char* accessibleName,
                            const char* const* columns, int columnCount) {
  auto* table = new QTableWidget(0, columnCount, parent);
  table->setObjectName(QString::fromLatin1(name));
  table->setAccessibleName(ToQt(accessibleName));
  QStringList headers;
  for (int i = 0; i < columnCount; ++i) headers << ToQt(columns[i]);
  table->setHorizontalHeaderLabels(headers);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  // Tab leaves the table for the next control; the arrows move within it.
  table->setTabKeyNavigation(false);
  table->verticalHeader()->setVisible(false);
  table->horizontalHeader()->setStretchLastSection(true);
  table->setWordWrap(false);
  return table;
}

QLabel* LineLabel(QWidget* parent, const char* name, const char* accessibleName) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAccessibleName(ToQt(accessibleName));
  label->setWordWrap(true);
  // The operator may copy a path or a message from it.
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

template <std::size_t N>
void FillRow(QTableWidget* table, int row, const std::array<std::string, N>& cells) {
  for (std::size_t column = 0; column < N; ++column) {
    // The table takes ownership of the item and deletes it when it is replaced or cleared. The row
    // must already exist, so callers set the row count first.
    table->setItem(row, static_cast<int>(column), new QTableWidgetItem(ToQt(cells[column])));
  }
}

}  // namespace

HistoryWindow::HistoryWindow(HandlerGuard& guard, std::optional<std::string> databasePath,
                             QWidget* parent)
    : QWidget(parent, Qt::Window), guard_(guard), databasePath_(std::move(databasePath)) {
  setObjectName(QStringLiteral("HistoryWindow"));
  setWindowTitle(ToQt(wt::kTitle));
  setAccessibleName(ToQt(wt::kTitle));
  if (parent) setWindowIcon(parent->windowIcon());

  auto* identifierLabel = new QLabel(ToQt(wt::kIdentifierLabel), this);
  identifier_ = new QLineEdit(this);
  identifier_->setObjectName(QStringLiteral("edtIdentifier"));
  identifier_->setAccessibleName(ToQt(wt::kIdentifierName));
  identifier_->setMaxLength(static_cast<int>(history::kMaxIdentifierBytes));
  // Lets the label's Alt letter move the focus to the field, since the label does not take the
  // focus itself.
  identifierLabel->setBuddy(identifier_);
  refresh_ = new QPushButton(ToQt(wt::kRefresh), this);
  refresh_->setObjectName(QStringLiteral("btnRefresh"));
  refresh_->setAccessibleName(ToQt(wt::kRefreshName));

  auto* runsLabel = new QLabel(ToQt(wt::kRunsLabel), this);
  runsTable_ = ReadOnlyTable(this, "tblRuns", wt::kRunsName, wt::kRunColumns,
                             static_cast<int>(history::kRunColumnCount));
  runsLabel->setBuddy(runsTable_);
  runsLine_ = LineLabel(this, "lbRuns", wt::kRunsLineName);
  auto* measurementsLabel = new QLabel(ToQt(wt::kMeasurementsLabel), this);
  measurementsTable_ =
      ReadOnlyTable(this, "tblMeasurements", wt::kMeasurementsName, wt::kMeasurementColumns,
                    static_cast<int>(history::kMeasurementColumnCount));
  measurementsLabel->setBuddy(measurementsTable_);
  measurementsLine_ = LineLabel(this, "lbMeasurements", wt::kMeasurementsLineName);

  auto* top = new QHBoxLayout;
  top->addWidget(identifierLabel);
  top->addWidget(identifier_, 1);
  top->addWidget(refresh_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(runsLabel);
  layout->addWidget(runsTable_, 2);
  layout->addWidget(runsLine_);
  layout->addWidget(measurementsLabel);
  layout->addWidget(measurementsTable_, 3);
  layout->addWidget(measurementsLine_);
  setTabOrder(identifier_, refresh_);
  setTabOrder(refresh_, runsTable_);
  setTabOrder(runsTable_, measurementsTable_);
  resize(760, 520);

  connect(refresh_, &QPushButton::clicked, this, [this] { guard_.Run([this] { Refresh(); }); });
  connect(identifier_, &QLineEdit::returnPressed, this,
          [this] { guard_.Run([this] { Refresh(); }); });
  connect(runsTable_, &QTableWidget::itemSelectionChanged, this,
          [this] { guard_.Run([this] { ShowMeasurements(); }); });
  // Closing only hides the window, as nothing here asks Qt to delete it on close, so its contents
  // remain for the next time it is shown.
  auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(close, &QShortcut::activated, this, &QWidget::close);

  runsLine_->setText(ToQt(wt::kNoIdentifier));
}

void HistoryWindow::SetIdentifier(const std::string& identifier) {
  identifier_->setText(ToQt(history::IdentifierOf(identifier)));
  // Setting the text does not emit returnPressed, so the read has to be asked for here.
  if (isVisible()) Refresh();
}

std::string HistoryWindow::Identifier() const { return FromQt(identifier_->text()); }

void HistoryWindow::Refresh() { ShowRuns(history::ReadDeviceHistory(databasePath_, Identifier())); }

void HistoryWindow::ShowRuns(const history::DeviceHistory& history) {
  // Replaced before the table's rows are, so that a row number looked up later belongs to this
  // list.
  runs_ = history.runs;
  {
    // The measurements follow the one selection made here, read once, not
    // every row's removal.
    const QSignalBlocker quiet(runsTable_);
    runsTable_->clearContents();
    runsTable_->setRowCount(static_cast<int>(runs_.size()));
    for (std::size_t row = 0; row < runs_.size(); ++row) {
      FillRow(runsTable_, static_cast<int>(row), runs_[row].cells);
    }
    runsTable_->resizeColumnsToContents();
    // Drops a selection left from the previous list before the first row is chosen; the table's
    // signals are still blocked, so neither step reads measurements.
    runsTable_->clearSelection();
    // The newest run's measurements show at once.
    if (!runs_.empty()) runsTable_->selectRow(0);
  }
  runsLine_->setText(ToQt(history.line));
  // Needed because the selection above sent no signal. With no runs it empties the lower table and
  // its line.
  ShowMeasurements();
}

void HistoryWindow::ShowMeasurements() {
  const QList<QTableWidgetItem*> selected = runsTable_->selectedItems();
  measurementsTable_->clearContents();
  measurementsTable_->setRowCount(0);
  // Rows are selected whole and one at a time, so the first selected item tells the row. The bound
  // keeps a row with no entry in runs_ from being used as an index.
  if (selected.isEmpty() || selected.first()->row() >= static_cast<int>(runs_.size())) {
    measurementsLine_->clear();
    return;
  }
  const history::RunMeasurements shown =
      history::ReadRunMeasurements(databasePath_, runs_[selected.first()->row()]);
  measurementsTable_->setRowCount(static_cast<int>(shown.rows.size()));
  for (std::size_t row = 0; row < shown.rows.size(); ++row) {
    FillRow(measurementsTable_, static_cast<int>(row), shown.rows[row]);
  }
  measurementsTable_->resizeColumnsToContents();
  measurementsLine_->setText(ToQt(shown.line));
}

}  // namespace zmt
