#!/usr/bin/env bash
# Rebuilds the image generators and rewrites every image in this folder.
# The output is deterministic: the same Qt version gives the same bytes.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="$root/build/cardart"
cmake -S "$root" -B "$build" -DPEGLOFT_TESTS=OFF -DPEGLOFT_BENCH=OFF >/dev/null
cmake --build "$build" --target pegloft_cardart pegloft_pictureart -j "$(nproc 2>/dev/null || echo 2)"
"$build/tools/cardart/pegloft_cardart" "$here"
"$build/tools/pictureart/pegloft_pictureart" "$here"
echo "Card faces, icon and campaign pictures written to $here"
