#pragma once
// The device simulator, zmtsim, as a separate process: started with the
// given options on a free TCP port, with its pseudo-terminal; what it logs
// is kept so a test can see the exchange from the device's side.
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <string>

namespace zmt::test_support {

class Simulator {
 public:
  explicit Simulator(QStringList options = {}) {
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    QObject::connect(&process_, &QProcess::readyReadStandardOutput,
                     [this] { log_ += QString::fromUtf8(process_.readAllStandardOutput()); });
    process_.start(QStringLiteral(ZMTSIM_PATH), QStringList{"--port", "0"} + options);
    if (!process_.waitForStarted(5000)) qFatal("zmtsim did not start");
    // One device says its port; a bench (--devices) its first and last.
    const QRegularExpression tcp(
        QStringLiteral("telnet servers? on 127\\.0\\.0\\.1 ports? (\\d+)"));
    const QRegularExpression pty(QStringLiteral("pseudo-terminal (\\S+)"));
    const bool wantsPty = !options.contains("--no-pty") && !options.contains("--devices");
    if (!QTest::qWaitFor(
            [&] { return tcp.match(log_).hasMatch() && (!wantsPty || pty.match(log_).hasMatch()); },
            5000)) {
      qFatal("zmtsim did not say where it listens: %s", qPrintable(log_));
    }
    port_ = tcp.match(log_).captured(1).toStdString();
    if (wantsPty) ptyPath_ = pty.match(log_).captured(1).toStdString();
  }
  ~Simulator() {
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
  }
  // The first device's port; device i of a bench listens on Port() + i.
  const std::string& Port() const { return port_; }
  int PortOf(int device) const { return std::stoi(port_) + device; }
  // Asks zmtsim to end as Ctrl-C would, and waits for it.
  void Stop() {
    process_.terminate();
    process_.waitForFinished(5000);
  }
  const std::string& PtyPath() const { return ptyPath_; }
  // Waits until the simulator has logged `text` (or five seconds passed).
  bool Logged(const QString& text, int timeoutMs = 5000) {
    return QTest::qWaitFor([&] { return log_.contains(text); }, timeoutMs);
  }
  const QString& Log() const { return log_; }

 private:
  QProcess process_;
  QString log_;
  std::string port_;
  std::string ptyPath_;
};

}  // namespace zmt::test_support
