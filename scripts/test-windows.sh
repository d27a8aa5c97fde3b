#!/usr/bin/env bash
# test-windows.sh [DIR]: builds the Windows version with MinGW-w64 in DIR
# (default build-windows; warnings are errors) and runs the whole test suite
# under Wine, in a Wine prefix of its own inside DIR. Headless: the programs
# are console programs and need no display.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$top/build-windows}
shift || true
"$top/scripts/setup.sh" --windows
"$top/scripts/build.sh" "$dir" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake" -DBWK_WERROR=ON "$@"
dir=$(cd "$dir" && pwd)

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

ctest --test-dir "$dir" -j2 --output-on-failure --timeout 1200
