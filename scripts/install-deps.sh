#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing corvelint need, when they are missing.
# Everything it and apt print goes to standard error, so that a script that calls it can print
# clean output of its own (scripts/run-example.sh --json prints JSON and nothing else).
set -euo pipefail
exec 1>&2
packages=(build-essential cmake pkg-config libzip-dev libdeflate-dev libpugixml-dev nlohmann-json3-dev libgtest-dev
          libbenchmark-dev libxlsxwriter-dev)
for extra in "$@"; do
  case "$extra" in
    --bench) packages+=(python3 python3-openpyxl xlsx2csv time) ;;
    # The fuzz targets (tests/fuzz/run.sh): clang and its runtime libraries (libFuzzer, sanitizers).
    --fuzz) packages+=(clang libclang-rt-14-dev) ;;
    # The checks of .ci/run: the clang build with warnings as errors and the formatting check.
    --ci) packages+=(clang clang-format-14 git) ;;
    *) echo "install-deps.sh: unknown option $extra (known: --bench, --fuzz, --ci)"; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
# As root apt-get runs directly; otherwise through sudo, which must then exist.
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "install-deps.sh: not root and no sudo: install these packages as root: ${missing[*]}"
    exit 1
  fi
  as_root=(sudo)
fi
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
