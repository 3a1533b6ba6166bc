#!/usr/bin/env bash
# Paints the table through the game's renderer, off screen, into table.png:
# the screenshot the AppStream data points to on the web page. The deal is
# fixed; only the fonts of the machine change the picture.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$root/build/screenshot"
cmake -S "$root" -B "$build" -DPEGLOFT_TESTS=OFF -DPEGLOFT_BENCH=OFF >/dev/null
cmake --build "$build" --target pegloft_screenshot -j "${PEGLOFT_JOBS:-$(nproc 2>/dev/null || echo 2)}"
runtime="$(mktemp -d)"
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR="$runtime" "$build/tools/screenshot/pegloft_screenshot" "$here/table.png"
echo "Screenshot written to $here/table.png"
