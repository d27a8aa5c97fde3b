#!/usr/bin/env bash
# package.sh windows|linux [DIR]: builds brawlkeeper, the plugin and the SDK
# library in Release (presets package-windows and package-linux, in their
# folders build-package-windows and build-package-linux, or in DIR; a DIR
# configured already is built as it is) and has CPack pack them for players:
#   dist/brawlkeeper-VERSION-windows-x64.zip
#   dist/brawlkeeper-VERSION-linux-x64.tar.gz
# Then it looks into the archive: the Windows files may import no DLL but
# Windows' own and the ones beside them; the Linux files may keep no library
# path but ones relative to themselves, and need no library but the system's
# C and C++ runtimes and the ones where they look. A failed look removes the
# archive. It prints the archive's path last.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: scripts/package.sh windows|linux [DIR]"
system=${1:?$usage}
dir=${2:-}
case "$system" in
  windows)
    "$top/scripts/setup.sh" --windows
    generator=ZIP
    ;;
  linux)
    "$top/scripts/setup.sh"
    generator=TGZ
    ;;
  *)
    echo "$usage" >&2
    exit 2
    ;;
esac
if [[ -n $dir && -f $dir/CMakeCache.txt ]]; then
  # A build folder of its own: built as it is configured, whatever its preset.
  dir=$(cd "$dir" && pwd)
  cmake --build "$dir" -j "${BWK_JOBS:-$(nproc 2>/dev/null || echo 2)}"
else
  source "$top/scripts/build.sh"
  bwk_build "package-$system" "$dir"
  dir=$bwk_build_dir
fi
grep -q "^set(CPACK_PACKAGE_FILE_NAME \"brawlkeeper-.*-$system-" "$dir/CPackConfig.cmake" || {
  echo "package: $dir is not a build for $system" >&2
  exit 2
}

# CPack works in the build folder; only the archive goes to dist/.
archive=$(cd "$dir" && cpack -G "$generator" --config CPackConfig.cmake |
  sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p')
if [[ -z $archive || ! -f $archive ]]; then
  echo "package: cpack made no archive in $dir" >&2
  exit 1
fi
mkdir -p "$top/dist"
mv -f "$archive" "$top/dist/"
archive="$top/dist/$(basename "$archive")"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
fail() {
  echo "package: $(basename "$archive"): $*" >&2
  rm -f "$archive"
  exit 1
}
if [[ $system == windows ]]; then
  unzip -q "$archive" -d "$unpacked"
  # Windows' own DLLs, which no download may carry: the system's C runtime,
  # kernel, sockets, shell and COM (the known folders' memory, the shell's
  # handlers of web addresses).
  system_dlls="kernel32.dll msvcrt.dll ws2_32.dll mswsock.dll shell32.dll user32.dll advapi32.dll"
  system_dlls+=" ole32.dll"
  while IFS= read -r -d '' file; do
    folder=$(dirname "$file")
    while read -r dll; do
      lower=${dll,,}
      [[ " $system_dlls " == *" $lower "* || $lower == api-ms-win-* ]] && continue
      [[ -f $folder/$dll ]] || fail "$(basename "$file") imports $dll, which is neither Windows' own nor in the download"
    done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
  done < <(find "$unpacked" -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0)
else
  tar -xzf "$archive" -C "$unpacked"
  while IFS= read -r -d '' file; do
    readelf -h "$file" >/dev/null 2>&1 || continue
    folder=$(dirname "$file")
    searched=()
    while read -r path; do
      IFS=: read -ra entries <<<"$path"
      for entry in "${entries[@]}"; do
        [[ $entry == '$ORIGIN' || $entry == '$ORIGIN/'* ]] ||
          fail "$(basename "$file") searches $entry for libraries: only paths relative to it may ship"
        searched+=("$folder${entry#'$ORIGIN'}")
      done
    done < <(readelf -d "$file" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]$/\2/p')
    # What a player's system has anyway: the C and C++ runtimes. The rest
    # must be found where the file itself looks.
    while read -r library; do
      [[ $library =~ ^(libc|libm|libstdc\+\+|libgcc_s|libpthread|libdl|ld-linux-x86-64)\.so ]] && continue
      found=""
      for place in "${searched[@]}"; do
        [[ -f $place/$library ]] && found=$place
      done
      [[ -n $found ]] ||
        fail "$(basename "$file") needs $library, which is neither the system's runtime nor where it looks"
    done < <(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
  done < <(find "$unpacked" -type f -print0)
fi
echo "$archive"
