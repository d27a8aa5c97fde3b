#!/usr/bin/env bash
# test-windows.sh [DIR] [cmake options...]: builds the Windows version with
# MinGW-w64 with the windows preset (warnings are errors), in its folder
# build-windows or in DIR, and runs the whole test suite under Wine, in a
# Wine prefix of its own inside that folder. Headless: the programs are
# console programs and need no display.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=""
if (($#)) && [[ $1 != -* ]]; then
  dir=$1
  shift
fi
"$top/scripts/setup.sh" --windows
source "$top/scripts/build.sh"
bwk_build windows "$dir" "$@"
dir=$bwk_build_dir

export WINEPREFIX="$dir/wineprefix"
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and asking to install them would
# open a dialog.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
unset DISPLAY
# The model test's full run takes hours under Wine; a shorter session per seed
# keeps this stage within minutes. A caller's own choice wins.
export BWK_MODEL_STEPS=${BWK_MODEL_STEPS:-5000}

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "test-windows: creating the Wine prefix"
  wineboot --init >/dev/null 2>&1
fi
# One server for the whole run, so each test program starts fast. Wine's own
# services start with the first program of a session and stay; started here,
# they do not hold on to the output pipe of whichever test came first, which
# would keep ctest waiting for that test's end until its timeout.
# A server left up for this prefix (an earlier run stopped short) serves as well.
wineserver --persistent 2>/dev/null || true
trap 'wineserver --kill || true' EXIT
wineboot </dev/null >/dev/null 2>&1

cd "$top"
ctest --preset windows --test-dir "$dir"
