#!/usr/bin/env bash
# Builds everything and plays the demo match through hostsim: the console,
# the nine stream files, the settings page and the picture of the last frame.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
out="$top/demo-out"
rm -rf "$out"
mkdir -p "$out"
cd "$out"
"$top/build/hostsim" --root root --no-config "$top/examples/demo_match.txt"
echo
echo "picture of the last frame: $out/overlay.png"
