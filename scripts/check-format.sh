#!/usr/bin/env bash
# Fails when any C++ file the repository tracks differs from the repository's .clang-format style,
# and names each file and line that does. Fix with: clang-format-14 -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
format="${CLANG_FORMAT:-clang-format-14}"
command -v "$format" >/dev/null || { echo "check-format.sh: $format not found (scripts/install-deps.sh --ci)"; exit 1; }
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "check-format.sh: not a git checkout"; exit 1; }
mapfile -d '' files < <(git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
[ ${#files[@]} -gt 0 ] || { echo "check-format.sh: no C++ files found"; exit 1; }
if ! "$format" --dry-run --Werror "${files[@]}"; then
  echo "check-format.sh: the files above differ from .clang-format"
  exit 1
fi
echo "format: ${#files[@]} files as .clang-format says"
