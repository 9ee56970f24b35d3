// The widget kinds: looks, sizes and their own events.
#include <gtest/gtest.h>

#include "support/UiDriver.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/LoadingBar.h"
#include "ui/Slider.h"
#include "ui/Text.h"

using namespace ui;
using engine::Size;
using engine::Vec2;

namespace {
bool EndsWith(const std::string& s, const std::string& tail) {
  // The length check comes first because the sizes are unsigned: a tail longer than the string
  // would make the subtraction wrap around.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
}  // namespace

// Most tests here draw a widget into a RecordingCanvas, which keeps the draw calls as data, so
// that image, size and transform can be checked without a screen.
class WidgetKindsTest : public pwtest::UiTest {};

TEST_F(WidgetKindsTest, ButtonLooks) {
  struct Case {
    const char* name;
    bool withDisabledImage, bright, held, pressedAction;
    const char* image;
    bool gray;
    float scale;  // of the drawn quad
  };
  // A button that is not bright uses its disabled image as it is, or the normal image in gray if
  // it has none. Holding switches to the pressed image in any case, but shrinks it to 0.9 only
  // with the press action on.
  const Case cases[] = {
      {"normal", true, true, false, true, "button.png", false, 1},
      {"held", true, true, true, true, "button_down.png", false, 0.9f},
      {"held, no press action", true, true, true, false, "button_down.png", false, 1},
      {"not bright", true, false, false, true, "button_off.png", false, 1},
      {"not bright, no disabled image", false, false, false, true, "button.png", true, 1},
  };
  for (const Case& c : cases) {
    auto b = Button::Create("images/button.png", "images/button_down.png",
                            c.withDisabledImage ? "images/button_off.png" : "");
    b->SetTitleText("OK");
    b->SetPosition(480, 320);
    b->SetBright(c.bright);
    b->SetPressedActionEnabled(c.pressedAction);
    scene->AddChild(b);
    // The finger stays down while the button is drawn and is lifted only afterwards; otherwise the
    // normal look would be recorded.
    if (c.held) app.TouchDown(WorldCentre(*b));
    pwtest::RecordingCanvas canvas;
    pwtest::DrawNode(*b, canvas);
    ASSERT_EQ(canvas.images.size(), 1u) << c.name;
    const engine::ImageDraw& d = canvas.images[0];
    EXPECT_TRUE(EndsWith(d.path, c.image)) << c.name << ": " << d.path;
    EXPECT_EQ(d.gray, c.gray) << c.name;
    // The size stays 120 x 50 even while held, because the shrinking is in the transform checked
    // next.
    EXPECT_EQ(d.size, Size(120, 50)) << c.name;
    EXPECT_FLOAT_EQ(d.world.a, c.scale) << c.name;
    // Shrinking keeps the centre where it was.
    EXPECT_EQ(d.world.Apply({60, 25}), Vec2(480, 320)) << c.name;
    ASSERT_EQ(canvas.texts.size(), 1u) << c.name;
    EXPECT_EQ(canvas.texts[0].text, "OK");
    EXPECT_EQ(canvas.texts[0].hAlign, 1);
    if (c.held) app.TouchUp(WorldCentre(*b));
    b->RemoveFromParent();
  }
  // The press feedback is drawn only: the node's scale and hit area stay.
  auto b = Button::Create("images/button.png");
  scene->AddChild(b);
  app.TouchDown(WorldCentre(*b));
  EXPECT_FLOAT_EQ(b->GetScale(), 1);
  app.TouchUp(WorldCentre(*b));
}

// Each tap adds three entries in a fixed order: the box's own event, then the touch listener's
// Ended, then the global hook. A listener for Ended therefore already sees the new state.
TEST_F(WidgetKindsTest, CheckBoxFlipsOnATapAndReportsIt) {
  auto box = CheckBox::Create();
  box->LoadTextures("images/box.png", "", "images/tick.png");
  box->SetPosition(100, 100);
  scene->AddChild(box);
  EXPECT_EQ(box->GetContentSize(), Size(40, 40));
  std::vector<std::string> seen;
  box->AddEventListener([&](CheckBox*, CheckBoxEvent e) {
    seen.push_back(e == CheckBoxEvent::Selected ? "selected" : "unselected");
  });
  box->AddTouchEventListener([&](Widget*, TouchEventType t) {
    if (t == TouchEventType::Ended) seen.push_back("ended");
  });
  SetGlobalTouchEndedHook([&](Widget* w) { seen.push_back(WidgetKindName(w->GetWidgetKind())); });
  app.Tap({100, 100});
  EXPECT_TRUE(box->IsSelected());
  pwtest::RecordingCanvas canvas;
  pwtest::DrawNode(*box, canvas);
  EXPECT_EQ(canvas.images.size(), 2u);  // box and tick
  app.Tap({100, 100});
  EXPECT_FALSE(box->IsSelected());
  box->SetSelected(true);  // by program: not reported
  // Two taps make six entries. SetSelected adds none, so a program can set the state without
  // setting off its own handler.
  EXPECT_EQ(seen, (std::vector<std::string>{"selected", "ended", "CheckBox", "unselected", "ended",
                                            "CheckBox"}));
}

TEST_F(WidgetKindsTest, BarsClampTheirPercentAndShowThatPart) {
  struct Case {
    float set, want;
    LoadingBar::Direction dir;
    float drawnWidth, offsetX, sourceX;
  };
  // The bar is 200 wide, so 25 percent shows 50. Filling from the right starts at 200 - 50 = 150
  // on screen and at the same place in the image, so the picture is uncovered rather than shifted.
  // Values outside 0 to 100 are clamped, and NaN counts as 0.
  const Case cases[] = {
      {25, 25, LoadingBar::Direction::Left, 50, 0, 0},
      {25, 25, LoadingBar::Direction::Right, 50, 150, 150},
      {-5, 0, LoadingBar::Direction::Left, 0, 0, 0},
      {150, 100, LoadingBar::Direction::Left, 200, 0, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0, LoadingBar::Direction::Left, 0, 0, 0},
  };
  for (const Case& c : cases) {
    auto bar = LoadingBar::Create("images/bar.png");
    bar->SetDirection(c.dir);
    bar->SetPercent(c.set);
    EXPECT_FLOAT_EQ(bar->GetPercent(), c.want) << c.set;
    pwtest::RecordingCanvas canvas;
    pwtest::DrawNode(*bar, canvas);
    // At 0 percent no image is drawn at all, not even one of zero width, so there is no first
    // entry to examine.
    if (c.drawnWidth == 0) {
      EXPECT_TRUE(canvas.images.empty()) << c.set;
      continue;
    }
    ASSERT_EQ(canvas.images.size(), 1u) << c.set;
    EXPECT_FLOAT_EQ(canvas.images[0].size.width, c.drawnWidth) << c.set;
    EXPECT_FLOAT_EQ(canvas.images[0].offset.x, c.offsetX) << c.set;
    EXPECT_FLOAT_EQ(canvas.images[0].source.origin.x, c.sourceX) << c.set;
  }
}

TEST_F(WidgetKindsTest, SliderFollowsTheFingerOnlyWhenTouchEnabled) {
  auto slider = Slider::Create();
  slider->LoadBarTexture("images/bar.png");
  slider->LoadProgressBarTexture("images/bar.png");
  slider->SetPosition(480, 320);  // spans x 380..580
  scene->AddChild(slider);
  int changes = 0;
  slider->AddEventListener([&](Slider*, SliderEvent) { ++changes; });
  // The bar starts at x 380 and is 200 wide, so a press at 530 gives 150 / 200 = 75 percent at
  // once, without any move.
  app.TouchDown({530, 320});
  EXPECT_FLOAT_EQ(slider->GetPercent(), 75);
  app.TouchMove({700, 330});  // past the end
  app.TouchUp({700, 330});
  EXPECT_FLOAT_EQ(slider->GetPercent(), 100);
  // The press and the move each changed the value. The release at the same point changed nothing,
  // so it is not reported.
  EXPECT_EQ(changes, 2);

  slider->SetTouchEnabled(false);  // a display bar
  slider->SetPercent(40);
  // On a slider that took touches this tap would give 20 / 200 = 10 percent. The unchanged count
  // also shows that SetPercent does not report.
  app.Tap({400, 320});
  EXPECT_FLOAT_EQ(slider->GetPercent(), 40);
  EXPECT_EQ(changes, 2);
}

TEST_F(WidgetKindsTest, SizesFromImagesTextsAndParents) {
  EXPECT_EQ(ImageView::Create("images/panel.png")->GetContentSize(), Size(40, 40));
  auto stretched = ImageView::Create();
  // Must be set before the texture is loaded: without nine-slice, loading would reset the size to
  // the image's own 40 x 40.
  stretched->SetScale9Enabled(true);
  stretched->SetContentSize({300, 90});
  stretched->LoadTexture("images/panel.png");  // nine-slice keeps the size
  EXPECT_EQ(stretched->GetContentSize(), Size(300, 90));

  auto text = Text::Create("abc", "", 20);
  EXPECT_EQ(text->GetContentSize(), Size(30, 20));
  // A fixed text area replaces the measured size. At 10 per letter "abcdef" would be 60 wide, yet
  // the size stays at 100 x 50.
  text->SetTextAreaSize({100, 50});
  text->SetString("abcdef");
  EXPECT_EQ(text->GetContentSize(), Size(100, 50));
  EXPECT_EQ(TextBMFont::Create("120", "ui/font/num.fnt")->GetContentSize(), Size(60, 30));
  // A font that cannot be found still gives a usable widget, only without a font and with no size,
  // plus a log line naming the file.
  auto lost = TextBMFont::Create("12", "ui/font/none.fnt");
  EXPECT_FALSE(lost->HasFont());
  EXPECT_EQ(lost->GetContentSize(), Size(0, 0));
  EXPECT_TRUE(engine::LogContains("ui/font/none.fnt"));

  auto parent = Layout::Create();
  parent->SetContentSize({400, 300});
  auto child = Widget::Create();
  parent->AddChild(child);
  // The percentages refer to the parent: half of 400 is 200, and a quarter of 300 is 75.
  child->SetSizePercent({0.5f, 0.25f});
  child->SetPositionPercent({0.5f, 0.5f});
  EXPECT_EQ(child->GetContentSize(), Size(200, 75));
  EXPECT_EQ(child->GetPosition(), Vec2(200, 150));
  // The child stores its percentages, not just the results, so resizing the parent updates its
  // size and position with no further call.
  parent->SetContentSize({800, 600});
  EXPECT_EQ(child->GetContentSize(), Size(400, 150));
  EXPECT_EQ(child->GetPosition(), Vec2(400, 300));
}

TEST_F(WidgetKindsTest, LayoutDrawsItsBackgroundAndClipsItsChildren) {
  auto panel = Layout::Create();
  panel->SetContentSize({200, 100});
  panel->SetPosition(50, 60);
  panel->SetBackGroundColorType(BackGroundColorType::Solid);
  panel->SetBackGroundColor({10, 20, 30});
  panel->SetBackGroundColorOpacity(150);
  panel->SetBackGroundImage("images/panel.png");
  pwtest::RecordingCanvas canvas;
  pwtest::DrawNode(*panel, canvas);
  ASSERT_EQ(canvas.rects.size(), 1u);
  // The colour has three channels, and the separate opacity of 150 becomes the fourth.
  EXPECT_EQ(canvas.rects[0].color, engine::Color4B(10, 20, 30, 150));
  ASSERT_EQ(canvas.images.size(), 1u);
  // The background image is stretched to the panel, whatever its own size of 40 x 40.
  EXPECT_EQ(canvas.images[0].size, Size(200, 100));

  engine::Rect clip;
  // Starts as true so that the final check proves GetChildClip wrote the value.
  bool inverted = true;
  EXPECT_FALSE(panel->GetChildClip(clip, inverted));
  panel->SetClippingEnabled(true);
  ASSERT_TRUE(panel->GetChildClip(clip, inverted));
  // The clip is in world coordinates. The panel's position is its lower left corner, so the
  // rectangle starts at (50, 60) itself.
  EXPECT_EQ(clip, engine::Rect(50, 60, 200, 100));
  EXPECT_FALSE(inverted);
}
