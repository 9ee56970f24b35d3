#!/usr/bin/env bash
# Runs every fuzz target of the fuzz build (clang, libFuzzer, instrumented libraries) for SECONDS
# each (default 60) on a working copy of its seed corpus, and prints each target's coverage.
# Stops with an error when a target finds a crash, a leak, a time-out or an out-of-memory input;
# the input is kept as build/fuzz/work/<target>-crash-... (or leak-, timeout-, oom-).
#   tools/fuzz.sh [SECONDS] [TARGET...]   (SECONDS 0: replay the corpus once)
# New inputs that reach further stay in build/fuzz/work/<target>/; fuzz/corpus/ is left alone.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
# 0 seconds replays the corpus once (every input run, nothing new tried): a repeatable check.
if [ "$seconds" = 0 ]; then limit=(-runs=0); else limit=(-max_total_time="$seconds"); fi
build=build/fuzz
if [ ! -f "$build/build.ninja" ]; then
  cmake --preset fuzz
fi
cmake --build "$build" -j"${JOBS:-4}"
work="$build/work"
mkdir -p "$work"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$build"/fuzz/fuzz_*; do
    [ -x "$exe" ] && targets+=("$(basename "$exe")")
  done
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
status=0
for name in "${targets[@]}"; do
  mkdir -p "$work/$name"
  if [ -d "fuzz/corpus/$name" ]; then
    cp -n "fuzz/corpus/$name"/* "$work/$name/" 2>/dev/null || true
  fi
  log="$work/$name.log"
  if "$build/fuzz/$name" "${limit[@]}" -rss_limit_mb=3072 -timeout=30 \
      -print_final_stats=1 -artifact_prefix="$work/$name-" "$work/$name" > "$log" 2>&1; then
    cov=$(grep -E '^#[0-9]+.*cov:' "$log" | tail -1 | sed -E 's/.*cov: ([0-9]+) ft: ([0-9]+).*/cov \1 ft \2/')
    echo "$name: ok, ${cov:-no coverage line}"
  else
    echo "$name: FAILED (see $log)"
    tail -30 "$log"
    status=1
  fi
done
exit $status
