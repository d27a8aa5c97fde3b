#!/usr/bin/env bash
# run.sh [SECONDS]: builds the fuzzers with Clang in their own build folder
# and runs each for that long (default 60) from its seed corpus: hostsim_fuzz
# (console lines, seeds in fuzz/corpus), feed_requests_fuzz (the live feed's
# requests, seeds in fuzz/feed_corpus), then stats_api_fuzz (the game's Stats
# API stream, seeds in fuzz/stats_api_corpus, one envelope a line, and one
# made here past the envelope's limit), each with its dictionary
# (fuzz/FUZZER.dict) and inputs up to its length limit from the start. Exits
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

# An envelope one byte over the reader's limit, a 4v4 UpdateState padded to
# that size, then the same UpdateState whole: too big a seed to commit, so it
# is made here from the committed one.
big_seeds=$build/stats_api_big_seeds
mkdir -p "$big_seeds"
(
  export LC_ALL=C
  update_state=$(head -n 1 "$top/fuzz/stats_api_corpus/update_state_4v4.txt")
  prefix='{"Event":"UpdateState","Data":"{'
  padding_field='\"Padding\":\"'
  size=$((1024 * 1024 + 1))
  padding=$((size - ${#update_state} - ${#padding_field} - 3))
  {
    printf '%s%s' "$prefix" "$padding_field"
    head -c "$padding" /dev/zero | tr '\0' x
    printf '\\",%s\n%s\n' "${update_state#"$prefix"}" "$update_state"
  } >"$big_seeds/over_the_limit.txt"
  if [[ $(head -n 1 "$big_seeds/over_the_limit.txt" | wc -c) -ne $((size + 1)) ]]; then
    echo "fuzz/run.sh: the padded UpdateState is not $size bytes" >&2
    exit 1
  fi
)

# fuzz FUZZER MAX_LEN SEEDS...: with its dictionary, fuzz/FUZZER.dict, and
# inputs up to MAX_LEN from the start (libFuzzer would otherwise grow its
# limit slowly from the longest seed). New inputs go to a corpus folder of
# the build, never into the seeds.
fuzz() {
  local fuzzer=$1 max_len=$2
  shift 2
  local corpus=$build/$fuzzer-corpus
  mkdir -p "$corpus"
  echo "fuzz: $fuzzer for $seconds s"
  "$build/$fuzzer" "$corpus" "$@" -dict="$top/fuzz/$fuzzer.dict" -max_total_time="$seconds" \
    -max_len="$max_len" -len_control=0 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/" -print_final_stats=1
}
# Room for long labels over many lines.
fuzz hostsim_fuzz 8192 "$top/fuzz/corpus"
# Room for a request past both of the feed's limits, its head's and its body's.
fuzz feed_requests_fuzz 20480 "$top/fuzz/feed_corpus"
# Room for an envelope past the reader's limit and a 4v4 UpdateState after it.
fuzz stats_api_fuzz $((1024 * 1024 + 64 * 1024)) "$top/fuzz/stats_api_corpus" "$big_seeds"
