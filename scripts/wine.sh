# wine.sh: the Wine setup of the scripts that run Windows programs here
# (test-windows.sh, package-smoke.sh), sourced by them. Headless: the
# programs are console programs and need no display.
#
# bwk_wine_start PREFIX PROGRAM: uses the Wine prefix PREFIX, made first when
# missing (PROGRAM names the script in what it prints), with one Wine server
# up for the whole run. bwk_wine_stop ends that server.
bwk_wine_start() {
  export WINEPREFIX=$1
  export WINEDEBUG=-all
  # No Mono or Gecko: nothing here needs them, and asking to install them
  # would open a dialog.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEARCH=win64
  unset DISPLAY
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "$2: creating the Wine prefix"
    wineboot --init >/dev/null 2>&1
  fi
  # One server for the whole run, so each program starts fast. Wine's own
  # services start with the first program of a session and stay; started
  # here, they do not hold on to the output pipe of whichever program came
  # first, which would keep a caller waiting for that program's end.
  # A server left up for this prefix (an earlier run stopped short) serves as well.
  wineserver --persistent 2>/dev/null || true
  wineboot </dev/null >/dev/null 2>&1
}

bwk_wine_stop() {
  wineserver --kill || true
}
