// The title screen: its build from the saved record, the editions, Start, the settings popup, the
// reset confirmation and the quit dialog, driven by taps.
#include <string>

#include "CampaignTest.h"
#include "DialogBox.h"
#include "Enum.h"
#include "GsMgr.h"
#include "GsMgrIntro.h"
#include "LoginUI.h"
#include "Record.h"
#include "Util.h"
#include "engine/Director.h"
#include "support/UiDriver.h"
#include "ui/CheckBox.h"

namespace pwtest {
namespace {

class LoginUITest : public CampaignTest {
 protected:
  engine::NodePtr ShowTitle(std::optional<bool> first = true) {
    auto root = LoginUI::Create(first);
    GsMgr_CreateFullscreenUI(root);
    app.StepFrames(1);
    return root;
  }
  bool Tap(const engine::NodePtr& root, const std::string& path) {
    const bool ok = TapWidget(root, path);
    app.StepFrames(1);
    return ok;
  }
  engine::NodePtr Popup() { return GsMgr_GetTipUI(); }
  // Taps a button of the message box on screen.
  void TapBox(const std::string& name) {
    auto box = app.Scene()->GetChildByTag(ESceneTag::Dialog);
    ASSERT_TRUE(box);
    auto button = ui::SeekNodeByName(box, name);
    ASSERT_TRUE(button);
    app.Tap(ui::WorldCentre(*button));
    app.StepFrames(1);
  }
  static constexpr const char* kStart = "UI/LoginScene/Button_Login";
  static constexpr const char* kSystem = "UI/LoginScene/Button_System";
  static constexpr const char* kService = "UI/LoginScene/Button_Service";
};

TEST_F(LoginUITest, StartUpShowsTheTitleAndStartLeadsToTheLevelChoice) {
  ASSERT_TRUE(Main_Run({.seed = 1}));
  FinishScreenTutorials();
  app.StepFrames(1);
  auto root = app.Scene()->GetChildByTag(ESceneTag::UI);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->GetName(), "LoginUI");
  EXPECT_TRUE(audio->IsMusicPlaying());
  // The buttons pop in: Start only after 0.5 s.
  auto start = ui::FindNodeByPath(root, kStart);
  ASSERT_TRUE(start);
  EXPECT_FALSE(start->IsVisible());
  app.Advance(1.5f);
  EXPECT_TRUE(start->IsVisible());
  EXPECT_TRUE(ui::FindNodeByPath(root, kService)->IsVisible());
  EXPECT_TRUE(Tap(root, kStart));
  app.StepFrames(1);
  // Start sets the click-out flag; the level choice's entry chain acts on it (and clears it) by
  // opening the 7-day award of a new save.
  EXPECT_EQ(app.Scene()->GetName(), "ChooseLevelUI");
  EXPECT_FALSE(Record::GetInstance().IsClickOutPass());
  EXPECT_TRUE(GsMgr_GetTipUI() && ui::SeekNodeByName(GsMgr_GetTipUI(), "award_now"));
}

TEST_F(LoginUITest, FirstCallAppendsTheGiftRowsOnceAndLaterCallsShowTheButtonsAtOnce) {
  struct Case {
    std::string code;
    bool qz;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"our", false, {"XG10Gift", "VORQGift"}},
      {"VORQ", false, {"VORQGift"}},
      {"VORQ", true, {"VORQGift", "XG10Gift"}},
      {"gamebase01", false, {"XG10Gift", "VORQGift", "OnlineGift"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    g_MediaCode = c.code;
    g_IsQz = c.qz;
    g_LoginExtraGiftRows.clear();
    ShowTitle(true);
    auto root = ShowTitle(std::nullopt);
    EXPECT_EQ(g_LoginExtraGiftRows, c.rows);
    EXPECT_TRUE(ui::FindNodeByPath(root, kStart)->IsVisible());
  }
}

TEST_F(LoginUITest, EditionRowsAndLabels) {
  // The default edition: the default row and no label.
  const LoginConfigRow def = GetLoginConfig();
  EXPECT_EQ(def.GameName, "Thornhaven");
  EXPECT_EQ(def.PathNum, "1.1");
  EXPECT_EQ(def.AgentName, "");
  EXPECT_FALSE(g_LoginName);
  g_LoginName = "kept";
  g_MediaCode = "nobody";
  GetLoginConfig();
  EXPECT_EQ(g_LoginName, "kept");  // no match leaves the label alone
  g_MediaCode = "hdstore01";
  GetLoginConfig();
  EXPECT_EQ(g_LoginName, "HD");
  g_LoginName.reset();
  g_MediaCode = "VORQ";
  GetLoginConfig();
  EXPECT_FALSE(g_LoginName);  // the VORQ label needs g_IsQz
  g_IsQz = true;
  GetLoginConfig();
  EXPECT_EQ(g_LoginName, "2016");
  // The telecom editions name an application type; they and the game-base ones get more games.
  g_MediaCode = "ctstore02";
  EXPECT_EQ(LoginUI_ServiceCaptions()[1], "应用类型：");
  auto root = ShowTitle();
  EXPECT_TRUE(ui::FindNodeByPath(root, kSystem)->GetChildByTag(LoginUI::kMoreGamesTag));
  g_MediaCode = "our";
  g_LoginName.reset();
  root = ShowTitle();
  EXPECT_FALSE(ui::FindNodeByPath(root, kSystem)->GetChildByTag(LoginUI::kMoreGamesTag));
  EXPECT_FALSE(root->GetChildByTag(LoginUI::kLoginNameTag));
  EXPECT_FALSE(root->GetChildByTag(LoginUI::kHdBadgeTag));
}

TEST_F(LoginUITest, EveryBuildRereadsTheRecordAndChargesAnOwedPoint) {
  Record& r = Record::GetInstance();
  r.GetTili();
  r.SetRecordDelTiliFlag(1);
  r.Save();
  r.AddData(ESaveNumType::Diamond, 50, EDataGetType::Free);
  app.StepFrames(1);        // a grant is written at the end of its frame
  r.m_Data["unsaved"] = 1;  // changed behind the accessors: never written
  ShowTitle();
  EXPECT_FALSE(r.m_Data.contains("unsaved"));
  EXPECT_EQ(r.GetData(ESaveNumType::Diamond), 50);
  EXPECT_EQ(r.GetTili(), 4);
  EXPECT_EQ(r.GetDelTiliFlag(), 0);
  EXPECT_EQ(r.GetTiliChangeTime(), kCampaignNow);

  // During the unlimited period the flag stays until the first build after it.
  r.AddNoDelTili(1);
  r.SetRecordDelTiliFlag(1);
  ShowTitle(std::nullopt);
  EXPECT_EQ(r.GetTili(), 5);
  EXPECT_EQ(r.GetDelTiliFlag(), 1);
  clock->Advance(2 * 86400);
  ShowTitle(std::nullopt);
  EXPECT_EQ(r.GetTili(), 4);
  EXPECT_EQ(r.GetDelTiliFlag(), 0);
}

TEST_F(LoginUITest, SettingsPopupTogglesFollowTheRecordAndResetNeedsConfirmation) {
  auto root = ShowTitle(std::nullopt);
  Record& r = Record::GetInstance();
  r.OnLevelWin(1, 101, 1);
  r.AddData(ESaveNumType::Diamond, 70, EDataGetType::Free);
  ASSERT_TRUE(Tap(root, kSystem));
  auto popup = Popup();
  ASSERT_TRUE(popup);
  EXPECT_TRUE(ui::FindNodeByPath(popup, "Center/Set")->IsVisible());
  EXPECT_FALSE(ui::FindNodeByPath(popup, "Center/Service")->IsVisible());
  auto music = ui::As<ui::CheckBox>(ui::FindNodeByPath(popup, "Center/Set/Button_Music"));
  ASSERT_TRUE(music);
  EXPECT_TRUE(music->IsSelected());
  // The switch follows the record, not the box.
  music->SetSelected(false);
  Tap(popup, "Center/Set/Button_Music");
  EXPECT_EQ(r.GetEnableMusic(), 0);
  EXPECT_FALSE(audio->IsMusicPlaying());
  Tap(popup, "Center/Set/Button_Music");
  EXPECT_EQ(r.GetEnableMusic(), 1);
  EXPECT_TRUE(audio->IsMusicPlaying());
  Tap(popup, "Center/Set/Button_EffectMusic");
  EXPECT_EQ(r.GetEnableSoundEffect(), 0);

  // "取消" changes nothing and leaves the popup open.
  Tap(popup, "Center/Set/Button_Reset");
  TapBox(kDialogRightButton);
  EXPECT_EQ(r.GetLevelStar(1, 101), 1);
  EXPECT_EQ(Popup(), popup);
  // "确定重置" empties the progress, keeps the currencies, closes the popup and shows the tip.
  Tap(popup, "Center/Set/Button_Reset");
  TapBox(kDialogLeftButton);
  EXPECT_EQ(r.GetLevelStar(1, 101), 0);
  EXPECT_EQ(r.GetData(ESaveNumType::Diamond), 70);
  EXPECT_FALSE(Popup());
  // The tip is the shared floating tip at the screen centre (its pool on the scene).
  auto pool = app.Scene()->GetChildByTag(
      GsMgr_TipPoolTag(engine::Director::GetInstance().GetVisibleCenter().x));
  ASSERT_TRUE(pool);
  EXPECT_EQ(pool->GetChildren().size(), 1u);
}

TEST_F(LoginUITest, ServicePanelShowsTheDefaultRow) {
  auto root = ShowTitle(std::nullopt);
  ASSERT_TRUE(Tap(root, kService));
  auto popup = Popup();
  ASSERT_TRUE(popup);
  EXPECT_FALSE(ui::FindNodeByPath(popup, "Center/Set")->IsVisible());
  auto label = ui::FindNodeByPath(popup, "Center/Service/Label_17");
  ASSERT_TRUE(label);
  // Five captions with their values, then the description.
  int captions = 0;
  for (const auto& child : label->GetChildren()) captions += child->GetName() == "Caption";
  EXPECT_EQ(captions, 5);
  EXPECT_TRUE(label->GetChildByName("Descp"));
}

TEST_F(LoginUITest, BackKeyClosesAPopupElseOpensTheQuitDialog) {
  auto root = ShowTitle(std::nullopt);
  Tap(root, kSystem);
  ASSERT_TRUE(Popup());
  app.PressKey(engine::KeyCode::Escape);
  app.StepFrames(1);
  EXPECT_FALSE(Popup());
  app.PressKey(engine::KeyCode::Escape);
  app.StepFrames(1);
  auto quit = Popup();
  ASSERT_TRUE(quit);
  EXPECT_TRUE(ui::FindNodeByPath(quit, "Center/Button_Quit"));
  Tap(quit, "Center/Button_Back");
  EXPECT_FALSE(Popup());
  app.PressKey(engine::KeyCode::Escape);
  app.StepFrames(1);
  Tap(Popup(), "Center/Button_Quit");
  EXPECT_TRUE(engine::Director::GetInstance().IsEnding());
}

}  // namespace
}  // namespace pwtest
