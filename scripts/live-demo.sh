#!/usr/bin/env bash
# live-demo.sh [PORT] [SECONDS]: plays the demo match through hostsim at a
# watchable pace (SECONDS after each game line, default 1.5) with the live
# feed on 127.0.0.1:PORT (default 8950), and prints the page's address to
# open in a browser or add as a browser source. The feed stays up after the
# match until Ctrl-C. The run's folders are in demo-out/live; nothing is
# saved between runs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
port=${1:-8950}
pace=${2:-1.5}
"$top/scripts/setup.sh"
source "$top/scripts/build.sh"
bwk_build demo ""
build=$bwk_build_dir
out="$top/demo-out/live"
rm -rf "$out"
mkdir -p "$out"
cd "$out"

echo "live demo: the scoreboard page is at http://127.0.0.1:$port/ (400x300); Ctrl-C ends it"
{
  echo "bwk_feed_port $port"
  while IFS= read -r line; do
    case "$line" in
      "" | "#"* | sim_frame* | sim_files | sim_settings) continue ;;
    esac
    echo "$line"
    case "$line" in
      sim_stat* | sim_clock* | bwk_*) sleep "$pace" ;;
    esac
  done <"$top/examples/demo_match.txt"
  # The match is over; the feed serves its last state until Ctrl-C.
  while sleep 3600; do :; done
} | "$build/hostsim" --root root --no-config
