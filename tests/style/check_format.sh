#!/usr/bin/env bash
# Fails when a C++ source of the tree is not laid out as .clang-format says.
#   check_format.sh CLANG_FORMAT REPO
# Only our own sources: generated files live in the ignored build folders, third-party
# code in the ignored node_modules.
set -euo pipefail
format=$1
cd "$2"
if [ ! -x "$format" ]; then
  echo "style: no clang-format ($format); scripts/setup.sh test installs it" >&2
  exit 1
fi

files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # Tracked files and new ones not yet added; a deleted file is no longer a source.
  while IFS= read -r -d '' f; do
    [ -f "$f" ] && files+=("$f")
  done < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.cc' '*.h' '*.hpp')
else
  while IFS= read -r -d '' f; do files+=("$f"); done < <(
    find . \( -name 'build*' -o -name node_modules -o -name .git \) -prune -o \
      -type f \( -name '*.cpp' -o -name '*.cc' -o -name '*.h' -o -name '*.hpp' \) -print0)
fi
[ ${#files[@]} -gt 0 ] || { echo "style: no C++ sources found" >&2; exit 1; }

"$format" --dry-run -Werror "${files[@]}"
echo "style: ${#files[@]} files as clang-format lays them out"
