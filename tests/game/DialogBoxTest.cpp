// The message-box queue: order, the battle's pause, the buttons and boxes lost with their scene;
// and the menu captions.
#include "DialogBox.h"
#include "Enum.h"
#include "FrameTest.h"
#include "GsMgr.h"
#include "MenuStrings.h"
#include "Util.h"
#include "ui/Button.h"

namespace {

using pwtest::FrameTest;

// Runs the message-box queue and the menu captions on a booted app. Box builds a spec,
// DialogBox_Push queues it, Shown looks the visible box up by its tag on the running scene, and
// Press taps the world centre of one of its buttons, so a press travels the real touch path. The
// queue lives in the globals g_Dialogs and s_DialogBoxInShow, which the tests read beside what is
// on screen. A scene must be running before Shown or Press can find a box.
class DialogBoxTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(Load("DialogBox"));
  }
  // Builds a box with a centre button only. With no `fn` the button gets a null function, and the
  // pause flag is touched only when `noResume` is set, so otherwise the message keeps its own
  // default.
  static MsgBoxSpec Box(const std::string& text, std::function<void()> fn = nullptr,
                        bool noResume = false) {
    MsgBoxSpec spec;
    spec.msg = RichTextOf(text, 28, 400);
    if (noResume) spec.msg.NoResverPause = true;
    spec.centerCmd = BtnSpec{"ui/UiKit/btn1_g1.png", {}, {}, "好", std::move(fn)};
    return spec;
  }
  engine::NodePtr Shown() const {
    return app.Scene() ? app.Scene()->GetChildByTag(ESceneTag::Dialog) : nullptr;
  }
  // Reads only the label tagged 0 of the message. A missing scene, box or label gives "", so a
  // match with a real text also proves that a box is up.
  std::string ShownText() const {
    auto box = Shown();
    auto msg = box ? box->GetChildByName(kDialogMessage) : nullptr;
    auto first = msg ? std::dynamic_pointer_cast<engine::Label>(msg->GetChildByTag(0)) : nullptr;
    return first ? first->GetString() : "";
  }
  // A failed ASSERT here marks the test as failed but leaves only this helper; the calling test
  // runs on.
  void Press(const char* button = kDialogCenterButton) {
    auto box = Shown();
    ASSERT_TRUE(box);
    auto w = ui::As<ui::Widget>(box->GetChildByName(button));
    ASSERT_TRUE(w);
    app.Tap(ui::WorldCentre(*w));
  }
};

TEST_F(DialogBoxTest, BoxesShowOneAtATimeInPushOrder) {
  app.Boot();
  std::vector<std::string> seen;
  DialogBox_Push(Box("一", [&] {
    // Records the state before the third push. The count of 2 is the pressed box plus the second
    // one, so a box leaves the queue only after its function has run.
    seen.push_back("first pressed, " + std::to_string(g_Dialogs.size()) + " queued, showing " +
                   ShownText());
    DialogBox_Push(Box("三"));  // from the press: behind the second
  }));
  DialogBox_Push(Box("二"));
  ASSERT_TRUE(s_DialogBoxInShow);
  EXPECT_EQ(ShownText(), "一");
  EXPECT_EQ(Shown()->GetLocalZOrder(), ESceneTag::Dialog);
  EXPECT_EQ(Shown()->GetPosition(), engine::Vec2(480, 320));
  Press();
  EXPECT_EQ(seen, std::vector<std::string>{"first pressed, 2 queued, showing 一"});
  EXPECT_EQ(ShownText(), "二");
  Press();
  EXPECT_EQ(ShownText(), "三");
  Press();
  EXPECT_FALSE(Shown());
  EXPECT_FALSE(s_DialogBoxInShow);
  EXPECT_TRUE(g_Dialogs.empty());
}

TEST_F(DialogBoxTest, TheBoxIsModalAndLaysOutItsButtons) {
  auto scene = app.Boot();
  int under = 0;
  // Counts finished touches only, so one full tap adds exactly 1 and its beginning adds nothing.
  auto below = Util::CreateButton(
      [&](ui::Widget*, ui::TouchEventType t) { under += t == ui::TouchEventType::Ended; },
      "ui/UiKit/btn1_g1.png");
  below->SetPosition(100, 100);
  scene->AddChild(below);
  MsgBoxSpec spec = Box("确认");
  spec.caption = RichTextOf("标题", 30, 400);
  spec.leftCmd = BtnSpec{"ui/UiKit/btn1_g1.png", {}, {}, {}, nullptr};
  spec.rightCmd = BtnSpec{"ui/UiKit/btn1_g1.png", {}, {}, {}, nullptr};
  DialogBox_Push(spec);
  app.Tap({100, 100});
  EXPECT_EQ(under, 0);  // the box swallows every touch

  auto box = Shown();
  const float w = 720;  // huoban_bg.png at scale 1
  // With w = 720 this is -180 + 120 = -60, and the right button mirrors it at 60.
  EXPECT_EQ(box->GetChildByName(kDialogLeftButton)->GetPosition(), engine::Vec2(-w / 4 + 120, -80));
  EXPECT_EQ(box->GetChildByName(kDialogRightButton)->GetPosition(), engine::Vec2(w / 4 - 120, -80));
  auto centre = box->GetChildByName(kDialogCenterButton);
  EXPECT_EQ(centre->GetPosition(), engine::Vec2(0, -80));
  EXPECT_FLOAT_EQ(centre->GetScale(), 0.6f);
  auto text = std::dynamic_pointer_cast<engine::Label>(centre->GetChildren().at(0));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->GetString(), "好");
  EXPECT_EQ(text->GetPosition(), engine::Vec2(120, 50));
  EXPECT_EQ(box->GetChildByName(kDialogCaption)->GetPosition(), engine::Vec2(0, 80));
  // A button without a function only closes the box.
  Press(kDialogLeftButton);
  EXPECT_FALSE(Shown());
  // The same tap as before now arrives, which shows that the open box had blocked it and not the
  // button's own place or state.
  app.Tap({100, 100});
  EXPECT_EQ(under, 1);
}

TEST_F(DialogBoxTest, InABattleEachBoxResumesUnlessItSaysNot) {
  native::GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  // The battle must be running first, or the pause seen after the pushes would prove nothing.
  ASSERT_FALSE(scene->IsPause());
  DialogBox_Push(Box("一"));
  DialogBox_Push(Box("二"));
  EXPECT_TRUE(scene->IsPause());
  // Pressing shows the next box, then resumes the battle.
  Press();
  EXPECT_EQ(ShownText(), "二");
  EXPECT_FALSE(scene->IsPause());
  Press();
  EXPECT_FALSE(scene->IsPause());
  // A chain whose first box is marked keeps the battle paused until its last box closes.
  DialogBox_Push(Box("甲", nullptr, true));
  // This box is unmarked, so its own closing resumes the battle; the mark on the first box holds
  // only across the change between them.
  DialogBox_Push(Box("乙"));
  Press();
  EXPECT_EQ(ShownText(), "乙");
  EXPECT_TRUE(scene->IsPause());
  Press();
  EXPECT_FALSE(scene->IsPause());

  DialogBox_Push(Box("停", nullptr, true));
  EXPECT_TRUE(scene->IsPause());
  Press();
  EXPECT_FALSE(Shown());
  EXPECT_TRUE(scene->IsPause());  // NoResverPause
}

TEST_F(DialogBoxTest, ABoxLostWithItsSceneDoesNotStickTheQueue) {
  app.Boot();
  DialogBox_Push(Box("一"));
  DialogBox_Push(Box("二"));
  auto next = engine::Scene::Create();
  GsMgr_RunScene(next);
  app.StepFrames(1);  // the old scene goes with its box
  EXPECT_EQ(app.Scene(), next);
  // The lost box left the queue without a press; the one entry that remains is the second box.
  EXPECT_EQ(g_Dialogs.size(), 1u);
  app.StepFrames(1);  // the waiting box comes up on the new scene
  EXPECT_EQ(ShownText(), "二");
  // With a box up on the new scene a push must wait again, so the in-show state has to be right
  // after the recovery.
  DialogBox_Push(Box("三"));
  EXPECT_EQ(ShownText(), "二");
  Press();
  EXPECT_EQ(ShownText(), "三");
}

TEST_F(DialogBoxTest, CaptionsKeepTheDefaultBuyWordAndFixButtons) {
  // The captions are built when the utilities load, before an edition's wording applies.
  ASSERT_TRUE(Load("Util"));
  // Changes the buy word in the globals after the captions were built. The check on g_GouMaiInfo
  // confirms the change; without it, the unchanged "GouMai" caption would say nothing.
  ApplyBuyWording(0, g_Globals);
  ASSERT_EQ(g_GouMaiInfo, "获取");
  EXPECT_EQ(MenuStrings_Text("GouMai"), "购买");
  EXPECT_EQ(MenuStrings_Text("LingQu"), "立即购买");
  EXPECT_EQ(MenuStrings_Text("JiXu"), " 知道了");
  EXPECT_EQ(MenuStrings_Find("JiXu")->fontSize, 30);
  EXPECT_EQ(MenuStrings_Find("QueDing")->fontSize, 31);
  EXPECT_EQ(MenuStrings_Find("QueDing")->Wrap, 680);

  auto button = ui::Button::Create("ui/UiKit/btn1_g1.png");
  // The button's title serves as the caption key. The fix looks it up, clears the title and adds
  // the caption as a named child.
  button->SetTitleText("QueDing");
  Util_FixButtonFont(button);
  EXPECT_EQ(button->GetTitleText(), "");
  auto caption = button->GetChildByName(Util::kButtonCaptionName);
  ASSERT_TRUE(caption);
  EXPECT_EQ(caption->GetPosition(), CenterPos(button.get()));
  auto label = std::dynamic_pointer_cast<engine::Label>(caption->GetChildByTag(0));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->GetString(), "确");
  EXPECT_EQ(label->GetColor(), kRichTextColour);  // captions draw in the rich-text colour
  EXPECT_TRUE(app.LogContains("Util_FixButtonFont: QueDing"));

  // The same button still carries the caption from the first fix. An unknown key must remove that
  // child as well as clear the title, so no stale text stays.
  button->SetTitleText("NoSuchKey");
  Util_FixButtonFont(button);
  EXPECT_FALSE(button->GetChildByName(Util::kButtonCaptionName));
  EXPECT_EQ(button->GetTitleText(), "");
  // A null button must be accepted without a crash.
  Util_FixButtonFont(nullptr);

  Util_FixButtonFntFontTxt(button, "立即购买");
  auto fnt = button->GetChildByTag(1);
  ASSERT_TRUE(fnt);
  EXPECT_EQ(fnt->GetPosition(), CenterPos(button.get(), 0, 10));
}

}  // namespace
