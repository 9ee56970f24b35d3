// The level choice as a hub: every button through a real tap, the entry-popup chain, the upgrade
// badges, the statistics popup, the notice marquee, the daily sign-in and the 7-day award.
#include <algorithm>
#include <string>
#include <vector>

#include "CampaignTest.h"
#include "ChooseLevelUI.h"
#include "DayAward.h"
#include "DialogBox.h"
#include "Enum.h"
#include "GsMgr.h"
#include "Main.h"
#include "Record.h"
#include "RegisterUI.h"
#include "Util.h"
#include "engine/Director.h"
#include "engine/LabelBMFont.h"
#include "support/UiDriver.h"
#include "ui/Button.h"
#include "ui/Widget.h"

namespace pwtest {
namespace {

constexpr int64_t kDay = 86400;

class LevelChoiceHubTest : public CampaignTest {
 protected:
  void SetUp() override {
    CampaignTest::SetUp();
    engine::SetLogCapture(true);
  }
  void Show() {
    if (!app.Scene()) app.Boot();
    GsMgr_RunScene(ChooseLevelUI::Create());
    app.StepFrames(2);
  }
  // Taps a level-choice button by name (found anywhere under the screen's root widget).
  bool TapButton(const std::string& name) {
    auto w = ui::SeekNodeByName(g_ChooseLvUiWidget, name);
    if (!w) return false;
    app.Tap(w->GetParent()->ConvertToWorldSpace(w->GetPosition()));
    app.StepFrames(60);  // a popup's entrance
    return true;
  }
  bool Logged(const std::string& part) {
    for (const auto& line : engine::CapturedLog())
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  engine::NodePtr Popup() { return GsMgr_GetTipUI(); }
  engine::NodePtr InPopup(const std::string& name) {
    auto p = Popup();
    return p ? ui::SeekNodeByName(p, name) : nullptr;
  }
  std::string Text(const engine::NodePtr& n) {
    if (auto l = std::dynamic_pointer_cast<engine::Label>(n)) return l->GetString();
    if (auto t = std::dynamic_pointer_cast<ui::Text>(n)) return t->GetString();
    if (auto b = std::dynamic_pointer_cast<engine::LabelBMFont>(n)) return b->GetString();
    return "";
  }
  // Every text under `root` (labels, text widgets, bitmap fonts and button titles).
  bool HasText(const engine::NodePtr& root, const std::string& text) {
    if (!root) return false;
    if (Text(root).find(text) != std::string::npos) return true;
    if (auto b = std::dynamic_pointer_cast<ui::Button>(root); b && b->GetTitleText() == text)
      return true;
    for (const auto& c : root->GetChildren())
      if (HasText(c, text)) return true;
    return false;
  }
  void SetNow(int64_t t) { clock->Set(static_cast<double>(t)); }
};

// Each visible, enabled button of the level choice changes the screen or writes its log line.
TEST_F(LevelChoiceHubTest, EveryVisibleButtonOpensItsScreenOrLogs) {
  struct Case {
    const char* button;
    const char* popupChild;  // a widget of the popup it opens, or nullptr
    const char* log;         // a log line part, or nullptr
  };
  const std::vector<Case> cases = {
      {"Button_Shop", nullptr, nullptr},
      {"Button_PaoTa", nullptr, nullptr},
      {"Button_tree", nullptr, nullptr},
      {"Button_Power", nullptr, "BuyUI::BuyTili"},
      {"Button_Cookies", nullptr, nullptr},
      {"Button_Achievement", "Stat_Stars", nullptr},
      {"Button_Sign", "award_1", nullptr},
      {"Button_7dayAward", "award_now", nullptr},
      {"Button_Partner", "Card_Bear1", nullptr},
      {"Button_Ufo", "Card_Equip1", nullptr},
      {"Button_mall", "掉落至尊礼包", nullptr},  // the gift list's drop-gift card
      {"Button_Book", nullptr, "Button_Book closes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // The stamina button shows below the cap.
    Record::GetInstance().GetTili();
    Record::GetInstance().DelTili(1);
    Show();
    ASSERT_TRUE(g_ChooseLvUiWidget);
    GsMgr_CloseTipUI();
    auto w =
        std::dynamic_pointer_cast<ui::Widget>(ui::SeekNodeByName(g_ChooseLvUiWidget, c.button));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->IsVisible());
    engine::ClearCapturedLog();
    ASSERT_TRUE(TapButton(c.button));
    if (c.popupChild) {
      EXPECT_TRUE(InPopup(c.popupChild));
    }
    if (c.log) {
      EXPECT_TRUE(Logged(c.log));
    }
    if (!c.popupChild && !c.log) {
      EXPECT_TRUE(Popup());
    }
  }
  // Every button that the table does not name is hidden at the defaults (or is Home / Turret).
  Show();
  for (const auto& child : g_ChooseLvUiWidget->GetChildren()) {
    auto b = std::dynamic_pointer_cast<ui::Button>(child);
    if (!b || !b->IsVisible()) continue;
    bool named = b->GetName() == "Button_Home" || b->GetName() == "Button_Turret";
    for (const Case& c : cases) named = named || b->GetName() == c.button;
    EXPECT_TRUE(named) << b->GetName() << " is visible but has no row";
  }
}

TEST_F(LevelChoiceHubTest, HomeGoesToTheTitleAndVisibilityFollowsTheSwitches) {
  Show();
  auto hidden = [](const char* name) {
    auto w = ui::SeekNodeByName(g_ChooseLvUiWidget, name);
    return w && !w->IsVisible();
  };
  EXPECT_TRUE(hidden("Button_Activity"));
  EXPECT_TRUE(hidden("Button_Request"));
  EXPECT_TRUE(hidden("Button_MonthGift"));
  g_ShowActiveUI = g_ShowRequestBtn = true;
  Record::GetInstance().setRegister(4, Util_GetDateStamp(kCampaignNow), 0);
  for (int i = 0; i < 7; ++i) {
    SetNow(kCampaignNow + i * kDay);
    Record::GetInstance().AddNumberData();
  }
  Show();
  EXPECT_FALSE(hidden("Button_Activity"));
  EXPECT_FALSE(hidden("Button_Request"));
  EXPECT_TRUE(hidden("Button_Sign"));
  EXPECT_TRUE(hidden("Button_7dayAward"));
  engine::ClearCapturedLog();
  ASSERT_TRUE(TapButton("Button_Activity"));
  EXPECT_TRUE(Logged("asked for its activity"));
  ASSERT_TRUE(TapButton("Button_Request"));
  EXPECT_TRUE(Popup());
  GsMgr_CloseTipUI();
  ASSERT_TRUE(TapButton("Button_Home"));
  app.StepFrames(2);
  EXPECT_FALSE(g_ChooseLvUiWidget);
}

// The chain: (one-time offer switch, second offer, glory pack, telecom, click-out, awards taken,
// taken today) -> the popups asked for in order.
TEST_F(LevelChoiceHubTest, EntryChainTable) {
  struct Case {
    bool cGift, dGift, gift29, korvel, clickOut;
    int taken;
    bool today;
    std::vector<std::string> offers;  // the pack offers closed on the way, in this order
    std::vector<std::string> logs;    // in this order
    bool award;                       // the award popup is open at the end
  };
  const std::vector<Case> cases = {
      {false, false, true, false, true, 0, false, {}, {"ChapOpen", "EquipLvlUp"}, true},
      {false, false, true, false, false, 0, false, {}, {"EquipLvlUp"}, false},
      {false, false, true, false, true, 7, false, {}, {"EquipLvlUp", "openNoviceGiftUI"}, false},
      {false, false, true, false, true, 2, true, {}, {"EquipLvlUp", "openNoviceGiftUI"}, false},
      {false, false, true, true, true, 0, false, {}, {"EquipLvlUp"}, false},
      {true, false, true, false, true, 0, false, {"glory"}, {"ChapOpen"}, true},
      {true, false, false, false, true, 0, false, {"starlight"}, {"ChapOpen"}, true},
      {true, true, true, false, true, 0, false, {"glory", "starlight"}, {"ChapOpen"}, true},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i++);
    Record& r = Record::GetInstance();
    r.Init();
    FinishScreenTutorials();
    SetNow(kCampaignNow);
    g_ShowCGift = c.cGift;
    g_ShowDGift = c.dGift;
    g_Show29Gift = c.gift29;
    g_MediaCode = c.korvel ? Util_KorvelCodes().front() : std::string("our");
    r.setClickOutPass(c.clickOut ? 1 : 0);
    for (int k = 0; k < c.taken; ++k) {
      SetNow(kCampaignNow - (c.taken - k) * kDay + (c.today && k == c.taken - 1 ? kDay : 0));
      r.AddNumberData();
    }
    SetNow(kCampaignNow);
    engine::ClearCapturedLog();
    Show();
    // Each offer goes on with the chain when it is closed.
    std::vector<std::string> offers;
    for (int n = 0; n < 3 && InPopup("Star"); ++n) {
      app.StepFrames(60);  // the entrance
      offers.push_back(InPopup("Image_13")->IsVisible() ? "glory" : "starlight");
      ASSERT_TRUE(TapWidget(Popup(), "Center/Star/Button_Close"));
      app.StepFrames(2);
    }
    EXPECT_EQ(offers, c.offers);
    size_t at = 0;
    const auto& log = engine::CapturedLog();
    for (const std::string& want : c.logs) {
      while (at < log.size() && log[at].find(want) == std::string::npos) ++at;
      EXPECT_LT(at, log.size()) << "no " << want << " in order";
    }
    EXPECT_EQ(static_cast<bool>(InPopup("award_now")), c.award);
    EXPECT_EQ(r.IsFirstGift(), c.cGift);
    EXPECT_EQ(r.IsClickOutPass(), c.korvel && c.clickOut);
  }
}

TEST_F(LevelChoiceHubTest, ClosingTheChainsAwardAsksForTheNoviceGiftOnce) {
  Record::GetInstance().setClickOutPass(1);
  Show();
  ASSERT_TRUE(InPopup("award_now"));
  app.StepFrames(60);  // the entrance
  engine::ClearCapturedLog();
  ASSERT_TRUE(TapWidget(Popup(), "Center/Button_Close"));
  app.StepFrames(2);
  EXPECT_FALSE(Popup());
  EXPECT_TRUE(Logged("openNoviceGiftUI"));
}

TEST_F(LevelChoiceHubTest, BadgesFollowCookiesAndLevels) {
  Show();
  auto badge = [](const char* name) {
    auto b = ui::SeekNodeByName(g_ChooseLvUiWidget, name);
    return b ? static_cast<int>(std::count_if(
                   b->GetChildren().begin(), b->GetChildren().end(),
                   [](const engine::NodePtr& c) { return c->GetTag() == kUpBadgeTag; }))
             : -1;
  };
  Record& r = Record::GetInstance();
  const int64_t held = r.GetData(ESaveNumType::Diamond);
  r.DelData(ESaveNumType::Diamond, std::max<int64_t>(held, 0));
  EXPECT_EQ(badge("Button_tree"), 0);
  r.AddData(ESaveNumType::Diamond, 499, EDataGetType::Free);
  EXPECT_EQ(badge("Button_tree"), 0);
  r.AddData(ESaveNumType::Diamond, 1, EDataGetType::Free);
  EXPECT_EQ(badge("Button_tree"), 1);
  EXPECT_EQ(badge("Button_Partner"), 0);
  r.AddData(ESaveNumType::Diamond, 999, EDataGetType::Free);
  EXPECT_EQ(badge("Button_Partner"), 0);
  r.AddData(ESaveNumType::Diamond, 1, EDataGetType::Free);
  EXPECT_EQ(badge("Button_Partner"), 1);
  EXPECT_EQ(badge("Button_Ufo"), 1);
  ChooseLevelUI_UpdateUpInfo();
  EXPECT_EQ(badge("Button_Partner"), 1);  // refreshed, never doubled
  r.DelData(ESaveNumType::Diamond, 1);
  EXPECT_EQ(badge("Button_Partner"), 0);
  EXPECT_EQ(badge("Button_tree"), 1);
  r.AddTreeLvl(11, 20);
  ChooseLevelUI_UpdateUpInfo();
  EXPECT_EQ(badge("Button_tree"), 0);
}

TEST_F(LevelChoiceHubTest, StatisticsOfANewSaveAndTheEggRow) {
  Show();
  ASSERT_TRUE(TapButton("Button_Achievement"));
  auto value = [&](const char* name) { return Text(InPopup(name)); };
  EXPECT_EQ(value("Stat_Stars"), "0 / 168");
  EXPECT_EQ(value("Stat_FullLife"), "0 / 56");
  EXPECT_EQ(value("Stat_Cleared"), "0 / 56");
  EXPECT_EQ(value("Stat_Heroes"), "1 / 5");
  EXPECT_EQ(value("Stat_Equips"), "1 / 5");
  EXPECT_EQ(value("Stat_Honey"), "1");
  EXPECT_EQ(value("Stat_Cards"), "1");
  EXPECT_FALSE(InPopup("Stat_Eggs"));
  const float plainY = InPopup("Stat_Resources")->GetPositionY();
  ASSERT_TRUE(TapWidget(Popup(), "Center/Button_Close"));
  app.StepFrames(2);
  EXPECT_FALSE(Popup());
  Record::GetInstance().SetEggsID(1);
  OpenAchievemenUI();
  app.StepFrames(60);
  EXPECT_EQ(value("Stat_Eggs"), "1");
  EXPECT_FLOAT_EQ(InPopup("Stat_Resources")->GetPositionY(), plainY + 10);
}

TEST_F(LevelChoiceHubTest, MarqueeRunAndTap) {
  struct Case {
    size_t bytes;
    float distance, seconds;
  };
  for (const Case& c :
       {Case{10, 1600, 15}, Case{70, 1600, 15}, Case{105, 2400, 18}, Case{140, 3200, 24}}) {
    const ChooseLevelUI_MarqueeRun run = ChooseLevelUI_Marquee(c.bytes);
    EXPECT_FLOAT_EQ(run.distance, c.distance) << c.bytes;
    EXPECT_FLOAT_EQ(run.seconds, c.seconds) << c.bytes;
  }
  g_NoticeStr = "notice";
  Show();
  auto notice = ui::SeekNodeByName(g_ChooseLvUiWidget, "Notice");
  ASSERT_TRUE(notice);
  engine::ClearCapturedLog();
  app.Tap(notice->GetParent()->ConvertToWorldSpace(notice->GetPosition()));
  app.StepFrames(1);
  EXPECT_TRUE(Logged("the notice was tapped"));
}

// ---- the daily sign-in ----

TEST_F(LevelChoiceHubTest, SignInDayTest) {
  Record& r = Record::GetInstance();
  const std::string today = Util_GetDateStamp(kCampaignNow);
  const std::string yesterday = Util_GetDateStamp(kCampaignNow - kDay);
  const std::string tomorrow = Util_GetDateStamp(kCampaignNow + kDay);
  struct Case {
    std::optional<std::string> day;
    int numberDay;
    bool taken;
  };
  for (const Case& c : {Case{today, 0, false}, Case{today, 3, true}, Case{yesterday, 3, false},
                        Case{tomorrow, 0, true}}) {
    r.setRegister(1, c.day, c.numberDay);
    EXPECT_EQ(RegisterUI::IsTodayRegister(), c.taken) << *c.day << " " << c.numberDay;
  }
  // A stamp that cannot be read counts as taken today and is rewritten to today, so the next day
  // opens again.
  r.setRegister(2, today, 3);
  r.m_Data["m_Register"]["registerDay"] = 5;
  EXPECT_TRUE(RegisterUI::IsTodayRegister());
  EXPECT_EQ(r.getRigster().registerDay, today);
  SetNow(kCampaignNow + kDay);
  EXPECT_FALSE(RegisterUI::IsTodayRegister());
  // The year is compared first.
  r.setRegister(1, "12/30/26", 2);
  SetNow(1798848000);  // 01/02/27 UTC
  EXPECT_FALSE(RegisterUI::IsTodayRegister());
}

TEST_F(LevelChoiceHubTest, SignInTakesADayAndTheSeventhStartsTheNextLoop) {
  Show();
  ASSERT_TRUE(TapButton("Button_Sign"));
  ASSERT_TRUE(InPopup("Marker"));
  EXPECT_EQ(g_IsClick, 2);
  Record& r = Record::GetInstance();
  const int64_t cards = r.GetData(ESaveNumType::RestartNumber);
  ASSERT_TRUE(TapWidget(Popup(), "Center/Button_Get"));
  app.StepFrames(2);
  EXPECT_EQ(r.GetData(ESaveNumType::RestartNumber), cards + 1);
  EXPECT_EQ(r.getRigster().numberDay, 1);
  EXPECT_FALSE(Popup());
  // Reopened the same day: day 1 stamped, the take refused.
  OpenRegisterUI(nullptr, true);
  app.StepFrames(60);
  EXPECT_TRUE(ui::SeekNodeByName(InPopup("award_1"), "Stamp"));
  auto get = std::dynamic_pointer_cast<ui::Button>(InPopup("Button_Get"));
  ASSERT_TRUE(get);
  EXPECT_EQ(get->GetTitleText(), "今日已领取");
  EXPECT_FALSE(get->IsEnabled());
  GsMgr_CloseTipUI();
  // Without force the popup stays closed on a taken day.
  EXPECT_FALSE(OpenRegisterUI(nullptr, false));
  // Day 7 of a loop: {loop + 1, today, 0}, and day 1 of the next loop is open the same day.
  r.setRegister(1, Util_GetDateStamp(kCampaignNow - kDay), 6);
  const int64_t honey = r.GetData(ESaveNumType::Honey);
  RegisterUI::ClickRegister(r.getRigster(), nullptr);
  EXPECT_EQ(r.GetData(ESaveNumType::Honey), honey + 3);
  EXPECT_EQ(r.getRigster(), (Record::RegisterState{2, 0, Util_GetDateStamp(kCampaignNow)}));
  EXPECT_FALSE(RegisterUI::IsTodayRegister());
  // A second take on a taken day answers with the tip.
  r.setRegister(2, Util_GetDateStamp(kCampaignNow), 1);
  engine::ClearCapturedLog();
  RegisterUI::ClickRegister(r.getRigster(), nullptr);
  EXPECT_EQ(r.getRigster().numberDay, 1);
  // The take that makes loop 4 hides the sign-in button.
  r.setRegister(3, Util_GetDateStamp(kCampaignNow - kDay), 6);
  RegisterUI::ClickRegister(r.getRigster(), nullptr);
  EXPECT_FALSE(ui::SeekNodeByName(g_ChooseLvUiWidget, "Button_Sign")->IsVisible());
  EXPECT_FALSE(ChooseLevelUI_SignShown());
}

// ---- the 7-day award ----

TEST_F(LevelChoiceHubTest, AwardOnConsecutiveDaysWithRefusalsAndBear2) {
  Show();
  Record& r = Record::GetInstance();
  auto take = [&] {
    app.Scene()->RemoveChildByTag(ESceneTag::AddItem);  // the last take's item-gain overlay
    ASSERT_TRUE(DayAward::Create(true));
    app.StepFrames(60);
    auto button = InPopup(kDayAwardTakeName);
    if (!button) return;
    ASSERT_TRUE(TapWidget(button->GetParent()->shared_from_this(), kDayAwardTakeName));
    app.StepFrames(2);
  };
  const int64_t honey = r.GetData(ESaveNumType::Honey);
  take();
  EXPECT_EQ(r.GetNumberData(), 1);
  EXPECT_EQ(r.GetData(ESaveNumType::Honey), honey + 3);
  // Same day: the countdown instead of the button, to 00:00:01 of the next day.
  EXPECT_TRUE(InPopup(kDayAwardCountdownName));
  EXPECT_FALSE(InPopup(kDayAwardTakeName));
  EXPECT_EQ(Text(InPopup("Left")), "01:46:41");
  GsMgr_CloseTipUI();
  take();
  EXPECT_EQ(r.GetNumberData(), 1);
  GsMgr_CloseTipUI();
  // A clock set back is refused too.
  SetNow(kCampaignNow - 2 * kDay);
  EXPECT_TRUE(r.IsGetDayAward());
  // Days 2..6 on the following days.
  for (int d = 2; d <= 6; ++d) {
    SetNow(kCampaignNow + (d - 1) * kDay);
    take();
    GsMgr_CloseTipUI();
    EXPECT_EQ(r.GetNumberData(), d);
  }
  // Day 7: Bear2 becomes the hero in use; the button goes and the popup closes.
  SetNow(kCampaignNow + 6 * kDay);
  ASSERT_FALSE(r.IsBuyHero("Bear2"));
  EXPECT_EQ(DayAward_CellLabel(7).find("×"), std::string::npos);
  take();
  EXPECT_EQ(r.GetNumberData(), 7);
  EXPECT_TRUE(r.IsUseHero("Bear2"));
  EXPECT_FALSE(ui::SeekNodeByName(g_ChooseLvUiWidget, "Button_7dayAward")->IsVisible());
  EXPECT_FALSE(InPopup("award_now"));
  EXPECT_FALSE(DayAward::Create(false));
  EXPECT_EQ(DayAward_CellLabel(7), "×9800");
}

TEST_F(LevelChoiceHubTest, AwardDaySevenWithBear2OwnedGivesItsPrice) {
  Record& r = Record::GetInstance();
  r.AddHero("Bear2");
  for (int d = 1; d <= 6; ++d) {
    SetNow(kCampaignNow + (d - 7) * kDay);
    r.AddNumberData();
  }
  SetNow(kCampaignNow);
  Show();
  const int64_t cookies = r.GetData(ESaveNumType::Diamond);
  ASSERT_TRUE(DayAward::Create(true));
  app.StepFrames(60);
  EXPECT_TRUE(HasText(Popup(), "×9800"));
  auto button = InPopup(kDayAwardTakeName);
  ASSERT_TRUE(button);
  ASSERT_TRUE(TapWidget(button->GetParent()->shared_from_this(), kDayAwardTakeName));
  app.StepFrames(2);
  EXPECT_EQ(r.GetData(ESaveNumType::Diamond), cookies + 9800);
  EXPECT_EQ(DayAward_FormatLeft(6401), "01:46:41");
}

TEST_F(LevelChoiceHubTest, AwardDayStampsFollowTheLocalZone) {
  // 23:30 UTC on the 14th is already the 15th in a zone 8 hours ahead.
  Record& r = Record::GetInstance();
  SetNow(1700004600);  // 11/14/23 23:30 UTC
  r.AddNumberData();
  engine::SetTimeZone("Asia/Shanghai");
  SetNow(1700004600 + 3600);  // 00:30 UTC on the 15th: still the 15th there
  EXPECT_TRUE(r.IsGetDayAward());
  engine::SetTimeZone("UTC");
  EXPECT_FALSE(r.IsGetDayAward());
}

}  // namespace
}  // namespace pwtest

namespace pwtest {
namespace {

TEST_F(LevelChoiceHubTest, DebugTurretShowsTheCookieCountsAndCanBeHidden) {
  Show();
  auto turret = ui::SeekNodeByName(g_ChooseLvUiWidget, "Button_Turret");
  ASSERT_TRUE(turret);
  EXPECT_TRUE(turret->IsVisible());  // test programs are debug builds
  ASSERT_TRUE(TapButton("Button_Turret"));
  ASSERT_EQ(g_Dialogs.size(), 1u);
  const auto& lines = *g_Dialogs.front().msg.Context;
  EXPECT_EQ(*lines.front().Txt,
            "购买饼干 : " + std::to_string(Record::GetInstance().GetBuyDiamond()));
  EXPECT_EQ(g_Dialogs.front().centerCmd->spr, "ui/UiKit/btn1_g1.png");
  ChooseLevelUI_SetTurretShown(false);
  Show();
  EXPECT_FALSE(ui::SeekNodeByName(g_ChooseLvUiWidget, "Button_Turret")->IsVisible());
}

TEST_F(LevelChoiceHubTest, SignInOpenedByItselfAsksForTheNoviceGiftWhenClosed) {
  Show();
  ASSERT_TRUE(OpenRegisterUI(nullptr, false));  // a new record: today is open
  EXPECT_EQ(g_IsClick, 1);
  app.StepFrames(60);
  engine::ClearCapturedLog();
  ASSERT_TRUE(TapWidget(Popup(), "Center/Button_Close"));
  app.StepFrames(2);
  EXPECT_FALSE(Popup());
  EXPECT_TRUE(Logged("openNoviceGiftUI"));
}

}  // namespace
}  // namespace pwtest
