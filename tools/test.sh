#!/usr/bin/env bash
# Sets up a fresh machine, builds the test preset (ASan + UBSan) and runs every suite.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset test
cmake --build --preset test
ctest --preset test
