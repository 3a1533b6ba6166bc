#!/usr/bin/env bash
# Builds the libFuzzer targets with clang++, replays the seed corpus, then
# fuzzes for a bounded time. Usage: fuzz/run.sh BUILD_DIR
# PEGLOFT_FUZZ_SECONDS sets the fuzzing time (default 45;
# with the build the stage takes about a minute).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build/fuzz}"
seconds="${PEGLOFT_FUZZ_SECONDS:-45}"

cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)"

# Fresh inputs go to a scratch folder; the checked-in corpus stays as it is.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

run() {
  local log="$build/$1.log"; shift
  if ! "$@" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzzing failed; the input that broke it is in $build/" >&2
    exit 1
  fi
  tail -n 1 "$log"
}

echo "== replaying the record corpus"
run replay "$build/fuzz_record" -runs=0 "$here/corpus"

echo "== fuzzing records for ${seconds}s"
run fuzz "$build/fuzz_record" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=16384 -dict="$here/record.dict" -artifact_prefix="$build/" "$scratch" "$here/corpus"
