#!/usr/bin/env bash
# run.sh [benchmark options...]: builds brawlkeeper_bench in Release in its
# own build folder and runs every benchmark five times, printing the medians.
# Each line carries its floor (floor_ns), the median run (median_ns) and
# ratio_to_floor; add --benchmark_format=json for the same as JSON.
#
# The files go to a fresh folder under TMPDIR (else /tmp): set TMPDIR to
# measure on another file system.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

# The bench preset, in its folder build-bench or in BWK_BENCH_BUILD.
"$top/scripts/setup.sh"
source "$top/scripts/build.sh"
bwk_build bench "${BWK_BENCH_BUILD:-}"
build=$bwk_build_dir
"$build/brawlkeeper_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  "$@"
