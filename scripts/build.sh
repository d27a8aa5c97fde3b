#!/usr/bin/env bash
# build.sh PRESET [DIR] [cmake options...]: configures the project with a
# configure preset of CMakePresets.json and builds everything it configures,
# in the preset's own build folder or, when DIR is given, in DIR. The other
# scripts source this file for bwk_build, which also leaves the folder it
# built in as bwk_build_dir. BWK_JOBS sets the parallel jobs (default: as
# many as the machine has cores).

# bwk_build PRESET DIR [cmake options...]; an empty DIR is the preset's own.
bwk_build() {
  local preset=$1 dir=$2
  shift 2
  local top
  top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  local args=(-S "$top" --preset "$preset")
  [[ -n $dir ]] && args+=(-B "$dir")
  local configured
  if ! configured=$(cmake "${args[@]}" "$@" 2>&1); then
    printf '%s\n' "$configured" >&2
    return 1
  fi
  local jobs=${BWK_JOBS:-$(nproc 2>/dev/null || echo 2)}
  if [[ -n $dir ]]; then
    bwk_build_dir=$(cd "$dir" && pwd)
    cmake --build "$dir" -j "$jobs"
  else
    bwk_build_dir=$(cmake -DPRESET="$preset" -DSOURCE_DIR="$top" \
      -P "$top/cmake/preset_binary_dir.cmake") || return 1
    (cd "$top" && cmake --build --preset "$preset" -j "$jobs")
  fi
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  set -euo pipefail
  if (($# < 1)); then
    echo "usage: scripts/build.sh PRESET [DIR] [cmake options...]" >&2
    exit 2
  fi
  preset=$1
  shift
  dir=""
  if (($#)) && [[ $1 != -* ]]; then
    dir=$1
    shift
  fi
  bwk_build "$preset" "$dir" "$@"
fi
