// The window on SDL's offscreen video driver (no display needed): input turned into the
// director's touches, keys and text, the focus hook, closing, and the main loop's frames.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/LayerColor.h"
#include "render/RenderSupport.h"
#include "render/Window.h"
#include "support/HeadlessApp.h"

namespace {

using engine::Director;
using engine::KeyCode;
using engine::Vec2;

// Entries are plain strings in arrival order, so a test can compare a whole sequence at once.
// Touches, keys and text are kept apart, so the order between a key and a text is not recorded.
struct Seen {
  std::vector<std::string> touches;  // "began 100,590"
  std::vector<std::string> keys;     // "+Escape", "-Escape"
  std::vector<std::string> text;     // inserted text, "<bs>" for delete-backward
};

// The casts drop any fraction, so a touch at (100.0, 590.0) gives "began 100,590".
std::string Point(const char* phase, const engine::Touch& t) {
  return std::string(phase) + " " + std::to_string(static_cast<int>(t.location.x)) + "," +
         std::to_string(static_cast<int>(t.location.y));
}

// Writes into the fixture's Seen through a reference, so that object has to outlive any call made
// here.
class TextSink : public engine::TextInputClient {
 public:
  explicit TextSink(Seen& seen) : seen_(seen) {}
  void OnTextInsert(const std::string& utf8) override { seen_.text.push_back(utf8); }
  void OnTextDeleteBackward() override { seen_.text.push_back("<bs>"); }

 private:
  Seen& seen_;
};

class WindowTest : public pwtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // SDL reads this variable when its video system starts, so it is set before the window opens.
    // The final 1 replaces a value already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Software drawing: no GPU driver is loaded (and none can leak).
    window_ = render::Window::Open(render::Window::Options{"test", 960, 640, false, true});
    // A skip in SetUp keeps the test body from running, but TearDown still runs; its reset of a
    // null window_ does nothing.
    if (!window_) GTEST_SKIP() << "SDL's offscreen video driver is not available";
  }
  void TearDown() override {
    // The window goes before the base class resets the director, the reverse of the order in
    // SetUp.
    window_.reset();
    EngineTest::TearDown();
  }

  // Binds listeners that write what they get into seen_ to a node of a running scene.
  void Listen() {
    auto scene = app.Boot();
    auto node = engine::Node::Create();
    scene->AddChild(node);
    auto touch = std::make_shared<engine::TouchListener>();
    touch->onBegan = [this](const engine::Touch& t) {
      seen_.touches.push_back(Point("began", t));
      return true;
    };
    touch->onMoved = [this](const engine::Touch& t) { seen_.touches.push_back(Point("moved", t)); };
    touch->onEnded = [this](const engine::Touch& t) { seen_.touches.push_back(Point("ended", t)); };
    touch->onCancelled = [this](const engine::Touch& t) {
      seen_.touches.push_back(Point("cancelled", t));
    };
    auto key = std::make_shared<engine::KeyListener>();
    key->onKeyPressed = [this](KeyCode k) {
      seen_.keys.push_back(std::string("+") + engine::KeyCodeName(k));
    };
    key->onKeyReleased = [this](KeyCode k) {
      seen_.keys.push_back(std::string("-") + engine::KeyCodeName(k));
    };
    auto& events = Director::GetInstance().GetEventDispatcher();
    events.AddTouchListener(touch, node);
    events.AddKeyListener(key, node);
    sink_ = std::make_shared<TextSink>(seen_);
    events.AttachTextClient(sink_);
  }

  // Pushes events through SDL's queue (so the renderer maps mouse points as it does for real
  // input), handles them and runs one frame.
  void Send(std::initializer_list<SDL_Event> events) {
    // SDL_PushEvent copies the event into its queue, so the address of a loop variable is enough.
    // Events given in one call share one pump and one frame; separate Send calls put them on
    // separate frames.
    for (SDL_Event e : events) SDL_PushEvent(&e);
    window_->PumpEvents();
    app.StepFrames(1);
  }
  SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) const {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      // SDL's renderer maps mouse points only for events that carry the id of its own window.
      e.motion.windowID = SDL_GetWindowID(window_->Handle());
      e.motion.x = x;
      e.motion.y = y;
      // Every motion says the left button is held, even one sent before any press. A test that
      // expects no touch from such a motion therefore shows that this mask alone does not start
      // one.
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.windowID = SDL_GetWindowID(window_->Handle());
      e.button.button = button;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = x;
      e.button.y = y;
    }
    return e;
  }
  static SDL_Event Key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
  }
  SDL_Event Focus(Uint8 what) const {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window_->Handle());
    e.window.event = what;
    return e;
  }

  std::unique_ptr<render::Window> window_;
  std::shared_ptr<TextSink> sink_;
  Seen seen_;
};

// The window counts y down from the top and the design space counts it up from the bottom, both
// 640 high: a press at y 50 arrives at 640 - 50 = 590, and the release at y 70 at 570. The hover,
// the right button and the second release must leave no entry.
TEST_F(WindowTest, MouseIsOneTouchInDesignSpace) {
  Listen();
  Send({Mouse(SDL_MOUSEMOTION, 5, 5)});  // no button held: not a touch
  Send({Mouse(SDL_MOUSEBUTTONDOWN, 100, 50)});
  Send({Mouse(SDL_MOUSEBUTTONDOWN, 110, 50, SDL_BUTTON_RIGHT)});  // other buttons are ignored
  Send({Mouse(SDL_MOUSEMOTION, 120, 60)});
  Send({Mouse(SDL_MOUSEBUTTONUP, 130, 70)});
  Send({Mouse(SDL_MOUSEBUTTONUP, 130, 70)});  // no touch in progress
  EXPECT_EQ(seen_.touches,
            (std::vector<std::string>{"began 100,590", "moved 120,580", "ended 130,570"}));
}

// A repeated key-down adds no second key entry, yet a repeated Backspace deletes again: two
// Backspace events give one "+Backspace" and two "<bs>". F5 and A are never released here, so they
// have no "-" entry.
TEST_F(WindowTest, KeysAndTextReachTheDirector) {
  Listen();
  Send({Key(SDL_KEYDOWN, SDLK_ESCAPE), Key(SDL_KEYDOWN, SDLK_ESCAPE, true),
        Key(SDL_KEYUP, SDLK_ESCAPE)});
  Send({Key(SDL_KEYDOWN, SDLK_F5), Key(SDL_KEYDOWN, SDLK_a)});
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // This letter takes more than one byte in UTF-8 and must still arrive as a single insert.
  SDL_strlcpy(text.text.text, "é", sizeof text.text.text);
  Send({text, Key(SDL_KEYDOWN, SDLK_BACKSPACE), Key(SDL_KEYDOWN, SDLK_BACKSPACE, true)});
  EXPECT_EQ(seen_.keys,
            (std::vector<std::string>{"+Escape", "-Escape", "+F5", "+Other", "+Backspace"}));
  EXPECT_EQ(seen_.text, (std::vector<std::string>{"é", "<bs>", "<bs>"}));
}

// Several SDL keys may share one code, as both Enter keys do, and a key without a code of its own,
// such as Z, falls back to Other.
TEST_F(WindowTest, KeyTable) {
  const std::pair<SDL_Keycode, KeyCode> table[] = {
      {SDLK_ESCAPE, KeyCode::Escape}, {SDLK_AC_BACK, KeyCode::Escape},
      {SDLK_RETURN, KeyCode::Enter},  {SDLK_KP_ENTER, KeyCode::Enter},
      {SDLK_SPACE, KeyCode::Space},   {SDLK_LEFT, KeyCode::Left},
      {SDLK_DOWN, KeyCode::Down},     {SDLK_F1, KeyCode::F1},
      {SDLK_F7, KeyCode::F7},         {SDLK_F12, KeyCode::F12},
      {SDLK_MENU, KeyCode::Menu},     {SDLK_z, KeyCode::Other},
  };
  for (const auto& [sdl, want] : table)
    EXPECT_EQ(render::KeyFromSdl(sdl), want) << SDL_GetKeyName(sdl);
}

TEST_F(WindowTest, LosingFocusCancelsTheTouchAndCallsTheHook) {
  Listen();
  std::vector<bool> focus;
  window_->SetFocusHook([&focus](bool focused) { focus.push_back(focused); });
  Send({Mouse(SDL_MOUSEBUTTONDOWN, 100, 50)});
  Send({Focus(SDL_WINDOWEVENT_FOCUS_LOST)});
  Send({Mouse(SDL_MOUSEMOTION, 120, 60)});  // the touch is over
  Send({Focus(SDL_WINDOWEVENT_FOCUS_GAINED)});
  // Two entries prove that the motion after the focus loss added nothing. The assert also stops
  // the test before the indexing below could run past the end.
  ASSERT_EQ(seen_.touches.size(), 2u);
  EXPECT_EQ(seen_.touches[0], "began 100,590");
  // rfind from position 0 can match only at the start, so this checks the prefix and leaves the
  // cancelled point open.
  EXPECT_EQ(seen_.touches[1].rfind("cancelled", 0), 0u) << seen_.touches[1];
  EXPECT_EQ(focus, (std::vector<bool>{false, true}));
}

// Once a quit has been pumped, RunLoop must return 0 frames even though its limit is 10.
TEST_F(WindowTest, QuitEndsTheDirectorAndTheLoop) {
  app.Boot();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(window_->PumpEvents());
  EXPECT_TRUE(window_->IsCloseRequested());
  EXPECT_TRUE(Director::GetInstance().IsEnding());
  EXPECT_EQ(render::RunLoop(*window_, 10), 0);
}

// The layer covers the lower left quarter, 480 x 320 of 960 x 640. Image rows run from the top, so
// row 600 is at design height 40, inside the red, and row 100 is at height 540, on the black
// background.
TEST_F(WindowTest, RunLoopDrawsTheRunningSceneEveryFrame) {
  auto scene = app.Boot();
  scene->AddChild(engine::LayerColor::Create(engine::Color4B(255, 0, 0, 255), 480, 320));
  const std::string shot = rendertest::TempDir("shot") + "/window.png";
  bool wrote = false;
  window_->RequestScreenshot(shot, [&wrote](bool ok) { wrote = ok; });
  // Counted from here, so frames the director may have run earlier do not matter.
  const uint64_t before = Director::GetInstance().GetFrameCount();
  EXPECT_EQ(render::RunLoop(*window_, 3), 3);
  EXPECT_EQ(Director::GetInstance().GetFrameCount(), before + 3);
  ASSERT_TRUE(wrote);
  SDL_Surface* s = IMG_Load(shot.c_str());
  ASSERT_TRUE(s) << IMG_GetError();
  // The conversion makes a new surface, so the loaded one is freed at once and this one at the end
  // of the test.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  ASSERT_TRUE(rgba);
  EXPECT_EQ(rgba->w, 960);
  EXPECT_EQ(rgba->h, 640);
  auto pixel = [rgba](int x, int y) {
    // Rows are stepped by pitch because a surface may pad them beyond width * 4 bytes. RGBA32 puts
    // the bytes in the order red, green, blue, alpha on every platform.
    const auto* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
    return engine::Color4B(p[0], p[1], p[2], p[3]);
  };
  EXPECT_TRUE(rendertest::Near(pixel(100, 600), engine::Color4B(255, 0, 0, 255)))
      << rendertest::Str(pixel(100, 600));
  EXPECT_TRUE(rendertest::Near(pixel(100, 100), engine::Color4B(0, 0, 0, 255)))
      << rendertest::Str(pixel(100, 100));
  SDL_FreeSurface(rgba);
}

}  // namespace
