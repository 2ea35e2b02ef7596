#!/usr/bin/env bash
# Fails when a C++ source of the tree is not laid out as .clang-format says.
#   check_format.sh CLANG_FORMAT REPO BUILD_DIR
# Only our own sources: the committed ones, or outside a git checkout every one but what
# lies in build folders (generated) and node_modules (third-party).
set -euo pipefail
format=$1
build=$(realpath -m "$3")
cd "$2"
build=./$(realpath -m --relative-to=. "$build")
if [ ! -x "$format" ]; then
  echo "style: no clang-format ($format); scripts/setup.sh test installs it" >&2
  exit 1
fi

files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # A file deleted in the work tree is no longer a source.
  while IFS= read -r -d '' f; do
    [ -f "$f" ] && files+=("$f")
  done < <(git ls-files -z -- '*.cpp' '*.cc' '*.h' '*.hpp')
else
  while IFS= read -r -d '' f; do files+=("$f"); done < <(
    find . \( -path "$build" -o -path "./build*" -o -name node_modules \) -prune -o \
      -type f \( -name '*.cpp' -o -name '*.cc' -o -name '*.h' -o -name '*.hpp' \) -print0)
fi
[ ${#files[@]} -gt 0 ] || { echo "style: no C++ sources found" >&2; exit 1; }

"$format" --dry-run -Werror "${files[@]}"
echo "style: ${#files[@]} files as clang-format lays them out"
