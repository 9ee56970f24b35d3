// The main module: the app's entry. It holds the log function, the error trap, the module loader
// with its debug reload, the host-callable notice setter and every global setting with its
// default, and runs the start-up routine under the error trap.
//
// Errors: no exception crosses a module boundary. A module that cannot go on calls
// Main_RaiseError; while a trap is running the error is kept and the start-up stops at the end of
// the current step (Load refuses to load anything more while an error is pending); outside a trap
// the error goes to the trap's log at once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Director.h"
#include "engine/Geometry.h"
#include "engine/Scheduler.h"

// ---- log ----

// printf-style, one line, no levels. Goes to the engine log and, when a log file is set, to it.
void gamelog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Also writes every log line to `path` (created or truncated): the game's gamelog lines and the
// platform's own (engine::Log). "" stops that. False (with a log line) when the file cannot be
// opened.
bool Main_SetLogFile(const std::string& path);

// ---- settings ----

// Every global setting with its default. The names are the globals' names; each one is also
// reachable as a plain global of that name (the references below), which is how the game's code
// reads them. ApplyDeviceInfo works on any Globals, so tests use a fresh one.
struct Globals {
  std::string g_UiKitPath = "res/ui/UiKit/";
  std::string g_UiIconPath = "res/ui/Icon/";
  std::string g_BgMusic = "olvern.wav";
  // Key material for the save file, taken from the device: never logged, not even as a digest.
  std::string g_DeviceId;
  std::string g_MacAddress;
  std::string g_MediaCode = "our";
  bool g_UseSdkExitUI = false;
  bool g_ShowActiveUI = false;
  std::string g_ServiceTel;
  std::string g_ComplainEmail = "support@pinewold.example";
  // The complaint endpoint's base address ("http[s]://host[:port][/prefix]"); empty: the feedback
  // form sends nothing.
  std::string g_ComplainUrl;
  bool g_IsOpenNoviceGiftUI = true;
  int g_IsGouMai = 1;
  std::string g_GouMaiInfo = "购买";
  std::string g_LJGMInfo = "立即购买";
  std::optional<std::string> g_LoginName;
  bool g_ShowRequestBtn = false;
  bool g_ShowLevelRequestBtn = false;
  bool g_ShowAGift = false;
  bool g_ShowBGift = false;
  bool g_ShowCGift = false;
  bool g_ShowDGift = false;
  bool g_Show29Gift = true;
  bool g_IsSmallPay = false;
  bool g_ShowFreeGift = false;
  int g_FontSize = 30;
  std::string g_BuyStr;
  std::string g_BuyStr2;
  bool g_isbanquan = false;
  std::optional<bool> g_IsQz;  // nothing reads as false
  std::string g_NoticeStr;
};
extern Globals g_Globals;

inline std::string& g_UiKitPath = g_Globals.g_UiKitPath;
inline std::string& g_UiIconPath = g_Globals.g_UiIconPath;
inline std::string& g_BgMusic = g_Globals.g_BgMusic;
inline std::string& g_DeviceId = g_Globals.g_DeviceId;
inline std::string& g_MacAddress = g_Globals.g_MacAddress;
inline std::string& g_MediaCode = g_Globals.g_MediaCode;
inline bool& g_UseSdkExitUI = g_Globals.g_UseSdkExitUI;
inline bool& g_ShowActiveUI = g_Globals.g_ShowActiveUI;
inline std::string& g_ServiceTel = g_Globals.g_ServiceTel;
inline std::string& g_ComplainEmail = g_Globals.g_ComplainEmail;
inline std::string& g_ComplainUrl = g_Globals.g_ComplainUrl;
inline bool& g_IsOpenNoviceGiftUI = g_Globals.g_IsOpenNoviceGiftUI;
inline int& g_IsGouMai = g_Globals.g_IsGouMai;
inline std::string& g_GouMaiInfo = g_Globals.g_GouMaiInfo;
inline std::string& g_LJGMInfo = g_Globals.g_LJGMInfo;
inline std::optional<std::string>& g_LoginName = g_Globals.g_LoginName;
inline bool& g_ShowRequestBtn = g_Globals.g_ShowRequestBtn;
inline bool& g_ShowLevelRequestBtn = g_Globals.g_ShowLevelRequestBtn;
inline bool& g_ShowAGift = g_Globals.g_ShowAGift;
inline bool& g_ShowBGift = g_Globals.g_ShowBGift;
inline bool& g_ShowCGift = g_Globals.g_ShowCGift;
inline bool& g_ShowDGift = g_Globals.g_ShowDGift;
inline bool& g_Show29Gift = g_Globals.g_Show29Gift;
inline bool& g_IsSmallPay = g_Globals.g_IsSmallPay;
inline bool& g_ShowFreeGift = g_Globals.g_ShowFreeGift;
inline int& g_FontSize = g_Globals.g_FontSize;
inline std::string& g_BuyStr = g_Globals.g_BuyStr;
inline std::string& g_BuyStr2 = g_Globals.g_BuyStr2;
inline bool& g_isbanquan = g_Globals.g_isbanquan;
inline std::optional<bool>& g_IsQz = g_Globals.g_IsQz;
inline std::string& g_NoticeStr = g_Globals.g_NoticeStr;

// Shared handles, set when the main module loads.
extern engine::Scheduler* g_Scheduler;
extern engine::Director* g_Director;
extern engine::Size g_vSize;  // the visible size at that moment

// Buy wording: mode 1 "购买"/"立即购买", 0 "获取"/"立即获取", 2 "抢购"/"立即抢购". Any other mode
// changes nothing and answers false.
bool ApplyBuyWording(int mode, Globals& g);

// The edition's on/off switches by their names ("g_ShowAGift", "g_ShowRequestBtn", ...): the
// switch of that name in `g`, or null for a name that is no such switch.
bool* Main_EditionSwitch(std::string_view name, Globals& g);
// The names Main_EditionSwitch knows, in the order Globals declares them.
const std::vector<std::string_view>& Main_EditionSwitchNames();

// Applies the host's device-information string ("^"-separated; empty pieces are dropped, so an
// empty field moves the later ones forward) field by field:
//   1 g_DeviceId, 2 g_MacAddress (both always assigned, "" when missing), 3 g_MediaCode,
//   4 g_UseSdkExitUI ("true"), 5 g_ShowActiveUI ("1"), 6 g_ServiceTel (unless "null"),
//   7 g_IsOpenNoviceGiftUI ("true" on; "false" or "0" off), 8 buy wording ("1", "0", "2").
// Values outside those forms keep the default and are logged. Nothing changes when `info` is
// nothing.
void ApplyDeviceInfo(const std::optional<std::string>& info, Globals& g);
// The string as it may be logged: fields 1 and 2 (device id and MAC) replaced by "(set)" or
// "(none)", so that nothing derived from them reaches a log.
std::string Main_DeviceInfoForLog(const std::optional<std::string>& info);

// ---- error trap ----

// The error trap: logs a line of 40 "-", "SCRIPT ERROR: " + msg + "\n", the traceback of the
// calls in progress when the error was raised, and another line of 40 "-". Returns normally.
// (The name is the one the engine's error hook has always had; it is kept as it is.)
void __G__TRACKBACK__(const std::string& msg);

// Raises an error from a module (see the top of this file).
void Main_RaiseError(const std::string& msg);
bool Main_ErrorPending();
// Runs `fn` under the trap. An error raised inside it, or an exception that escapes it, goes to
// the trap. True when `fn` ended without an error.
bool Main_RunUnderTrap(const std::function<void()>& fn);

// Names a call in progress for the traceback while it is alive.
class TraceFrame {
 public:
  explicit TraceFrame(std::string what);
  ~TraceFrame();
  TraceFrame(const TraceFrame&) = delete;
  TraceFrame& operator=(const TraceFrame&) = delete;
};
// "stack traceback:" and the calls in progress, innermost first, one per line.
std::string Main_Traceback();

// ---- modules ----

// The names loaded through Load, each once, in the order of first loading. Kept when the main
// module loads again.
extern std::vector<std::string> g_LoadFileNames;

// A module's top level: it loads the modules it needs, then assigns its state (tables and values
// it sets unconditionally are reset on every run; keep-if-set state is assigned only when unset).
using ModuleInit = std::function<void()>;
// A module's reset: its state struct back to its first values, as before the game started.
using ModuleReset = std::function<void()>;

// Fills the registry with every module of the game. This table is the one place modules are
// named; nothing registers itself. A module without a top level (a screen that nothing loads
// by name) is there for its reset.
void Main_RegisterModules();
// Adds a module, or replaces the one of that name (it keeps its place in the reset order). For
// tests and the table above.
void RegisterModule(const std::string& name, ModuleInit init, ModuleReset reset = nullptr);
void UnregisterModule(const std::string& name);

// Runs a module's top level unless it is loaded already, and remembers its name in
// g_LoadFileNames. An unknown module, or an error inside it, raises an error and answers false.
bool Load(const std::string& name);
// The plain loader: the same without remembering the name, so ReloadAll never runs it again.
bool Require(const std::string& name);
bool IsModuleLoaded(const std::string& name);
// The names of the registered modules that have a top level (the ones Load runs), in name order.
std::vector<std::string> RegisteredModules();
// Debug reload: every remembered module is forgotten and loaded again, in list order, once each.
void ReloadAll();

// ---- the rest of the main module ----

// Registers with the animation runtime the armature file that battles create without loading it
// first. A missing file is logged; start-up goes on.
void PerLoadRes();
inline constexpr const char* kPreloadArmatureFile =
    "anim/lengguangyanhuo1/lengguangyanhuo1.ExportJson";

// Host-callable: stores the notice text; nothing is refreshed at once.
void showAnmt(const std::string& text);

// The random seed of a start at `unixSeconds`: the first six characters of its decimal text
// read backwards, as a number (leading zeros of that text drop out).
uint64_t Main_SeedFromTime(int64_t unixSeconds);

// The entry of the tutorial ticker, 0 before start-up scheduled it.
extern engine::ScheduleId g_TutorialScheduler;

struct StartUpOptions {
  std::optional<uint64_t> seed;  // fixed seed instead of the clock's
};

// The main module's top level: plain-loads the modules it needs, fills the host's table of game
// globals, sets the handles and every setting to its default (an existing g_MediaCode stays) with
// the default buy wording.
void Main_OnLoad();
// The start-up routine, step by step; stops at the first step that raised an error.
void Main_StartUp(const StartUpOptions& opts = {});
// Main_OnLoad, then the start-up routine under the trap. False when the trap caught an error.
bool Main_Run(const StartUpOptions& opts = {});

// The game's one reset: back to the state before the main module loaded, so that the next start
// begins from nothing (tests call it around each case). In this order: the battle shuts down and
// the director drops its scenes, timers and input (both may still call into the modules); the
// battle layer's callback table, objects, pool and config trees are emptied; every registered
// module's state is reset, the last registered first; then the main module's settings, loader,
// trap and log file; the built-in random generator from its first seed, the script callbacks,
// files and search paths, texture and font caches, armature data and the host last. The clock,
// the time zone and the saved files stay (they are the world's, and a reset followed by Main_Run
// is a restart of the app).
void Main_Reset();
