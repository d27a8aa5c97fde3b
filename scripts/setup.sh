#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# With --windows it installs, instead, what the Windows build needs: the MinGW-w64
# cross compiler, Wine to run its programs and the GoogleTest sources to build for
# that target. Kept apart so the Linux commands never pull Wine. Both builds
# take the live feed's libraries from Boost's headers; the Linux tests drive
# the feed's page in a headless Chromium.
set -euo pipefail

options=()
lean=()
case "${1:-}" in
  "")
    packages=(cmake ninja-build g++ clang clang-format libclang-rt-14-dev binutils pkg-config util-linux
              libgtest-dev libgmock-dev libbenchmark-dev libcairo2-dev fonts-dejavu-core
              libboost1.81-dev)
    # Chromium's recommendations are a desktop's worth; headless needs none.
    lean=(chromium)
    ;;
  --windows)
    packages=(cmake ninja-build g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 googletest
              libboost1.81-dev)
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
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${options[@]}" "${missing[@]}"
}
install_missing "${options[@]}" -- "${packages[@]}"
install_missing --no-install-recommends -- "${lean[@]}"
