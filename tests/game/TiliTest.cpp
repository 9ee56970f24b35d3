// Stamina: regeneration over the virtual clock and the level-choice screen's display.
#include <string>

#include "CampaignTest.h"
#include "Enum.h"
#include "Record.h"
#include "Tili.h"
#include "engine/LabelBMFont.h"
#include "ui/Widget.h"

namespace pwtest {
namespace {

class TiliTest : public CampaignTest {
 protected:
  // A stand-in for the level-choice screen's widgets: "Image_power" holding the display node and
  // its sibling "Button_Power".
  void BuildDisplay() {
    app.Boot();
    root = ui::Widget::Create();
    power = ui::Widget::Create();
    power->SetName("Image_power");
    power->SetContentSize({160, 40});
    buy = ui::Widget::Create();
    buy->SetName("Button_Power");
    root->AddChild(power);
    root->AddChild(buy);
    app.Scene()->AddChild(root);
    power->AddChild(Tili::GetInstance().CreateNode(), 100, kTiliNodeTag);
    g_ChooseLvUiWidget = root;
  }
  // Stamina `points` with the clock started `ago` seconds before now.
  void SetStamina(int64_t points, int64_t ago) {
    Record& r = Record::GetInstance();
    r.GetTili();
    r.DelTili(r.GetTili());
    if (points > 0) r.AddTili(points, EDataGetType::Free);
    r.SetTiliChangeTime(kCampaignNow - ago);
  }
  int Icons() const {
    int n = 0;
    for (int tag = kTiliIconFirstTag; tag < kTiliBadgeTag; ++tag)
      if (power->GetChildByTag(tag)) ++n;
    return n;
  }
  std::string Countdown() const {
    auto node = Tili::GetInstance().CetNode();
    if (!node) return "<no node>";
    auto label = std::dynamic_pointer_cast<engine::LabelBMFont>(node->GetChildByTag(1));
    return label ? label->GetString() : "";
  }
  ui::WidgetPtr root, power, buy;
};

TEST_F(TiliTest, RegenerationTable) {
  struct Case {
    int64_t points, ago;
    int64_t count;          // after the update
    std::string countdown;  // "" = none
    bool restarted;         // the clock was stamped now
  };
  const Case cases[] = {
      {0, 14 * 60 + 59, 0, "00:01", false},
      {0, 15 * 60, 1, "10:00", true},
      // 7 min taken; this update still counts down from the old clock, the next from the new one
      {2, 10 * 60, 3, "02:00", true},
      {2, 15 * 60, 5, "", true},  // 7 + 5 + 3
      {0, 40 * 60, 5, "", true},
      {0, 3 * 3600, 5, "", true},
      {4, 60, 4, "02:00", false},
  };
  BuildDisplay();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.points << " points, " << c.ago << " s");
    SetStamina(c.points, c.ago);
    g_ChangeTili = true;
    TiliUpdate(true);
    Record& r = Record::GetInstance();
    EXPECT_EQ(r.GetTili(), c.count);
    EXPECT_EQ(Countdown(), c.countdown);
    EXPECT_EQ(r.GetTiliChangeTime() == kCampaignNow, c.restarted);
    EXPECT_EQ(Icons(), c.count);
    EXPECT_EQ(power->GetChildByTag(kTiliBadgeTag) != nullptr, c.count == 5);
    EXPECT_EQ(buy->IsVisible(), c.count < 5);
  }
  // The 3 minutes beyond the 7-minute point were dropped: the next point needs a fresh 5.
  SetStamina(2, 10 * 60);
  TiliUpdate(true);
  TiliUpdate(true);
  EXPECT_EQ(Countdown(), "05:00");
}

TEST_F(TiliTest, OnceASecondTheCountdownRunsAndAPointArrives) {
  BuildDisplay();
  SetStamina(0, 15 * 60 - 3);
  TiliUpdate(true);
  EXPECT_EQ(Countdown(), "00:03");
  clock->Advance(1);
  app.Advance(1.05f);
  EXPECT_EQ(Countdown(), "00:02");
  clock->Advance(2);
  app.Advance(1.0f);
  EXPECT_EQ(Record::GetInstance().GetTili(), 1);
  EXPECT_EQ(Icons(), 1);
  EXPECT_EQ(Countdown(), "10:00");
}

TEST_F(TiliTest, HeldUnlessForcedAndNothingWithoutTheScreen) {
  BuildDisplay();
  SetStamina(0, 20 * 60);
  g_TiliUpdate = false;
  TiliUpdate();
  EXPECT_EQ(Record::GetInstance().GetTili(), 0);
  TiliUpdate(true);
  EXPECT_EQ(Record::GetInstance().GetTili(), 1);

  g_TiliUpdate = true;
  g_ChooseLvUiWidget = nullptr;
  SetStamina(0, 20 * 60);
  TiliUpdate(true);
  EXPECT_EQ(Record::GetInstance().GetTili(), 0);
  EXPECT_EQ(Tili::GetInstance().CetNode(), nullptr);
}

TEST_F(TiliTest, AClockSetBackRestampsAndNeverLocks) {
  BuildDisplay();
  SetStamina(0, -3600);  // the clock started an hour "after" now
  TiliUpdate(true);
  EXPECT_EQ(Record::GetInstance().GetTiliChangeTime(), kCampaignNow);
  EXPECT_EQ(Countdown(), "15:00");
  clock->Advance(15 * 60);
  TiliUpdate(true);
  EXPECT_EQ(Record::GetInstance().GetTili(), 1);
}

TEST_F(TiliTest, UnlimitedBadgeCountsDaysAndTheIconsComeBackAfterIt) {
  BuildDisplay();
  Record& r = Record::GetInstance();
  r.AddNoDelTili(30);
  TiliUpdate(true);
  auto badge = power->GetChildByTag(kTiliBadgeTag);
  ASSERT_NE(badge, nullptr);
  auto days = std::dynamic_pointer_cast<engine::LabelBMFont>(badge->GetChildByTag(1));
  ASSERT_NE(days, nullptr);
  EXPECT_EQ(days->GetString(), "30");
  EXPECT_EQ(Icons(), 0);

  clock->Advance(30 * 86400 - 2.0);  // one second left
  TiliUpdate(true);
  days = std::dynamic_pointer_cast<engine::LabelBMFont>(
      power->GetChildByTag(kTiliBadgeTag)->GetChildByTag(1));
  EXPECT_EQ(days->GetString(), "1");

  clock->Advance(10);  // the period is over
  g_ChangeTili = false;
  TiliUpdate(true);
  EXPECT_EQ(Icons(), 5);
  badge = power->GetChildByTag(kTiliBadgeTag);
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->GetChildByTag(1), nullptr);  // the max mark, not the badge
}

TEST_F(TiliTest, ChargingRules) {
  Record& r = Record::GetInstance();
  r.GetTili();
  // A loss during the unlimited period charges nothing and the owed flag stays.
  r.AddNoDelTili(1);
  r.SetRecordDelTiliFlag(1);
  r.DelTili(1);
  EXPECT_EQ(r.GetTili(), 5);
  EXPECT_EQ(r.GetDelTiliFlag(), 1);
  // After it, a charge takes one point, clears the flag and restarts the clock.
  clock->Advance(2 * 86400);
  r.DelTili(1);
  EXPECT_EQ(r.GetTili(), 4);
  EXPECT_EQ(r.GetDelTiliFlag(), 0);
  EXPECT_EQ(r.GetTiliChangeTime(), kCampaignNow + 2 * 86400);
}

}  // namespace
}  // namespace pwtest
