#!/usr/bin/env bash
# Builds everything warning-free (warnings are errors) and runs the whole test suite.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$top/build}
shift || true
"$top/scripts/setup.sh"
"$top/scripts/build.sh" "$dir" -DBWK_WERROR=ON "$@"
ctest --test-dir "$dir" -j2 --output-on-failure --timeout 1200
