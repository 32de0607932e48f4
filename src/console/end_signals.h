#pragma once
// The signals that end a session from outside the window: SIGTERM (a
// shutdown, a kill), SIGHUP (the terminal or the login session went away)
// and SIGINT (Ctrl-C in the terminal that started the console). Left to
// their default they end the program on the spot and the settings typed
// since start-up are lost, so the first one asks for the normal close
// instead. Almost nothing is safe inside a signal handler, so the handler
// only writes to a pipe that the event loop watches; the close runs there.
// A second signal ends the program at once, unsaved, by its default action:
// the way out when the close is refused (the settings file cannot be
// written) or is stuck waiting on a box.
namespace zmt::end_signals {

// Catches the three signals, except one that was ignored when the program
// started (nohup ignores SIGHUP so that a logout does not end the program).
// Returns the pipe's read end, which becomes readable when a close is asked
// for; -1 when no pipe could be made, and then nothing is caught.
int Install();

// Empties the pipe; returns the signal that asked for the close, 0 if none.
int TakeRequest();

// The first signal caught, 0 if none.
int Received();

// Ends the process the way the signal would have ended it, so that whoever
// waits for it (a shell, a session) sees the signal and not a plain exit.
[[noreturn]] void EndBy(int signal);

}  // namespace zmt::end_signals
