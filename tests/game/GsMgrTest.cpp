// The screen and popup manager: popups over their mask and their entrances, the battle entry,
// the battle furniture, the honey popup and screen particles.
#include "Cheat.h"
#include "ChooseLevelUI.h"
#include "Enum.h"
#include "FrameTest.h"
#include "GsMgr.h"
#include "LoadingScene.h"
#include "Native.h"
#include "Tutorial.h"
#include "Util.h"
#include "native/ResPool.h"
#include "support/UiDriver.h"
#include "ui/Button.h"
#include "ui/LayoutReader.h"
#include "ui/Text.h"

namespace {

using pwtest::FrameTest;

class GsMgrTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without what
    // is loaded here.
    ASSERT_TRUE(Load("GsMgr"));
  }
  // Looks on the scene that is running at the time of the call and gives null when there is none
  // or the tag is absent.
  static engine::NodePtr Child(int tag) {
    auto scene = engine::Director::GetInstance().GetRunningScene();
    return scene ? scene->GetChildByTag(tag) : nullptr;
  }
  // A new running scene, at once.
  engine::ScenePtr Fresh() {
    // The frame after the boot lets the new scene take over, so each case starts without the popup
    // and mask of the one before.
    app.Boot();
    app.StepFrames(1);
    return app.Scene();
  }
  static engine::NodePtr Popup() {
    auto n = engine::Node::Create();
    n->SetContentSize({400, 300});
    return n;
  }
};

TEST_F(GsMgrTest, PopupEntrancesAndMasks) {
  // The resting place of every popup. The moving entrances start 400 units away from it: 320 + 400
  // = 720 for Down, 480 - 400 = 80 for Left and 480 + 400 = 880 for Right.
  const engine::Vec2 c(480, 320);
  // One way of opening a popup and its state before any frame has run. A maskAtOpen of 0 means the
  // mask fades in with an animated entrance; 150 means the popup is in place at once and the mask
  // does not fade.
  struct Case {
    const char* what;
    std::optional<int> anim;
    bool replacing, tutorial;
    engine::Vec2 start;
    float startScale;
    uint8_t maskAtOpen;
  } cases[] = {
      {"Down", ETipAct::Down, false, false, {480, 720}, 1, 0},
      {"Left", ETipAct::Left, false, false, {80, 320}, 1, 0},
      {"Right", ETipAct::Right, false, false, {880, 320}, 1, 0},
      {"Scale", ETipAct::Scale, false, false, c, 0.5f, 0},
      {"absent", std::nullopt, false, false, c, 0.5f, 0},
      {"a kind the table lacks", TipUIConfig("heroInfoUI"), false, false, c, 0.5f, 0},
      {"None", ETipAct::None, false, false, c, 1, 150},
      {"replacing an open popup", ETipAct::Down, true, false, c, 1, 150},
      {"while a tutorial is current", ETipAct::Down, false, true, c, 1, 150},
  };
  const TutorialRow tutorial{"Test"};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Fresh();
    // An older popup already open turns the entrance off, even though the new one asks for Down.
    if (k.replacing) GsMgr_CreateTipUI(Popup(), std::string("Old"));
    // Points at a local row, so it is cleared straight after the call below. Only its value at the
    // moment of creation affects the entrance.
    g_CurTutorial = k.tutorial ? &tutorial : nullptr;
    auto node = Popup();
    GsMgr_CreateTipUI(node, std::string("New"), nullptr, k.anim);
    g_CurTutorial = nullptr;
    EXPECT_EQ(Child(ESceneTag::TipUI), node);
    EXPECT_EQ(node->GetLocalZOrder(), ESceneTag::TipUI);
    EXPECT_EQ(node->GetName(), "New");
    EXPECT_EQ(node->GetPosition(), k.start);
    EXPECT_FLOAT_EQ(node->GetScale(), k.startScale);
    auto mask = Child(ESceneTag::Mask);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->GetOpacity(), k.maskAtOpen);
    app.Advance(0.6f);
    // The two kinds of mask end at different strengths: a fading one goes from 0 to 180, while one
    // shown at once stays at 150.
    EXPECT_EQ(mask->GetOpacity(), k.maskAtOpen == 150 ? 150 : 180);
    EXPECT_NEAR(node->GetPositionX(), c.x, 1e-3);
    EXPECT_NEAR(node->GetPositionY(), c.y, 1e-3);
    EXPECT_NEAR(node->GetScale(), 1, 1e-4);
  }
  // Random is one of the four animated entrances, with the fading mask.
  for (int i = 0; i < 8; ++i) {
    Fresh();
    auto node = Popup();
    GsMgr_CreateTipUI(node, std::nullopt, nullptr, ETipAct::Random);
    // Read before any frame runs, so the position is still the exact start value and can be
    // compared without a tolerance. Scaling starts at the centre, which is why that case also
    // needs the scale of 0.5.
    const engine::Vec2 p = node->GetPosition();
    const bool known = p == engine::Vec2(480, 720) || p == engine::Vec2(80, 320) ||
                       p == engine::Vec2(880, 320) || (p == c && node->GetScale() == 0.5f);
    EXPECT_TRUE(known);
    EXPECT_EQ(Child(ESceneTag::Mask)->GetOpacity(), 0);
  }
}

TEST_F(GsMgrTest, NoMaskNamesAndClosing) {
  app.Boot();
  GsMgr_CreateTipUI(Popup());
  ASSERT_TRUE(Child(ESceneTag::Mask));
  // An empty name must not match a popup that was opened without one.
  EXPECT_FALSE(GsMgr_IsExistUI(""));  // an unnamed popup is open
  auto choose = Popup();
  // The last argument asks for no mask. The mask of the popup being replaced has to go as well, or
  // it would stay on the scene without its popup.
  GsMgr_CreateTipUI(choose, std::string("ChooseUI"), nullptr, TipUIConfig("chooseUI"), true);
  EXPECT_FALSE(Child(ESceneTag::Mask));  // the earlier mask went too
  EXPECT_EQ(GsMgr_GetTipUI(), choose);
  EXPECT_TRUE(GsMgr_IsExistUI("ChooseUI"));
  EXPECT_FALSE(GsMgr_IsExistUI(""));
  EXPECT_FALSE(GsMgr_IsExistUI("ShopUI"));
  GsMgr_CloseTipUI();
  EXPECT_FALSE(GsMgr_GetTipUI());
  EXPECT_FALSE(GsMgr_IsExistUI("ChooseUI"));
  GsMgr_CloseTipUI();  // harmless
}

TEST_F(GsMgrTest, ShowNodeInCenterReplacesOnlyATaggedChild) {
  auto scene = app.Boot();
  auto a = engine::Node::Create(), b = engine::Node::Create(), c = engine::Node::Create();
  // With a null parent the node goes to the running scene. The tag -1 means untagged: both nodes
  // carry it, yet the second must not push out the first.
  GsMgr_ShowNodeInCenter(nullptr, a, 1000, -1);
  GsMgr_ShowNodeInCenter(nullptr, b, 1000, -1);
  EXPECT_EQ(a->GetParent(), scene.get());
  EXPECT_EQ(b->GetPosition(), engine::Vec2(480, 320));
  GsMgr_ShowNodeInCenter(scene, c, 5, 77);
  auto d = engine::Node::Create();
  GsMgr_ShowNodeInCenter(scene, d, 5, 77);
  EXPECT_FALSE(c->GetParent());
  EXPECT_EQ(scene->GetChildByTag(77), d);
  // A null node is refused before the old child is removed, so the node under tag 77 stays.
  GsMgr_ShowNodeInCenter(scene, nullptr, 5, 77);
  EXPECT_TRUE(app.LogContains("GsMgr_ShowNodeInCenter node == nil"));
  EXPECT_EQ(scene->GetChildByTag(77), d);
}

TEST_F(GsMgrTest, BattleEntryFreesMemoryThenAsksForTheChosenLevel) {
  app.Boot();
  audio->PlayMusic("res/sound/win32/olvern.wav", true);
  // Puts something in each place that the battle entry has to empty: music playing, a pooled model
  // and a cached texture.
  native::ResPool::GetInstance().Give(native::Model::Create("", "pooled", true));
  ASSERT_EQ(native::ResPool::GetInstance().Count(), 1u);
  ASSERT_TRUE(engine::TextureCache::GetInstance().AddImage("ui/UiKit/btn1_g1.png"));

  // Chapter 1, its first level and star 2; the battle scene must report the same three values once
  // it runs.
  g_Progress = Progress{g_Chapters.Get(1), &g_Chapters.Get(1)->Levels[0], 2};
  // Returns null by design: it frees the memory and asks for the battle, which becomes the running
  // scene only in the next frame.
  EXPECT_FALSE(LoadingScene::Create());
  EXPECT_FALSE(audio->IsMusicPlaying());
  EXPECT_EQ(native::ResPool::GetInstance().Count(), 0u);
  EXPECT_FALSE(engine::TextureCache::GetInstance().Find("ui/UiKit/btn1_g1.png"));
  app.StepFrames(1);
  auto battle = std::dynamic_pointer_cast<native::GameScene>(app.Scene());
  ASSERT_TRUE(battle);
  EXPECT_EQ(battle->GetChapterId(), 1);
  EXPECT_EQ(battle->GetLevel(), 1);
  EXPECT_EQ(battle->GetStar(), 2);

  // Nothing chosen: the clean-up runs, no level is asked for.
  g_Progress = Progress{};
  EXPECT_FALSE(LoadingScene::Create());
  EXPECT_TRUE(app.LogContains("LoadingScene::Create: no level chosen"));
}

class SceneStartTest : public GsMgrTest {
 protected:
  // The log lines of the battle furniture, in order.
  std::vector<std::string> Steps() const {
    // Keeps only the log lines that begin with one of the known steps, in log order. A step that
    // ran twice appears twice, so comparing the whole list also catches repeats. rfind with
    // position 0 tests the beginning only.
    std::vector<std::string> out;
    for (const auto& l : Lines())
      for (const char* s : {"LevelSceneUI::Create", "Quest::CreateNode", "GameScene_ShowTower",
                            "Model_OnLvUpTip", "TimeBack::StartRecord"})
        if (l.rfind(s, 0) == 0) out.push_back(s);
    return out;
  }
};

TEST_F(SceneStartTest, FurnitureInOrder) {
  native::GameScene* battle = StartBattle(7);
  ASSERT_TRUE(battle);
  // Drops what starting the battle logged, so only the lines from the call below are compared.
  engine::ClearCapturedLog();
  GsMgr_OnSceneStart();
  EXPECT_EQ(Steps(), (std::vector<std::string>{"LevelSceneUI::Create", "Quest::CreateNode",
                                               "GameScene_ShowTower", "Model_OnLvUpTip",
                                               "TimeBack::StartRecord"}));
  auto hud = Child(ESceneTag::UI);
  ASSERT_TRUE(hud);
  EXPECT_EQ(hud->GetLocalZOrder(), ESceneTag::UI);
  auto strip = ui::FindNodeByPath(hud, "Image_Down/Panel_Task");
  ASSERT_TRUE(strip);
  ASSERT_TRUE(strip->GetChildByTag(1));
  EXPECT_EQ(strip->GetChildByTag(1)->GetPosition(), engine::Vec2(8, -5));
  EXPECT_FALSE(ui::FindNodeByPath(hud, "Image_Down/bg")->IsVisible());
  // The cheat panel's button is there in debug builds only.
  EXPECT_EQ(Child(kCheatButtonTag) != nullptr, IsDebug());
}

TEST_F(SceneStartTest, TheDebugCheatButtonOpensAndClosesThePanel) {
#ifndef PW_CHEATS
  GTEST_SKIP() << "the cheat button exists in builds with cheats (Debug) only";
#else
  ASSERT_TRUE(StartBattle(7));
  GsMgr_OnSceneStart();
  // The button exists but starts hidden, so the test has to show it before it can be tapped.
  auto cheat = ui::As<ui::Button>(Child(kCheatButtonTag));
  ASSERT_TRUE(cheat);
  EXPECT_FALSE(cheat->IsVisible());
  EXPECT_EQ(cheat->GetTitleText(), "我要作弊");
  cheat->SetVisible(true);  // the debug key shows it
  app.Tap(ui::WorldCentre(*cheat));
  EXPECT_TRUE(CheatIsOpend());
  // The same button closes the panel, so it has to stay within reach while the panel is open.
  app.Tap(ui::WorldCentre(*cheat));
  EXPECT_FALSE(CheatIsOpend());
#endif
}

TEST_F(SceneStartTest, LevelUpTipNeverOnLevelOneNorAtTheTopTreeLevel) {
  ASSERT_TRUE(StartBattle(1));
  GsMgr_OnSceneStart();
  EXPECT_FALSE(app.LogContains("Model_OnLvUpTip"));

  // Raises the tree level to its top before the battle starts. Level 7 does give the tip
  // otherwise, as the furniture test shows, so only the tree level can be holding it back here.
  Record::GetInstance().AddTreeLvl(11, 20);
  ASSERT_TRUE(StartBattle(7));
  GsMgr_OnSceneStart();
  EXPECT_FALSE(app.LogContains("Model_OnLvUpTip"));
}

class HoneyTest : public GsMgrTest {};

TEST_F(HoneyTest, CloseResumesAndUsesTheSkillOnlyWhenAsked) {
  native::GameScene* battle = StartBattle();
  ASSERT_TRUE(battle);
  for (bool useSkill : {true, false}) {
    SCOPED_TRACE(useSkill);
    // The pass that uses the skill comes first; without clearing, its log line would still be
    // there when the second pass expects none.
    engine::ClearCapturedLog();
    GsMgr_ShowHoneyBuy(useSkill);
    EXPECT_TRUE(battle->IsPause());
    auto popup = GsMgr_GetTipUI();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->GetName(), "Buy_Honey");
    auto note = ui::As<ui::Text>(ui::FindByPath(popup, "Center/Buy_note"));
    ASSERT_TRUE(note);
    // The plain text is emptied and the visible words are a rich-text child, so both are checked.
    EXPECT_EQ(note->GetString(), "");
    EXPECT_EQ(note->GetChildren().size(), 1u);  // the rich-text "蜂蜜×3"
    // Dividing by 3 turns bytes into characters, as common Chinese characters take three bytes in
    // UTF-8: 12 bytes would make 4 pieces. This holds only while the caption consists of such
    // characters.
    EXPECT_EQ(ui::FindByPath(popup, "Center/Button_Get")
                  ->GetChildByName(Util::kButtonCaptionName)
                  ->GetChildrenCount(),
              g_LJGMInfo.size() / 3);  // one piece per character
    app.Advance(0.5f);                 // the entrance
    ASSERT_TRUE(pwtest::TapWidget(popup, "Center/Honey/Button_Close"));
    EXPECT_FALSE(GsMgr_GetTipUI());
    EXPECT_FALSE(battle->IsPause());
    EXPECT_EQ(app.LogContains("GameScene_UseAnimSkill"), useSkill);
  }
}

TEST_F(HoneyTest, TheBuyButtonsAskForTheirGoodsAndNeverUseTheSkill) {
  ASSERT_TRUE(StartBattle());
  // Asks for the skill on purpose: the check at the end would prove little if the popup had been
  // opened without it.
  GsMgr_ShowHoneyBuy(true);
  auto popup = GsMgr_GetTipUI();
  ASSERT_TRUE(popup);
  app.Advance(0.5f);
  ASSERT_TRUE(pwtest::TapWidget(popup, "Center/Button_Get"));
  EXPECT_TRUE(app.LogContains("BuyGoods(1003)"));
  EXPECT_FALSE(GsMgr_GetTipUI());  // the grant closes the popup
  app.Tap({50, 50});               // and the item-gain overlay goes on a tap
  GsMgr_ShowHoneyBuy(true);
  // The first popup is gone, so the pointer has to be fetched again before its widgets are tapped.
  popup = GsMgr_GetTipUI();
  ASSERT_TRUE(popup);
  app.Advance(0.5f);
  ASSERT_TRUE(pwtest::TapWidget(popup, "Center/Honey/Button_LingQu"));
  EXPECT_TRUE(app.LogContains("BuyGoods(1004)"));
  EXPECT_FALSE(GsMgr_GetTipUI());
  EXPECT_FALSE(app.LogContains("GameScene_UseAnimSkill"));
}

TEST_F(GsMgrTest, ScreenParticleDimsAndForgivesAMissingFile) {
  app.Boot();
  GsMgr_AddScreenParticle("particles/none.plist", 480, 320, 120);
  auto layer = Child(ESceneTag::ScreenEffect);
  ASSERT_TRUE(layer);
  // The missing particle file adds no child, but the dim is still made and runs its course.
  EXPECT_EQ(layer->GetChildrenCount(), 1u);  // the dim only
  auto dim = layer->GetChildByTag(kScreenDimTag);
  ASSERT_TRUE(dim);
  // By now the dim has reached the requested strength; after a further 1.5 s it has faded out and
  // is hidden, though it remains a child of the layer.
  app.Advance(0.25f);
  EXPECT_EQ(dim->GetOpacity(), 120);
  EXPECT_TRUE(dim->IsVisible());
  app.Advance(1.5f);
  EXPECT_EQ(dim->GetOpacity(), 0);
  EXPECT_FALSE(dim->IsVisible());
  // Called without a strength. Neither this nor the missing file adds anything, so the layer still
  // has the one child.
  GsMgr_AddScreenParticle("particles/none.plist", 0, 0);
  EXPECT_EQ(layer->GetChildrenCount(), 1u);
}

}  // namespace
