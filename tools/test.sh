#!/usr/bin/env bash
# Sets up a fresh machine, builds the test preset (ASan + UBSan) and runs every suite (the fuzz
# corpora are replayed among them); then the release build and its own test (no cheat code in
# the binary); then, where clang is present, the fuzz build on instrumented libraries, each target
# replaying its corpus once (PW_FUZZ_SECONDS > 0 fuzzes each target that long instead).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset test
cmake --build --preset test
ctest --preset test
cmake --preset release
cmake --build --preset release
ctest --test-dir build/release --output-on-failure
if command -v clang++ > /dev/null 2>&1; then
  tools/fuzz.sh "${PW_FUZZ_SECONDS:-0}"
fi
