#!/usr/bin/env bash
# The Windows check: cross-builds the 64-bit Windows program and its unit tests with
# MinGW-w64 (warnings as errors), checks the exe's PE headers and imports, and runs the
# unit tests under Wine through CTest.
#
#   tests/windows/run.sh [BUILD_DIR [HOST_BUILD_DIR]]
#
# Defaults: build/windows and build/windows-host in the repository. Installs what it needs
# through scripts/setup.sh.
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath -m "${1:-$repo/build/windows}")
host_build=$(realpath -m "${2:-$repo/build/windows-host}")
prefix=$build/prefix   # libraries built or staged for the target
wine_prefix=$build/wine
toolchain=$repo/cmake/mingw-w64-x86_64.cmake
jobs=$(nproc)

step() { printf '\n== windows: %s\n' "$*"; }
fail() {
  printf 'windows: FAILED: %s\n' "$*" >&2
  exit 1
}

# --- packages -----------------------------------------------------------------------------
# MinGW-w64, Wine and the rest come with the test set-up; it also installs the page's npm
# packages, which the cross build's page build needs.
"$repo/scripts/setup.sh" test

export WINEPREFIX=$wine_prefix WINEARCH=win64 WINEDEBUG=-all
stop_wine() { wineserver -k 2>/dev/null || true; }
trap stop_wine EXIT

# --- host generator -----------------------------------------------------------------------
step "host generator"
cmake -S "$repo/tools/embed_assets" -B "$host_build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$host_build" -j"$jobs" --target embed_assets >/dev/null
host_embed=$host_build/embed_assets
[ -x "$host_embed" ] || fail "no host generator at $host_embed"

# --- target libraries ---------------------------------------------------------------------
# Debian has zlib for MinGW; GoogleTest is built here from Debian's sources, and fmt and
# nlohmann-json are Debian's headers, used header-only.
step "target libraries in $prefix"
if [ ! -f "$prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$build/deps/googletest" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=ON >/dev/null
  cmake --build "$build/deps/googletest" -j"$jobs" >/dev/null
  cmake --install "$build/deps/googletest" >/dev/null
fi
mkdir -p "$prefix/include" "$prefix/lib/cmake" "$prefix/share/cmake"
rm -rf "$prefix/include/fmt" "$prefix/include/nlohmann" "$prefix/lib/cmake/fmt" \
  "$prefix/share/cmake/nlohmann_json"
cp -r /usr/include/fmt /usr/include/nlohmann "$prefix/include/"
cp -r "$repo/tests/windows/cmake/fmt" "$prefix/lib/cmake/fmt"
cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/nlohmann_json"

# --- Wine -------------------------------------------------------------------------------
# A private prefix; without the warm-up CTest can hang on Wine's service processes.
step "Wine prefix $wine_prefix"
if [ ! -f "$wine_prefix/system.reg" ]; then
  mkdir -p "$wine_prefix"
  # No Mono or Gecko installers: nothing can be downloaded here.
  WINEDLLOVERRIDES="mscoree=;mshtml=" wineboot -i </dev/null >/dev/null 2>&1 ||
    fail "wineboot could not create $wine_prefix"
  wineserver -w
fi
# A persistent server; one may already run for this prefix.
wineserver -p 2>/dev/null || true
wine cmd /c exit </dev/null >/dev/null 2>&1 || fail "Wine does not start a program"

# --- cross build ------------------------------------------------------------------------
step "cross build in $build"
# CTest's emulator, as one program: this CMake passes a list emulator to test discovery
# as a single word.
emulator=$build/wine-exec
printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$repo/tests/windows/wine-exec.sh" "$wine_prefix" \
  >"$emulator"
chmod +x "$emulator"
cmake -S "$repo" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DTARNWICK_MINGW_PREFIX="$prefix" -DTARNWICK_HOST_EMBED_ASSETS="$host_embed" \
  -DTARNWICK_WERROR=ON \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" >/dev/null
cmake --build "$build" -j"$jobs"

# --- the exe's headers --------------------------------------------------------------------
step "PE headers and imports of tarnwick.exe"
exe=$build/tarnwick.exe
[ -f "$exe" ] || fail "no $exe"
headers=$(x86_64-w64-mingw32-objdump -p "$exe")
grep -Eq '^Magic[[:space:]]+020b[[:space:]]+\(PE32\+\)' <<<"$headers" || fail "not PE32+"
grep -Eq '^Subsystem[[:space:]]+00000002[[:space:]]+\(Windows GUI\)' <<<"$headers" ||
  fail "not a GUI-subsystem exe"
# System DLLs that the program may import; anything else would have to ship beside it.
system_dlls='^(kernel32|user32|gdi32|advapi32|ole32|oleaut32|shell32|shlwapi|comctl32|uxtheme|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$'
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
[ -n "$imports" ] || fail "no imports found"
while read -r dll; do
  grep -Eiq "$system_dlls" <<<"$dll" || fail "imports $dll, not a system DLL"
done <<<"$imports"
echo "imports: $(tr '\n' ' ' <<<"$imports")"

# --- unit tests under Wine ----------------------------------------------------------------
step "unit tests under Wine"
# Keeps the server started above, or starts it again if it has gone.
wineserver -p 2>/dev/null || true
wine cmd /c exit </dev/null >/dev/null 2>&1
# A test whose Wine process fails to start (seen once under load, with no output at all)
# gets two more tries; a real failure fails all three.
(cd "$build" && ctest -L unit -j"$jobs" --output-on-failure --timeout 300 \
  --repeat until-pass:3 </dev/null)

# --- the exe under Wine and Xvfb --------------------------------------------------------
step "tarnwick.exe under Wine and Xvfb"
# A fresh wineserver, so Wine's desktop process starts on the virtual display.
wineserver -k 2>/dev/null || true
wineserver -w
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  "$repo/tests/windows/exe_check.sh" "$build"

# --- console interrupt after an inherited Ctrl+C ignore ---------------------------------
step "console interrupt reaching a program started with Ctrl+C ignored"
# Wine gives a program a console only on a terminal: script(1) lends it one.
interrupt_out=$build/interrupt-check
code=0
script -qec "wine '$build/tests/windows/interrupt_probe.exe'" /dev/null </dev/null \
  >"$interrupt_out" 2>&1 || code=$?
# Wine's console writes spaces as cursor moves.
sed 's/\x1b\[[0-9]*C/ /g; s/\x1b\[[0-9;?]*[a-zA-Z]//g' "$interrupt_out" | tr -d '\r' |
  grep 'interrupt probe:' || true
[ "$code" -eq 0 ] || fail "the early interrupt handler did not end the program with exit code 2"

# --- the processor-time facility against a real load ------------------------------------
step "processor-time facility tracking a stress-ng load"
probe=$build/bench/usage_probe.exe
# Each reading against the host's own /proc/stat over the same second, so other work on
# the machine cannot fail the check; then with every processor the check may use kept busy.
quiet=$(python3 "$repo/tests/windows/readings_check.py" "$probe" 3) || fail "readings under Wine"
echo "as the machine runs: $quiet"
# The load lasts until the readings are done, however long Wine takes to start.
stress-ng --cpu "$jobs" --quiet &
stress=$!
trap 'kill "$stress" 2>/dev/null || true; stop_wine' EXIT
for _ in $(seq 300); do
  [ "$(pgrep -c -P "$stress" || true)" -ge "$jobs" ] && break
  sleep 0.1
done
# The share is of the whole machine, while the load runs only where this check may (a
# narrower cpuset or taskset): the lower bound shrinks with the part that is loaded.
machine=$(grep -c '^cpu[0-9]' /proc/stat)
minimum=$((80 * jobs / machine))
if [ "$jobs" -lt "$machine" ]; then
  echo "this check may use $jobs of the machine's $machine processors: each loaded reading" \
    "must be $minimum or more, not 80"
fi
loaded=$(python3 "$repo/tests/windows/readings_check.py" "$probe" 4 "$minimum") ||
  fail "readings under Wine with every processor this check may use busy"
echo "all processors it may use loaded: $loaded"
kill "$stress"
wait "$stress" || true

echo
echo "windows: all checks passed"
