#!/usr/bin/env bash
# Builds the game server (installing what is missing) and starts it.
# Arguments go to pegloft-server (see --help), e.g. --listen 0.0.0.0:8766.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release \
  -DPEGLOFT_TESTS=OFF -DPEGLOFT_BENCH=OFF >/dev/null
cmake --build "$root/build/release" --target pegloft-server -j "$jobs"
exec "$root/build/release/server/pegloft-server" "$@"
