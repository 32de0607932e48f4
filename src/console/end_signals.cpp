#include "console/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace zmt::end_signals {
namespace {

constexpr int kCaught[] = {SIGHUP, SIGINT, SIGTERM};

// Shared with the handler, which may run on any thread: only lock-free
// atomics and a file descriptor.
std::atomic<int> first{0};
std::atomic<int> writeEnd{-1};
int readEnd = -1;
static_assert(std::atomic<int>::is_always_lock_free);

void RestoreDefault(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

void OnSignal(int signal) {
  const int savedErrno = errno;
  int none = 0;
  if (first.compare_exchange_strong(none, signal)) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(writeEnd.load(), &byte, 1);
  } else {
    // Blocked while its own handler runs, the raised signal arrives when
    // the handler returns, now with its default action.
    RestoreDefault(signal);
    ::raise(signal);
  }
  errno = savedErrno;
}

}  // namespace

int Install() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  readEnd = ends[0];
  writeEnd = ends[1];
  struct sigaction action {};
  action.sa_handler = OnSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal : kCaught) sigaddset(&action.sa_mask, signal);
  for (const int signal : kCaught) {
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
  return readEnd;
}

int TakeRequest() {
  char bytes[16];
  while (::read(readEnd, bytes, sizeof bytes) > 0) {
  }
  return first.load();
}

int Received() { return first.load(); }

void EndBy(int signal) {
  std::fflush(nullptr);
  RestoreDefault(signal);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  std::_Exit(128 + signal);  // not reached while the signal's action is the default
}

}  // namespace zmt::end_signals
