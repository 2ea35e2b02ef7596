#!/usr/bin/env bash
# Installs what building and running Tarnwick need on Debian 12 (with `test`, also what
# its tests need): Debian packages with apt-get, the page's npm packages from the lockfile.
#   scripts/setup.sh [test]
set -euo pipefail
cd "$(dirname "$0")/.."

# Building and running the program.
packages=(
  build-essential cmake pkg-config git python3
  zlib1g-dev nlohmann-json3-dev libfmt-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev
  xvfb xauth libgl1-mesa-dri
)
# Testing: GoogleTest, the window and page tests, sanitizers and fuzzing, the layout
# check, the Windows cross build under Wine, the benchmarks' reference (mpstat).
test_packages=(
  libgtest-dev
  x11-utils x11-apps xdotool imagemagick openbox wmctrl dbus-x11 util-linux
  chromium
  clang libclang-rt-14-dev clang-format
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev googletest
  wine wine64 stress-ng sysstat
  python3-fonttools eot2ttf woff2 sfnt2woff-zopfli
)
if [ "${1:-}" = test ]; then packages+=("${test_packages[@]}"); fi

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ! command -v npm >/dev/null; then missing+=(nodejs npm); fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

if [ -f frontend/package-lock.json ]; then
  stamp=frontend/node_modules/.installed-lock
  if ! cmp -s frontend/package-lock.json "$stamp" 2>/dev/null; then
    echo "setup: npm ci in frontend"
    (cd frontend && npm ci --no-audit --no-fund --loglevel=error)
    cp frontend/package-lock.json "$stamp"
  fi
fi
