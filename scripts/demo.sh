#!/usr/bin/env bash
# Builds only what the demo needs (hostsim and the plugin, in build-demo/) and
# plays the demo match through hostsim: the console, the nine stream files,
# the settings page and the picture of the last frame.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
source "$top/scripts/build.sh"
bwk_build demo ""
build=$bwk_build_dir
out="$top/demo-out"
rm -rf "$out"
mkdir -p "$out"
cd "$out"
"$build/hostsim" --root root --no-config "$top/examples/demo_match.txt"
echo
echo "picture of the last frame: $out/overlay.png"
