#!/bin/sh
# The Windows program at a console of its own, as after a double-click, and at
# a console it shares with a Command Prompt: run under Wine in a terminal that
# tmux drives, typing as a person would. Usage: console_window.sh PROGRAM.exe
# (WINEPREFIX set, its Wine server running).
#
# Under Wine, a program started in a terminal is the only process attached to
# the console made for it, as after a double-click; started by `cmd /c`, it
# shares that console with cmd.
set -u
program=$1
work=$(mktemp -d)
trap 'tmux -L szamlalo kill-server 2>/dev/null; rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $case: $*"
  tmux -L szamlalo capture-pane -p -t "$case" | sed 's/^/  | /'
  failures=$((failures + 1))
}

# Answers with TEXT and Enter, as a person would: Wine's console takes keys
# only a moment after the first prompt shows, later still on a loaded
# machine, so the answer is typed again if it has not shown after half a
# minute, and Enter goes only once it has.
typing() {
  sleep 2
  tmux -L szamlalo send-keys -l -t "$case" "$1"
  if ! shows "$1" 300; then
    tmux -L szamlalo send-keys -l -t "$case" "$1"
    shows "$1" || fail "[$1] typed twice and not shown"
  fi
  tmux -L szamlalo send-keys -t "$case" Enter
}

# Waits up to a minute (or TENTHS tenths of a second) for the screen to hold
# TEXT (the screen keeps no blanks at the end of a line); false if it never
# does.
shows() {
  i=0
  while [ $i -lt "${2:-600}" ]; do
    tmux -L szamlalo capture-pane -p -t "$case" | grep -qF -- "$1" && return 0
    sleep 0.1
    i=$((i + 1))
  done
  return 1
}

# Waits up to a minute for the program to end; prints its exit status.
status() {
  i=0
  while [ $i -lt 600 ]; do
    [ -s "$work/$case.status" ] && { cat "$work/$case.status"; return 0; }
    sleep 0.1
    i=$((i + 1))
  done
  echo none
}

# start CASE COMMAND...: runs COMMAND in a terminal of its own, its exit
# status kept in $work/CASE.status.
start() {
  case=$1
  shift
  tmux -L szamlalo new-session -d -s "$case" -x 200 -y 20 \
    "$* ; echo \$? > '$work/$case.status'; sleep 600"
}

pause='nyomja meg az Entert a kilepeshez'

# A window of its own: after the result line, and after an error line, the
# program asks for Enter and waits for it before it ends.
# Each run: its name, what is typed, the start of the last line, the status.
for run in "finished|2 7 99|az eredmeny: 1|0" "failed|abc|szamlalo: hibas elemszam|1"; do
  name=${run%%|*}
  rest=${run#*|}
  typed=${rest%%|*}
  rest=${rest#*|}
  last=${rest%%|*}
  want=${rest#*|}
  start "own_$name" wine "$program"
  shows 'hany elem lesz:' || fail "no first prompt"
  typing "$typed"
  if ! shows "$pause"; then
    fail "no request for Enter after [$last]"
    continue
  fi
  tmux -L szamlalo capture-pane -p -t "$case" | grep -A1 -F -- "$last" | tail -n 1 | grep -qxF -- "$pause" ||
    fail "the request for Enter is not on the line after [$last]"
  sleep 1
  [ -s "$work/$case.status" ] && fail "ended without waiting for Enter"
  tmux -L szamlalo send-keys -t "$case" Enter
  got=$(status)
  [ "$got" = "$want" ] || fail "exit status $got, want $want"
done

# A console shared with a Command Prompt: the run ends after the result line,
# and asks for nothing.
start shared wine cmd /c "$program"
shows 'hany elem lesz:' || fail "no first prompt"
typing "2 7 99"
got=$(status)
[ "$got" = 0 ] || fail "exit status $got, want 0"
tmux -L szamlalo capture-pane -p -t "$case" | grep -qF -- "$pause" && fail "asked for Enter at a shared console"

# A console of its own for input, but output to a file: a request for Enter
# would not be seen, so none is made.
start redirected wine "$program" ">" "$work/redirected.out"
i=0
until grep -qF 'hany elem lesz:' "$work/redirected.out" 2>/dev/null || [ $i -ge 600 ]; do
  sleep 0.1
  i=$((i + 1))
done
typing "2 7 99"
got=$(status)
[ "$got" = 0 ] || fail "exit status $got, want 0"
grep -qF -- "az eredmeny: 1" "$work/redirected.out" || fail "no result line in the output file"
grep -qF -- "$pause" "$work/redirected.out" && fail "asked for Enter with output to a file"

[ $failures -eq 0 ] && echo "console windows: all cases as expected"
exit $((failures > 0))
