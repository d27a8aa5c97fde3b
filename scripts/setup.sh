#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# With --windows it installs, instead, what the Windows build needs: the MinGW-w64
# cross compiler, Wine to run its programs and the GoogleTest sources to build for
# that target. Kept apart so the Linux commands never pull Wine. Both builds
# take the live feed's and the Stats API's libraries from Boost's headers;
# the Linux tests drive the feed's page in a headless Chromium. The downloads'
# smoke test (scripts/package-smoke.sh) plays the game with Python 3.
set -euo pipefail

options=()
lean=()
case "${1:-}" in
  "")
    packages=(cmake ninja-build g++ clang clang-format libclang-rt-14-dev binutils pkg-config util-linux
              libgtest-dev libgmock-dev libbenchmark-dev libcairo2-dev fonts-dejavu-core
              libboost1.81-dev python3)
    # Chromium's recommendations are a desktop's worth; headless needs none.
    lean=(chromium)
    ;;
  --windows)
    packages=(cmake ninja-build g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 googletest
              libboost1.81-dev unzip python3)
    # Wine's recommendations are a desktop's worth of fonts and libraries; its
    # console programs need none of them.
    options=(--no-install-recommends)
    ;;
  *)
    echo "usage: scripts/setup.sh [--windows]" >&2
    exit 2
    ;;
esac
# install_missing OPTIONS... -- PACKAGES...
install_missing() {
  local options=() missing=() package
  while [[ $1 != -- ]]; do options+=("$1"); shift; done
  shift
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  echo "setup: installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  # The package tools' own words go to a log, shown only when they fail.
  local log
  log=$(mktemp "${TMPDIR:-/tmp}/bwk-setup.XXXXXX.log")
  if ! { $sudo apt-get update &&
         DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${options[@]}" "${missing[@]}"; } \
       >"$log" 2>&1; then
    cat "$log" >&2
    echo "setup: installing ${missing[*]} failed (the log above is in $log)" >&2
    return 1
  fi
  rm -f "$log"
}
install_missing "${options[@]}" -- "${packages[@]}"
install_missing --no-install-recommends -- "${lean[@]}"
