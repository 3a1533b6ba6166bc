#!/usr/bin/env bash
# Installs the Debian 12 packages Pegloft builds and tests with, when missing.
# As root it runs apt-get; otherwise it prints the exact line to run.
# Given package names, it sees to those instead (scripts/package.sh names
# what a release build needs).
set -euo pipefail

packages=(g++ cmake make pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev libsqlite3-dev
  libhiredis-dev libpq-dev redis-server postgresql haproxy
  qt6-base-dev libgl-dev
  clang libclang-rt-14-dev clang-format
  libboost-dev chromium
  scdoc desktop-file-utils appstream man-db dpkg-dev file systemd
  xvfb dbus at-spi2-core python3-pyatspi)

[ $# -gt 0 ] && packages=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

line="apt-get install -y ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
else
  echo "Pegloft needs these Debian packages. Run as root:" >&2
  echo "  apt-get update && $line" >&2
  exit 1
fi
