#!/usr/bin/env bash
# Builds Pegloft (installing what is missing) and starts the game.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release \
  -DPEGLOFT_TESTS=OFF -DPEGLOFT_BENCH=OFF >/dev/null
cmake --build "$root/build/release" --target pegloft -j "$jobs"
exec "$root/build/release/src/app/pegloft" "$@"
