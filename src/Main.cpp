/*
 * Provides the game's common ground: logging, the error trap, the module loader, the settings
 * taken from the host, start-up and the full reset. Main_Run prepares the main module with
 * Main_OnLoad and then runs the start-up steps under the trap. Errors do not unwind the stack:
 * Main_RaiseError records them, and the loader and the start-up compare the raised counter before
 * and after a piece of work to see whether it failed. The outermost trap then prints the first
 * error. Main_Reset takes everything down again, screens first and platform services last.
 */
#include "Main.h"

#include <cstdarg>
#include <cstdio>
#include <exception>
#include <map>
#include <set>

#include "Boss.h"
#include "Building.h"
#include "Bullet.h"
#include "ButtonExten.h"
#include "ChapterConfig.h"
#include "ChapterInfoConfig.h"
#include "Cheat.h"
#include "DialogBox.h"
#include "DialogBox_Gift.h"
#include "DialogBox_RePlaying.h"
#include "Enum.h"
#include "Fort.h"
#include "Fruit.h"
#include "GameInterface.h"
#include "GameObject.h"
#include "GameScene.h"
#include "GsMgr.h"
#include "GsMgrIntro.h"
#include "Hud.h"
#include "LangBridge.h"
#include "LoginUIConfig.h"
#include "MenuStrings.h"
#include "Model.h"
#include "ModelAnimation.h"
#include "Monster.h"
#include "MonsterCreater.h"
#include "PayProcess.h"
#include "Progress.h"
#include "Quest.h"
#include "Record.h"
#include "SoundConfig.h"
#include "Stat.h"
#include "StoryMsgs.h"
#include "Tili.h"
#include "TimeBack.h"
#include "Tower.h"
#include "TryOut.h"
#include "Tutorial.h"
#include "Util.h"
#include "anim/ArmatureDataManager.h"
#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/TextureCache.h"
#include "host/HostChannel.h"
#include "host/HttpService.h"
#include "native/Callbacks.h"
#include "native/ConfigTrees.h"
#include "native/GsMgr.h"
#include "native/ObjMgr.h"
#include "native/ResPool.h"
#include "native/ScriptFunc.h"
#include "ui/TextStyle.h"

Globals g_Globals;
// Null until Main_OnLoad has run; Main_StartUp uses that to decide whether to call it.
engine::Scheduler* g_Scheduler = nullptr;
engine::Director* g_Director = nullptr;
engine::Size g_vSize;
// Names that were loaded through Load, without duplicates and in the order first remembered.
// ReloadAll replays this list.
std::vector<std::string> g_LoadFileNames;
engine::ScheduleId g_TutorialScheduler = 0;

namespace {

// ---- log file ----

struct LogFile {
  std::FILE* file = nullptr;
  ~LogFile() { Close(); }
  // Clearing the pointer makes a second Close, such as the destructor's, do nothing.
  void Close() {
    if (file) std::fclose(file);
    file = nullptr;
  }
};
LogFile& TheLogFile() {
  static LogFile f;
  return f;
}

// ---- trap ----

struct TrapState {
  std::vector<std::string> frames;  // calls in progress, outermost first
  int depth = 0;                    // traps running
  // Only ever goes up, and Main_Reset leaves it alone. Callers keep its value and compare it
  // later.
  uint64_t raised = 0;              // errors raised so far
  bool pending = false;             // an error inside the running trap
  std::string message;
  std::string traceback;
};
// Built on first use, so code that runs during static initialization can already raise errors.
TrapState& Trap() {
  static TrapState s;
  return s;
}

const std::string kDashes(40, '-');

void WriteTrap(const std::string& msg, const std::string& traceback) {
  gamelog("%s", kDashes.c_str());
  gamelog("SCRIPT ERROR: %s\n", msg.c_str());
  gamelog("%s", traceback.c_str());
  gamelog("%s", kDashes.c_str());
}

// ---- modules ----

struct Module {
  // Null for modules that are registered for their reset alone.
  ModuleInit init;
  ModuleReset reset;
};

struct LoaderState {
  std::map<std::string, Module> registry;
  // The map sorts by name, so the order that Main_Reset walks backwards is kept separately.
  std::vector<std::string> order;  // names in the order of first registration
  // Includes modules whose top level is still running; those are in `running` as well.
  std::set<std::string> loaded;
  std::set<std::string> running;  // top levels in progress
};
LoaderState& Loader() {
  static LoaderState s;
  return s;
}

// Runs a module's top level once. True means the module is loaded or is being loaded further up
// the call chain; false means an error was already pending, the name is unknown, or the top level
// raised an error. `remember` is the one difference between Load and Require.
bool LoadImpl(const std::string& name, bool remember) {
  LoaderState& L = Loader();
  // Once the running trap holds an error, no further top level starts.
  if (Trap().pending) return false;
  auto it = L.registry.find(name);
  if (it == L.registry.end()) {
    Main_RaiseError("module '" + name + "' not found");
    return false;
  }
  auto remembered = [&] {
    if (!remember) return;
    for (const auto& n : g_LoadFileNames)
      if (n == name) return;
    g_LoadFileNames.push_back(name);
  };
  if (L.loaded.count(name)) {
    if (L.running.count(name))
      gamelog("Load: '%s' is already being loaded (a cycle)", name.c_str());
    // A module that came in through Require is added to g_LoadFileNames here when Load asks for it
    // later, without running again.
    remembered();
    return true;
  }
  // Marked before its top level runs, so a cycle of modules cannot recurse.
  L.loaded.insert(name);
  L.running.insert(name);
  ModuleInit init = it->second.init;  // a copy: the top level may change the registry
  // Also catches errors from modules loaded inside this top level, because they raise the same
  // counter.
  uint64_t before = Trap().raised;
  {
    TraceFrame frame("Load '" + name + "'");
    // An exception becomes a raised error while the TraceFrame still exists, so the traceback
    // names this module.
    try {
      if (init) init();
    } catch (const std::exception& e) {
      Main_RaiseError(std::string("uncaught exception: ") + e.what());
    } catch (...) {
      Main_RaiseError("uncaught exception");
    }
  }
  L.running.erase(name);
  if (Trap().raised != before) {
    // Removing the mark lets a later Load try the module again.
    L.loaded.erase(name);
    return false;
  }
  remembered();
  return true;
}

}  // namespace

// ---- log ----

void gamelog(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list copy;
  // vsnprintf uses up the list it is given and two passes are needed: the first measures on the
  // copy, the second writes from the original.
  va_copy(copy, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n < 0) {
    va_end(ap);
    return;
  }
  // One extra byte for the terminator that vsnprintf writes. For "abc" n is 3, the buffer holds 4,
  // and the resize below cuts it back to 3.
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), fmt, ap);
  va_end(ap);
  text.resize(static_cast<size_t>(n));
  engine::LogLine(text);  // the log file gets it through the engine log's tee
}

bool Main_SetLogFile(const std::string& path) {
  // The tee is removed before the file is closed, so no log line is sent to a closed file. An
  // empty path stops at that point and counts as success.
  engine::SetLogTee(nullptr);
  TheLogFile().Close();
  if (path.empty()) return true;
  // Mode "w" empties an existing file.
  TheLogFile().file = std::fopen(path.c_str(), "w");
  if (!TheLogFile().file) {
    engine::Log("gamelog: cannot open log file '%s'", path.c_str());
    return false;
  }
  // Every log line goes to the file: the game's and the platform's (the file store's reasons, a
  // failed post, an unreadable resource).
  // The file's buffer goes out when it is full and with the log's held lines (a quarter second
  // after a line at the latest, at exit and on a crash): a busy run makes no write per line.
  engine::SetLogTee(
      [](const std::string& line) {
        if (std::FILE* f = TheLogFile().file) std::fprintf(f, "%s\n", line.c_str());
      },
      [] {
        if (std::FILE* f = TheLogFile().file) std::fflush(f);
      });
  return true;
}

// ---- settings ----

bool ApplyBuyWording(int mode, Globals& g) {
  switch (mode) {
    case 1:
      g.g_GouMaiInfo = "购买";
      g.g_LJGMInfo = "立即购买";
      break;
    case 0:
      g.g_GouMaiInfo = "获取";
      g.g_LJGMInfo = "立即获取";
      break;
    case 2:
      g.g_GouMaiInfo = "抢购";
      g.g_LJGMInfo = "立即抢购";
      break;
    default:
      // An unknown mode leaves the texts and g_IsGouMai as they were, so the three stay in step.
      return false;
  }
  g.g_IsGouMai = mode;
  return true;
}

namespace {
struct EditionSwitch {
  std::string_view name;
  // A pointer to member, so the same table serves whichever Globals object the caller passes.
  bool Globals::*member;
};
constexpr EditionSwitch kEditionSwitches[] = {
    {"g_UseSdkExitUI", &Globals::g_UseSdkExitUI},
    {"g_ShowActiveUI", &Globals::g_ShowActiveUI},
    {"g_IsOpenNoviceGiftUI", &Globals::g_IsOpenNoviceGiftUI},
    {"g_ShowRequestBtn", &Globals::g_ShowRequestBtn},
    {"g_ShowLevelRequestBtn", &Globals::g_ShowLevelRequestBtn},
    {"g_ShowAGift", &Globals::g_ShowAGift},
    {"g_ShowBGift", &Globals::g_ShowBGift},
    {"g_ShowCGift", &Globals::g_ShowCGift},
    {"g_ShowDGift", &Globals::g_ShowDGift},
    {"g_Show29Gift", &Globals::g_Show29Gift},
    {"g_IsSmallPay", &Globals::g_IsSmallPay},
    {"g_ShowFreeGift", &Globals::g_ShowFreeGift},
    {"g_isbanquan", &Globals::g_isbanquan},
};
}  // namespace

// The pointer leads into g and is valid only as long as g is. An unknown name gives nullptr.
bool* Main_EditionSwitch(std::string_view name, Globals& g) {
  for (const EditionSwitch& s : kEditionSwitches)
    if (s.name == name) return &(g.*s.member);
  return nullptr;
}

// The views point at string literals, so they stay valid for the whole run.
const std::vector<std::string_view>& Main_EditionSwitchNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    for (const EditionSwitch& s : kEditionSwitches) out.push_back(s.name);
    return out;
  }();
  return names;
}

void ApplyDeviceInfo(const std::optional<std::string>& info, Globals& g) {
  // Nothing from the host changes no setting, not even the device id.
  if (!info) return;
  std::vector<std::string> f = Util::SplitString(*info, "^");
  // Fields count from 1, as in the log messages. A text with fewer fields gives null, and from
  // field 3 on that leaves the setting untouched.
  auto field = [&](size_t n) -> const std::string* { return n <= f.size() ? &f[n - 1] : nullptr; };
  auto odd = [](int n, const std::string& v) {
    gamelog("device information: field %d '%s' is not understood; its default stays", n, v.c_str());
  };

  // Unlike the later fields, the first two are overwritten with an empty text when they are
  // missing.
  g.g_DeviceId = field(1) ? *field(1) : "";
  g.g_MacAddress = field(2) ? *field(2) : "";
  if (const std::string* v = field(3)) g.g_MediaCode = *v;
  if (const std::string* v = field(4)) {
    if (*v == "true")
      g.g_UseSdkExitUI = true;
    else if (*v != "false")
      odd(4, *v);
  }
  if (const std::string* v = field(5)) {
    if (*v == "1")
      g.g_ShowActiveUI = true;
    else if (*v != "0")
      odd(5, *v);
  }
  if (const std::string* v = field(6)) {
    // The host's word "null" means that it has no number, so the present one stays.
    if (*v != "null") g.g_ServiceTel = *v;
  }
  if (const std::string* v = field(7)) {
    // Only "true" keeps the novice popup on; any other text turns it off.
    g.g_IsOpenNoviceGiftUI = *v == "true";
    if (*v != "true" && *v != "false" && *v != "0") odd(7, *v);
  }
  if (const std::string* v = field(8)) {
    // -1 marks a text that is not exactly "0", "1" or "2". Comparing whole texts means that "01"
    // is reported and not taken for 1.
    int mode = -1;
    if (*v == "0") mode = 0;
    if (*v == "1") mode = 1;
    if (*v == "2") mode = 2;
    if (mode < 0)
      odd(8, *v);
    else
      ApplyBuyWording(mode, g);
  }
}

// "XX^XX^our^false" becomes "(set)^(set)^our^false", which still shows the number of fields and
// the settings.
std::string Main_DeviceInfoForLog(const std::optional<std::string>& info) {
  if (!info) return "(nothing)";
  std::vector<std::string> f = Util::SplitString(*info, "^");
  std::string out;
  for (size_t i = 0; i < f.size(); ++i) {
    if (i) out += '^';
    // Indexes 0 and 1 are the device id and the MAC address, fields 1 and 2 of ApplyDeviceInfo.
    if (i < 2) {
      out += "(set)";
    } else {
      out += f[i];
    }
  }
  return out;
}

// ---- error trap ----

void __G__TRACKBACK__(const std::string& msg) {
  TrapState& t = Trap();
  // By the time the outermost trap reports, the frames of the failing calls are gone. The
  // traceback stored when the error was raised is therefore used if the message matches.
  if (t.pending && t.message == msg)
    WriteTrap(msg, t.traceback);
  else
    WriteTrap(msg, Main_Traceback());
}

// Does not throw, so the caller carries on and has to return by itself. Inside a trap the first
// error is kept and later ones are only counted; outside a trap each is written at once.
void Main_RaiseError(const std::string& msg) {
  TrapState& t = Trap();
  ++t.raised;
  if (t.depth > 0) {
    if (!t.pending) {
      t.pending = true;
      t.message = msg;
      t.traceback = Main_Traceback();
    }
    return;
  }
  WriteTrap(msg, Main_Traceback());
}

bool Main_ErrorPending() { return Trap().pending; }

// Traps can nest. An inner one returns false and leaves the error pending, so the code around it
// can see it through Main_ErrorPending; the outermost one writes it, clears it and returns false.
bool Main_RunUnderTrap(const std::function<void()>& fn) {
  TrapState& t = Trap();
  bool outer = t.depth == 0;
  ++t.depth;
  size_t frames = t.frames.size();
  try {
    fn();
  } catch (const std::exception& e) {
    Main_RaiseError(std::string("uncaught exception: ") + e.what());
  } catch (...) {
    Main_RaiseError("uncaught exception");
  }
  t.frames.resize(frames);  // frames of calls that an exception left
  --t.depth;
  if (!outer || !t.pending) return !t.pending;
  // Has to come before the clearing, because the report compares its message with the stored one.
  __G__TRACKBACK__(t.message);
  t.pending = false;
  t.message.clear();
  t.traceback.clear();
  return false;
}

TraceFrame::TraceFrame(std::string what) { Trap().frames.push_back(std::move(what)); }
TraceFrame::~TraceFrame() {
  // The list may already be empty when Main_Reset ran while this frame was alive.
  if (!Trap().frames.empty()) Trap().frames.pop_back();
}

// Lists the innermost call first: with frames A and then B in progress, B is printed above A.
std::string Main_Traceback() {
  std::string out = "stack traceback:";
  const auto& f = Trap().frames;
  for (auto it = f.rbegin(); it != f.rend(); ++it) out += "\n\t" + *it;
  if (f.empty()) out += "\n\t(main)";
  return out;
}

// ---- modules ----

void RegisterModule(const std::string& name, ModuleInit init, ModuleReset reset) {
  LoaderState& L = Loader();
  // Registering a name again swaps its functions but keeps its place in the reset order.
  if (!L.registry.count(name)) L.order.push_back(name);
  L.registry[name] = {std::move(init), std::move(reset)};
}
// The loaded mark is left alone, but LoadImpl looks in the registry first, so a later Load of the
// name raises "not found".
void UnregisterModule(const std::string& name) {
  LoaderState& L = Loader();
  L.registry.erase(name);
  std::erase(L.order, name);
}

// Only fills the table; no top level runs here. The sequence matters for Main_Reset, which resets
// in the opposite direction, so a module placed later is reset earlier.
void Main_RegisterModules() {
  RegisterModule("Enum", Enum_OnLoad);
  RegisterModule("Util", Util_OnLoad, Util_Reset);
  RegisterModule("MenuStrings", MenuStrings_OnLoad, MenuStrings_Reset);
  RegisterModule("ButtonExten", ButtonExten_OnLoad);
  RegisterModule("ModelAnimation", ModelAnimation_OnLoad);
  RegisterModule("DialogBox", DialogBox_OnLoad, DialogBox_Reset);
  RegisterModule("SoundConfig", SoundConfig_OnLoad);
  RegisterModule("DialogBox_Gift", DialogBox_Gift_OnLoad, DialogBox_Gift_Reset);
  RegisterModule("NoviceGiftUI", NoviceGiftUI_OnLoad);
  RegisterModule("LangBridge", LangBridge_OnLoad, LangBridge_Reset);
  RegisterModule("PayProcess", PayProcess_OnLoad, PayProcess_Reset);
  RegisterModule("BuyUI", BuyUI_OnLoad, BuyUI_Reset);
  RegisterModule("ShopUI", ShopUI_OnLoad);
  RegisterModule("Record", Record_OnLoad, Record_Reset);
  RegisterModule("ChapterConfig", ChapterConfig_OnLoad);
  RegisterModule("ChapterInfoConfig", ChapterInfoConfig_OnLoad);
  RegisterModule("HelpLevelConfig", HelpLevelConfig_OnLoad);
  RegisterModule("GsMgr", GsMgr_OnLoad, GsMgr_Reset);
  RegisterModule("GsMgrIntro", GsMgrIntro_OnLoad);
  RegisterModule("StoryMsgs", StoryMsgs_OnLoad);
  RegisterModule("LevelSceneUI", LevelSceneUI_OnLoad, LevelSceneUI_Reset);
  RegisterModule("RequestUI", RequestUI_OnLoad, RequestUI_Reset);
#ifdef PW_CHEATS
  RegisterModule("Cheat", Cheat_OnLoad, Cheat_Reset);
#endif
  RegisterModule("LoginUI", LoginUI_OnLoad);
  RegisterModule("ChooseLevelUI", ChooseLevelUI_OnLoad, ChooseLevelUI_Reset);
  RegisterModule("Tili", Tili_OnLoad, Tili_Reset);
  RegisterModule("Tutorial", Tutorial_OnLoad, Tutorial_Reset);
  RegisterModule("Model", Model_OnLoad, Model_Reset);
  RegisterModule("Building", Building_OnLoad, Building_Reset);
  RegisterModule("GameObject", GameObject_OnLoad, GameObject_Reset);
  RegisterModule("GameScene", GameScene_OnLoad, GameScene_Reset);
  RegisterModule("Boss", Boss_OnLoad, Boss_Reset);
  RegisterModule("Fort", Fort_OnLoad, Fort_Reset);
  RegisterModule("Tower", Tower_OnLoad);
  RegisterModule("MonsterCreater", MonsterCreater_OnLoad);
  RegisterModule("Bullet", Bullet_OnLoad);
  RegisterModule("Fruit", Fruit_OnLoad, Fruit_Reset);
  RegisterModule("GameInterface", GameInterface_OnLoad, GameInterface_Reset);
  RegisterModule("Stat", Stat_OnLoad, Stat_Reset);
  RegisterModule("Quest", Quest_OnLoad, Quest_Reset);
  RegisterModule("TimeBack", TimeBack_OnLoad, TimeBack_Reset);
  RegisterModule("DialogBox_RePlaying", DialogBox_RePlaying_OnLoad, DialogBox_RePlaying_Reset);
  RegisterModule("TreeUI", TreeUI_OnLoad);
  RegisterModule("HeroUI", HeroUI_OnLoad, HeroUI_Reset);
  RegisterModule("EquipUI", EquipUI_OnLoad, EquipUI_Reset);
  // Modules that nothing loads by name (their owners' top levels wire them); here for their
  // resets.
  RegisterModule("Monster", nullptr, Monster_Reset);
  RegisterModule("TryOut", nullptr, TryOut_Reset);
  RegisterModule("LoginUIConfig", nullptr, LoginUIConfig_Reset);
  RegisterModule("RegisterUI", RegisterUI_OnLoad, RegisterUI_Reset);
  RegisterModule("DayAward", DayAward_OnLoad, DayAward_Reset);
  RegisterModule("ChapterPreViewUI", nullptr, ChapterPreViewUI_Reset);
  RegisterModule("QuestUI", nullptr, QuestUI_Reset);
  RegisterModule("ResultUI", nullptr, ResultUI_Reset);
  RegisterModule("Progress", nullptr, Progress_Reset);
}

bool Load(const std::string& name) { return LoadImpl(name, true); }
bool Require(const std::string& name) { return LoadImpl(name, false); }
bool IsModuleLoaded(const std::string& name) { return Loader().loaded.count(name) > 0; }
// Sorted by name, since the registry is a map. Modules without a top level are left out, because
// loading them would run nothing.
std::vector<std::string> RegisteredModules() {
  std::vector<std::string> names;
  for (const auto& [name, module] : Loader().registry)
    if (module.init) names.push_back(name);
  return names;
}

void ReloadAll() {
  gamelog("-----------------ReloadAll begin-----------------------");
  // A copy, because Load may append to g_LoadFileNames during the loop.
  std::vector<std::string> names = g_LoadFileNames;
  for (const auto& name : names) {
    // Marks are removed one at a time, so a module that loads another one still marked as loaded
    // does not run it early. Modules brought in through Require alone are not on the list and keep
    // their mark.
    Loader().loaded.erase(name);
    Load(name);
    gamelog("%s", name.c_str());
  }
  gamelog("-----------------ReloadAll end-----------------------");
}

// ---- the rest of the main module ----

void PerLoadRes() {
  // A failure here is logged without raising an error, so it does not stop the start-up.
  bool ok = anim::ArmatureDataManager::GetInstance().AddArmatureFileInfo(kPreloadArmatureFile);
  gamelog("PerLoadRes: %s%s", kPreloadArmatureFile, ok ? "" : " (not registered)");
}

void showAnmt(const std::string& text) { g_NoticeStr = text; }

// Reverses the decimal digits and keeps the first six, so the fastest-changing digit weighs most
// and neighbouring seconds give distant seeds. 1700000123 reversed is "3210000071", cut to
// "321000", giving 321000. A time of 120 gives "021", which is 21.
uint64_t Main_SeedFromTime(int64_t unixSeconds) {
  std::string text = std::to_string(unixSeconds);
  std::string reversed(text.rbegin(), text.rend());
  reversed.resize(std::min<size_t>(reversed.size(), 6));
  // The leading digits form the number; a '-' of a time before 1970 ends it.
  uint64_t seed = 0;
  for (char c : reversed) {
    if (c < '0' || c > '9') break;
    seed = seed * 10 + static_cast<uint64_t>(c - '0');
  }
  return seed;
}

void Main_OnLoad() {
  // Modules the main module needs, loaded without being remembered: the host bridge and the
  // goods grants with the shop. (The engine and the analytics reporter are platform libraries
  // here.)
  if (Loader().registry.empty()) Main_RegisterModules();
  Require("LangBridge");
  Require("PayProcess");
  Require("BuyUI");
  Require("ShopUI");
  LangBridge_RegisterCallbacks();

  g_Director = &engine::Director::GetInstance();
  g_Scheduler = &g_Director->GetScheduler();
  g_vSize = g_Director->GetVisibleSize();

  Globals fresh;
  // The settings return to their defaults, except for a media code that is already set.
  if (!g_Globals.g_MediaCode.empty()) fresh.g_MediaCode = g_Globals.g_MediaCode;
  g_Globals = fresh;
  // The mode is already in place; the call makes the two purchase texts agree with it.
  ApplyBuyWording(g_Globals.g_IsGouMai, g_Globals);
}

void Main_StartUp(const StartUpOptions& opts) {
  // Declared outside the steps because one step fetches the text and a later one applies it, after
  // Util has been loaded.
  std::optional<std::string> info;
  struct Step {
    const char* what;
    std::function<void()> run;
  };
  // The order is part of the contract: search paths before files are needed, settings before the
  // modules and screens that may read them, and the modules before the title screen.
  const Step steps[] = {
      // The script collector's tuning has no counterpart here.
      {"collector", [] {}},
      {"search paths",
       [] {
         auto& files = engine::FileUtils::GetInstance();
         files.AddSearchPath("src");
         files.AddSearchPath("res");
         files.AddSearchPath("src/Ui");
       }},
      {"device information",
       [&] {
         info = LangBridge_GetDeviceInfor(1);
         gamelog("device information: %s", Main_DeviceInfoForLog(info).c_str());
       }},
      {"Load Util", [] { Load("Util"); }},
      {"apply device information", [&] { ApplyDeviceInfo(info, g_Globals); }},
      {"media code",
       [] {
         // Runs after the device information was applied, so this answer replaces the media code
         // taken from its field 3.
         g_MediaCode = LangBridge_GetMediaCode();
         gamelog("mac address: %s", g_MacAddress.empty() ? "(none)" : "(set)");
         gamelog("device id: %s", g_DeviceId.empty() ? "(none)" : "(set)");
       }},
      {"load modules",
       [] {
         // Stops at the first module that fails. The error that it raised then ends the start-up
         // after this step.
         for (const char* name : {"LoginUI", "GameObject", "GameScene", "Tower", "MonsterCreater",
                                  "Bullet", "Fruit", "GameInterface", "Stat", "Quest", "TimeBack",
                                  "DialogBox_RePlaying", "HeroUI", "EquipUI", "Tutorial"})
           if (!Load(name)) return;
       }},
      {"PerLoadRes", [] { PerLoadRes(); }},
      {"title screen", [] { GsMgr_CreateFullscreenUI(LoginUI::Create(true)); }},
      {"tutorial ticker",
       [] {
         // The id is kept in a global so that the ticker can be identified later; Main_Reset sets
         // it back to 0.
         g_TutorialScheduler = g_Scheduler->Schedule([](float) { Tutorial_GlobalRun(); }, 0.5f);
       }},
      {"random seed",
       [&] {
         // A given seed makes a run repeatable; otherwise the clock supplies one.
         uint64_t seed =
             opts.seed ? *opts.seed : Main_SeedFromTime(engine::GetClock().UnixSeconds());
         engine::GetRandom().Seed(seed);
         gamelog("random seed %llu", static_cast<unsigned long long>(seed));
       }},
  };
  // Allows a direct call without Main_Run, since the steps use g_Scheduler.
  if (!g_Scheduler) Main_OnLoad();
  uint64_t before = Trap().raised;
  int n = 0;
  for (const Step& step : steps) {
    TraceFrame frame("start-up step " + std::to_string(++n) + " (" + step.what + ")");
    step.run();
    // Steps report failure through the counter and not by a return value. If "load modules" fails,
    // for example, the title screen and the ticker are not started.
    if (Trap().raised != before) return;
  }
}

// Main_OnLoad runs before this trap opens, so with no outer trap an error in it is written at once
// and the result speaks for Main_StartUp alone.
bool Main_Run(const StartUpOptions& opts) {
  Main_OnLoad();
  return Main_RunUnderTrap([&] { Main_StartUp(opts); });
}

void Main_Reset() {
  // The battle and the screens first: shutting them down may still call into the modules.
  native::GsMgr::Shutdown();
  engine::Director::GetInstance().Reset();
  // What the modules filled in the battle layer.
  native::SetCallbacks({});
  native::ObjMgr& objects = native::ObjMgr::GetInstance();
  objects.OnPause(false);
  objects.OnSpeedUp(false);
  objects.Clear();
  native::ResPool::GetInstance().ClearAll();
  native::ConfigTrees::GetInstance().Reset();
  // Every module's state, the last registered first. The table is filled afresh first, so a
  // module that a test replaced or removed is reset all the same.
  LoaderState& L = Loader();
  L.registry.clear();
  L.order.clear();
  Main_RegisterModules();
  // Runs backwards through the registration order and skips modules that have no reset.
  for (auto it = L.order.rbegin(); it != L.order.rend(); ++it)
    if (const ModuleReset& reset = L.registry[*it].reset) reset();
  // With the marks gone, the next Load or Require runs each top level again.
  L.loaded.clear();
  L.running.clear();
  // The main module's own.
  g_Globals = Globals{};
  // Null again, so the next Main_StartUp calls Main_OnLoad first.
  g_Scheduler = nullptr;
  g_Director = nullptr;
  g_vSize = {};
  g_LoadFileNames.clear();
  g_TutorialScheduler = 0;
  // depth and raised are kept on purpose: a trap that is still running around this call lowers
  // depth itself, and counter values taken earlier must stay comparable.
  TrapState& t = Trap();
  t.frames.clear();
  t.pending = false;
  t.message.clear();
  t.traceback.clear();
  // Detaches the tee and closes the file, so log lines from the steps below no longer reach it.
  Main_SetLogFile("");
  // The platform services the game used last; the built-in random generator starts its sequence
  // again (the start-up seeds it; a battle draws from it). The clock stays: it is the world's.
  engine::SetRandom(nullptr);
  engine::GetRandom().Seed(engine::Random::kDefaultSeed);
  native::ClearScriptFuncs();
  engine::FileUtils::GetInstance().Reset();
  engine::TextureCache::GetInstance().RemoveAllTextures();
  ui::ClearBitmapFontCache();
  anim::ArmatureDataManager::GetInstance().Clear();
  host::ResetHost();
  host::SetHttp(nullptr);  // the built-in poster again; posts still in flight are cut short
}
