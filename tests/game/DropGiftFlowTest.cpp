// The drop-gift popup in a battle: which variant a bag opens, the free package and its
// follow-up, the offer's grant, and what happens when nothing can open.
#include <algorithm>

#include "BattleTest.h"
#include "ChapterConfig.h"
#include "DialogBox_Gift.h"
#include "Fruit.h"
#include "GsMgr.h"
#include "LoginUIConfig.h"
#include "PackageConfig.h"
#include "PayProcess.h"
#include "Record.h"
#include "TimeBack.h"
#include "Ui/BuyUI.h"
#include "Ui/ChooseLevelUI.h"
#include "Ui/ResultUI.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/LabelBMFont.h"
#include "native/Fruit.h"
#include "native/ObjMgr.h"
#include "support/UiDriver.h"

namespace {

// Answers every Int draw with `value`, clamped into the asked range.
class FixedDraw : public engine::Random {
 public:
  // Starts at 1, so a draw gives 1 or the nearest bound until a test sets another value: asked for
  // 5 to 10, it gives 5.
  int value = 1;
  int Int(int l, int h) override { return std::clamp(value, l, h); }
};

// Plays the popup as a player would: Drop puts a bag on the map, Fruit_OnSelected opens it,
// TapPopup presses a button and TapOverlayAway dismisses the reward overlay. The progress between
// these steps sits in globals such as Gift_Time, giftName and isGift3, so tests that call the
// popup directly set them first.
class DropGiftFlowTest : public pwtest::BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    ASSERT_TRUE(Load("GsMgr"));
    draw = std::make_shared<FixedDraw>();
    // Installed before the battle starts, so that draws made during its set-up are fixed too.
    engine::SetRandom(draw);
    g_LoginExtraGiftRows = LoginUI_ExtraGiftRows();  // the default edition's start-up
    scene = StartBattle();
    ASSERT_TRUE(scene);
    app.Advance(2.f);
    // The count-down and any pause left from the start are cleared, so a later IsPause reflects
    // what the popup flow did.
    scene->SetCountDown(false);
    GameScene_SetPause(false);
    ASSERT_FALSE(scene->IsPause());
  }
  // The chosen level: chapter `chapter`, the level of id `levelId`, goal `goal`.
  static void Choose(int chapter, int levelId, int goal) {
    // Clears the whole progress first. An unknown chapter, such as 0, then returns with no level
    // chosen, which is itself one of the tested cases. The level pointer refers to a row inside
    // the chapter's own table and is not a copy.
    g_Progress = {};
    g_Progress.Chapter = g_Chapters.Get(chapter);
    if (!g_Progress.Chapter) return;
    for (const LevelRow& row : g_Progress.Chapter->Levels)
      if (row.Id == levelId) g_Progress.Level = &row;
    g_Progress.Star = goal;
  }
  // Returns the new bag's object id, or 0 when it could not be created or added to the scene.
  int Drop(const std::string& type) {
    auto fruit = native::Fruit::Create(type);
    if (!fruit) return 0;
    fruit->SetPosition({480, 320});
    return scene->AddObject(fruit) ? fruit->GetObjectId() : 0;
  }
  static engine::NodePtr Popup() { return GsMgr_GetTipUI(); }
  static engine::NodePtr Overlay() {
    return engine::Director::GetInstance().GetRunningScene()->GetChildByTag(ESceneTag::AddItem);
  }
  // Negative readings count as 0, so a test can add the granted amount to the earlier value: 0 + 6
  // is expected even if the record gave less than 0 before.
  static int64_t Held(int kind) {
    return std::max<int64_t>(Record::GetInstance().GetData(kind), 0);
  }
  // Lets half a second pass before the tap and one frame after it. The result is kept before that
  // frame, because the press may close the popup or replace it with another.
  bool TapPopup(const std::string& path) {
    app.Advance(0.5f);
    const bool ok = pwtest::TapWidget(Popup(), path);
    app.StepFrames(1);
    return ok;
  }
  void TapOverlayAway() {
    app.Tap({40, 40});
    app.StepFrames(1);
  }
  // Reads the bitmap-font label tagged 1 under the node. A missing node or another kind of label
  // gives "".
  static std::string Caption(const std::string& path) {
    engine::NodePtr node = ui::FindNodeByPath(Popup(), path);
    engine::NodePtr label = node ? node->GetChildByTag(1) : nullptr;
    auto bm = std::dynamic_pointer_cast<engine::LabelBMFont>(label);
    return bm ? bm->GetString() : "";
  }
  // The counts of the goods cells on "goods1".."goods3".
  static std::vector<std::string> Cells() {
    // Empty slots are skipped, so the length of the list is the number of filled cells when each
    // has one count, and the order follows the slots. A popup with only one package item therefore
    // gives a single entry.
    std::vector<std::string> out;
    for (const char* slot : {"Center/goods1", "Center/goods2", "Center/goods3"}) {
      engine::NodePtr s = ui::FindNodeByPath(Popup(), slot);
      engine::NodePtr cell = s ? s->GetChildByTag(kDropBagPartTag) : nullptr;
      if (!cell) continue;
      for (const auto& c : cell->GetChildren())
        if (auto bm = std::dynamic_pointer_cast<engine::LabelBMFont>(c))
          out.push_back(bm->GetString());
    }
    return out;
  }
  std::shared_ptr<FixedDraw> draw;
  native::GameScene* scene = nullptr;
};

TEST_F(DropGiftFlowTest, TheVariantFollowsTheLevelTheGoalAndAFollowUpUnderWay) {
  struct Case {
    int chapter, level, goal, giftTime;
    bool noFree;
    const char* kind;
    const char* name;
    int giftTimeAfter;
  };
  // The free package needs chapter 1, goal 1, no follow-up under way and noFree unset. Changing
  // one of these gives the offer: level 107, goal 2, chapter 2, Gift_Time 1 or noFree. A "Gift" or
  // "Gift3" that turns free raises Gift_Time to 1, while a plain "Gift2" leaves it at 0.
  const Case cases[] = {
      {1, 3, 1, 0, false, "Gift", "Gift2", 1},  {1, 3, 1, 0, false, "Gift3", "Gift2", 1},
      {1, 3, 1, 0, false, "Gift2", "Gift2", 0}, {1, 1, 1, 0, false, "Gift", "Gift2", 1},
      {1, 6, 1, 0, false, "Gift", "Gift2", 1},  {1, 107, 1, 0, false, "Gift", "Gift", 0},
      {1, 3, 2, 0, false, "Gift", "Gift", 0},   {2, 7, 1, 0, false, "Gift", "Gift", 0},
      {1, 3, 1, 1, false, "Gift", "Gift", 0},   {1, 3, 1, 0, true, "Gift", "Gift", 0},
      {0, 0, 0, 0, false, "Gift", "Gift", 0},  // no level chosen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.chapter) + "/" + std::to_string(c.level) + " goal " +
                 std::to_string(c.goal) + " " + c.kind);
    Choose(c.chapter, c.level, c.goal);
    Gift_Time = c.giftTime;
    // No bag is passed, so the kind string alone names the type.
    ASSERT_TRUE(DialogBox_Gift(nullptr, std::string(c.kind), c.noFree));
    EXPECT_EQ(giftName, std::optional<std::string>(c.name));
    EXPECT_EQ(Gift_Time, c.giftTimeAfter);
    const bool free = std::string(c.name) == "Gift2";
    EXPECT_EQ(Caption("Center/Button_Open"), free ? "立即获取" : g_LJGMInfo);
    EXPECT_EQ(ui::FindByPath(Popup(), "Center/Buy_Hint")->IsVisible(), !free);
    EXPECT_FALSE(ui::FindByPath(Popup(), "Center/Button_Open_0")->IsVisible());  // g_IsGouMai 1
    EXPECT_FALSE(scene->IsPause());  // the popup itself never pauses
    // Closes this case's popup so that the next one starts without it.
    GsMgr_CloseTipUI();
  }
  // The bag's own type wins over the kind.
  Choose(1, 3, 1);
  // The cases above leave Gift_Time at different values; 0 is needed for a free package to open.
  Gift_Time = 0;
  int bag = Drop("Gift3");
  ASSERT_TRUE(
      DialogBox_Gift(native::ObjMgr::GetInstance().GetObject(bag).get(), std::string("Gift")));
  EXPECT_TRUE(isGift3);
}

TEST_F(DropGiftFlowTest, TheOfferShowsTheDrawnPackageAndGrantsIt) {
  draw->value = 111;  // the fourth package
  Fruit_OnSelected(Drop("Gift"));
  // The pause comes from selecting the bag, since opening the popup directly leaves the battle
  // running.
  EXPECT_TRUE(scene->IsPause());
  EXPECT_EQ(Cells(), (std::vector<std::string>{"X11000", "X6", "X12"}));
  // Taken before the press, so the checks below measure only what the grant adds and do not depend
  // on the starting record.
  const int64_t cookies = Held(ESaveNumType::Diamond), honey = Held(ESaveNumType::Honey),
                cards = Held(ESaveNumType::RestartNumber);
  ASSERT_TRUE(TapPopup("Center/Button_Open"));
  EXPECT_EQ(Held(ESaveNumType::Diamond), cookies + 11000);
  EXPECT_EQ(Held(ESaveNumType::Honey), honey + 6);
  EXPECT_EQ(Held(ESaveNumType::RestartNumber), cards + 12);
  EXPECT_FALSE(Popup());
  EXPECT_TRUE(Overlay());
  EXPECT_FALSE(scene->IsPause());  // the grant resumed it under the overlay
  // The battle already runs here, so dismissing the overlay must not change the pause.
  TapOverlayAway();
  EXPECT_FALSE(scene->IsPause());
  EXPECT_EQ(Gift_Time, 0);

  // Closing the offer resumes the battle.
  Fruit_OnSelected(Drop("Gift"));
  ASSERT_TRUE(scene->IsPause());
  ASSERT_TRUE(TapPopup("Center/Button_Close"));
  EXPECT_FALSE(Popup());
  EXPECT_FALSE(scene->IsPause());
}

TEST_F(DropGiftFlowTest, AFreePackageLeadsOnToTheOfferWhenTheOverlayIsTapped) {
  g_ShowFreeGift = true;
  Choose(1, 3, 1);
  const int bag = Drop("Gift");
  // The snapshot is taken while the bag lies on the map, so it holds the bag at first.
  TimeBack::GetInstance().StartRecord();
  // Fetches the snapshot on every call, so the same check works before and after the bag is taken.
  auto inSnapshot = [&] {
    const auto& objects = TimeBack::GetInstance().GetSnapshot()->m_GameObjects;
    return std::any_of(objects.begin(), objects.end(),
                       [&](const TimeBackObject& o) { return o.ObjectId == bag; });
  };
  ASSERT_TRUE(inSnapshot());
  Fruit_OnSelected(bag);
  EXPECT_TRUE(GiftTwiceOpen());
  EXPECT_EQ(Cells(), std::vector<std::string>{"X2"});
  EXPECT_TRUE(ui::FindNodeByPath(Popup(), "Center/" + std::string(kFreeDropGiftImage)));
  const int64_t honey = Held(ESaveNumType::Honey);
  ASSERT_TRUE(TapPopup("Center/Button_Open"));
  EXPECT_EQ(Held(ESaveNumType::Honey), honey + 2);
  EXPECT_TRUE(Record::GetInstance().HasGetGift());
  EXPECT_FALSE(inSnapshot());  // a rewind does not bring the bag back
  EXPECT_FALSE(Popup());
  // Unlike the offer's grant, a free package with a follow-up keeps the battle paused under its
  // overlay; only the end of the follow-up resumes it.
  EXPECT_TRUE(scene->IsPause());
  TapOverlayAway();
  // The follow-up: the offer, the battle still paused.
  ASSERT_TRUE(ui::FindByPath(Popup(), "Center/Buy_Hint"));
  EXPECT_EQ(giftName, std::optional<std::string>("Gift"));
  // The follow-up has used up the count, so closing the offer does not start another one.
  EXPECT_EQ(Gift_Time, 0);
  EXPECT_TRUE(scene->IsPause());
  ASSERT_TRUE(TapPopup("Center/Button_Close"));
  EXPECT_FALSE(scene->IsPause());
}

TEST_F(DropGiftFlowTest, ClosingTheFreePackageOpensTheOfferAtOnceAndAFreeBagAloneResumes) {
  g_ShowFreeGift = true;
  Choose(1, 3, 1);
  Fruit_OnSelected(Drop("Gift"));
  // Closing grants nothing, so there is no overlay to tap and the offer follows directly.
  ASSERT_TRUE(TapPopup("Center/Button_Close"));
  ASSERT_TRUE(ui::FindByPath(Popup(), "Center/Buy_Hint"));
  EXPECT_TRUE(scene->IsPause());
  ASSERT_TRUE(TapPopup("Center/Button_Close"));
  EXPECT_FALSE(scene->IsPause());

  // A "Gift2" bag has no follow-up: the overlay's tap resumes the battle.
  Fruit_OnSelected(Drop("Gift2"));
  // A bag that is free by its own type does not count as the first of two, which is why nothing
  // opens after its overlay.
  EXPECT_EQ(Gift_Time, 0);
  ASSERT_TRUE(TapPopup("Center/Button_Open"));
  EXPECT_TRUE(scene->IsPause());
  TapOverlayAway();
  EXPECT_FALSE(Popup());
  EXPECT_FALSE(scene->IsPause());
}

TEST_F(DropGiftFlowTest, AGift3BagLeadsToTheBigGiftThatResumesOnItsGrant) {
  g_ShowFreeGift = true;
  Choose(1, 3, 1);
  // The path is free package, then overlay, then the big gift in place of the usual offer. isGift3
  // carries that choice across the overlay and is reset once the big gift opens.
  Fruit_OnSelected(Drop("Gift3"));
  ASSERT_TRUE(TapPopup("Center/Button_Open"));
  TapOverlayAway();
  // g_Show29Gift by default: the glory pack.
  ASSERT_TRUE(ui::FindByPath(Popup(), "Center/Star/Image_13"));
  EXPECT_TRUE(ui::FindByPath(Popup(), "Center/Star/Image_13")->IsVisible());
  // Set while the pack is open and set back to false by its grant, as the check after the press
  // shows.
  EXPECT_EQ(g_isResultUI, std::optional<bool>(true));
  EXPECT_FALSE(isGift3);
  EXPECT_TRUE(scene->IsPause());
  const int64_t cookies = Held(ESaveNumType::Diamond);
  ASSERT_TRUE(TapPopup("Center/Star/Button_LingQu"));
  EXPECT_EQ(Held(ESaveNumType::Diamond), cookies + 40000);
  EXPECT_FALSE(Popup());
  EXPECT_EQ(g_isResultUI, std::optional<bool>(false));
  EXPECT_FALSE(scene->IsPause());
}

TEST_F(DropGiftFlowTest, WhenThePopupCannotOpenTheBattleRunsOn) {
  // Pretends that a free package is under way, so the failed opening has something to reset.
  Gift_Time = 1;
  isGift3 = true;
  auto& files = engine::FileUtils::GetInstance();
  // Copied by value before the clearing, so the paths can be put back afterwards. The battle
  // started later in this test needs them.
  const std::vector<std::string> paths = files.GetSearchPaths();
  files.ClearSearchPaths();  // no layout can be read
  const int bag = Drop("Gift");
  Fruit_OnSelected(bag);
  for (const std::string& p : paths) files.AddSearchPath(p);
  EXPECT_FALSE(Popup());
  EXPECT_FALSE(scene->IsPause());
  EXPECT_EQ(Gift_Time, 0);
  EXPECT_FALSE(isGift3);
  // The bag is used up although no popup came, so it cannot be selected again.
  EXPECT_FALSE(native::ObjMgr::GetInstance().GetObject(bag));
  EXPECT_TRUE(app.LogContains("cannot be read"));

  // A battle set-up leaves no free package under way either.
  Gift_Time = 1;
  isGift3 = true;
  ASSERT_TRUE(StartBattle());
  EXPECT_EQ(Gift_Time, 0);
  EXPECT_FALSE(isGift3);
}

}  // namespace
