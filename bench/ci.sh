#!/usr/bin/env bash
# ci.sh BUILD_DIR: runs each benchmark of an existing build once, briefly, so
# that they keep working. Their speed is not judged here, with one loose
# bound: a benchmark that throws (its operation did not do what it times)
# fails the run, and so does a program beside the game that uses more than
# twice its target against the bare reader's floor (ratio_to_receive_floor
# above 6, where the target is 3): a loop that spins or polls, not a busy
# machine, which slows both sides of that ratio alike.
set -euo pipefail
build=${1:?usage: ci.sh BUILD_DIR}
"$build/brawlkeeper_bench" --benchmark_min_time=0.01 \
  --benchmark_out="$build/bench-ci.json"
grep -q '"ratio_to_floor"' "$build/bench-ci.json"
python3 - "$build/bench-ci.json" <<'EOF'
import json, math, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
ratios = [run["ratio_to_receive_floor"] for run in runs if "ratio_to_receive_floor" in run]
if not ratios:
    sys.exit("stats_api_cpu reported no ratio_to_receive_floor")
for ratio in ratios:
    if not math.isfinite(ratio) or ratio <= 0 or ratio > 6:
        sys.exit(f"stats_api_cpu: ratio_to_receive_floor {ratio}, beyond twice its target of 3")
print(f"stats_api_cpu: ratio_to_receive_floor {ratios[0]:.2f} (brief pass; target 3)")
EOF
