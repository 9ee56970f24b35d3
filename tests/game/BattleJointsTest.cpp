// The joints between the battle's modules, through the real start-up and the real touch dispatch
// on the campaign's level 1: from the title screen into the battle, a tap on the home tree opens
// the home menu, the level's hero held on the map shows its move arrow and moves, and the home
// menu's level-up button opens the life tree.
#include <memory>

#include "Enum.h"
#include "GameInterface.h"
#include "GameScene.h"
#include "GameTest.h"
#include "GsMgr.h"
#include "Main.h"
#include "Progress.h"
#include "Record.h"
#include "Tower.h"
#include "TreeConfig.h"
#include "audio/AudioEngine.h"
#include "audio/RecordingAudio.h"
#include "engine/Clock.h"
#include "native/GameScene.h"
#include "native/GsMgr.h"
#include "native/KeyedFileStore.h"
#include "native/Tower.h"
#include "ui/Widget.h"

namespace {

class BattleJointsTest : public pwtest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    clock = std::make_shared<engine::VirtualClock>(1700000000.0);
    engine::SetClock(clock);
    native::Util::ClearMemoryStore();
    native::Util::UseMemoryStore(true);
    audio::SetAudio(std::make_shared<audio::RecordingAudio>());
  }
  void TearDown() override {
    GameTest::TearDown();
    audio::SetAudio(nullptr);
    native::Util::UseMemoryStore(false);
    native::Util::ClearMemoryStore();
  }
  // Lets `seconds` of game time pass, on the wall clock too.
  void Wait(float seconds) {
    clock->Advance(seconds);
    app.Advance(seconds);
  }
  // The visible node of that name on the running scene, or nothing.
  engine::NodePtr Find(const std::string& name) const {
    auto running = app.Scene();
    auto node = running ? ui::SeekNodeByName(running, name) : nullptr;
    return node && node->IsVisibleInTree() ? node : nullptr;
  }
  // Taps the centre of the named node, as a finger does; false when it is not on screen.
  bool TapNamed(const std::string& name) {
    auto node = Find(name);
    if (!node) return false;
    app.Tap(ui::WorldCentre(*node));
    return true;
  }
  // The world point of a map point of the running battle.
  static engine::Vec2 World(engine::Vec2 mapPoint) {
    return native::GsMgr::GetGameScene()->GetTmxLayer()->ConvertToWorldSpace(mapPoint);
  }
  // From the title screen to the running battle of level 1 at goal 1, the way a player gets
  // there: Start, the level's button, Start in the preview, the story lines, the new tower's
  // card and "GO". The battle scene, or nothing.
  native::GameScene* PlayIntoLevelOne() {
    app.StepFrames(1);
    Wait(1.5f);  // the title's buttons pop in
    if (!TapNamed("Button_Login")) return nullptr;
    Wait(2);
    if (!TapNamed("Level1")) return nullptr;
    Wait(1);
    // The partner list from the preview marks that it came from there; its close brings the
    // preview back and clears the mark.
    if (!TapNamed("Button_Bear") || !g_isLevelPreView) return nullptr;
    Wait(1);
    if (!TapNamed("Button_Close") || g_isLevelPreView) return nullptr;
    Wait(1);
    // The battle set-up clears a mark that any screen left behind.
    g_isLevelPreView = true;
    if (!TapNamed("Button_Start")) return nullptr;
    for (int frames = 0; frames < 1200 && !g_GameStarted; ++frames) {
      if (auto story = app.Scene()->GetChildByTag(ESceneTag::StoryUi)) {
        if (auto touch = ui::SeekNodeByName(story, "Panel_Touch")) app.Tap(ui::WorldCentre(*touch));
      } else if (auto card = app.Scene()->GetChildByTag(ESceneTag::IntroUi)) {
        auto know = ui::SeekNodeByName(card, "Button_Know");
        if (know && know->IsVisibleInTree() && card->GetNumberOfRunningActions() == 0)
          app.Tap(ui::WorldCentre(*know));
      }
      Wait(1.f / 60);
    }
    return g_GameStarted ? native::GsMgr::GetGameScene().get() : nullptr;
  }
  // The centre of an Empty tile clear of the HUD's bars and of the home, other than `besides`.
  static std::optional<engine::Vec2> FreeTile(native::GameScene& scene,
                                              std::optional<engine::Vec2> besides = {}) {
    const engine::Size ms = scene.GetMapSize();
    const engine::Vec2 home = scene.GetHome()->GetPosition();
    for (int y = 0; y < static_cast<int>(ms.height); ++y)
      for (int x = 0; x < static_cast<int>(ms.width); ++x) {
        if (scene.GetPhyPropAt({x, y}) != EPhy::Empty) continue;
        const engine::Vec2 p = scene.GetPointByTilePos({x, y});
        const engine::Vec2 w = World(p);
        if (w.y < 150 || w.y > 500 || w.x < 150 || w.x > 800 || p.Distance(home) < 200) continue;
        if (besides && p.Distance(*besides) < 100) continue;
        return p;
      }
    return std::nullopt;
  }

  std::shared_ptr<engine::VirtualClock> clock;
};

TEST_F(BattleJointsTest, HomeMenuHeroMoveArrowAndTheTreeFromTheBattle) {
  ASSERT_TRUE(Main_Run({.seed = 1}));
  pwtest::FinishScreenTutorials();
  native::GameScene* scene = PlayIntoLevelOne();
  ASSERT_TRUE(scene);
  ASSERT_EQ(scene->GetLevel(), 1);
  EXPECT_FALSE(g_isLevelPreView);  // the battle set-up cleared it
  scene->SetMoney(10000);          // enough for the hero's move

  // A tap on the home tree opens the home menu, with its ring; a tap elsewhere closes it.
  const engine::Vec2 home = World(scene->GetHome()->GetPosition());
  app.Tap(home);
  ASSERT_TRUE(Find("HomeMenu"));
  EXPECT_TRUE(Find("HomeMenu")->GetChildByTag(EMenuTag::OptTower)->GetChildByTag(888));
  const auto spot = FreeTile(*scene);
  ASSERT_TRUE(spot);
  app.Tap(World(*spot));
  Wait(0.3f);  // it vanishes
  EXPECT_FALSE(Find("HomeMenu"));

  // The level's hero, held for 0.6 s, shows its move arrow, which follows the finger; released on
  // a free tile the hero moves there and the arrow goes.
  native::Tower* hero = GameScene_GetAnimalTower();
  ASSERT_TRUE(hero);
  EXPECT_EQ(hero->GetTowerType(), Record::GetInstance().GetUseTower());
  const engine::Vec2 from = hero->GetGameObject().GetPosition();
  const auto target = FreeTile(*scene, from);
  ASSERT_TRUE(target);
  app.TouchDown(World(from));
  Wait(0.7f);
  ASSERT_TRUE(Find("MoveArrow"));
  app.TouchMove(World(*target));
  EXPECT_TRUE(Find("MoveArrow"));
  app.TouchUp(World(*target));
  EXPECT_FALSE(Find("MoveArrow"));
  ASSERT_TRUE(GameScene_GetAnimalTower());
  EXPECT_EQ(GameScene_GetAnimalTower()->GetGameObject().GetPosition(), *target);

  // The home menu's level-up button pauses the battle and opens the life tree.
  ASSERT_LT(Record::GetInstance().getTree().lvl,
            static_cast<int>(TreeConfig().front().protectValue.size()));
  app.Tap(home);
  ASSERT_TRUE(Find("HomeMenu"));
  Wait(0.3f);
  ASSERT_TRUE(TapNamed("btn_lvup"));
  auto popup = GsMgr_GetTipUI();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->GetName(), "treeUI");
  EXPECT_TRUE(scene->IsPause());
  Wait(0.3f);
  EXPECT_FALSE(Find("HomeMenu"));  // closed behind it
  EXPECT_TRUE(GsMgr_IsExistUI("treeUI"));
}

}  // namespace
