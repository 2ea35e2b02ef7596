#!/usr/bin/env bash
# exe_check.sh BUILD_DIR: tarnwick.exe under Wine on the X display in $DISPLAY. Checks the
# browser-emulation value, the client area's size and place, that the control takes the
# handler of its navigation events, and that with no browser engine (as under Wine here)
# the program logs "no document" and ends with exit code 0 instead of hanging or crashing.
set -euo pipefail
build=$1
key='HKCU\Software\Microsoft\Internet Explorer\Main\FeatureControl\FEATURE_BROWSER_EMULATION'
out=$build/exe-check
mkdir -p "$out"
fail() {
  printf 'windows: FAILED: %s\n' "$*" >&2
  exit 1
}

# The value must come from this start.
wine reg delete "$key" /v tarnwick.exe /f </dev/null >/dev/null 2>&1 || true
read -r want_x want_y want_w want_h < <(wine "$build/tests/windows/placement_probe.exe" </dev/null | tr -d '\r')

wine "$build/tarnwick.exe" </dev/null >"$out/stdout" 2>"$out/stderr" &
exe=$!
# Wine may start slowly on a loaded machine, and may map the X window first with the
# whole frame's size and place before it settles on the client area: the last geometry
# seen counts, and the deadline only ends a wait that would hang.
geometry=
deadline=$((SECONDS + 60))
while [ $SECONDS -lt $deadline ]; do
  if info=$(xwininfo -name Tarnwick 2>/dev/null) && grep -q 'Map State: IsViewable' <<<"$info"; then
    geometry=$(awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                    /^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print x, y, w, h}' <<<"$info")
    [ "$geometry" = "$want_x $want_y $want_w $want_h" ] && break
  fi
  kill -0 "$exe" 2>/dev/null || break
  sleep 0.1
done
[ -n "$geometry" ] || fail "no window titled Tarnwick was shown"
echo "client area: $geometry (want $want_x $want_y $want_w $want_h)"
[ "$geometry" = "$want_x $want_y $want_w $want_h" ] ||
  fail "client area $geometry, want $want_x $want_y $want_w $want_h"

value=$(wine reg query "$key" /v tarnwick.exe </dev/null | tr -d '\r' | awk '$1 == "tarnwick.exe" {print $2, $3}')
echo "registry: $value"
[ "$value" = "REG_DWORD 0x2af8" ] || fail "browser-emulation value is \"$value\", want REG_DWORD 0x2af8"

# No browser engine here: a logged start-up error after the control's 10 s time-out, exit 0.
deadline=$((SECONDS + 90))
while [ $SECONDS -lt $deadline ] && kill -0 "$exe" 2>/dev/null; do sleep 0.5; done
if kill -0 "$exe" 2>/dev/null; then
  kill "$exe" 2>/dev/null || true
  fail "tarnwick.exe still runs after 90 s (want the no-document start-up error)"
fi
code=0
wait "$exe" || code=$?
cat "$out/stdout"
[ "$code" -eq 0 ] || fail "tarnwick.exe ended with exit code $code"
grep -q 'level=error msg="\[App\] the browser control has no document' "$out/stdout" ||
  fail "no \"no document\" error line on standard output"
# The control took the shell's handler of its navigation events.
if grep -q "cannot hear the browser control's navigation" "$out/stdout"; then
  fail "the browser control's events are not connected"
fi
echo "exe check passed"
