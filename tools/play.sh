#!/usr/bin/env bash
# Sets up a fresh machine, builds the release preset and runs the game.
# - With arguments, they go to the game as they are.
# - Without arguments and with a display: the game opens in a window on the title screen.
# - Without arguments and without a display: the autoplay plays chapter 1 level 1 headless from the
#   title screen to its result, writes its screenshots, its transcript and the game's log
#   (game.log) to build/autoplay/ and prints the transcript.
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
rm -rf build/autoplay
mkdir -p build/autoplay
rc=0
build/release/app/pinewold --headless --seed 1 --autoplay 1 --screenshots build/autoplay \
  --save-dir build/autoplay/save --log build/autoplay/game.log >/dev/null 2>&1 || rc=$?
cat build/autoplay/transcript.txt
echo "autoplay screenshots and transcript: $(pwd)/build/autoplay (the game's log: game.log)"
exit "$rc"
