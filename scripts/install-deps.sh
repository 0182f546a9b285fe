#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Idempotent: when all
# packages are present it only checks and returns.
set -euo pipefail

PKGS=(
  build-essential clang cmake ninja-build ccache pkg-config lld
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libgl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsqlite3-dev sqlite3 libpq-dev libssl-dev libicu-dev
  postgresql postgresql-client perl
  fonts-noto-cjk qt6-translations-l10n libxlsxwriter-dev xvfb xauth
  libzip-dev libfreexl-dev libpcsclite-dev pcscd vsmartcard-vpcd
  libzint-dev libcups2-dev cups-ipp-utils zbar-tools poppler-utils dbus fonts-dejavu-core
  qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev openssl
)

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
