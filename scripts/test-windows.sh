#!/usr/bin/env bash
# test-windows.sh [DIR] [cmake options...]: builds the Windows version with
# MinGW-w64 with the windows preset (warnings are errors), in its folder
# build-windows or in DIR, and runs the whole test suite under Wine, in a
# Wine prefix of its own inside that folder (scripts/wine.sh).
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

# The model test's full run takes hours under Wine; a shorter session per seed
# keeps this stage within minutes. A caller's own choice wins.
export BWK_MODEL_STEPS=${BWK_MODEL_STEPS:-5000}

source "$top/scripts/wine.sh"
trap bwk_wine_stop EXIT
bwk_wine_start "$dir/wineprefix" test-windows

cd "$top"
ctest --preset windows --test-dir "$dir"
