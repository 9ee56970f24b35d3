// The desktop window: an SDL window showing the 960 x 640 design surface, letterboxed when the
// window is resized, and the player's input turned into the director's input:
// - the left mouse button is the one finger: press, drag and release queue a touch that begins,
//   moves and ends at the design-space point under the mouse (y-up);
// - keys queue key presses and releases: Escape (also the phone's back key), Enter, Backspace,
//   Space, the arrows, Menu and F1 to F12; other keys arrive as KeyCode::Other. Key repeats are
//   dropped;
// - typed text is inserted into the attached text field, Backspace also deletes backward in it;
// - losing or regaining the keyboard focus calls the focus hook (the game pauses a battle there),
//   and a touch in progress is cancelled when the focus goes;
// - closing the window asks the director to end.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/EventDispatcher.h"
#include "render/SdlCanvas.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace render {

// True when a window can be shown: a display is named (DISPLAY or WAYLAND_DISPLAY), or a video
// driver is chosen explicitly (SDL_VIDEODRIVER).
bool HasDisplay();

// The key for an SDL key code (SDL_Keycode); KeyCode::Other for keys the game does not name.
engine::KeyCode KeyFromSdl(int sdlKey);

class Window {
 public:
  struct Options {
    std::string title = "Pinewold";
    int width = kDesignWidth;  // initial size in screen pixels
    int height = kDesignHeight;
    bool vsync = true;
    // Draw with SDL's software renderer, never the GPU (for machines without working drivers,
    // and for tests, which then load no GPU driver).
    bool software = false;
  };
  // Opens the window (starting SDL's video); nullptr (logged) when there is no display or SDL
  // cannot make the window or its renderer.
  static std::unique_ptr<Window> Open(const Options& options);
  static std::unique_ptr<Window> Open() { return Open(Options{}); }
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Handles every waiting event. Returns false once the window has been asked to close.
  bool PumpEvents();
  // Handles one event (PumpEvents calls it; tests feed it events).
  void HandleEvent(const SDL_Event& e);

  // Clears, draws `root` (engine::RenderTree; null: just clears) and shows the frame.
  void DrawFrame(engine::Node* root);
  // The next DrawFrame writes what it shows (the design surface at the window's pixel size) as
  // a PNG at `path`, then calls `done` with whether it could (a failure is logged).
  void RequestScreenshot(const std::string& path, std::function<void(bool ok)> done = {}) {
    pendingShot_ = path;
    shotDone_ = std::move(done);
  }

  // Called with false when the window loses the keyboard focus and true when it regains it.
  void SetFocusHook(std::function<void(bool focused)> hook) { focusHook_ = std::move(hook); }

  bool IsCloseRequested() const { return closeRequested_; }
  SdlCanvas& Canvas() { return *canvas_; }
  SDL_Window* Handle() const { return window_; }
  SDL_Renderer* Renderer() const { return renderer_; }

 private:
  Window() = default;
  void TouchAt(int phase, int x, int y);
  bool WriteScreenshot(const std::string& path);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlCanvas> canvas_;
  std::function<void(bool)> focusHook_;
  bool touching_ = false;
  bool closeRequested_ = false;
  std::string pendingShot_;
  std::function<void(bool)> shotDone_;
};

// The main loop of a windowed run: handles events, steps the director by 1/60 s and draws the
// running scene, about 60 times a second, until the director ends, the window closes or
// `maxFrames` frames have run (0: no limit). Returns the number of frames run.
int RunLoop(Window& window, int maxFrames = 0);

}  // namespace render
