// The utilities that build and wire widgets. Fixture images and a number font live under
// tests/data/game/res, found the way the game finds res/.
#include "Enum.h"
#include "GameTest.h"
#include "GsMgr.h"
#include "LoginUI.h"
#include "Util.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/LabelBMFont.h"
#include "ui/SceneReader.h"

namespace {

// Fixture for tests that need real images, fonts and the title screen's scene file. It extends the
// search paths after the base set-up and offers a running title screen and taps by widget.
class UtilWidgetTest : public pwtest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    auto& files = engine::FileUtils::GetInstance();
    // Both folders are needed because the tests name files in two ways: "res/ui/UiKit/popup2.png"
    // is found from the first path and "ui/font/num1.fnt" from the second.
    files.AddSearchPath(PW_TEST_DATA "/game");
    files.AddSearchPath(PW_TEST_DATA "/game/res");
  }
  // The fixture title screen as the running full-screen UI; answers its root.
  engine::NodePtr ShowTitle() {
    auto root = LoginUI::Create(true);
    GsMgr_CreateFullscreenUI(root);
    return root;
  }
  // Goes through the app's touch input at the widget's centre, so a handler is reached as a player
  // would reach it and not by a direct call.
  void TapWidget(const ui::WidgetPtr& w) { app.Tap(ui::WorldCentre(*w)); }
};

TEST_F(UtilWidgetTest, SceneWidgetsByTagAndDirectName) {
  auto root = LoginUI::Create(true);
  ASSERT_TRUE(std::dynamic_pointer_cast<ui::SceneNode>(root));
  // Without a name the lookup answers the top widget of the scene component under that tag; with a
  // name it searches that widget's direct children only. Failed lookups answer null, so callers
  // must check before use.
  auto gui = Util::GetSceneWidget(root, ui::kSceneGuiTag);
  ASSERT_TRUE(gui);
  EXPECT_EQ(gui->GetName(), "Root");
  auto start = Util::GetSceneWidget(root, ui::kSceneGuiTag, "Button_Start");
  ASSERT_TRUE(start);
  EXPECT_EQ(start->GetWidgetKind(), ui::WidgetKind::Button);
  EXPECT_FALSE(Util::GetSceneWidget(root, ui::kSceneGuiTag, "Button_Deep"));  // not direct
  EXPECT_FALSE(Util::GetSceneWidget(root, 1));     // a child without the component
  EXPECT_FALSE(Util::GetSceneWidget(root, 4242));  // no such child
  EXPECT_FALSE(Util::GetSceneWidget(nullptr, ui::kSceneGuiTag));
}

TEST_F(UtilWidgetTest, TitleScreenWithoutItsSceneFileIsAnEmptyRoot) {
  // With no search paths the scene file cannot be found. Create must still return a named root, so
  // only the later widget lookups come back empty.
  engine::FileUtils::GetInstance().ClearSearchPaths();
  auto root = LoginUI::Create(true);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->GetName(), "LoginUI");
  EXPECT_FALSE(Util::GetSceneWidget(root, ui::kSceneGuiTag));
}

TEST_F(UtilWidgetTest, ButtonHandlersAreSetAndReplaced) {
  auto root = ShowTitle();
  app.StepFrames(1);
  std::vector<std::string> seen;
  Util::RegSceneBtnFun(root, ui::kSceneGuiTag, "Button_Start",
                       [&](ui::Widget*, ui::TouchEventType t) {
                         // The handler is called with a touch phase, so filtering on Ended makes
                         // one tap add exactly one entry.
                         if (t == ui::TouchEventType::Ended) seen.push_back("scene");
                       });
  auto start = Util::GetSceneWidget(root, ui::kSceneGuiTag, "Button_Start");
  TapWidget(start);
  auto gui = Util::GetSceneWidget(root, ui::kSceneGuiTag);
  // A button keeps one handler. If this call added a second one, the next tap would record "scene"
  // again and the list would hold three entries instead of two.
  Util::RegBtnFun(gui, "Button_Start", [&](ui::Widget*, ui::TouchEventType t) {
    if (t == ui::TouchEventType::Ended) seen.push_back("replaced");
  });
  TapWidget(start);
  EXPECT_EQ(seen, (std::vector<std::string>{"scene", "replaced"}));
  // Missing parents, names and tags do nothing.
  Util::RegBtnFun(nullptr, "Button_Start", nullptr);
  // The null handler is harmless here because no widget of that name is found to receive it.
  Util::RegUiBtnFun(gui, "Nope", nullptr);
  Util::RegSceneBtnFun(root, 99, "Button_Start", nullptr);
}

TEST_F(UtilWidgetTest, TextFieldBreaksLinesAndRefusesPast190Bytes) {
  auto root = ShowTitle();
  app.StepFrames(1);
  auto field = ui::As<ui::TextField>(Util::GetSceneWidget(root, ui::kSceneGuiTag, "TextField_Msg"));
  ASSERT_TRUE(field);
  auto lift = Util::GetSceneWidget(root, ui::kSceneGuiTag);
  float y0 = lift->GetPositionY();
  // The arguments are the line length in bytes, the node to raise while the keyboard is attached,
  // and how far to raise it. The start height is read beforehand because detaching must bring the
  // node back to it.
  textFieldMouse(field, 55, lift, 200);
  field->AttachWithIME();
  EXPECT_FLOAT_EQ(lift->GetPositionY(), y0 + 200);
  EXPECT_FALSE(field->GetChildByTag(1));  // a wrapping field has no caret

  auto& input = engine::Director::GetInstance().GetEventDispatcher();
  std::vector<size_t> breaks;  // byte lengths at which a break was appended
  for (int i = 0; i < 200; ++i) {
    size_t before = field->GetByteLength();
    input.InsertText("a");
    // One letter is inserted per turn, so before + 1 is the length just ahead of the break. The
    // first break comes at 54 bytes and makes 55 with itself; the next two follow at 54 + 55 = 109
    // and 109 + 55 = 164.
    if (field->GetString().back() == '\n') breaks.push_back(before + 1);
    // A refused insertion leaves the length unchanged. The field is full at 187 letters plus 3
    // breaks, 190 bytes, so the 188th letter ends the loop well before its bound of 200.
    if (field->GetByteLength() <= before) break;  // refused
  }
  EXPECT_EQ(breaks, (std::vector<size_t>{54, 109, 164}));
  EXPECT_EQ(field->GetByteLength(), 190u);  // the 191st byte was refused
  // Multi-byte text counts bytes: one more character (3 bytes) is refused too.
  input.InsertText("树");
  EXPECT_EQ(field->GetByteLength(), 190u);

  field->DetachWithIME();
  EXPECT_FLOAT_EQ(lift->GetPositionY(), y0);
}

TEST_F(UtilWidgetTest, TextFieldCaretFollowsTheText) {
  auto root = ShowTitle();
  app.StepFrames(1);
  auto field = ui::As<ui::TextField>(Util::GetSceneWidget(root, ui::kSceneGuiTag, "TextField_Msg"));
  ASSERT_TRUE(field);
  // With no line length given, the field shows a caret, a sprite child with tag 1. It exists only
  // while the keyboard is attached: detaching removes it.
  textFieldMouse(field);
  field->AttachWithIME();
  auto caret = std::dynamic_pointer_cast<engine::Sprite>(field->GetChildByTag(1));
  ASSERT_TRUE(caret);
  EXPECT_NE(caret->GetTexturePath().find("tips_mouse.png"), std::string::npos);
  EXPECT_EQ(caret->GetNumberOfRunningActions(), 1u);  // the blink, forever
  float x0 = caret->GetPositionX();
  engine::Director::GetInstance().GetEventDispatcher().InsertText("abc");
  EXPECT_GT(caret->GetPositionX(), x0);
  EXPECT_FLOAT_EQ(caret->GetPositionY(), field->GetContentSize().height / 2);
  field->DetachWithIME();
  EXPECT_FALSE(field->GetChildByTag(1));
}

TEST_F(UtilWidgetTest, Builders) {
  // The argument is a size and not a scale: 232 gives scale 2, and 116 gives 1 further down, which
  // fits a base size of 116.
  auto circle = Util::CreateCircleNode(232);
  EXPECT_FLOAT_EQ(circle->GetScale(), 2.0f);
  EXPECT_NE(circle->GetTexturePath().find("scope.png"), std::string::npos);

  // Only added time is decorated, with a leading plus and a trailing minute mark; the other two
  // kinds show the bare amount. The number is a child of the icon with tag 1, so it moves along
  // with it.
  const struct {
    int kind;
    int64_t amount;
    const char* icon;
    const char* text;
  } money[] = {{ESaveNumType::AddTime, 5, "ic_time.png", "+5'"},
               {ESaveNumType::Diamond, 300, "ic_diamond.png", "300"},
               {ESaveNumType::Normal, 40, "ic_money.png", "40"}};
  for (const auto& m : money) {
    auto node = Util::GetMoneyNode(m.kind, m.amount);
    EXPECT_NE(node->GetTexturePath().find(m.icon), std::string::npos) << m.icon;
    EXPECT_EQ(node->GetAnchorPoint(), engine::Vec2(0, 0));
    EXPECT_EQ(node->GetPosition(), engine::Vec2(0, -10));
    auto number = std::dynamic_pointer_cast<engine::LabelBMFont>(node->GetChildByTag(1));
    ASSERT_TRUE(number);
    EXPECT_EQ(number->GetString(), m.text);
    EXPECT_FLOAT_EQ(number->GetScale(), 0.7f);
    EXPECT_EQ(number->GetPosition(), engine::Vec2(55, 20));
  }

  auto mask = Util_GetMaskLayer();
  EXPECT_EQ(mask->GetContentSize(), engine::Size(960, 640));
  // Opacity runs to 255, so 150 lets roughly 41 percent of the scene show through the black.
  EXPECT_EQ(mask->GetOpacity(), 150);
  EXPECT_EQ(mask->GetColor(), engine::Color3B::Black());
  EXPECT_NE(Util_GetLockedIcon()->GetTexturePath().find("tower_lock.png"), std::string::npos);

  auto labelNode = Util::CreateButtonLabel("开始");
  auto label = std::dynamic_pointer_cast<engine::Label>(labelNode->GetChildByTag(1));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->GetLocalZOrder(), 1);
  EXPECT_TRUE(label->HasOutline());
  // The text is already a child of the button and centred in it, so a caller has only the button
  // to place.
  auto [button, text] = Util::CreateButtonWithText(nullptr, "res/ui/UiKit/popup2.png", "", "开始");
  EXPECT_TRUE(button->IsTouchEnabled());
  EXPECT_EQ(text->GetParent(), button.get());
  EXPECT_EQ(text->GetPosition(), CenterPos(button.get()));

  // Missing images still give a node to place.
  g_UiKitPath = "res/ui/NoSuchKit/";
  // The kit path is read when the node is built, so changing the global just before the call is
  // enough. The missing image is logged and the node is still returned.
  auto empty = Util::CreateCircleNode(116);
  ASSERT_TRUE(empty);
  EXPECT_FLOAT_EQ(empty->GetScale(), 1.0f);
  EXPECT_TRUE(app.LogContains("is missing"));
}

TEST_F(UtilWidgetTest, PopInMoneyPopAndDisappear) {
  auto scene = app.Boot();
  // The final true asks for the pop-in: the button starts at a tenth of its size and is at full
  // size within a quarter of a second.
  auto button = Util::CreateButton(nullptr, "res/ui/UiKit/popup2.png", "", "", true);
  scene->AddChild(button);
  EXPECT_FLOAT_EQ(button->GetScale(), 0.1f);
  app.Advance(0.25f);
  EXPECT_FLOAT_EQ(button->GetScale(), 1.0f);

  auto pop = Util::GetMoneyNode(ESaveNumType::Normal, 25);
  scene->AddChild(pop);
  Util_RunMoneyAction(pop);
  // The advances add up: the checks fall at 0.3 s (full size, not yet moving), 0.9 s (rising) and
  // 1.2 s (removed).
  app.Advance(0.3f);
  EXPECT_FLOAT_EQ(pop->GetScale(), 1.0f);
  EXPECT_FLOAT_EQ(pop->GetPositionY(), -10);  // rises only from 0.8 s on
  app.Advance(0.6f);
  EXPECT_GT(pop->GetPositionY(), -10);
  EXPECT_TRUE(pop->GetParent());
  app.Advance(0.3f);
  EXPECT_FALSE(pop->GetParent());  // removed after 1.1 s

  auto gone = engine::Node::Create();
  scene->AddChild(gone);
  Util::NodeRunDisappear(gone, 0.5f);
  app.Advance(0.6f);
  EXPECT_FALSE(gone->GetParent());
  // The local pointer keeps the node alive after its removal, so the scale it had shrunk to can
  // still be read.
  EXPECT_FLOAT_EQ(gone->GetScale(), 0.3f);
}

TEST_F(UtilWidgetTest, BitmapTextIsMadeOnceAndGrayingReachesEverySprite) {
  auto holder = engine::Node::Create();
  holder->SetContentSize({100, 50});
  holder->SetAnchorPoint({0.5f, 0.5f});
  auto first = Util::ReplaceWithBMFont("ui/font/num1.fnt", holder, "12", 2);
  ASSERT_TRUE(first);
  auto second = Util::ReplaceWithBMFont("ui/font/num1.fnt", holder, "345");
  // Compares the pointers: the second call finds the label made by the first and changes its text,
  // so repeated updates do not pile up children. Half of the 100 x 50 holder gives the position
  // (50, 25).
  EXPECT_EQ(first, second);
  EXPECT_EQ(holder->GetChildrenCount(), 1u);
  EXPECT_EQ(std::dynamic_pointer_cast<engine::LabelBMFont>(second)->GetString(), "345");
  EXPECT_EQ(second->GetPosition(), engine::Vec2(50, 25));
  EXPECT_FALSE(Util::ReplaceWithBMFont("ui/font/none.fnt", engine::Node::Create(), "1"));
  EXPECT_FALSE(Util::ReplaceWithBMFont("ui/font/num1.fnt", nullptr, "1"));

  auto top = Util_GetNumLab("3");
  auto inner = Util_GetLockedIcon();
  top->AddChild(inner);
  // Graying goes down the tree from the given node, so the icon added as a child follows its
  // parent both into gray and out of it.
  Util_GraySprite(top.get(), true);
  EXPECT_TRUE(top->IsGray());
  EXPECT_TRUE(inner->IsGray());
  Util_GraySprite(top.get(), false);
  EXPECT_FALSE(inner->IsGray());
  Util_GraySprite(nullptr, true);
}

}  // namespace
