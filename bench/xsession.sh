# Sourced by the window benchmarks: a scratch folder, a private Xvfb whose processes are
# ended on exit, the environment WebKit needs there, and `tree PID`.
# Expects $name (for messages); leaves $work, $pids and DISPLAY set.

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "$name: Xvfb did not report a display" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
export HOME="$work" XDG_RUNTIME_DIR="$work"

# The program and every process below it.
tree() {
  local all=("$1") i=0
  while [ $i -lt ${#all[@]} ]; do
    for child in $(cat /proc/"${all[$i]}"/task/*/children 2>/dev/null); do all+=("$child"); done
    i=$((i + 1))
  done
  echo "${all[@]}"
}
