#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the host need.
# Quick when they are already there: apt is only asked when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libqt6opengl6-dev
  qt6-qpa-plugins libgl-dev qt6-charts-dev
  libpugixml-dev libxlsxwriter-dev libminizip-dev zlib1g-dev libsodium-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # The services read large lists through the client libraries of Qt's SQL drivers.
  libsqlite3-dev libpq-dev
  fonts-noto-cjk qt6-translations-l10n xvfb xauth poppler-utils
  # Printing embeds WenQuanYi: with Noto, Qt's PDF text layer gives radicals for common
  # ideographs (页 as ⻚), so a printed list could not be searched or copied.
  fonts-wqy-microhei
  postgresql
  # The services server: gRPC and protobuf, and openssl for the throw-away certificates.
  libgrpc++-dev protobuf-compiler-grpc libprotobuf-dev protobuf-compiler openssl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run this script as root (or install them with apt-get) and try again." >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
