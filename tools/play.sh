#!/usr/bin/env bash
# Sets up a fresh machine, builds the release preset and runs the game. Arguments go to the game;
# with none it runs headless (no display needed).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset release
cmake --build --preset release --target pinewold
if [ $# -eq 0 ]; then set -- --headless; fi
exec build/release/app/pinewold "$@"
