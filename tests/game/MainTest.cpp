/*
 * Exercises the game's start-up layer from its smallest parts up to a whole run. The first tests
 * cover the pure steps: cutting the device string into settings and turning the time into a random
 * seed. The next cover the error trap and the module loader, which start-up builds on: an error
 * raised in a module's body makes its load fail and stops the run. The start-up tests then run the
 * real sequence under a virtual clock, reset it and run it again. These parts share global state
 * (the settings, the list of loaded modules, the scheduler, the captured log), so several tests
 * clear the log or reset the game between cases.
 */
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Building.h"
#include "Cheat.h"
#include "ChooseLevelUI.h"
#include "Enum.h"
#include "GameScene.h"
#include "GameTest.h"
#include "GsMgr.h"
#include "Quest.h"
#include "Record.h"
#include "RegisterUI.h"
#include "ResultUI.h"
#include "TimeBack.h"
#include "TryOut.h"
#include "Util.h"
#include "anim/ArmatureDataManager.h"
#include "engine/FileUtils.h"
#include "host/HttpService.h"
#include "native/Callbacks.h"
#include "native/ConfigTrees.h"
#include "native/KeyedFileStore.h"

namespace {

using pwtest::GameTest;

// ---- device information ----

struct DeviceCase {
  const char* name;
  std::optional<std::string> info;
  // From here on the members are the values expected after the string in info has been applied.
  std::string id, mac, media;
  bool exitUi, activeUi;
  std::string tel;
  bool novice;
  int mode;
  std::string buyWord, buyNow;
};

// Each row starts from a fresh Globals, so a field the string does not reach shows its default.
TEST(DeviceInfo, FieldsApplyByTheTable) {
  // Fields are split at '^' and empty ones are dropped, so later fields move up. "id^^our^true^1"
  // gives id, our, true, 1: "our" lands in the MAC, "true" in the media code, and "1" is read as
  // the exit flag, which only "true" turns on. Fields that run out keep their defaults, except the
  // id and the MAC, which are assigned even when empty.
  const DeviceCase cases[] = {
      {"eight fields", "id^mac^our^true^1^tel^true^0", "id", "mac", "our", true, true, "tel", true,
       0, "获取", "立即获取"},
      {"empty second field shifts", "id^^our^true^1", "id", "our", "true", false, false, "", true,
       1, "购买", "立即购买"},
      {"leading and trailing separators", "^id^mac^^", "id", "mac", "our", false, false, "", true,
       1, "购买", "立即购买"},
      {"phone null", "a^b^c^false^0^null", "a", "b", "c", false, false, "", true, 1, "购买",
       "立即购买"},
      {"novice false", "a^b^c^false^0^t^false", "a", "b", "c", false, false, "t", false, 1, "购买",
       "立即购买"},
      {"novice 0", "a^b^c^false^0^t^0", "a", "b", "c", false, false, "t", false, 1, "购买",
       "立即购买"},
      {"six fields keep the novice popup", "a^b^c^false^0^t", "a", "b", "c", false, false, "t",
       true, 1, "购买", "立即购买"},
      {"mode 2", "a^b^c^x^x^t^true^2", "a", "b", "c", false, false, "t", true, 2, "抢购",
       "立即抢购"},
      {"mode 3 keeps mode 1", "a^b^c^x^x^t^true^3", "a", "b", "c", false, false, "t", true, 1,
       "购买", "立即购买"},
      {"fallback string", "XX^XX^our^false", "XX", "XX", "our", false, false, "", true, 1, "购买",
       "立即购买"},
      {"one field: MAC assigned empty", "only", "only", "", "our", false, false, "", true, 1,
       "购买", "立即购买"},
      {"empty string", "", "", "", "our", false, false, "", true, 1, "购买", "立即购买"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Globals g;
    // Old values make an assigned empty string differ from an untouched field: the row "only" must
    // turn "old-mac" into "", not leave it.
    g.g_DeviceId = "old-id";
    g.g_MacAddress = "old-mac";
    ApplyDeviceInfo(c.info, g);
    EXPECT_EQ(g.g_DeviceId, c.id);
    EXPECT_EQ(g.g_MacAddress, c.mac);
    EXPECT_EQ(g.g_MediaCode, c.media);
    EXPECT_EQ(g.g_UseSdkExitUI, c.exitUi);
    EXPECT_EQ(g.g_ShowActiveUI, c.activeUi);
    EXPECT_EQ(g.g_ServiceTel, c.tel);
    EXPECT_EQ(g.g_IsOpenNoviceGiftUI, c.novice);
    EXPECT_EQ(g.g_IsGouMai, c.mode);
    EXPECT_EQ(g.g_GouMaiInfo, c.buyWord);
    EXPECT_EQ(g.g_LJGMInfo, c.buyNow);
  }
}

// An absent string differs from an empty one: std::nullopt leaves the id alone, while "" in the
// table above overwrites both id and MAC.
TEST_F(GameTest, DeviceInfoNothingKeepsEveryDefaultAndOddValuesAreLogged) {
  Globals g;
  g.g_DeviceId = "kept";
  ApplyDeviceInfo(std::nullopt, g);
  EXPECT_EQ(g.g_DeviceId, "kept");
  EXPECT_EQ(g.g_MediaCode, "our");

  // Fields are numbered from 1 in the log: 'yes' is the fourth, 'maybe' the seventh and '9' the
  // eighth. An odd value is reported, yet the remaining fields are still applied.
  ApplyDeviceInfo(std::string("a^b^c^yes^2^t^maybe^9"), g);
  EXPECT_FALSE(g.g_UseSdkExitUI);
  EXPECT_FALSE(g.g_ShowActiveUI);
  EXPECT_FALSE(g.g_IsOpenNoviceGiftUI);  // any text but "true" turns the novice popup off
  // An unknown mode leaves the default of 1 in place, as "3" does in the table.
  EXPECT_EQ(g.g_IsGouMai, 1);
  EXPECT_TRUE(app.LogContains("field 4 'yes'"));
  EXPECT_TRUE(app.LogContains("field 7 'maybe'"));
  EXPECT_TRUE(app.LogContains("field 8 '9'"));
}

TEST(DeviceInfo, LoggedFormHidesTheKeyFields) {
  // Only the first two fields are masked; the media code and the flags stay readable in the log.
  std::string shown = Main_DeviceInfoForLog(std::string("device-123^aa:bb:cc^our^true"));
  EXPECT_EQ(shown.find("device-123"), std::string::npos);
  EXPECT_EQ(shown.find("aa:bb"), std::string::npos);
  // Not even a digest: a short digest of a device id with a known prefix gives the id back.
  EXPECT_EQ(shown, "(set)^(set)^our^true");
  EXPECT_EQ(shown.find(Util::KeyDigest("device-123")), std::string::npos);
  EXPECT_EQ(Main_DeviceInfoForLog(std::nullopt), "(nothing)");
}

// ---- seed ----

TEST(Seed, FirstSixDigitsOfTheReversedTime) {
  // The time is written in decimal, reversed, cut to six characters and read as a number.
  // 1712345678 becomes "8765432171", then "876543". Reversing puts the fastest changing digits
  // first, so neighbouring seconds differ in the leading digit of the seed. Leading zeros vanish
  // on reading: 120 becomes "021" and gives 21.
  const struct {
    int64_t t;
    uint64_t seed;
  } cases[] = {
      {1712345678, 876543},
      {1712345679, 976543},  // one second apart: different seeds
      {1700000000, 0},       // "0000000071": six zeros
      {1700000100, 1000},    // "0010000071": "001000"
      {5, 5},
      {120, 21},
      {-5, 5},  // "5-": the sign ends the number
  };
  for (const auto& c : cases) EXPECT_EQ(Main_SeedFromTime(c.t), c.seed) << c.t;
}

// ---- trap ----

TEST_F(GameTest, TrapWritesFourEntriesAndReturns) {
  // Called directly, outside Main_RunUnderTrap, the trap only logs: control comes back here and
  // the checks below run.
  __G__TRACKBACK__("something broke");
  ASSERT_EQ(Lines().size(), 4u);
  EXPECT_EQ(Lines()[0], std::string(40, '-'));
  EXPECT_EQ(Lines()[1], "SCRIPT ERROR: something broke");
  // rfind with position 0 is a prefix test; what follows the heading depends on the call stack and
  // is left open.
  EXPECT_EQ(Lines()[2].rfind("stack traceback:", 0), 0u);
  EXPECT_EQ(Lines()[3], std::string(40, '-'));
}

TEST_F(GameTest, TrapCatchesRaisedErrorsAndExceptions) {
  bool after = false;
  // The result is false because an error was raised, even though the body ran to its end. Code
  // that calls something which may raise therefore has to check and return by itself.
  EXPECT_FALSE(Main_RunUnderTrap([&] {
    TraceFrame f("outer call");
    Main_RaiseError("first");
    Main_RaiseError("second");  // only the first is reported
    after = true;               // raising does not unwind: callers return on their own
  }));
  EXPECT_TRUE(after);
  EXPECT_TRUE(app.LogContains("SCRIPT ERROR: first"));
  EXPECT_FALSE(app.LogContains("second"));
  EXPECT_TRUE(app.LogContains("outer call"));
  // The pending error must be gone once the trap has reported it, or the next run would start out
  // as failed.
  EXPECT_FALSE(Main_ErrorPending());

  // Clearing the log keeps the report of the first error from satisfying the checks on the
  // exception.
  engine::ClearCapturedLog();
  EXPECT_FALSE(Main_RunUnderTrap([] { throw std::runtime_error("bad thing"); }));
  EXPECT_TRUE(app.LogContains("SCRIPT ERROR: uncaught exception: bad thing"));
  // An empty body succeeds right after two failures, so no failure carries over into the next run.
  EXPECT_TRUE(Main_RunUnderTrap([] {}));
}

// ---- modules ----

struct Counters {
  // How often each module body ran, plus two values that show what a reload does to module state.
  int a = 0, b = 0, plain = 0;
  std::optional<int> keep;  // keep-if-set
  int reset = -1;           // assigned unconditionally
};

// Registers three small modules on top of the game's own: A depends on B, and Plain is loaded only
// through Require.
class ModuleTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    RegisterModule("A", [this] {
      // A raised error does not unwind, so a body has to leave by itself when a dependency fails.
      // B is loaded before A counts itself, which means B finishes first.
      if (!Load("B")) return;
      ++n.a;
      // Assigning only when unset lets the value outlive a reload; the line after it starts over
      // on each run.
      if (!n.keep) n.keep = 0;
      n.reset = 0;
    });
    RegisterModule("B", [this] { ++n.b; });
    RegisterModule("Plain", [this] { ++n.plain; });
  }
  // The module bodies reach these counters through the captured this, so they may run only while
  // the test object lives.
  Counters n;
};

// Names are recorded when a module has finished, not when it is asked for: A was requested first,
// but B completes inside it and comes first in the list.
TEST_F(ModuleTest, LoadRunsOnceAndRemembersInOrderOfLoading) {
  EXPECT_TRUE(Load("A"));
  EXPECT_TRUE(Load("A"));
  EXPECT_TRUE(Load("B"));
  EXPECT_EQ(n.a, 1);
  EXPECT_EQ(n.b, 1);
  EXPECT_EQ(g_LoadFileNames, (std::vector<std::string>{"B", "A"}));
  // Require also runs a body only once, but it does not add the name to g_LoadFileNames, which is
  // the list ReloadAll works from.
  EXPECT_TRUE(Require("Plain"));
  EXPECT_TRUE(Require("Plain"));
  EXPECT_EQ(n.plain, 1);
  EXPECT_TRUE(IsModuleLoaded("Plain"));
  EXPECT_EQ(g_LoadFileNames.size(), 2u);
}

TEST_F(ModuleTest, ReloadAllRerunsRememberedModulesOnceKeepingKeepIfSetState) {
  Require("Plain");
  Load("A");
  *n.keep = 42;
  // Both values are moved off their initial state, so the reload visibly keeps one (42) and
  // reassigns the other (7 back to 0).
  n.reset = 7;
  g_ServiceTel = "main module setting";
  // The exact comparison of Lines() at the end needs a log that holds nothing but the reload's own
  // entries.
  engine::ClearCapturedLog();

  ReloadAll();
  // Two runs each: the first load and the reload. B is named by the list and again by A's body,
  // but counts 2 and not 3, since a module already rerun in this pass is not run again.
  EXPECT_EQ(n.a, 2);
  EXPECT_EQ(n.b, 2);
  EXPECT_EQ(n.plain, 1);  // plain-loaded: never reloaded
  EXPECT_EQ(n.keep, 42);
  EXPECT_EQ(n.reset, 0);
  // The list is rebuilt in the same order, without duplicates.
  EXPECT_EQ(g_LoadFileNames, (std::vector<std::string>{"B", "A"}));
  // The main module is not part of the reload; Main_OnLoad would have set this text back to empty.
  EXPECT_EQ(g_ServiceTel, "main module setting");
  const std::vector<std::string> expected = {
      "-----------------ReloadAll begin-----------------------", "B", "A",
      "-----------------ReloadAll end-----------------------"};
  EXPECT_EQ(Lines(), expected);
}

// Load on a module that Require has already run does not repeat the body, but still records the
// name. B therefore joins the list, ahead of A, and takes part in later reloads.
TEST_F(ModuleTest, PlainLoadedModuleNamedByLoadLaterIsRemembered) {
  Require("B");
  Load("A");  // A loads B, which ran already
  EXPECT_EQ(n.b, 1);
  EXPECT_EQ(g_LoadFileNames, (std::vector<std::string>{"B", "A"}));
}

TEST_F(ModuleTest, UnknownModuleAndCyclesFailSafely) {
  EXPECT_FALSE(Load("Nope"));
  EXPECT_TRUE(app.LogContains("SCRIPT ERROR: module 'Nope' not found"));
  EXPECT_TRUE(g_LoadFileNames.empty());

  int c = 0;
  RegisterModule("C", [&] {
    ++c;
    Load("D");
  });
  RegisterModule("D", [] { Load("C"); });
  // C loads D, and D asks for C again. That inner request is logged and does not run C's body a
  // second time, while the outer load still succeeds.
  EXPECT_TRUE(Load("C"));
  EXPECT_EQ(c, 1);
  EXPECT_TRUE(app.LogContains("'C' is already being loaded"));

  // A module whose top level fails is not marked loaded and not remembered.
  RegisterModule("Bad", [] { Main_RaiseError("bad top level"); });
  EXPECT_FALSE(Load("Bad"));
  EXPECT_FALSE(IsModuleLoaded("Bad"));
  // The list is searched by name because other modules from the steps above may be in it.
  EXPECT_EQ(std::count(g_LoadFileNames.begin(), g_LoadFileNames.end(), "Bad"), 0);
}

// ---- start-up ----

class StartUpTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The clock must be in place before Main_Run, which takes the seed from it. The fraction .25
    // leaves room to advance half a second within the same whole second.
    clock = std::make_shared<engine::VirtualClock>(1712345678.25);
    engine::SetClock(clock);
  }
  std::shared_ptr<engine::VirtualClock> clock;
};

// Checks the visible result of the steps one by one: search paths, device settings, modules,
// preloaded armature, title screen, tutorial ticker and seed.
TEST_F(StartUpTest, RunsEveryStepInOrder) {
  ASSERT_TRUE(Main_Run());

  auto& files = engine::FileUtils::GetInstance();
  EXPECT_EQ(files.GetSearchPaths(), (std::vector<std::string>{"src", "res", "src/Ui"}));
  // Off Android the fallback device string and media code apply.
  EXPECT_EQ(g_DeviceId, "XX");
  EXPECT_EQ(g_MacAddress, "XX");
  EXPECT_EQ(g_MediaCode, "our");
  EXPECT_FALSE(g_UseSdkExitUI);
  // The key fields are never logged, not even as digests.
  EXPECT_TRUE(app.LogContains("device information: (set)^(set)^our^false"));
  EXPECT_TRUE(app.LogContains("mac address: (set)"));
  EXPECT_FALSE(app.LogContains(Util::KeyDigest("XX")));

  // Order of completion, so a module that others load from their own body stands before them.
  // Moving a Load call inside a module can change this list.
  const std::vector<std::string> loaded = {"Enum",
                                           "SoundConfig",
                                           "ButtonExten",
                                           "ModelAnimation",
                                           "Util",
                                           "LevelSceneUI",
                                           "DialogBox",
                                           "StoryMsgs",
                                           "Record",
                                           "GsMgrIntro",
                                           "Tutorial",
                                           "GsMgr",
                                           "ChapterConfig",
                                           "ChapterInfoConfig",
                                           "HelpLevelConfig",
                                           "Tili",
                                           "TreeUI",
                                           "RegisterUI",
                                           "DayAward",
                                           "ChooseLevelUI",
                                           "LoginUI",
                                           "Building",
                                           "GameObject",
                                           "LangBridge",
                                           "GameScene",
                                           "Tower",
                                           "MonsterCreater",
                                           "Bullet",
                                           "NoviceGiftUI",
                                           "DialogBox_Gift",
                                           "Fruit",
                                           "GameInterface",
                                           "Stat",
                                           "Quest",
                                           "TimeBack",
                                           "DialogBox_RePlaying",
                                           "HeroUI",
                                           "EquipUI"};
  EXPECT_EQ(g_LoadFileNames, loaded);
  EXPECT_TRUE(IsModuleLoaded("PayProcess"));   // plain-loaded by the main module
  EXPECT_TRUE(IsModuleLoaded("MenuStrings"));  // plain-loaded by the utilities
  EXPECT_TRUE(anim::ArmatureDataManager::GetInstance().IsFileRegistered(kPreloadArmatureFile));
  EXPECT_TRUE(anim::ArmatureDataManager::GetInstance().HasArmature("lengguangyanhuo1"));

  // The title screen is the first full-screen UI.
  auto scene = app.Scene();
  ASSERT_TRUE(scene);
  auto ui = scene->GetChildByTag(ESceneTag::UI);
  ASSERT_TRUE(ui);
  EXPECT_EQ(ui->GetName(), "LoginUI");
  EXPECT_EQ(ui->GetLocalZOrder(), ESceneTag::UI);

  // The tutorial ticker runs for the life of the app, battle pause or not.
  ASSERT_NE(g_TutorialScheduler, 0u);
  SchedulerSetPause(true);
  // Two seconds pass with the battle paused, so a ticker that the pause removed would show up in
  // the next check.
  app.Advance(2.0f);
  EXPECT_TRUE(g_Scheduler->IsScheduled(g_TutorialScheduler));
  SchedulerSetPause(false);

  // Seeded from the time: 1712345678 reversed, first six characters.
  EXPECT_TRUE(app.LogContains("random seed 876543"));
}

// Start-up loads every module of the game but the cheat panel, which the battle start loads in
// debug builds; and the battle layer finds every one of its callbacks filled.
TEST_F(StartUpTest, LoadsEveryModuleAndFillsEveryBattleCallback) {
  ASSERT_TRUE(Main_Run());
  std::vector<std::string> notLoaded;
  // Going through the registry instead of a fixed list makes a newly added module fail here until
  // something in start-up loads it.
  for (const auto& name : RegisteredModules())
    if (!IsModuleLoaded(name)) notLoaded.push_back(name);
  EXPECT_EQ(notLoaded, std::vector<std::string>{"Cheat"});
  // The screens are named as well because the loop above sees registered modules only: a screen
  // that was never registered would go unnoticed there.
  for (const char* screen : {"LoginUI", "ChooseLevelUI", "LevelSceneUI", "TreeUI", "RequestUI",
                             "BuyUI", "ShopUI", "DialogBox_Gift", "DialogBox_RePlaying"})
    EXPECT_TRUE(IsModuleLoaded(screen)) << screen;
  EXPECT_EQ(native::EmptyCallbacks(native::GetCallbacks()), std::vector<std::string>{});
  // Before start-up the table is empty: the check sees every member.
  EXPECT_EQ(native::EmptyCallbacks(native::Callbacks{}).size(), 51u);
}

TEST_F(StartUpTest, SeedFlagAndSameSecondGiveTheSameSequence) {
  ASSERT_TRUE(Main_Run());
  // The first number drawn after start-up must equal that of a fresh generator with the expected
  // seed, so start-up may not draw any numbers after seeding.
  uint64_t first = engine::GetRandom().NextU64();
  EXPECT_EQ(first, engine::Random(876543).NextU64());

  Main_Reset();
  // 1712345678.25 becomes 1712345678.75; only the whole seconds count, so the seed is 876543
  // again.
  clock->Advance(0.5);  // same second
  ASSERT_TRUE(Main_Run());
  EXPECT_EQ(engine::GetRandom().NextU64(), first);

  Main_Reset();
  StartUpOptions opts;
  // A seed given in the options takes precedence over the clock.
  opts.seed = 99;
  ASSERT_TRUE(Main_Run(opts));
  EXPECT_EQ(engine::GetRandom().NextU64(), engine::Random(99).NextU64());
}

TEST_F(StartUpTest, OneResetPutsTheWholeGameBackAndItStartsAgainAsTheFirstTime) {
  ASSERT_TRUE(Main_Run());
  // A copy, because the reset empties g_LoadFileNames and the second run is compared with this
  // one.
  const std::vector<std::string> firstLoads = g_LoadFileNames;
  // State of the modules, of several kinds: plain globals, the touch gesture, singletons, a
  // module's private state reached through its functions.
  const struct {
    // Each row changes one piece of state and can tell whether it is back at its first value.
    // State added to a module needs a row here to be covered.
    const char* what;
    std::function<void()> set;
    std::function<bool()> isFirst;
  } cases[] = {
      {"g_GameStarted", [] { g_GameStarted = true; }, [] { return !g_GameStarted; }},
      {"g_Restart", [] { g_Restart = true; }, [] { return !g_Restart; }},
      {"g_MovingTower", [] { g_MovingTower = 7; }, [] { return g_MovingTower == 0; }},
      {"g_CurTouch", [] { g_CurTouch = 1; }, [] { return !g_CurTouch; }},
      {"g_Progress", [] { g_Progress.Star = 2; }, [] { return !g_Progress.Star; }},
      {"g_OpenAllLevels", [] { g_OpenAllLevels = true; }, [] { return !g_OpenAllLevels; }},
#ifdef PW_CHEATS
      {"g_CheatOpen", [] { g_CheatOpen = true; }, [] { return !g_CheatOpen; }},
#endif
      {"the HTTP service", [] { host::SetHttp(std::make_shared<host::FakeHttpService>()); },
       [] { return !dynamic_cast<host::FakeHttpService*>(&host::GetHttp()); }},
      {"g_AddTime", [] { g_AddTime = 30; }, [] { return g_AddTime == 0; }},
      {"g_TryOutInfo", [] { g_TryOutInfo = TryOutInfo{}; }, [] { return !g_TryOutInfo; }},
      {"g_IsClick", [] { g_IsClick = 2; }, [] { return g_IsClick == 0; }},
      {"g_isResultUI", [] { g_isResultUI = true; }, [] { return !g_isResultUI; }},
      {"g_useHoney", [] { g_useHoney = 3; }, [] { return g_useHoney == 0; }},
      {"record", [] { Record::GetInstance().m_Data["m_EggsNum"] = 4; },
       [] { return Record::GetInstance().m_Data.empty(); }},
      {"quests", [] { Quest::GetInstance().m_Data.resize(2); },
       [] { return Quest::GetInstance().m_Data.empty(); }},
      {"rewinds counted", [] { TimeBack::GetInstance().m_EggCounter = 3; },
       [] { return TimeBack::GetInstance().m_EggCounter == 0; }},
      {"settings", [] { g_ServiceTel = "123"; }, [] { return g_ServiceTel.empty(); }},
  };
  // The whole set is changed before the single reset, so that one call has to restore the rows
  // together.
  for (const auto& c : cases) c.set();
  // A module that a test replaced is reset all the same.
  RegisterModule("GameScene", [] {});

  Main_Reset();
  // Checked before the next start-up, which would fill some of this state again and hide a value
  // the reset left behind.
  for (const auto& c : cases) EXPECT_TRUE(c.isFirst()) << c.what;
  EXPECT_TRUE(g_LoadFileNames.empty());
  EXPECT_FALSE(IsModuleLoaded("LoginUI"));
  EXPECT_FALSE(app.Scene());
  EXPECT_FALSE(g_Scheduler);
  EXPECT_FALSE(native::GetCallbacks().GameScene_OnInit);
  EXPECT_FALSE(native::ConfigTrees::GetInstance().IsLoaded());
  EXPECT_TRUE(engine::FileUtils::GetInstance().GetSearchPaths().empty());
  EXPECT_FALSE(anim::ArmatureDataManager::GetInstance().IsFileRegistered(kPreloadArmatureFile));
  // The generator is back at its default seeding. Drawing from it here does no harm, since the
  // next run seeds it anew.
  EXPECT_EQ(engine::GetRandom().NextU64(), engine::Random().NextU64());

  ASSERT_TRUE(Main_Run());
  EXPECT_EQ(g_LoadFileNames, firstLoads);
  EXPECT_EQ(app.Scene()->GetChildByTag(ESceneTag::UI)->GetName(), "LoginUI");
}

// Breaks one module per row and expects the run to report it and stop there, whether the module is
// missing, raises an error or throws.
TEST_F(StartUpTest, AnErrorStopsStartUpAtItsStep) {
  const struct {
    const char* name;
    std::function<void()> breakIt;
    std::string error;
    // Text that the log must also contain, in most rows the trace entry of the step or module load
    // that was under way.
    std::string where;
  } cases[] = {
      {"unknown module", [] { UnregisterModule("LoginUI"); }, "module 'LoginUI' not found",
       "start-up step 7 (load modules)"},
      {"module raises",
       [] { RegisterModule("Tower", [] { Main_RaiseError("tower table broken"); }); },
       "tower table broken", "Load 'Tower'"},
      {"dependency missing", [] { UnregisterModule("GsMgr"); }, "module 'GsMgr' not found",
       "Load 'LoginUI'"},
      {"exception", [] { RegisterModule("GameObject", [] { throw std::runtime_error("boom"); }); },
       "uncaught exception: boom", "SCRIPT ERROR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The reset also restores the module registry. Without it LoginUI would still be missing in
    // the second row, and the run would stop before it reached Tower. It has to come before
    // breakIt, or it would undo the damage.
    Main_Reset();
    // Without this, messages of an earlier row could satisfy the checks of the next one.
    engine::ClearCapturedLog();
    c.breakIt();
    EXPECT_FALSE(Main_Run());
    EXPECT_TRUE(app.LogContains(std::string(40, '-')));
    EXPECT_TRUE(app.LogContains("SCRIPT ERROR: " + c.error));
    EXPECT_TRUE(app.LogContains(c.where));
    // Later steps did not run: no title screen, no ticker, no seed, no preload.
    EXPECT_FALSE(app.Scene());
    EXPECT_EQ(g_TutorialScheduler, 0u);
    EXPECT_FALSE(app.LogContains("random seed"));
    EXPECT_FALSE(anim::ArmatureDataManager::GetInstance().IsFileRegistered(kPreloadArmatureFile));
    // Bullet comes after LoginUI, GameObject and Tower in the load order, so in each row it must
    // still be unloaded when the run stops.
    EXPECT_FALSE(IsModuleLoaded("Bullet"));
  }
}

// Calls the main module's body directly to show its two kinds of assignment: the media code is set
// only if it has no value yet, the other settings are overwritten.
TEST_F(GameTest, MainModuleKeepsAnExistingMediaCodeAndSetsDefaults) {
  g_MediaCode = "VORQ";
  g_ServiceTel = "123";
  g_IsGouMai = 0;
  Main_OnLoad();
  EXPECT_EQ(g_MediaCode, "VORQ");
  EXPECT_EQ(g_ServiceTel, "");
  EXPECT_EQ(g_IsGouMai, 1);
  EXPECT_EQ(g_LJGMInfo, "立即购买");
  EXPECT_EQ(g_Director, &engine::Director::GetInstance());
  EXPECT_EQ(g_vSize, engine::Size(960, 640));
}

TEST_F(GameTest, NoticeTextAndLogFile) {
  showAnmt("公告");
  EXPECT_EQ(g_NoticeStr, "公告");

  // The process id in the name keeps test processes running side by side from writing to the same
  // file.
  std::string path = (std::filesystem::temp_directory_path() /
                      ("pw_gamelog_" + std::to_string(::getpid()) + ".txt"))
                         .string();
  ASSERT_TRUE(Main_SetLogFile(path));
  // gamelog ends an entry with a newline if the text lacks one and does not double one that is
  // there, so both calls give exactly one line each.
  gamelog("line %d", 1);
  gamelog("line %s\n", "two");
  // The platform's lines go to the file too: the file store's reasons are the player's to read.
  native::Util::UseMemoryStore(true);
  native::Util::LoadContentFromFileEx("key", "record.bak");
  native::Util::UseMemoryStore(false);
  // An empty path ends logging to the file, so "after" must not appear in the text read below.
  Main_SetLogFile("");
  gamelog("after");
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "line 1\nline two\nKeyedFileStore: load refused file name \"record.bak\" (reserved "
            "for the store's own files)\n");
  // The file is an addition: the same lines still reach the ordinary log.
  EXPECT_TRUE(app.LogContains("line 1"));
  std::filesystem::remove(path);

  // A path that cannot be opened is reported by the result and in the log, without raising an
  // error.
  EXPECT_FALSE(Main_SetLogFile("/nonexistent-dir/x/log.txt"));
  EXPECT_TRUE(app.LogContains("cannot open log file"));
}

}  // namespace
