#!/bin/sh
# Announces one value more than a 32-bit program's list can hold and gives
# every value: the run must end with the report of running out of memory and
# exit status 1 once the values go past the most, not with an abort.
#
#   most_values.sh COUNT COMMAND...
count=$1
shift
err=$({ echo "$count"; yes 1 | head -n "$count"; } | "$@" 2>&1 >/dev/null)
status=$?
if [ "$status" != 1 ] || [ "$err" != "szamlalo: nincs eleg memoria" ]; then
  echo "status $status, error output [$err]" >&2
  exit 1
fi
