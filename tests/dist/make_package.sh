#!/usr/bin/env bash
# Builds the Debian packages of a build folder into OUT_DIR, as scripts/package.sh
# does. Usage: make_package.sh CPACK BUILD_DIR OUT_DIR
set -euo pipefail
cpack="$1" build="$2" out="$3"
rm -rf "$out"
mkdir -p "$out"
if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log" >&2
  exit 1
fi
debs=("$out"/*.deb)
[ -f "${debs[0]}" ] || { echo "FAIL: no .deb in $out" >&2; exit 1; }
ls -l "${debs[@]}"
