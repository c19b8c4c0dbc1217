#!/usr/bin/env bash
# Installs what is missing, builds, and imports the bundled example case and workbook.
# Its arguments go to corvelimport, which runs in the caller's folder (so relative paths are the
# caller's); everything but corvelimport's own output goes to standard error.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
(
  cd "$root"
  bash scripts/install-deps.sh
  cmake --preset default >/dev/null
  cmake --build --preset default -j "$(nproc)" --target corvelimport extrabridge >/dev/null
) 1>&2
exec "$root/build/bin/corvelimport" "$@"
