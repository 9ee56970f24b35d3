// The windowed run of the app: the running scene in a desktop window, the mouse as the finger.
#pragma once

#include <string>

namespace automation {
class ScriptRunner;
struct AutoplayTarget;
}  // namespace automation

// Opens the window and runs the main loop on the director's running scene for `frames` frames
// (0: until the window is closed or the game ends). Returns the process exit code: 0, or 1 when
// no window can be opened (logged).
int RunWindowed(int frames);

// Opens the window and runs the loaded script in it, one frame of the window's loop per script
// frame at about 60 frames a second; screenshots are what the window shows. Returns the script's
// exit code, or 1 when no window can be opened (logged).
int RunWindowedScript(automation::ScriptRunner& runner);

// Opens the window and plays the autoplay in it (every level when the target's level id is 0).
// Returns the autoplay's exit code, or 1 when no window can be opened (logged).
int RunWindowedAutoplay(const automation::AutoplayTarget& target, const std::string& screenshots);
