#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing corvelint need, when they are missing.
set -euo pipefail
packages=(build-essential cmake pkg-config libzip-dev libpugixml-dev nlohmann-json3-dev libgtest-dev
          libbenchmark-dev libxlsxwriter-dev)
if [ "${1:-}" = "--bench" ]; then packages+=(python3 python3-openpyxl time); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
