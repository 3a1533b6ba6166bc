#!/usr/bin/env bash
# Builds everything (installing what is missing) and runs every test: once
# normally, once under AddressSanitizer and UBSan, then the fuzz corpus.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
jobs="${PEGLOFT_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# Tests that draw use Qt's offscreen platform and a private runtime dir.
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$(mktemp -d)"
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT

run_suite() {
  local dir="$1"; shift
  cmake -S "$root" -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600)
}

echo "== formatting"
unformatted=$(cd "$root" && git ls-files '*.cpp' '*.h' | while read -r f; do
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || echo "$f"; done)
if [ -n "$unformatted" ]; then
  echo "Not formatted with clang-format:"; echo "$unformatted"; exit 1
fi

echo "== tests"
# The packaging tests run cpack in this tree, already built: without the
# switch cpack first walks every target again (seconds on a busy machine).
run_suite "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
echo "== tests under sanitizers"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug -DPEGLOFT_SANITIZE=ON -DPEGLOFT_BENCH=OFF
if [ -x "$root/fuzz/run.sh" ]; then
  echo "== fuzzing"
  "$root/fuzz/run.sh" "$root/build/fuzz"
fi
echo "All test stages passed."
