#!/usr/bin/env bash
# Builds the Debian packages pegloft and pegloft-server (installing what is
# missing) into build/package/: a release build, then `cpack -G DEB` with
# dependencies from dpkg-shlibdeps.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# A release build needs the compiler, the libraries and the packaging tools,
# not what only the tests use.
"$root/scripts/deps.sh" g++ cmake make pkg-config libssl-dev libsqlite3-dev libboost-dev \
  libhiredis-dev libpq-dev \
  qt6-base-dev libgl-dev scdoc dpkg-dev file
jobs="${PEGLOFT_JOBS:-$(nproc 2>/dev/null || echo 2)}"
build="$root/build/package"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DPEGLOFT_TESTS=OFF -DPEGLOFT_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"
(cd "$build" && cpack -G DEB)
echo "Install the game with: apt-get install $(ls "$build"/pegloft_*.deb)"
echo "and the server with:   apt-get install $(ls "$build"/pegloft-server_*.deb)"
