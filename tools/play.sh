#!/usr/bin/env bash
# Sets up a fresh machine, builds the release preset and runs the game.
# - With arguments, they go to the game as they are.
# - Without arguments and with a display: the game opens in a window on the title screen.
# - Without arguments and without a display: the headless tour (tools/tour.txt) plays the main road
#   from the title screen into a battle and writes its screenshots to build/tour/.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset release
cmake --build --preset release --target pinewold
if [ $# -gt 0 ]; then
  exec build/release/app/pinewold "$@"
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/app/pinewold --window
fi
mkdir -p build/tour
build/release/app/pinewold --headless --script tools/tour.txt --screenshots build/tour
echo "tour screenshots: $(pwd)/build/tour"
