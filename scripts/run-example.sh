#!/usr/bin/env bash
# Installs what is missing, builds, and imports the bundled example case and workbook.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target corvelimport extrabridge >/dev/null
exec build/bin/corvelimport "$@"
