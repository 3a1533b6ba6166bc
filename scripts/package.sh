#!/usr/bin/env bash
# Builds the Debian package (installing what is missing) into build/package/:
# a release build, then `cpack -G DEB` with dependencies from dpkg-shlibdeps.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
jobs="${PEGLOFT_JOBS:-$(nproc 2>/dev/null || echo 2)}"
build="$root/build/package"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DPEGLOFT_TESTS=OFF -DPEGLOFT_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"
(cd "$build" && cpack -G DEB)
echo "Install it with: apt-get install $(ls "$build"/pegloft_*.deb)"
