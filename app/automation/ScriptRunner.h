// Automation scripts: a line-based list of commands that drives the running game the way a player
// would (taps, touches, drags, keys) and checks and records what it shows (expectations,
// screenshots, node-tree dumps).
//
// Format: one command a line; blank lines and lines whose first non-blank character is '#' are
// skipped; words are separated by blanks. Points are in the 960 x 640 design space with x from the
// left and y from the TOP (as a screenshot is read); they are turned into the engine's y-up space
// in one place (ScriptToWorld).
//
//   wait SECONDS              let SECONDS of game time pass (round(SECONDS * 60) frames)
//   tap PATH                  tap the centre of the widget at PATH (see FindInRunningScene)
//   touch X Y                 a tap at a point
//   drag X1 Y1 X2 Y2 SECONDS  a finger down at the first point, moved to the second over SECONDS
//                             (one move a frame), then lifted
//   press X Y SECONDS         a finger held at a point for SECONDS, then lifted
//   down X Y                  a finger put down at a point, and left there
//   move X Y                  the finger that is down moved to a point
//   up X Y                    the finger that is down lifted at a point
//   key NAME                  press and release a key: back (or escape), menu, enter, space,
//                             backspace, left, right, up, down, f1 .. f12 (any case)
//   expect PATH               the node at PATH exists and is visible in the tree
//   expect-text TEXT          a visible text contains TEXT (the rest of the line; see IsTextShown)
//   screenshot FILE           the running scene as a 960 x 640 PNG
//   dump FILE                 the running scene's node tree as JSON (Util::DumpNodeTree)
//   set awards N              a set-up step on the save record: N 7-day awards (0 .. 6) taken, the
//                             last one the day before; logged; no touch is involved
//   set stamina N             a set-up step: the stamina becomes N (0 .. 5), logged
//   set cookies N             a set-up step on the save record: the cookie balance becomes N
//                             (0 .. 1000000000), logged; no touch is involved
//   set edition NAME 0|1      a set-up step: the edition switch NAME (Main_EditionSwitch, e.g.
//                             g_ShowAGift) off or on, as an edition's build would have it; logged.
//                             Screens built earlier keep what they showed
//   show PATH                 a set-up step: the hidden widget at PATH is shown, for a screen that
//                             no visible button leads to (the month pack's); logged
//   play                      the autoplay's player (Autoplay::PlayRunningBattle) plays the battle
//                             that runs or is starting, intro included, through touches until its
//                             result screen shows; fails when the battle does not end
//   expect-record KEY N       the save record holds N of KEY: stamina, cookies or cards (restart
//                             cards)
//   check-screen              the running scene is legible (CheckScreen): no controls or texts of
//                             one layer overlap, no text or button leaves the screen
//   allow-overlap NAME1 NAME2 from here on, check-screen lets the nodes of these two names overlap
//   quit                      stop here with success
//
// A tap, touch, drag or press goes through Director::QueueTouch like a finger: the touch begins on
// one frame and ends on a later one. Down, move and up are one phase of a touch each, on a frame
// of its own, so that a script can look at the screen while a finger is down. A key goes through
// Director::QueueKey. Time passes only through the director's frames of 1/60 s.
//
// The whole script is checked before anything runs: an unknown command or a malformed line stops
// the run at once. A failed expectation, a tap on a widget that is missing or hidden, a file that
// cannot be written, or the game ending (Director::End) while commands other than quit remain,
// ends the run. Either way the run answers 1 and the message names the script and the
// line: "menu.txt:12: expect Center/Button_Start: not found".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "automation/ScreenCheck.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Geometry.h"
#include "engine/Node.h"

namespace automation {

// The width and height of the design space that script points are given in.
inline constexpr float kDesignWidth = 960;
inline constexpr float kDesignHeight = 640;
// The fixed frame step of a scripted run.
inline constexpr float kFrameStep = 1.0f / 60.0f;
// Longest wait, hold or drag one command may ask for.
inline constexpr float kMaxSeconds = 3600;

// A script point (y from the top) in the engine's y-up design space, and back.
engine::Vec2 ScriptToWorld(engine::Vec2 scriptPoint);
engine::Vec2 WorldToScript(engine::Vec2 worldPoint);

// The key of a script key name (case-insensitive); nothing for an unknown name.
std::optional<engine::KeyCode> KeyFromName(std::string_view name);

// The frames a span of game time takes at kFrameStep, rounded to the nearest frame.
int FramesFor(float seconds);

// Finds a node of the running scene by a path of names joined with "/" ("Center/Button_Start";
// empty parts are skipped). The scene's children are searched top-most first (reverse draw
// order), so an open popup wins over the screen beneath it. In each child, in this order:
//   - the path followed from the child by direct children (ui::FindNodeByPath), the child itself
//     counting as the first name when it bears it;
//   - then the path's first name found at any depth, the rest followed from there by direct
//     children (a single name is thus a deep search).
// Of the nodes found, the first visible in the tree is taken, else the first found. Nullptr when
// nothing matches or no scene runs.
engine::NodePtr FindInRunningScene(std::string_view path);

// True when a visible text of the running scene contains `text`: engine::Label,
// engine::LabelBMFont, ui::Text, ui::TextBMFont, ui::TextField and button titles are read; nodes
// under a hidden ancestor are not. An empty `text` is never shown.
bool IsTextShown(std::string_view text);

// Writes the running scene's node tree (Util::DumpNodeTree; "null" when no scene runs) as JSON
// to `path`, whose folder must exist; false (logged) when it cannot.
bool WriteTreeDump(const std::string& path);

// One checked line of a script.
struct Command {
  enum class Kind {
    Wait,
    Tap,
    TapIf,
    Touch,
    Drag,
    Press,
    Down,
    Move,
    Up,
    Key,
    Expect,
    ExpectText,
    Screenshot,
    Dump,
    SetAwards,
    SetStamina,
    SetCookies,
    SetWon,
    SetEdition,
    Show,
    Play,
    ExpectRecord,
    CheckScreen,
    AllowOverlap,
    Quit
  };
  Kind kind = Kind::Quit;
  int line = 0;           // 1-based line of the script file
  std::string source;     // the line as written, trimmed (for messages)
  std::string argument;   // PATH, TEXT or FILE
  engine::Vec2 from, to;  // script points (y from the top)
  float seconds = 0;
  engine::KeyCode key = engine::KeyCode::None;
  int number = 0;                            // the count of a set-up step or of an expect-record
  std::pair<std::string, std::string> pair;  // the names of an allow-overlap
};

// What a script runs on: the director's frames and the pictures of them.
class Frontend {
 public:
  virtual ~Frontend() = default;
  // One frame of kFrameStep with whatever goes with it (window events, drawing, pacing). False
  // when the run cannot go on (the window was closed); the frontend logs why.
  virtual bool StepFrame() = 0;
  // Writes what the running scene shows as a PNG at `path` (its folder exists); false (logged)
  // when it cannot.
  virtual bool Screenshot(const std::string& path) = 0;
};

// No display: Director::Step(kFrameStep) per frame, screenshots drawn offscreen at 960 x 640
// (render::RenderToPng). In a build without the renderer a screenshot fails with a log line.
class HeadlessFrontend : public Frontend {
 public:
  bool StepFrame() override;
  bool Screenshot(const std::string& path) override;
};

class ScriptRunner {
 public:
  // Reads and checks a script file (a plain path, not a resource name). False when the file
  // cannot be read or a line is wrong; the message is logged and kept in GetError().
  bool LoadFile(const std::string& path);
  // The same for text in memory; `name` stands for the file in messages.
  bool LoadText(std::string_view text, const std::string& name);
  bool IsLoaded() const { return loaded_; }
  const std::vector<Command>& GetCommands() const { return commands_; }

  // The folder that relative screenshot and dump files go into; "" keeps them relative to the
  // working folder. Missing folders are made when a file is written.
  void SetOutputDir(const std::string& dir) { outputDir_ = dir; }
  const std::string& GetOutputDir() const { return outputDir_; }
  // Where a screenshot or dump FILE is written.
  std::string ResolveOutputPath(const std::string& file) const;

  // Runs the loaded script on `frontend`: 0 when it ran to its end or to quit, 1 when it failed
  // or nothing is loaded (a failed load keeps its message); the message is logged and kept in
  // GetError().
  int Run(Frontend& frontend);
  int RunHeadless();

  // The message of the last failure, "" when there was none.
  const std::string& GetError() const { return error_; }
  // The line of the last failure, 0 when there was none or it concerned the whole file.
  int GetErrorLine() const { return errorLine_; }

 private:
  bool Fail(int line, const std::string& what);
  // Runs one command; false when the run must stop (failure kept by Fail).
  bool Execute(const Command& c, Frontend& frontend, bool& quit);
  bool Frames(int count, Frontend& frontend, const Command& c);
  bool Touch(engine::Director::TouchPhase phase, engine::Vec2 scriptPoint, Frontend& frontend,
             const Command& c);
  bool PrepareOutput(const Command& c, std::string& path);

  std::string name_;
  std::vector<Command> commands_;
  OverlapAllowList allowed_;  // the allow-overlap pairs seen so far
  std::string outputDir_;
  std::string error_;
  int errorLine_ = 0;
  bool loaded_ = false;
};

}  // namespace automation
