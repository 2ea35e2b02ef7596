#!/usr/bin/env bash
# Runs every fuzz target for a bounded time over a scratch copy of its seed corpus.
#   tests/fuzz/run.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=$1
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for corpus in "$here"/corpus/*/; do
  name=$(basename "$corpus")
  cp -r "$corpus" "$scratch/$name"
  echo "fuzz: $name for ${seconds}s"
  if ! "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -print_final_stats=0 \
      -artifact_prefix="$scratch/$name-" "$scratch/$name" >"$scratch/$name.log" 2>&1; then
    echo "fuzz: $name FAILED"; tail -40 "$scratch/$name.log"; status=1
    cp "$scratch/$name"-* "$here/" 2>/dev/null || true
  fi
done
exit $status
