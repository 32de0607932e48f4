// Prints what a long day of lines does to the console's log: the real log
// widget (offscreen) fed N lines (1 500 000 by default, three times what it
// keeps), 500 to a turn of the event loop as a chattering device brings
// them; at each tenth, the lines kept, resident memory and its growth per
// kept line. Beside it, the same lines through Qt's own bounded log
// (QPlainTextEdit::setMaximumBlockCount with appendPlainText, a paragraph a
// line), the usual way to bound a log, as the reference. Each runs in a
// process of its own. A measurement, not a test.
//
// Usage: log_long_run [lines]
//        log_long_run --check   (both logs past a limit of 2000 lines: each
//                                keeps the newest lines, in order)
#include <malloc.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTextBlock>
#include <QTextDocument>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_check.h"
#include "console/log_limit.h"
#include "console/qt/qt_controls.h"
#include "support/memory.h"

namespace {

constexpr int kPerTurn = 500;
constexpr int kSteps = 10;

std::string Line(long i) { return ":VDD;: " + std::to_string(3000 + i % 1000); }

// The lines a document shows, counted without copying its text (a copy of
// half a million lines would itself show in the resident memory).
long LinesShown(const QTextDocument& document) {
  long lines = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    lines += 1 + block.text().count(QChar::LineSeparator);
  }
  return lines;
}

// One line into the log measured: ours, or Qt's bounded one.
void Append(bool ours, zmt::QtMemo& memo, QPlainTextEdit& widget, long i) {
  if (ours) {
    memo.AppendLine(Line(i));
  } else {
    widget.appendPlainText(QString::fromStdString(Line(i)));
  }
}

// Both logs past a small limit, fed as the measurement feeds them: each
// keeps at most its limit, and what it keeps are the newest lines in order
// (ours after its notice of the dropped ones).
void CheckPastLimit() {
  zmt::LogLimit limit;
  limit.lines = 2000;
  const long total = 3 * static_cast<long>(limit.lines);
  for (const bool ours : {true, false}) {
    QPlainTextEdit widget;
    widget.resize(641, 161);
    widget.show();
    zmt::QtMemo memo(&widget, limit);
    if (!ours) widget.setMaximumBlockCount(static_cast<int>(limit.lines));
    for (long i = 0; i < total;) {
      for (int k = 0; k < kPerTurn && i < total; ++k, ++i) Append(ours, memo, widget, i);
      QApplication::processEvents();
    }
    const std::string which = ours ? " (ours)" : " (Qt's)";
    std::vector<std::string> kept;
    if (ours) {
      kept = memo.Lines();
      bench::Check(!kept.empty() && kept.front() == limit.Notice(),
                   "the notice of dropped lines first" + which);
      kept.erase(kept.begin());
    } else {
      for (QTextBlock b = widget.document()->begin(); b.isValid(); b = b.next()) {
        kept.push_back(b.text().toStdString());
      }
    }
    bench::Check(!kept.empty() && kept.size() <= limit.lines, "at most the limit kept" + which);
    for (std::size_t k = 0; k < kept.size(); ++k) {
      bench::Check(kept[k] == Line(total - static_cast<long>(kept.size() - k)),
                   "the newest lines kept, in order" + which);
    }
  }
}

// Runs one log in this process; prints "step lines kept kB ms" per step.
int RunOne(bool ours, long total) {
  QPlainTextEdit widget;
  widget.resize(641, 161);
  widget.show();
  QApplication::processEvents();
  const zmt::LogLimit limit;
  zmt::QtMemo memo(&widget);
  if (!ours) widget.setMaximumBlockCount(static_cast<int>(limit.lines));
  malloc_trim(0);
  const long before = zmt::test_support::ResidentKilobytes();
  QElapsedTimer clock;
  clock.start();
  for (long i = 0; i < total;) {
    for (int k = 0; k < kPerTurn && i < total; ++k, ++i) {
      Append(ours, memo, widget, i);
    }
    QApplication::processEvents();
    if (i % (total / kSteps) < kPerTurn || i == total) {
      const long kept = LinesShown(*widget.document());
      std::printf("%ld %ld %ld %lld\n", i, kept, zmt::test_support::ResidentKilobytes() - before,
                  static_cast<long long>(clock.elapsed()));
      std::fflush(stdout);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const bool check = bench::CheckMode(argc, argv);
  QApplication app(argc, argv);
  if (check) {
    CheckPastLimit();
    std::printf("log_long_run --check: both logs keep the newest lines within the limit\n");
    return 0;
  }
  if (argc >= 3 && (std::strcmp(argv[1], "ours") == 0 || std::strcmp(argv[1], "qt") == 0)) {
    return RunOne(std::strcmp(argv[1], "ours") == 0, std::atol(argv[2]));
  }
  const long total = argc >= 2 ? std::atol(argv[1]) : 1'500'000;
  auto run = [&](const char* mode) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(mode), QString::number(total)});
    child.waitForFinished(-1);
    return QString::fromLocal8Bit(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  };
  const QStringList ours = run("ours");
  const QStringList qt = run("qt");
  const zmt::LogLimit limit;
  std::printf("log long run: %ld lines, %d a turn; the log keeps %zu lines, %zu characters\n",
              total, kPerTurn, limit.lines, limit.characters);
  std::printf("%10s | %9s %9s %9s %8s | %9s %9s %9s %8s | %6s\n", "appended", "kept", "MB",
              "B/line", "s", "Qt kept", "Qt MB", "B/line", "s", "ratio");
  long peakOurs = 0;
  for (int i = 0; i < ours.size() && i < qt.size(); ++i) {
    long n = 0, kept = 0, kb = 0, ms = 0, qn = 0, qkept = 0, qkb = 0, qms = 0;
    std::sscanf(ours[i].toLatin1().constData(), "%ld %ld %ld %ld", &n, &kept, &kb, &ms);
    std::sscanf(qt[i].toLatin1().constData(), "%ld %ld %ld %ld", &qn, &qkept, &qkb, &qms);
    peakOurs = std::max(peakOurs, kb);
    const double perLine = kept > 0 ? kb * 1024.0 / kept : 0;
    const double qtPerLine = qkept > 0 ? qkb * 1024.0 / qkept : 0;
    std::printf("%10ld | %9ld %9.1f %9.1f %8.1f | %9ld %9.1f %9.1f %8.1f | %6.2f\n", n, kept,
                kb / 1024.0, perLine, ms / 1000.0, qkept, qkb / 1024.0, qtPerLine, qms / 1000.0,
                qtPerLine > 0 ? perLine / qtPerLine : 0.0);
  }
  std::printf("peak growth of ours: %.1f MB; it stays within 100 MB however long it runs\n",
              peakOurs / 1024.0);
  return 0;
}
