// Prints what a device that floods the console does to the real window, on
// the offscreen platform, against the device simulator over TCP with telnet.
// Figures: lines logged per second end to end, the longest stall of the event
// loop (the largest gap of a 10 ms heartbeat), resident memory before, after
// the flood and after the link is closed, and the growth per logged line
// beyond the text itself. A measurement, not a test.
//
// Two runs, each with a fresh console and simulator:
//  - flood: one command answered N times (200 000 by default) at once;
//  - paced: the same number of lines as answers of 500 lines (3000 bytes) to
//    one command after another, each under the answer reader's 4096 cap, so
//    the log's own cost shows even when the flood's lines are thrown away.
//
// Usage: console_flood [lines]
//        console_flood --check   (2000 lines; asserts that every byte was
//                                 read, every paced line logged, and the
//                                 bare logs appended every line)
#include <malloc.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench_check.h"
#include "console/qt/qt_controls.h"
#include "support/console_under_test.h"
#include "support/memory.h"
#include "support/modal_closer.h"
#include "support/simulator.h"

namespace {

using zmt::test_support::Find;
using zmt::test_support::ResidentKilobytes;

constexpr int kDefaultLines = 200000;
constexpr int kPacedAnswer = 500;     // lines per command in the paced run
constexpr int kTrickleLines = 40000;  // a line per turn is slow: every line is drawn
constexpr int kVddRow = 9;            // answers HEX, and the answer is logged
constexpr std::size_t kWireLine = 6;  // "0CE4" CR LF
constexpr std::size_t kReaderCap = 4096;
constexpr qint64 kQuietNs = 3'000'000'000;  // no data for this long: the flood is over
constexpr qint64 kGiveUpMs = 300000;

// The log's lines as the operator sees them (several share a paragraph): an
// empty document holds none (QtMemo keeps the same rule).
int LogLines(QPlainTextEdit& log) {
  if (log.document()->isEmpty()) return 0;
  return static_cast<int>(log.toPlainText().count(QLatin1Char('\n'))) + 1;
}

// Runs the loop until `done` or `quietNs` without data, within `limitMs`.
// Not QTest::qWaitFor: it sleeps between its polls, which the heartbeat
// would count as a stall of the console.
void RunUntil(const std::function<bool()>& done, const std::function<std::uint64_t()>& bytesRead,
              qint64 quietNs, qint64 limitMs) {
  QElapsedTimer clock;
  clock.start();
  std::uint64_t lastBytes = bytesRead();
  qint64 lastChangeNs = 0;
  while (!done() && clock.elapsed() < limitMs) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (bytesRead() != lastBytes) {
      lastBytes = bytesRead();
      lastChangeNs = clock.nsecsElapsed();
    } else if (clock.nsecsElapsed() - lastChangeNs > quietNs) {
      return;
    }
  }
}

void Settle() { QTest::qWait(300); }

double Megabytes(long kilobytes) { return static_cast<double>(kilobytes) / 1024.0; }

const char* Verdict(bool met) { return met ? "met" : "NOT MET"; }

struct Figures {
  int asked = 0;
  std::uint64_t bytesRead = 0;
  int logged = 0;
  double seconds = 0;
  double stallMs = 0;
  long rssBefore = 0, rssOpen = 0, rssClosed = 0, rssTrimmed = 0;
  bool closed = false;
  int textChars = 0;  // the log's characters, one separator per line included
  std::vector<std::uint16_t> eventSizes;
  int errorBoxes = 0;
  QString firstError;
};

// One console and one simulator; `commands` presses of "Küldés", each
// answered `answerLines` times.
Figures Run(int answerLines, int commands) {
  Figures f;
  f.asked = answerLines * commands;
  zmt::test_support::Simulator sim({"--flood", QString::number(answerLines)});
  zmt::test_support::TempDir dir;
  dir.Write("zmtteszt.ini",
            "[COMMUNICATION]\nIP=127.0.0.1\nPORT=" + sim.Port() + "\nMACHINEID=0\n");
  auto app = zmt::test_support::StartConsole(dir);
  QWidget& w = app->Window();
  auto click = [&](const char* name) {
    QTest::mouseClick(Find<QWidget>(w, name), Qt::LeftButton, {}, QPoint(6, 8));
  };
  auto& log = *Find<QPlainTextEdit>(w, "mmRecieve");
  zmt::QtPort& port = app->Port();
  auto bytesRead = [&] { return port.BytesRead(); };

  // An operator who presses "Folytatás" on every error report at once: the
  // box's own nested loop keeps the console running while it is open.
  zmt::test_support::ModalCloser closer;
  closer.onClose = [&](QDialog* box) {
    if (f.firstError.isEmpty()) {
      f.firstError = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
    }
    box->accept();
  };

  // The console's own data handler, called as before, with the size of each
  // data event and the moment of the last one noted on the way.
  f.eventSizes.reserve(1 << 16);
  QElapsedTimer clock;
  clock.start();
  qint64 lastDataNs = 0;
  zmt::TForm1& form1 = app->Form1();
  port.SetOnTriggerAvail([&](zmt::Port& cp, std::uint16_t count) {
    f.eventSizes.push_back(count);
    form1.ApdWSPTriggerAvail(cp, count);
    lastDataNs = clock.nsecsElapsed();
  });

  click("chkTcp");
  click("chkService");
  if (!QTest::qWaitFor([&] { return form1.ServiceActive; }, 5000)) {
    std::fprintf(stderr, "the simulator did not confirm service mode\n");
    std::exit(1);
  }
  auto* cbCmd = Find<QComboBox>(w, "cbCmd");
  cbCmd->setFocus();
  QTest::keyClick(cbCmd, Qt::Key_Home);
  for (int i = 0; i < kVddRow; ++i) QTest::keyClick(cbCmd, Qt::Key_Down);
  Settle();
  f.eventSizes.clear();
  const int linesBefore = LogLines(log);
  const std::uint64_t bytesBefore = port.BytesRead();
  f.rssBefore = ResidentKilobytes();

  // The heartbeat: the loop is as late as the largest gap between its ticks.
  qint64 lastTickNs = 0;
  qint64 longestGapNs = 0;
  QTimer heartbeat;
  heartbeat.setTimerType(Qt::PreciseTimer);
  heartbeat.setInterval(10);
  QObject::connect(&heartbeat, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longestGapNs = std::max(longestGapNs, now - lastTickNs);
    lastTickNs = now;
  });

  clock.restart();
  heartbeat.start();
  for (int i = 0; i < commands; ++i) {
    const std::uint64_t due =
        bytesBefore + (i + 1) * static_cast<std::uint64_t>(answerLines) * kWireLine;
    click("btnSend");
    RunUntil([&] { return port.BytesRead() >= due; }, bytesRead, kQuietNs, kGiveUpMs);
    if (port.BytesRead() < due) break;  // the device went quiet: no use pressing on
  }
  heartbeat.stop();
  f.seconds = static_cast<double>(std::max<qint64>(lastDataNs, 1)) / 1e9;
  f.bytesRead = port.BytesRead() - bytesBefore;
  f.stallMs = static_cast<double>(longestGapNs) / 1e6;

  Settle();
  f.logged = LogLines(log) - linesBefore;
  f.rssOpen = ResidentKilobytes();
  f.textChars = log.document()->characterCount();
  click("chkTcp");
  Settle();
  f.closed = !port.Open();
  f.rssClosed = ResidentKilobytes();
  // The memory the heap gives back only on request does not count against
  // the console, but it shows where the growth went.
  malloc_trim(0);
  f.rssTrimmed = ResidentKilobytes();
  f.errorBoxes = closer.closed;
  return f;
}

// The reference: the same lines appended straight into a bare
// QPlainTextEdit of the log's size and settings on screen, with the loop run
// between answers of 500 as data events would. Run in a child process of its
// own, so its memory is not mixed with the console's. Variants show what a
// setting of the widget changes.
struct BareLog {
  double linesPerSecond = 0;
  double bytesPerLine = 0;
  double textPerLine = 0;
};

BareLog RunBareLog(int count, const QString& variant) {
  std::vector<QString> lines;
  lines.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) lines.push_back(QStringLiteral(":VDD;: %1").arg(3300 + i % 40));
  QPlainTextEdit log;
  log.resize(641, 161);
  log.setLineWrapMode(variant == "wrap" ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  log.setUndoRedoEnabled(variant != "no-undo");
  log.show();
  (void)QTest::qWaitForWindowExposed(&log);
  Settle();
  const long before = ResidentKilobytes();
  long halfway = -1;
  QElapsedTimer clock;
  clock.start();
  if (variant.startsWith(QStringLiteral("log-"))) {
    // The console's own log, fed `perTurn` lines per turn of the loop: a
    // device that trickles, each line shown as it comes.
    // Measured over the second half only: what a line costs once the log
    // runs, without what its first lines cost once (fonts, caches).
    const int perTurn = variant.mid(4).toInt();
    zmt::QtMemo memo(&log);
    memo.Clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      memo.AppendLine(lines[i].toStdString());
      if ((i + 1) % static_cast<std::size_t>(perTurn) == 0) QCoreApplication::processEvents();
      if (i + 1 == lines.size() / 2) {
        QCoreApplication::processEvents();
        halfway = ResidentKilobytes();
      }
    }
  } else {
    log.setPlainText(lines.front());
    for (std::size_t i = 1; i < lines.size(); ++i) {
      log.appendPlainText(lines[i]);
      if (i % kPacedAnswer == 0) QCoreApplication::processEvents();
    }
  }
  QCoreApplication::processEvents();
  BareLog bare;
  bare.linesPerSecond = count / (static_cast<double>(clock.nsecsElapsed()) / 1e9);
  Settle();
  bare.bytesPerLine = halfway < 0 ? (ResidentKilobytes() - before) * 1024.0 / count
                                  : (ResidentKilobytes() - halfway) * 1024.0 / (count - count / 2);
  bare.textPerLine = 2.0 * log.document()->characterCount() / count;
  return bare;
}

BareLog BareLogInChild(const char* self, int count, const char* variant) {
  QProcess child;
  child.start(QString::fromLocal8Bit(self),
              {QStringLiteral("--bare-log"), QString::number(count), QString::fromLatin1(variant)});
  BareLog bare;
  if (!child.waitForFinished(300000)) {
    child.kill();
    child.waitForFinished();
    return bare;
  }
  const QStringList figures = QString::fromLatin1(child.readAllStandardOutput()).split(' ');
  if (figures.size() == 3) {
    bare = {figures[0].toDouble(), figures[1].toDouble(), figures[2].toDouble()};
  }
  return bare;
}

void Print(const char* title, const Figures& f, const BareLog& bare) {
  std::vector<std::uint16_t> sizes = f.eventSizes;
  std::sort(sizes.begin(), sizes.end());
  std::size_t overCap = 0;
  std::uint64_t bytesOverCap = 0;
  for (const std::uint16_t size : sizes) {
    if (size > kReaderCap) {
      ++overCap;
      bytesOverCap += size;
    }
  }
  auto at = [&](double p) -> int {
    if (sizes.empty()) return 0;
    return sizes[std::min(sizes.size() - 1, static_cast<std::size_t>(p * sizes.size()))];
  };
  const double rate = f.logged / f.seconds;
  const long growthKb = f.rssOpen - f.rssBefore;

  std::printf("%s: %d answer lines of %zu bytes asked for (VDD), %llu bytes read\n", title, f.asked,
              kWireLine, static_cast<unsigned long long>(f.bytesRead));
  std::printf("  lines reached the log      : %d of %d (%.1f %%)%s\n", f.logged, f.asked,
              100.0 * f.logged / f.asked, f.logged < f.asked ? "  <- LINES LOST" : "");
  std::printf("  data events                : %zu; bytes each: min %d, median %d, max %d\n",
              sizes.size(), at(0), at(0.5), sizes.empty() ? 0 : sizes.back());
  std::printf("  events over the reader cap : %zu (over %zu bytes), %llu bytes thrown away\n",
              overCap, kReaderCap, static_cast<unsigned long long>(bytesOverCap));
  std::printf("  end to end                 : %9.0f lines/s logged, last data after %.2f s\n", rate,
              f.seconds);
  std::printf("  bare QPlainTextEdit append : %9.0f lines/s  (ours / bare = %.2fx)\n",
              bare.linesPerSecond, rate / bare.linesPerSecond);
  std::printf("  longest event-loop stall   : %9.1f ms  (target <= 100 ms: %s; %.2fx of it)\n",
              f.stallMs, Verdict(f.stallMs <= 100.0), f.stallMs / 100.0);
  std::printf("  resident before            : %9.1f MB (%ld kB)\n", Megabytes(f.rssBefore),
              f.rssBefore);
  std::printf("  resident after, link open  : %9.1f MB (%ld kB, %+ld kB)\n", Megabytes(f.rssOpen),
              f.rssOpen, growthKb);
  std::printf("  resident after closing     : %9.1f MB (%ld kB, %+ld kB; target <= open: %s)%s\n",
              Megabytes(f.rssClosed), f.rssClosed, f.rssClosed - f.rssOpen,
              Verdict(f.rssClosed <= f.rssOpen), f.closed ? "" : "  LINK STILL OPEN");
  std::printf("  closed, heap trimmed       : %9.1f MB (%ld kB; what the allocator kept)\n",
              Megabytes(f.rssTrimmed), f.rssTrimmed);
  std::printf("  error reports shown        : %d\n", f.errorBoxes);
  if (!f.firstError.isEmpty()) {
    std::printf("    the first: %s\n", f.firstError.simplified().toUtf8().constData());
  }
  if (f.logged >= 20000) {
    const double perLine = growthKb * 1024.0 / f.logged;
    const double text = 2.0 * f.textChars / f.logged;  // the document keeps UTF-16
    const double beyond = perLine - text;
    std::printf(
        "  growth per logged line     : %9.1f bytes, of which text %.1f (UTF-16): beyond it "
        "%.1f bytes (target < 100: %s; %.2fx of it)\n",
        perLine, text, beyond, Verdict(beyond < 100.0), beyond / 100.0);
    std::printf(
        "  bare QPlainTextEdit        : %9.1f bytes per line, beyond the text %.1f"
        " (ours / bare = %.2fx)\n",
        bare.bytesPerLine, bare.bytesPerLine - bare.textPerLine,
        beyond / (bare.bytesPerLine - bare.textPerLine));
  } else {
    std::printf("  growth per logged line     : not measured, %d lines are within the noise\n",
                f.logged);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const bool check = bench::CheckMode(argc, argv);
  if (argc == 4 && std::strcmp(argv[1], "--bare-log") == 0) {
    QApplication qapp(argc, argv);
    const BareLog bare = RunBareLog(std::atoi(argv[2]), QString::fromLatin1(argv[3]));
    std::printf("%.1f %.2f %.2f", bare.linesPerSecond, bare.bytesPerLine, bare.textPerLine);
    return 0;
  }
  const int lines = check ? 4 * kPacedAnswer : argc > 1 ? std::atoi(argv[1]) : kDefaultLines;
  if (lines < kPacedAnswer || lines > 1000000) {
    std::fprintf(stderr, "usage: console_flood [lines %d..1000000]\n", kPacedAnswer);
    return 2;
  }
  QApplication qapp(argc, argv);
  const Figures flood = Run(lines, 1);
  const Figures paced = Run(kPacedAnswer, lines / kPacedAnswer);
  const BareLog bare = BareLogInChild(argv[0], lines, "console");
  Print("flood, one answer", flood, bare);
  Print("paced, answers of 500 lines", paced, bare);
  if (check) {
    // Every line in either log costs at least its 11 characters and a
    // separator, twice over in UTF-16: less, and lines were not appended.
    const auto appendedAll = [](const BareLog& log) { return log.textPerLine >= 2.0 * 12 - 0.01; };
    for (const Figures* f : {&flood, &paced}) {
      bench::Check(f->bytesRead == static_cast<std::uint64_t>(f->asked) * kWireLine,
                   "every answer byte read");
      bench::Check(f->closed, "the link closed");
    }
    bench::Check(paced.logged == paced.asked, "every paced line reached the log");
    bench::Check(appendedAll(bare), "the bare QPlainTextEdit took every line");
    bench::Check(appendedAll(BareLogInChild(argv[0], lines, "log-16")),
                 "the console's log alone took every line");
    return 0;
  }
  std::printf("bare QPlainTextEdit, %d lines, other settings than the log's:\n", lines);
  for (const char* variant : {"no-undo", "wrap"}) {
    const BareLog other = BareLogInChild(argv[0], lines, variant);
    std::printf("  %-8s: %9.0f lines/s, %.1f bytes per line beyond the text\n", variant,
                other.linesPerSecond, other.bytesPerLine - other.textPerLine);
  }
  // Each turn's lines go into the widget at once; a device that trickles
  // gives few per turn, and every line is drawn as it comes.
  const int trickle = std::min(lines, kTrickleLines);
  std::printf(
      "the console's log alone, %d lines, the loop run after every few; growth over the "
      "second half:\n",
      trickle);
  for (const char* variant : {"log-1", "log-16", "log-500"}) {
    const BareLog log = BareLogInChild(argv[0], trickle, variant);
    std::printf(
        "  %-2s a turn: %9.0f lines/s, %.1f bytes per line beyond the text (target < 100: %s)\n",
        variant + 4, log.linesPerSecond, log.bytesPerLine - log.textPerLine,
        Verdict(log.bytesPerLine - log.textPerLine < 100.0));
  }
  return 0;
}
