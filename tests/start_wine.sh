#!/bin/sh
# Makes the Wine prefix in $WINEPREFIX and keeps one Wine server running for
# the whole test run. Wine's services outlive this script, so they must not
# hold on to the test's output: it goes to a log, shown if the start fails.
log="$WINEPREFIX.log"
mkdir -p "$WINEPREFIX"
if ! { wineserver -p && wineboot --init; } </dev/null >"$log" 2>&1; then
  cat "$log"
  exit 1
fi
