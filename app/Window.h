// The windowed run of the app: the running scene in a desktop window, the mouse as the finger.
#pragma once

// Opens the window and runs the main loop on the director's running scene for `frames` frames
// (0: until the window is closed or the game ends). Returns the process exit code: 0, or 1 when
// no window can be opened (logged).
int RunWindowed(int frames);
