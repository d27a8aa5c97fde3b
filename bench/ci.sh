#!/usr/bin/env bash
# ci.sh BUILD_DIR: runs each benchmark of an existing build once, briefly, so
# that they keep working. Their speed is not judged here; a benchmark that
# throws (its operation did not do what it times) fails the run.
set -euo pipefail
build=${1:?usage: ci.sh BUILD_DIR}
"$build/brawlkeeper_bench" --benchmark_min_time=0.01 \
  --benchmark_out="$build/bench-ci.json"
grep -q '"ratio_to_floor"' "$build/bench-ci.json"
