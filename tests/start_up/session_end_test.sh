#!/usr/bin/env bash
# The real program ended from outside its window, as a logout, a shutdown or
# Ctrl-C in its terminal ends it: the signal runs the normal close, so the
# settings file gets the [COMMUNICATION] section the close writes, and the
# program then ends by the signal (status 128+N). A signal ignored at start
# (nohup) stays ignored. When the close cannot write the file, the program
# stays with its error report open, and a second signal ends it unsaved.
# Usage: session_end_test.sh <zmtteszt>
set -u
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The settings file lives beside the program, so a copy in a folder of its
# own keeps the build's file out of the way.
cp "$1" "$work/zmtteszt"
ini="$work/zmtteszt.ini"
err="$work/stderr"
before="; written before the console started"
export QT_QPA_PLATFORM=offscreen

failures=0
case_failures=0
fail() {
  echo "FAIL: $case: $*"
  sed 's/^/  | /' "$err"
  failures=$((failures + 1))
}
# Ends a case: "ok" when it added no failure.
done_case() {
  [ "$failures" = "$case_failures" ] && echo "ok: $case"
  case_failures="$failures"
}

# The signal mask (SigCgt, SigIgn) of a process from /proc, as a number.
mask() {
  local hex
  hex="$(sed -n "s/^$2:[[:space:]]*//p" "/proc/$1/status" 2>/dev/null)"
  echo $((0x${hex:-0}))
}
has() { [ $(($(mask "$1" "$2") >> ($(kill -l "$3") - 1) & 1)) = 1 ]; }
# Bash reaps a child as soon as it ends, keeping its status for wait.
ended() {
  local state
  state="$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)"
  [ -z "$state" ] || [ "$state" = Z ]
}

# Waits, generously, for a condition on the process; false if the process
# ended first or the time ran out.
wait_for() {
  local pid="$1"
  shift
  for _ in $(seq 600); do
    "$@" && return 0
    ended "$pid" && return 1
    sleep 0.1
  done
  return 1
}

# Starts the console with the given signal settings (for env) and waits
# until it catches SIGTERM, that is until its window is up. Until env has
# become the console, the process is a copy of this shell, with its handlers.
start() {
  printf '%s\n' "$before" >"$ini"
  env "$@" "$work/zmtteszt" 2>"$err" &
  pid=$!
  wait_for "$pid" ready "$pid" || fail "never caught SIGTERM"
}
ready() { [ "$(cat "/proc/$1/comm" 2>/dev/null)" = zmtteszt ] && has "$1" SigCgt TERM; }

# Waits for the end and sets $status; a program that does not end is killed.
finish() {
  for _ in $(seq 600); do
    ended "$pid" && break
    sleep 0.1
  done
  if ! ended "$pid"; then
    fail "still running"
    kill -KILL "$pid"
  fi
  wait "$pid"
  status=$?
}

saved() {
  grep -qxF "$before" "$ini" || return 1
  grep -qx '\[COMMUNICATION\]' "$ini" || return 1
  for key in COMNUM COMBAUD IP PORT MACHINEID; do
    grep -q "^$key=" "$ini" || return 1
  done
}

# Case: how the console is started, the signal, the status it ends with.
one_signal() {
  case="$1" start_with="$2" signal="$3" expected="$4"
  start "$start_with"
  if [ "$start_with" = --ignore-signal=HUP ]; then
    has "$pid" SigIgn HUP && ! has "$pid" SigCgt HUP || fail "SIGHUP no longer ignored"
  fi
  kill -s "$signal" "$pid"
  finish
  [ "$status" = "$expected" ] || fail "status $status, expected $expected"
  saved || fail "settings not saved: $(tr '\n' '|' <"$ini")"
  done_case
}

# Bash starts a background command with SIGINT ignored; each case sets what
# a terminal or a session would.
one_signal "SIGTERM (shutdown, kill)"         --default-signal=HUP,INT,TERM TERM 143
one_signal "SIGHUP (terminal or session gone)" --default-signal=HUP,INT,TERM HUP 129
one_signal "SIGINT (Ctrl-C)"                  --default-signal=HUP,INT,TERM INT 130
one_signal "SIGHUP ignored by nohup"          --ignore-signal=HUP TERM 143

case="second signal while the close's report is open"
start --default-signal=HUP,INT,TERM
rm "$ini"
mkdir "$ini"  # the close cannot write over a folder, not even as root
kill -TERM "$pid"
if wait_for "$pid" grep -q "Unable to write to $ini" "$err"; then
  rmdir "$ini"  # a save would succeed now; the second signal must not save
  kill -INT "$pid"
  finish
  [ "$status" = 130 ] || fail "status $status, expected 130 (ended by the second signal)"
  [ -e "$ini" ] && fail "the second signal saved the settings"
else
  fail "no report that the file cannot be written"
  kill -KILL "$pid"
  wait "$pid"
fi
done_case

[ "$failures" = 0 ]
