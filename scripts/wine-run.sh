#!/usr/bin/env bash
# wine-run.sh PROGRAM [ARGS...]: runs a Windows program under Wine, as the
# Windows build's emulator for its tests (cmake/mingw-w64.cmake).
#
# On a loaded machine Wine now and then fails a program before it has run a
# line of its own: its client loses the connection to the Wine server ("wine
# client error:...: recvmsg: Connection reset by peer" on standard error), or
# the program ends at once having written nothing at all, where every test
# program writes its first line as it starts. That is Wine failing, not the
# program: such a run is made once more, saying so. Every other failure is
# the program's and stands.
set -uo pipefail
output=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$output" "$errors"' EXIT
for attempt in 1 2; do
  # Both streams go to files, shown when the program ends: a Wine server or
  # service that the program started inherits them, and a pipe it held open
  # would keep this script waiting for good.
  wine "$@" >"$output" 2>"$errors"
  status=$?
  cat "$output"
  cat "$errors" >&2
  if ((status == 0)); then
    exit 0
  fi
  if ! grep -q '^wine client error:' "$errors" && [[ -s $output || -s $errors ]]; then
    exit "$status"
  fi
  ((attempt == 1)) && echo "wine-run.sh: Wine failed $1 (status $status); running it once more" >&2
done
exit "$status"
