// The gifts joined to the app as it starts: after the real start-up a gift bag that a level
// places is tapped on the map and opens its popup, and a reward sent by the host is granted.
#include "BattleTest.h"
#include "ChapterConfig.h"
#include "DialogBox_Gift.h"
#include "Enum.h"
#include "GameScene.h"
#include "GameTest.h"
#include "GsMgr.h"
#include "GsMgrIntro.h"
#include "Record.h"
#include "Ui/ChooseLevelUI.h"
#include "audio/AudioEngine.h"
#include "audio/RecordingAudio.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "host/FakeHost.h"
#include "native/GameScene.h"
#include "native/GsMgr.h"
#include "native/KeyedFileStore.h"
#include "native/Level.h"
#include "support/UiDriver.h"

namespace {

class GiftWiringTest : public pwtest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    native::Util::ClearMemoryStore();
    native::Util::UseMemoryStore(true);
    audio::SetAudio(std::make_shared<audio::RecordingAudio>());
    host = host::InstallFakeHost();
    // A generator of the test's own, so that the start-up's seeding leaves the built-in alone.
    engine::SetRandom(std::make_shared<engine::Random>(1));
    StartUpOptions options;
    options.seed = 7;
    ASSERT_TRUE(Main_Run(options));
  }
  void TearDown() override {
    GameTest::TearDown();
    audio::SetAudio(nullptr);
    native::Util::UseMemoryStore(false);
    native::Util::ClearMemoryStore();
  }
  // The story lines, the introduction card and "GO", as a player taps through them.
  bool PlayThroughIntro() { return pwtest::PlayThroughIntro(app, 900); }
  static bool ShowsText(const engine::NodePtr& node, const std::string& text) {
    if (!node) return false;
    if (auto l = std::dynamic_pointer_cast<engine::Label>(node))
      if (l->GetString() == text) return true;
    for (const auto& c : node->GetChildren())
      if (ShowsText(c, text)) return true;
    return false;
  }
  std::shared_ptr<host::FakeHost> host;
};

TEST_F(GiftWiringTest, ABagTheLevelPlacesOpensItsPopupWhenTappedOnTheMap) {
  // An edition with the free drop gift, early in chapter 1.
  g_ShowFreeGift = true;
  g_Progress.Chapter = g_Chapters.Get(1);
  g_Progress.Level = &g_Progress.Chapter->Levels[2];
  g_Progress.Star = 1;
  engine::FileUtils::GetInstance().AddSearchPath(PW_TEST_DATA "/game/giftbag");
  auto level = native::LoadLevel(901);
  ASSERT_TRUE(level);
  ASSERT_TRUE(native::GsMgr::CreateLevelWith(1, 1, std::move(*level)));
  app.StepFrames(1);
  native::GameScene* scene = native::GsMgr::GetGameScene().get();
  ASSERT_TRUE(scene);
  ASSERT_TRUE(PlayThroughIntro());
  ASSERT_FALSE(scene->IsPause());

  native::GameObjectPtr bag;
  for (const auto& f : scene->GetObjectTable(native::EGameObjectType::Fruit))
    if (f->GetTypeName() == "Gift") bag = f;
  ASSERT_TRUE(bag);
  app.Tap(ui::WorldCentre(*bag->GetModel()->GetSprite()));
  app.StepFrames(1);
  engine::NodePtr popup = GsMgr_GetTipUI();
  ASSERT_TRUE(ui::FindByPath(popup, "Center/Button_Open"));
  EXPECT_TRUE(GiftTwiceOpen());  // the free package, with the offer to follow
  EXPECT_TRUE(scene->IsPause());

  const int64_t honey = std::max<int64_t>(Record::GetInstance().GetData(ESaveNumType::Honey), 0);
  app.Advance(0.5f);
  ASSERT_TRUE(pwtest::TapWidget(popup, "Center/Button_Open"));
  app.StepFrames(1);
  EXPECT_EQ(Record::GetInstance().GetData(ESaveNumType::Honey), honey + 2);
  app.Tap({40, 40});  // the overlay goes; the offer follows
  app.StepFrames(1);
  ASSERT_TRUE(ui::FindByPath(GsMgr_GetTipUI(), "Center/Buy_Hint"));
  app.Advance(0.5f);
  ASSERT_TRUE(pwtest::TapWidget(GsMgr_GetTipUI(), "Center/Button_Close"));
  app.StepFrames(1);
  EXPECT_FALSE(GsMgr_GetTipUI());
  EXPECT_FALSE(scene->IsPause());
}

TEST_F(GiftWiringTest, AnActivityRewardFromTheHostIsGrantedWithItsTip) {
  const int64_t cookies =
      std::max<int64_t>(Record::GetInstance().GetData(ESaveNumType::Diamond), 0);
  ASSERT_TRUE(host->CallGame("ActiveCallBack", {std::string("2^100")}));
  app.Advance(0.2f);
  EXPECT_EQ(Record::GetInstance().GetData(ESaveNumType::Diamond), cookies + 100);
  EXPECT_TRUE(ShowsText(app.Scene(), "获得小熊饼干+100"));
}

}  // namespace
