#!/usr/bin/env bash
# run.sh [SECONDS]: builds the fuzzers with Clang in their own build folder
# and runs each for that long (default 60) from its seed corpus: hostsim_fuzz
# (console lines, seeds in fuzz/corpus), feed_requests_fuzz (the live feed's
# requests, seeds in fuzz/feed_corpus), then stats_api_fuzz (the game's Stats
# API stream, seeds in fuzz/stats_api_corpus, one envelope a line). Exits
# non-zero when a fuzzer finds a crash, a sanitizer report, a leak or a
# timeout; the input that did it is left in the build folder as crash-*,
# leak-* or timeout-* (rerun it with: build-fuzz/<fuzzer> FILE).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}

# The fuzz preset, in its folder build-fuzz or in BWK_FUZZ_BUILD.
"$top/scripts/setup.sh"
source "$top/scripts/build.sh"
bwk_build fuzz "${BWK_FUZZ_BUILD:-}"
build=$bwk_build_dir

# Every input loads the plugin, which writes its files: a memory-backed
# temporary folder makes that ten times faster when there is one.
if [[ -z ${TMPDIR:-} && -d /dev/shm && -w /dev/shm ]]; then
  export TMPDIR=/dev/shm
fi
export LSAN_OPTIONS=suppressions=$top/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}

# fuzz FUZZER SEEDS [MAX_LEN]: new inputs go to a corpus folder of the
# build, never into the seeds.
fuzz() {
  local fuzzer=$1 seeds=$2 max_len=${3:-4096}
  local corpus=$build/$fuzzer-corpus
  mkdir -p "$corpus"
  echo "fuzz: $fuzzer for $seconds s"
  "$build/$fuzzer" "$corpus" "$top/fuzz/$seeds" -max_total_time="$seconds" -max_len="$max_len" \
    -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$build/" -print_final_stats=1
}
fuzz hostsim_fuzz corpus
fuzz feed_requests_fuzz feed_corpus
# Room for a whole UpdateState of a 4v4 match and what follows it.
fuzz stats_api_fuzz stats_api_corpus 32768
