#!/usr/bin/env bash
# wine-run.sh PROGRAM [ARGS...]: runs a Windows program under Wine, as the
# Windows build's emulator for its tests (cmake/mingw-w64.cmake).
#
# On a loaded machine Wine's own client now and then loses its connection to
# the Wine server ("wine client error:...: recvmsg: Connection reset by peer"
# on standard error), and the program dies where it stands, mostly before it
# has run a line of its own. That is Wine failing, not the program: such a run
# is made once more, saying so. Every other failure is the program's and stands.
set -uo pipefail
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
for attempt in 1 2; do
  # Standard error goes to a file, shown when the program ends: a Wine
  # server or service that the program started inherits it, and a pipe it
  # held open would keep this script waiting for good.
  wine "$@" 2>"$errors"
  status=$?
  cat "$errors" >&2
  if ((status == 0)) || ! grep -q '^wine client error:' "$errors"; then
    exit "$status"
  fi
  ((attempt == 1)) && echo "wine-run.sh: Wine lost its server; running $1 once more" >&2
done
exit "$status"
