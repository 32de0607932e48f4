// The log as the operator sees it: every appended line is a line of the
// widget, wherever its text is read (the widget, the clipboard, a screen
// reader), however many lines come at once.
#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <string>
#include <vector>

#include "console/log_batch.h"
#include "console/log_limit.h"
#include "console/qt/qt_controls.h"

namespace zmt {

namespace {

std::vector<std::string> SomeLines(int count) {
  std::vector<std::string> lines{"", ":GP;:  Gépcím:0   Átvitel: 1200 "};
  for (int i = 2; i < count; ++i) lines.push_back(":VDD;: " + std::to_string(3000 + i));
  return lines;
}

QString Joined(const std::vector<std::string>& lines) {
  QStringList joined;
  for (const auto& line : lines) joined << QString::fromStdString(line);
  return joined.join(QLatin1Char('\n'));
}

}  // namespace

class LogTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QPlainTextEdit> widget;
  std::unique_ptr<QtMemo> memo;

  void Append(const std::vector<std::string>& lines) {
    for (const auto& line : lines) memo->AppendLine(line);
  }

 private slots:
  void init() {
    widget = std::make_unique<QPlainTextEdit>();
    widget->setLineWrapMode(QPlainTextEdit::NoWrap);
    widget->resize(641, 161);
    widget->show();
    memo = std::make_unique<QtMemo>(widget.get());
  }
  void cleanup() {
    memo.reset();
    widget.reset();
  }

  void aBurstOfLinesArrivesWholeAndSharesParagraphs() {
    const auto lines = SomeLines(1000);
    Append(lines);
    QCOMPARE(memo->Lines(), lines);  // the console reads what it wrote at once
    QCoreApplication::processEvents();
    QCOMPARE(widget->toPlainText(), Joined(lines));
    // One paragraph per line would cost the document several hundred bytes a line.
    QVERIFY2(widget->document()->blockCount() <= 1000 / LogBatch::kLinesPerParagraph + 1,
             qPrintable(QString::number(widget->document()->blockCount())));
    // A later line continues the log below the last one.
    memo->AppendLine("next");
    QCOMPARE(memo->Lines().back(), std::string("next"));
    QCOMPARE(memo->Lines().size(), lines.size() + 1);
  }

  void copiedAndReadAloudTheLinesAreLines() {
    const auto lines = SomeLines(40);
    Append(lines);
    QCoreApplication::processEvents();
    widget->selectAll();
    widget->copy();
    QCOMPARE(QApplication::clipboard()->text(), Joined(lines));

    QAccessibleInterface* log = QAccessible::queryAccessibleInterface(widget.get());
    QVERIFY(log && log->textInterface());
    const QString all = widget->toPlainText();
    const int third = static_cast<int>(all.indexOf(QStringLiteral(":VDD;: 3002")));
    int start = 0;
    int end = 0;
    const QString line =
        log->textInterface()->textAtOffset(third + 2, QAccessible::LineBoundary, &start, &end);
    QCOMPARE(line.trimmed(), QStringLiteral(":VDD;: 3002"));
  }

  // The scroll bar counts lines of paragraphs the widget has laid out, and
  // a paragraph it has not laid out as one line: the wheel would skip lines.
  void theScrollBarCountsEveryLine() {
    Append(SomeLines(3000));
    QCoreApplication::processEvents();
    QCOMPARE(widget->document()->lineCount(), 3000);
    QScrollBar* bar = widget->verticalScrollBar();
    QVERIFY2(bar->maximum() + bar->pageStep() >= 3000,
             qPrintable(QString::number(bar->maximum() + bar->pageStep())));
    bar->setValue(1500);  // the view then starts with the 1501st line
    QTextCursor top = widget->cursorForPosition(QPoint(2, 2));
    top.select(QTextCursor::LineUnderCursor);
    QCOMPARE(top.selectedText(), QStringLiteral(":VDD;: 4500"));
  }

  void theViewFollowsNewLinesOnlyWhenItShowedTheEnd() {
    Append(SomeLines(200));
    QCoreApplication::processEvents();
    QScrollBar* bar = widget->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());

    bar->setValue(10);  // the operator reads further up
    Append(SomeLines(50));
    QCoreApplication::processEvents();
    QCOMPARE(bar->value(), 10);

    bar->setValue(bar->maximum());
    Append(SomeLines(50));
    QCoreApplication::processEvents();
    QCOMPARE(bar->value(), bar->maximum());

    // Back to the end with the keyboard: the last line shows, though the
    // bar may stop a step short of its end.
    bar->setValue(10);
    widget->setFocus();
    QTest::keyClick(widget.get(), Qt::Key_End, Qt::ControlModifier);
    Append(SomeLines(50));
    QCoreApplication::processEvents();
    QCOMPARE(bar->value(), bar->maximum());
  }

  void theOperatorsOwnTextStaysAndNewLinesGoBelowIt() {
    widget->setFocus();
    QTest::keyClicks(widget.get(), QStringLiteral("jegyzet"));
    memo->AppendLine(":ADC2;: 255");
    QCoreApplication::processEvents();
    QCOMPARE(widget->toPlainText(), QStringLiteral("jegyzet\n:ADC2;: 255"));

    // Emptied by the operator, the log holds no line, not one empty line.
    QTest::keyClick(widget.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(widget.get(), Qt::Key_Delete);
    memo->AppendLine(":ADC2;: 16");
    QCOMPARE(memo->Lines(), std::vector<std::string>{":ADC2;: 16"});
  }

  // What the device said stays, whatever undo and redo the operator asks
  // for; what the operator typed since the last lines is undone and redone
  // as typing. Real key presses, as the operator gives them.
  void undoAndRedoNeverTouchTheAppendedLines_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("log");
    // Steps: "+a" appends the line a and lets the loop run; "=a" types a at
    // the end of the log; "u" is Ctrl+Z, "y" Ctrl+Y, "r" Ctrl+Shift+Z. Ctrl+Y
    // redoes too on the offscreen platform, whose key bindings are Windows'.
    const struct {
      const char* name;
      const char* steps;
      const char* log;
    } rows[] = {
        {"answers, then undo", "+a +b +c u", "a\nb\nc"},
        {"answers, then undo and redo", "+a +b +c u u y r", "a\nb\nc"},
        {"typed, then answers, then undo", "+a =ki +b u", "aki\nb"},
        {"typed after the answers is undone", "+a +b =ki u", "a\nb"},
        {"and redone with Ctrl+Shift+Z", "+a +b =ki u r", "a\nbki"},
        {"and redone with Ctrl+Y", "+a +b =ki u y", "a\nbki"},
        {"undone text is not redone among the answers", "+a =ki u +b r y", "a\nb"},
        {"undo stops at the answers", "+a =ki +b =x u u u", "aki\nb"},
    };
    for (const auto& row : rows) {
      QTest::newRow(row.name) << QString::fromUtf8(row.steps) << QString::fromUtf8(row.log);
    }
  }
  void undoAndRedoNeverTouchTheAppendedLines() {
    QFETCH(QString, steps);
    QFETCH(QString, log);
    widget->setFocus();
    for (const QString& step : steps.split(QLatin1Char(' '))) {
      const QString text = step.mid(1);
      switch (step.at(0).toLatin1()) {
        case '+':
          memo->AppendLine(text.toStdString());
          QCoreApplication::processEvents();
          break;
        case '=':
          QTest::keyClick(widget.get(), Qt::Key_End, Qt::ControlModifier);
          QTest::keyClicks(widget.get(), text);
          break;
        case 'u':
          QTest::keyClick(widget.get(), Qt::Key_Z, Qt::ControlModifier);
          break;
        case 'y':
          QTest::keyClick(widget.get(), Qt::Key_Y, Qt::ControlModifier);
          break;
        case 'r':
          QTest::keyClick(widget.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
          break;
      }
    }
    QCOMPARE(widget->toPlainText(), log);
    std::vector<std::string> lines;
    for (const QString& line : log.split(QLatin1Char('\n'))) lines.push_back(line.toStdString());
    QCOMPARE(memo->Lines(), lines);
  }

  void clearingDropsLinesNotYetShown() {
    Append(SomeLines(5));
    memo->Clear();
    QCoreApplication::processEvents();
    QCOMPARE(widget->toPlainText(), QString());
    QVERIFY(memo->Lines().empty());
    memo->AppendLine("");  // one empty line is a line
    QCOMPARE(memo->Lines(), std::vector<std::string>{""});
  }

  // Past its limit the log drops whole paragraphs of the oldest lines and
  // says so once, in its first line; what stays is the newest lines in
  // order, in the widget's text and in what a screen reader reads.
  void pastItsLimitTheLogKeepsTheNewestLinesAndSaysSoOnce_data() {
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<int>("maxCharacters");
    QTest::addColumn<int>("padding");
    QTest::newRow("lines") << 256 << (1 << 20) << 0;
    QTest::newRow("characters") << 100000 << 200 * 100 << 200;
  }
  void pastItsLimitTheLogKeepsTheNewestLinesAndSaysSoOnce() {
    QFETCH(int, maxLines);
    QFETCH(int, maxCharacters);
    QFETCH(int, padding);
    const LogLimit limit{static_cast<std::size_t>(maxLines),
                         static_cast<std::size_t>(maxCharacters)};
    memo = std::make_unique<QtMemo>(widget.get(), limit);
    constexpr int kLines = 5000;
    auto line = [&](int i) {
      std::string text = ":VDD;: " + std::to_string(i);
      text.resize(std::max<std::size_t>(text.size(), static_cast<std::size_t>(padding)), '.');
      return text;
    };
    for (int i = 0; i < kLines; ++i) {
      memo->AppendLine(line(i));
      if (i % 7 == 0) QCoreApplication::processEvents();  // batches of a few lines
    }
    const auto lines = memo->Lines();
    QCOMPARE(lines.front(), limit.Notice());
    QCOMPARE(std::count(lines.begin(), lines.end(), limit.Notice()), std::ptrdiff_t{1});
    QVERIFY2(lines.size() <= limit.lines && lines.size() > 32,
             std::to_string(lines.size()).c_str());
    for (std::size_t k = 1; k < lines.size(); ++k) {
      QCOMPARE(lines[lines.size() - k], line(kLines - static_cast<int>(k)));
    }
    QVERIFY(static_cast<std::size_t>(widget->document()->characterCount()) <= limit.characters);
    QAccessibleInterface* log = QAccessible::queryAccessibleInterface(widget.get());
    int start = 0;
    int end = 0;
    QCOMPARE(
        log->textInterface()->textAtOffset(1, QAccessible::LineBoundary, &start, &end).trimmed(),
        QString::fromStdString(limit.Notice()));
    // New lines still go below the newest.
    memo->AppendLine("next");
    QCOMPARE(memo->Lines().back(), std::string("next"));
  }
};

}  // namespace zmt

QTEST_MAIN(zmt::LogTest)
#include "log_test.moc"
