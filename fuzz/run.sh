#!/usr/bin/env bash
# Builds the libFuzzer targets with clang++, replays each target's seed corpus,
# then fuzzes each for a bounded time. Usage: fuzz/run.sh BUILD_DIR
# PEGLOFT_FUZZ_SECONDS is the fuzzing time shared by all targets (default 60).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build/fuzz}"
total="${PEGLOFT_FUZZ_SECONDS:-60}"

cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${PEGLOFT_JOBS:-$(nproc 2>/dev/null || echo 2)}"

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

names=()
for src in "$here"/fuzz_*.cpp; do
  n="$(basename "$src" .cpp)"; names+=("${n#fuzz_}")
done
seconds=$(( total / ${#names[@]} )); [ "$seconds" -lt 10 ] && seconds=10

for name in "${names[@]}"; do
  corpus="$here/corpus/$name"; mkdir -p "$scratch/$name"
  dict=(); [ -f "$here/$name.dict" ] && dict=(-dict="$here/$name.dict")
  echo "== $name: replaying the corpus, then fuzzing for ${seconds}s"
  run "$name-replay" "$build/fuzz_$name" -runs=0 "$corpus"
  run "$name-fuzz" "$build/fuzz_$name" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=16384 "${dict[@]}" -artifact_prefix="$build/$name-" \
    "$scratch/$name" "$corpus"
done
