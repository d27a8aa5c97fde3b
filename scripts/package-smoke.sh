#!/usr/bin/env bash
# package-smoke.sh [linux] [windows]: makes the downloads (scripts/package.sh;
# both when none is named) and runs each once as a player would, against a
# stand-in for the game's Stats API (scripts/smoke_game.py) on 127.0.0.1:
#   linux    extracted into a fresh folder and run from another one: --version,
#            --switch-on-stats-api in a home of its own with the game's config
#            in a Proton prefix of Steam's, then a first run in its own root
#            under XDG_DATA_HOME, the live page moved to a free port from its
#            console
#   windows  unzipped into a fresh folder named with spaces and letters
#            outside ASCII, its "Switch on the Stats API.cmd" and then
#            --switch-on-stats-api run under Wine, with the game's config in
#            the Wine prefix's Documents folder, then the program run from
#            there with a saved config naming a free port for the page
# Each switch-on must leave the game's TAStatsAPI.ini (with comments, another
# section, a port of the stand-in's; CR LF and a byte-order mark on Windows)
# as expected byte for byte, its first copy beside it, and change nothing the
# second time. Each run then reads the game's port from that file, and must
# connect, count the game's blue goal, write the stream files, serve the page
# with the board, take a line that the same download's `brawlkeeper --send`
# sends it, and end with status 0 at the end of its input, saving its
# settings. The Wine prefix is the package build's own
# (build-package-windows/wineprefix), or BWK_SMOKE_WINEPREFIX.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
systems=("$@")
((${#systems[@]})) || systems=(linux windows)
for system in "${systems[@]}"; do
  [[ $system == linux || $system == windows ]] || {
    echo "usage: scripts/package-smoke.sh [linux] [windows]" >&2
    exit 2
  }
done
version=$(sed -n 's/^project(Brawlkeeper VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")

work=$(mktemp -d)
started=()
wine_started=""
# The game's config made in the Wine prefix's Documents folder, removed at
# the end; a Documents folder that was a link (into the home of the user
# running this) is a link again then.
wine_game_config=""
wine_documents_link=""
cleanup() {
  local pid
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [[ -n $wine_game_config ]]; then
    rm -rf "$wine_game_config"
    if [[ -n $wine_documents_link ]]; then
      rmdir "$wine_documents/My Games" "$wine_documents" 2>/dev/null || true
      [[ -e $wine_documents ]] || ln -s "$wine_documents_link" "$wine_documents"
    fi
  fi
  [[ -z $wine_started ]] || bwk_wine_stop
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "package-smoke: $*" >&2
  local log
  for log in "$work"/*.log; do
    [[ -f $log ]] || continue
    echo "--- $(basename "$log")" >&2
    cat "$log" >&2
  done
  exit 1
}

# wait_for SECONDS WHAT COMMAND...: until COMMAND succeeds, or fails the run;
# at once when the program under test ($running, when set) has ended.
running=""
wait_for() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "$what: not within ${seconds} s"
    [[ -z $running ]] || kill -0 "$running" 2>/dev/null || fail "$what: the program ended first"
    sleep 0.2
  done
}

file_holds() { [[ -f $1 && $(<"$1") == "$2" ]]; }
# An HTTP GET of 127.0.0.1, its body on standard output.
page() {
  python3 -c 'import sys, urllib.request
print(urllib.request.urlopen(sys.argv[1], timeout=2).read().decode())' "$1"
}
page_holds() { page "$1" | grep -q -- "$2"; }

# run_once NAME FOLDER ROOT PROGRAM...: runs the program of a download in
# FOLDER, its console fed from here, and checks what it counted, wrote and
# serves on $feed_port and that a line sent by ${send_program[@]} --send
# runs, then ends its input.
run_once() {
  local name=$1 folder=$2 root=$3
  shift 3
  local console="$work/$name.console" log="$work/$name.log"
  mkfifo "$console"
  (cd "$folder" && exec "$@" <"$console" >"$log" 2>&1) &
  local pid=$!
  started+=($pid)
  running=$pid
  exec 3>"$console"
  [[ -z ${console_line:-} ]] || echo "$console_line" >&3

  local stream="$root/data/Brawlkeeper"
  wait_for 30 "$name: the goal counted in blueGoals.txt" file_holds "$stream/blueGoals.txt" 1
  file_holds "$stream/bluePoints.txt" 5 || fail "$name: bluePoints.txt is not 5"
  wait_for 10 "$name: the game's clock in time.txt" file_holds "$stream/time.txt" 4:01
  wait_for 10 "$name: the live page on port $feed_port" page_holds "http://127.0.0.1:$feed_port/" "<html"
  page_holds "http://127.0.0.1:$feed_port/state.json" '"blue":{[^}]*"goals":1,' ||
    fail "$name: the page's board has no blue goal: $(page "http://127.0.0.1:$feed_port/state.json")"
  grep -q "stats api: connected to $game" "$log" || fail "$name: it never said it connected"
  # Found where the page serves now, from another folder, input left alone.
  local sent=0
  (cd "$work" && "${send_program[@]}" --send bwk_add orange goals 1 \
    >"$work/$name-send.log" 2>&1 </dev/null) || sent=$?
  ((sent == 0)) || fail "$name: --send ended with status $sent"
  file_holds "$stream/orangeGoals.txt" 1 || fail "$name: the line --send sent did not run"

  exec 3>&-
  running=""
  local waited=0
  while kill -0 "$pid" 2>/dev/null && ((waited < 50)); do
    sleep 0.2
    waited=$((waited + 1))
  done
  kill -0 "$pid" 2>/dev/null && fail "$name: still running 10 s after the end of its input"
  local status=0
  wait "$pid" || status=$?
  ((status == 0)) || fail "$name: ended with status $status"
  grep -q "^bwk_feed_port \"$feed_port\"" "$root/cfg/config.cfg" ||
    fail "$name: the settings were not saved"
  echo "package-smoke: $name: counted, wrote the stream files, served the page, took a line sent"
}

# switch_on NAME CONFIG BEFORE AFTER COMMAND...: COMMAND switches the Stats
# API on in CONFIG/TAStatsAPI.ini, which holds the bytes BEFORE, and must leave
# AFTER there and BEFORE in its first copy; run again, it changes nothing.
switch_on() {
  local name=$1 config=$2 before=$3 after=$4
  shift 4
  local ini="$config/TAStatsAPI.ini" log="$work/$name-switch-on.log"
  printf '%s' "$before" >"$ini"
  "$@" </dev/null >"$log" 2>&1 || fail "$name: switching the Stats API on ended with status $?"
  grep -q "restart the game: it reads this file only when it starts" "$log" ||
    fail "$name: switching the Stats API on said: $(cat "$log")"
  cmp -s "$ini" <(printf '%s' "$after") ||
    fail "$name: TAStatsAPI.ini after switching on: $(od -c "$ini" | head -20)"
  cmp -s "$config/TAStatsAPI.ini.before-brawlkeeper" <(printf '%s' "$before") ||
    fail "$name: TAStatsAPI.ini.before-brawlkeeper is not the file as it was"
  "$@" </dev/null >"$log" 2>&1 || fail "$name: switching on again ended with status $?"
  grep -q "is on already in .*; nothing changed" "$log" ||
    fail "$name: switching on again said: $(cat "$log")"
  cmp -s "$ini" <(printf '%s' "$after") || fail "$name: switching on again changed the file"
  echo "package-smoke: $name: switched the game's Stats API on, and left it so"
}

# smoke_linux ARCHIVE
smoke_linux() {
  local archive=$1
  mkdir "$work/linux" "$work/elsewhere"
  tar -xzf "$archive" -C "$work/linux"
  local program="$work/linux/brawlkeeper-$version-linux-x64/bin/brawlkeeper"
  local said
  said=$(cd "$work/elsewhere" && "$program" --version)
  [[ $said == "brawlkeeper $version" ]] || fail "linux: --version says '$said'"
  local home="$work/linux-home"
  local config="$home/.steam/steam/steamapps/compatdata/252950/pfx/drive_c/users/steamuser"
  config+="/Documents/My Games/The Game/TAGame/Config"
  mkdir -p "$config"
  local section='[TAGame.MatchStatsExporter_TA]' before after
  printf -v before '; by hand\n[Other.Section]\nKey=Value\n\n%s\nPacketSendRate=0\nPort=%s\n' \
    "$section" "$game_port"
  printf -v after '; by hand\n[Other.Section]\nKey=Value\n\n%s\nPacketSendRate=30\nPort=%s\n' \
    "$section" "$game_port"
  switch_on linux "$config" "$before" "$after" env HOME="$home" "$program" --switch-on-stats-api
  feed_port=$(python3 "$top/scripts/smoke_game.py" --port)
  console_line="bwk_feed_port $feed_port"
  # Its own root, where a user has one; the game's port from the game's
  # config, and no browser for the first run's control page.
  send_program=(env HOME="$home" XDG_DATA_HOME="$work/linux-data" "$program")
  HOME="$home" XDG_DATA_HOME="$work/linux-data" run_once linux "$work/elsewhere" \
    "$work/linux-data/brawlkeeper" "$program" --no-browser
  grep -q "reading the game's Stats API at $game (from .*/TAStatsAPI.ini)" "$work/linux.log" ||
    fail "linux: the game's port was not read from TAStatsAPI.ini"
}

# smoke_windows ARCHIVE
smoke_windows() {
  local archive=$1
  local folder="$work/Brawl Night Ünïcødé"
  mkdir -p "$folder"
  unzip -q "$archive" -d "$folder"
  local download="$folder/brawlkeeper-$version-windows-x64"
  source "$top/scripts/wine.sh"
  wine_started=yes
  bwk_wine_start "${BWK_SMOKE_WINEPREFIX:-$top/build-package-windows/wineprefix}" package-smoke
  [[ -f "$download/Switch on the Stats API.cmd" ]] || fail "windows: no Switch on the Stats API.cmd"

  # The Documents folder the system names, in the prefix: a real folder
  # there for the time of the test, never the home a link of Wine's leads to.
  wine_documents=$(winepath -u "$(wine cmd /c 'echo %USERPROFILE%' </dev/null | tr -d '\r')")
  wine_documents="${wine_documents%/}/Documents"
  if [[ -L $wine_documents ]]; then
    wine_documents_link=$(readlink "$wine_documents")
    rm "$wine_documents"
  fi
  local config="$wine_documents/My Games/Brawl Smoke Test/TAGame/Config"
  wine_game_config="$wine_documents/My Games/Brawl Smoke Test"
  mkdir -p "$config"
  local mark=$'\xEF\xBB\xBF' section='[TAGame.MatchStatsExporter_TA]'
  local before after
  printf -v before '%s; by hand\r\n[Other.Section]\r\nKey=Value\r\n\r\n%s\r\n; the port\r\nPort=%s\r\n' \
    "$mark" "$section" "$game_port"
  printf -v after '%s; by hand\r\n[Other.Section]\r\nKey=Value\r\n\r\n%s\r\n; the port\r\nPort=%s\r\nPacketSendRate=30\r\n' \
    "$mark" "$section" "$game_port"
  # The double-click's way first: the script, its key given by the end of its input.
  (cd "$download" && switch_on windows "$config" "$before" "$after" \
    wine cmd /c "Switch on the Stats API.cmd")
  rm "$config/TAStatsAPI.ini.before-brawlkeeper"
  switch_on windows "$config" "$before" "$after" wine "$download/brawlkeeper.exe" --switch-on-stats-api

  local root="$folder/root"
  feed_port=$(python3 "$top/scripts/smoke_game.py" --port)
  mkdir -p "$root/cfg"
  printf 'bwk_enable "1"\nbwk_feed_port "%s"\n' "$feed_port" >"$root/cfg/config.cfg"
  console_line=""
  send_program=(wine "$download/brawlkeeper.exe" --root "$(winepath -w "$root")")
  run_once windows "$download" "$root" wine "$download/brawlkeeper.exe" \
    --root "$(winepath -w "$root")"
  grep -q "reading the game's Stats API at $game (from .*/TAStatsAPI.ini)" "$work/windows.log" ||
    fail "windows: the game's port was not read from TAStatsAPI.ini"
}

# Each package.sh installs what its system needs first, Python 3 included.
archives=()
for system in "${systems[@]}"; do
  "$top/scripts/package.sh" "$system"
  case "$system" in
    linux) archives+=("$top/dist/brawlkeeper-$version-linux-x64.tar.gz") ;;
    windows) archives+=("$top/dist/brawlkeeper-$version-windows-x64.zip") ;;
  esac
done

python3 "$top/scripts/smoke_game.py" >"$work/game.port" 2>"$work/game.log" &
started+=($!)
wait_for 10 "the stand-in game's port" test -s "$work/game.port"
game_port=$(head -n1 "$work/game.port")
game=tcp://127.0.0.1:$game_port

for i in "${!systems[@]}"; do
  echo "package-smoke: ${systems[i]}: ${archives[i]##*/}"
  "smoke_${systems[i]}" "${archives[i]}"
done
