/*
 * Puts an SDL window and renderer around an SdlCanvas and drives the engine from them. Open builds
 * video, window, renderer and canvas in that order, and the destructor takes them down in reverse.
 * In RunLoop a pass drains SDL's events into the Director's queues, steps it by a fixed 1/60 s and
 * then waits for the frame's deadline; drawing comes back through the render hook into DrawFrame.
 * touching_ ties mouse events into one touch, and a requested screenshot waits in pendingShot_
 * until the next DrawFrame.
 */
#include "render/Window.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/RenderTree.h"

namespace render {

using engine::Director;
using engine::KeyCode;
using engine::Log;

namespace {
// A variable set to the empty string counts as unset, so DISPLAY="" alone gives no display.
bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}
}  // namespace

bool HasDisplay() {
  return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY") || EnvSet("SDL_VIDEODRIVER");
}

KeyCode KeyFromSdl(int sdlKey) {
  switch (sdlKey) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return KeyCode::Escape;
    case SDLK_MENU:
    case SDLK_APPLICATION:
      return KeyCode::Menu;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
      return KeyCode::Enter;
    case SDLK_BACKSPACE:
      return KeyCode::Backspace;
    case SDLK_SPACE:
      return KeyCode::Space;
    case SDLK_LEFT:
      return KeyCode::Left;
    case SDLK_RIGHT:
      return KeyCode::Right;
    case SDLK_UP:
      return KeyCode::Up;
    case SDLK_DOWN:
      return KeyCode::Down;
    case SDLK_F1:
      return KeyCode::F1;
    case SDLK_F2:
      return KeyCode::F2;
    case SDLK_F3:
      return KeyCode::F3;
    case SDLK_F4:
      return KeyCode::F4;
    case SDLK_F5:
      return KeyCode::F5;
    case SDLK_F6:
      return KeyCode::F6;
    case SDLK_F7:
      return KeyCode::F7;
    case SDLK_F8:
      return KeyCode::F8;
    case SDLK_F9:
      return KeyCode::F9;
    case SDLK_F10:
      return KeyCode::F10;
    case SDLK_F11:
      return KeyCode::F11;
    case SDLK_F12:
      return KeyCode::F12;
    default:
      return KeyCode::Other;
  }
}

std::unique_ptr<Window> Window::Open(const Options& options) {
  if (!HasDisplay()) {
    Log("render: no display (DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER are unset); no window");
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log("render: cannot start SDL video: %s", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window());
  // The hints come before the window and renderer are made, since SDL reads the driver and
  // framebuffer hints at creation. Click-through lets the click that focuses the window also
  // arrive as a press.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (options.software) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // Else SDL may back the window's pixels with a GPU texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  const int width = options.width > 0 ? options.width : kDesignWidth;
  const int height = options.height > 0 ? options.height : kDesignHeight;
  w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_RESIZABLE);
  if (!w->window_) {
    Log("render: cannot open a window: %s", SDL_GetError());
    // The destructor quits the video subsystem only when window_ is set, so this path has to
    // balance the init itself.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  const Uint32 flags = (options.software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED) |
                       (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  w->renderer_ = SDL_CreateRenderer(w->window_, -1, flags);
  // The fallback asks for no vsync, which leaves the pacing to RunLoop.
  if (!w->renderer_ && !options.software) {
    Log("render: no accelerated renderer (%s); drawing in software", SDL_GetError());
    w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!w->renderer_) {
    Log("render: cannot make a renderer: %s", SDL_GetError());
    SDL_DestroyWindow(w->window_);
    // Cleared so that the destructor, which runs as w goes out of scope, does not destroy the
    // window and quit video a second time.
    w->window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // Besides letterboxing, this makes SDL report mouse events in design coordinates, which TouchAt
  // relies on.
  SDL_RenderSetLogicalSize(w->renderer_, kDesignWidth, kDesignHeight);
  w->canvas_ = std::make_unique<SdlCanvas>(w->renderer_);
  SDL_StartTextInput();
  return w;
}

Window::~Window() {
  canvas_.reset();  // its textures belong to the renderer
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

// The queue is emptied even after a quit event, so input behind it is still passed on.
bool Window::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
  return !closeRequested_;
}

// `phase` carries a Director::TouchPhase as an int. The y flip turns a mouse at y = 600 into
// design y = 640 - 600 = 40.
void Window::TouchAt(int phase, int x, int y) {
  // Mouse points arrive in the logical (design) surface, y-down.
  Director::GetInstance().QueueTouch(
      static_cast<Director::TouchPhase>(phase),
      engine::Vec2(static_cast<float>(x), static_cast<float>(kDesignHeight - y)));
}

void Window::HandleEvent(const SDL_Event& e) {
  Director& director = Director::GetInstance();
  switch (e.type) {
    case SDL_QUIT:
      closeRequested_ = true;
      director.End();
      break;
    case SDL_MOUSEBUTTONDOWN:
      // A second press during a touch is ignored, and moves and releases count only while
      // touching_ is set, so a touch that began gets one end or one cancel.
      if (e.button.button == SDL_BUTTON_LEFT && !touching_) {
        touching_ = true;
        TouchAt(static_cast<int>(Director::TouchPhase::Began), e.button.x, e.button.y);
      }
      break;
    case SDL_MOUSEMOTION:
      if (touching_) TouchAt(static_cast<int>(Director::TouchPhase::Moved), e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && touching_) {
        touching_ = false;
        TouchAt(static_cast<int>(Director::TouchPhase::Ended), e.button.x, e.button.y);
      }
      break;
    case SDL_KEYDOWN:
      // Tested before the repeat filter: holding Backspace keeps deleting text while the key press
      // itself is queued once.
      if (e.key.keysym.sym == SDLK_BACKSPACE) director.QueueTextDeleteBackward();
      if (!e.key.repeat) director.QueueKey(KeyFromSdl(e.key.keysym.sym), true);
      break;
    case SDL_KEYUP:
      director.QueueKey(KeyFromSdl(e.key.keysym.sym), false);
      break;
    case SDL_TEXTINPUT:
      director.QueueTextInsert(e.text.text);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        if (touching_) {
          touching_ = false;
          int x = 0, y = 0;
          // SDL_GetMouseState answers in window coordinates, unlike the mouse events, so the point
          // is converted before it goes to TouchAt. touching_ is already false, so a later release
          // queues no second end.
          SDL_GetMouseState(&x, &y);
          float lx = 0, ly = 0;
          SDL_RenderWindowToLogical(renderer_, x, y, &lx, &ly);
          TouchAt(static_cast<int>(Director::TouchPhase::Cancelled), static_cast<int>(lx),
                  static_cast<int>(ly));
        }
        if (focusHook_) focusHook_(false);
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        if (focusHook_) focusHook_(true);
      }
      break;
    default:
      break;
  }
}

void Window::DrawFrame(engine::Node* root) {
  canvas_->BeginFrame();
  if (root) engine::RenderTree(root, *canvas_);
  canvas_->EndFrame();
  if (!pendingShot_.empty()) {
    // The request is taken out of the members before the callback runs, so `done` may ask for
    // another screenshot, which the next frame then serves. The pixels are read before
    // SDL_RenderPresent because the back buffer's contents are not dependable after it.
    const std::string path = std::move(pendingShot_);
    pendingShot_.clear();
    const bool ok = WriteScreenshot(path);
    auto done = std::move(shotDone_);
    shotDone_ = nullptr;
    if (done) done(ok);
  }
  SDL_RenderPresent(renderer_);
}

bool Window::WriteScreenshot(const std::string& path) {
  // With a logical size the whole read covers the letterboxed design surface in window pixels.
  SDL_Rect viewport;
  SDL_RenderGetViewport(renderer_, &viewport);
  float sx = 1, sy = 1;
  SDL_RenderGetScale(renderer_, &sx, &sy);
  // The viewport is in logical units, and the scale turns it into pixels: a 1920 x 1280 window has
  // scale 2, so 960 x 640 becomes a 1920 x 1280 image.
  const int w = static_cast<int>(static_cast<float>(viewport.w) * sx);
  const int h = static_cast<int>(static_cast<float>(viewport.h) * sy);
  if (w <= 0 || h <= 0) {
    Log("render: cannot save '%s': the window shows nothing", path.c_str());
    return false;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) {
    Log("render: cannot make a %dx%d surface: %s", w, h, SDL_GetError());
    return false;
  }
  bool ok =
      SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
  if (!ok) {
    Log("render: cannot read the window's pixels: %s", SDL_GetError());
  } else if (IMG_SavePNG(s, path.c_str()) != 0) {
    Log("render: cannot save '%s': %s", path.c_str(), IMG_GetError());
    ok = false;
  }
  SDL_FreeSurface(s);
  return ok;
}

int RunLoop(Window& window, int maxFrames) {
  Director& director = Director::GetInstance();
  // The hook holds a reference to `window`, so it is removed after the loop; otherwise the
  // director could call into a destroyed window.
  director.SetRenderHook([&window](engine::Scene& scene) { window.DrawFrame(&scene); });
  const Uint64 freq = SDL_GetPerformanceFrequency();
  const Uint64 frameTicks = freq / 60;
  Uint64 next = SDL_GetPerformanceCounter();
  int frames = 0;
  while (!director.IsEnding() && (maxFrames <= 0 || frames < maxFrames)) {
    if (!window.PumpEvents()) break;
    director.Step(1.0f / 60.0f);
    // The hook needs a scene to draw, so without one the window is cleared and presented here.
    if (!director.GetRunningScene()) window.DrawFrame(nullptr);
    ++frames;
    // Deadlines advance by a fixed amount rather than from `now`, so the millisecond rounding in
    // SDL_Delay does not add up. A 100 ms frame ends about 83 ms late and the next ones run
    // without waiting until they catch up; a 300 ms frame is about 283 ms late, over the quarter
    // second, and the schedule restarts from `now`.
    next += frameTicks;
    const Uint64 now = SDL_GetPerformanceCounter();
    if (now < next) {
      SDL_Delay(static_cast<Uint32>((next - now) * 1000 / freq));
    } else if (now - next > freq / 4) {
      next = now;  // far behind (a stall, a breakpoint): do not race to catch up
    }
  }
  director.SetRenderHook(nullptr);
  return frames;
}

}  // namespace render
