#!/usr/bin/env bash
# test.sh [--preset NAME] [DIR] [cmake options...]: builds everything with the
# configure preset NAME (default: default, whose warnings are errors) in its
# own build folder, or in DIR, and runs the whole test suite there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
preset=default
if [[ ${1:-} == --preset ]]; then
  preset=${2:?usage: scripts/test.sh [--preset NAME] [DIR] [cmake options...]}
  shift 2
fi
dir=""
if (($#)) && [[ $1 != -* ]]; then
  dir=$1
  shift
fi
"$top/scripts/setup.sh"
source "$top/scripts/build.sh"
bwk_build "$preset" "$dir" "$@"
cd "$top"
ctest --preset "$preset" --test-dir "$bwk_build_dir"
