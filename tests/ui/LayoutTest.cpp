// Layout files: reading, finding widgets by name, and touches on the loaded widgets.
#include <gtest/gtest.h>

#include <functional>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "support/UiDriver.h"
#include "ui/Ui.h"

using namespace ui;
using engine::Vec2;

namespace {

// "name:Phase" for each touch event of the watched widgets.
class TouchLog {
 public:
  // The listener stores a pointer to this log, so the log must outlive any touch sent to the
  // widget. Several widgets may share one log; their events then stand in the order they were
  // delivered.
  void Watch(const WidgetPtr& w) {
    w->AddTouchEventListener([this](Widget* sender, TouchEventType type) {
      events.push_back(sender->GetName() + ":" + TouchEventTypeName(type));
    });
  }
  // Tests clear this between steps, so a comparison covers just the touches since the last clear.
  std::vector<std::string> events;
};

using Events = std::vector<std::string>;

}  // namespace

// Adds nothing to the base fixture; it gives these tests their own suite name. Tests that only
// look widgets up call LoadLayout and never touch the scene, while those that send touches put the
// tree on screen with ShowLayout first.
class LayoutTest : public pwtest::UiTest {};

// Compares three ways to find a widget: GetChildByName looks at direct children, FindByPath
// follows one name per level, and SeekByName searches the whole tree. The duplicate name
// "Button_Get" is what makes their results differ.
TEST_F(LayoutTest, FindsWidgetsDirectlyDeeplyAndByPath) {
  WidgetPtr root = LoadLayout("ui/nested.json");
  ASSERT_TRUE(root);
  engine::NodePtr center = root->GetChildByName("Center");
  ASSERT_TRUE(center);
  // Direct lookups stay one level deep: the layout holds two "Button_Get".
  EXPECT_EQ(root->GetChildByName("Button_LingQu"), nullptr);
  // Both buttons have the same name, so only their tags, 1 and 2, prove which of them a lookup
  // returned.
  auto shallow = As<Button>(center->GetChildByName("Button_Get"));
  WidgetPtr deep = FindByPath(root, "Center/Infinite_Tili/Button_Get");
  ASSERT_TRUE(shallow && deep);
  EXPECT_NE(shallow, deep);
  EXPECT_EQ(shallow->GetTag(), 1);
  EXPECT_EQ(deep->GetTag(), 2);
  EXPECT_EQ(SeekByName(root, "Button_Get"), shallow);  // the first in file order
  EXPECT_EQ(SeekByName(root, "Button_LingQu"), FindByPath(root, "Center/Diamond/Button_LingQu"));

  struct Case {
    const char* path;
    WidgetKind kind;
  };
  // The second path has a leading, a doubled and a trailing slash. Empty parts between slashes are
  // expected to be skipped, so it still leads to a widget.
  for (const Case& c :
       {Case{"Center", WidgetKind::Layout}, Case{"/Center//Diamond/", WidgetKind::Layout},
        Case{"Center/Diamond/Button_LingQu", WidgetKind::Button},
        Case{"Center/Diamond/Count", WidgetKind::Text}, Case{"Image_Down", WidgetKind::ImageView},
        Case{"Image_Down/Hp", WidgetKind::LoadingBar},
        Case{"Image_Down/Replay_Count", WidgetKind::TextBMFont}}) {
    WidgetPtr w = FindByPath(root, c.path);
    ASSERT_TRUE(w) << c.path;
    EXPECT_EQ(w->GetWidgetKind(), c.kind) << c.path;
  }
  // An empty path gives null, not the root. The others fail for different reasons: an unknown name
  // in the middle, a name that exists only deeper down, and a step below a button to a child that
  // is not there.
  for (const char* missing : {"", "Center/Nope/Button_Get", "Button_Get", "Center/Button_Get/x"})
    EXPECT_EQ(FindByPath(root, missing), nullptr) << missing;

  // Values from the file, sizes from images and fonts.
  EXPECT_EQ(shallow->GetContentSize(), engine::Size(120, 50));
  EXPECT_EQ(shallow->GetTitleText(), "BTN_GET");
  EXPECT_EQ(shallow->GetTitleColor(), engine::Color3B(0xFF, 0xEE, 0xAA));
  EXPECT_EQ(WorldCentre(*shallow), Vec2(380, 230));
  EXPECT_FLOAT_EQ(As<LoadingBar>(SeekByName(root, "Hp"))->GetPercent(), 75);
  EXPECT_EQ(SeekByName(root, "Replay_Count")->GetContentSize(), engine::Size(60, 30));
  EXPECT_EQ(SeekByName(root, "Label_Tips")->GetContentSize(), engine::Size(200, 60));
  // The log is checked last so that it covers the load and all the lookups above: a failed lookup
  // must stay silent as well.
  EXPECT_FALSE(engine::LogContains("unknown key"));
  EXPECT_FALSE(engine::LogContains("missing"));
}

// Follows one finger from press to release. Began is sent on the press and Moved for each move;
// the release point alone decides between Ended and Canceled, whatever the finger did in between.
TEST_F(LayoutTest, ButtonEndsOnlyWhenReleasedInside) {
  WidgetPtr root = pwtest::ShowLayout("ui/nested.json");
  ASSERT_TRUE(root);
  WidgetPtr button = FindByPath(root, "Center/Button_Get");
  TouchLog log;
  log.Watch(button);
  std::vector<WidgetKind> hooked;
  // This hook is not tied to one widget. Recording the kind shows both that it ran and for which
  // widget, and an empty list shows that a canceled touch does not reach it.
  SetGlobalTouchEndedHook([&](Widget* w) { hooked.push_back(w->GetWidgetKind()); });
  // The button is 120 wide, so its edge lies 60 from the centre: 200 is well outside, while 55 is
  // still inside by 5.
  Vec2 c = WorldCentre(*button), out = c + Vec2(200, 0), edge = c + Vec2(55, 0);

  struct Case {
    const char* name;
    std::vector<Vec2> moves;
    Vec2 release;
    Events want;
  };
  const Case cases[] = {
      {"tap", {}, c, {"Button_Get:Began", "Button_Get:Ended"}},
      {"release outside",
       {out},
       out,
       {"Button_Get:Began", "Button_Get:Moved", "Button_Get:Canceled"}},
      {"out and back in",
       {out, edge},
       edge,
       {"Button_Get:Began", "Button_Get:Moved", "Button_Get:Moved", "Button_Get:Ended"}},
  };
  for (const Case& k : cases) {
    // Both lists must be emptied for each case, because the same button and hook serve all of
    // them.
    log.events.clear();
    hooked.clear();
    app.TouchDown(c);
    // The highlight has to appear on the press itself, before any move or release. The check at
    // the end of the loop shows that it goes away after Ended and Canceled alike.
    EXPECT_TRUE(button->IsHighlighted()) << k.name;
    for (Vec2 m : k.moves) app.TouchMove(m);
    app.TouchUp(k.release);
    EXPECT_EQ(log.events, k.want) << k.name;
    // The hook's expected result is derived from the last wanted event: "tap" ends with Ended, so
    // one Button is expected; "release outside" ends with Canceled, so none is.
    bool ended = k.want.back() == "Button_Get:Ended";
    EXPECT_EQ(hooked,
              ended ? std::vector<WidgetKind>{WidgetKind::Button} : std::vector<WidgetKind>{})
        << k.name;
    EXPECT_FALSE(button->IsHighlighted()) << k.name;
  }
}

// Taps the same spot before and after the popup is closed. The first tap must stop at the popup,
// and the last one must reach the button underneath, which also shows that a removed popup stops
// taking touches.
TEST_F(LayoutTest, PopupAboveSwallowsTheTouchUntilItCloses) {
  // The second argument orders the two layouts: 10 puts the popup above the layout at 0.
  WidgetPtr root = pwtest::ShowLayout("ui/nested.json", 0);
  WidgetPtr popup = pwtest::ShowLayout("ui/popup.json", 10);
  ASSERT_TRUE(root && popup);
  TouchLog log;
  log.Watch(FindByPath(root, "Center/Button_Get"));
  // The popup's root is watched too, because it is the widget expected to receive a tap aimed at
  // the button below it.
  log.Watch(popup);
  WidgetPtr close = FindByPath(popup, "Center/Button_Close");
  // The close button belongs to the popup, so a listener holding a strong pointer to the popup
  // would form a cycle and keep it alive for good. The weak pointer avoids that and later serves
  // to check the release.
  std::weak_ptr<Widget> weakPopup = popup;
  // The close button takes its own popup down from inside its callback.
  close->AddTouchEventListener([&log, weakPopup](Widget* sender, TouchEventType type) {
    log.events.push_back(sender->GetName() + ":" + TouchEventTypeName(type));
    // Removal waits for Ended, so a press that is canceled leaves the popup open. The locked
    // pointer keeps the popup alive while it is being taken out of its parent.
    if (type == TouchEventType::Ended)
      if (auto p = weakPopup.lock()) p->RemoveFromParent();
  });

  // A true result from TapWidget does not mean that the named widget got the touch: here it
  // succeeds although the popup takes the tap. The log tells who received it.
  ASSERT_TRUE(pwtest::TapWidget(root, "Center/Button_Get"));
  EXPECT_EQ(log.events, (Events{"Popup:Began", "Popup:Ended"}));

  log.events.clear();
  // The popup is still being watched, so the absence of "Popup:" entries shows that the button
  // takes the touch ahead of its parent.
  ASSERT_TRUE(pwtest::TapWidget(popup, "Center/Button_Close"));
  EXPECT_EQ(log.events, (Events{"Button_Close:Began", "Button_Close:Ended"}));
  EXPECT_EQ(popup->GetParent(), nullptr);
  // The test's own strong references go first, then one frame runs. If the weak pointer has not
  // expired after that, something else is still holding the popup.
  popup.reset();
  close.reset();
  app.StepFrames(1);
  EXPECT_TRUE(weakPopup.expired());

  log.events.clear();
  ASSERT_TRUE(pwtest::TapWidget(root, "Center/Button_Get"));
  EXPECT_EQ(log.events, (Events{"Button_Get:Began", "Button_Get:Ended"}));
}

// The map's listener sits behind the layout and hears a tap only when nothing in front takes it.
// Each case changes the button or adds a layer, taps once and expects exactly one receiver.
TEST_F(LayoutTest, TouchesFallThroughTheRootToAMapBelowWhileButtonsWin) {
  auto map = engine::Node::Create();
  scene->AddChild(map, -1);
  Events got;
  auto mapListener = std::make_shared<engine::TouchListener>();
  // Only the press is recorded, so one tap adds one entry. Returning true claims the touch.
  mapListener->onBegan = [&](const engine::Touch&) {
    got.push_back("map");
    return true;
  };
  engine::Director::GetInstance().GetEventDispatcher().AddTouchListener(mapListener, map);

  // Each case may put something on the scene (returned) that is taken away afterwards.
  struct Case {
    const char* name;
    // Runs after the layout is on the scene and before the tap. The returned node is removed at
    // the end of the case; null means there is nothing to remove.
    std::function<engine::NodePtr(Widget& button)> setup;
    bool onButton;
    const char* want;
  };
  auto none = [](Widget&) { return engine::NodePtr(); };
  const Case cases[] = {
      {"empty spot", none, false, "map"},
      {"button", none, true, "button"},
      {"disabled button",
       [](Widget& b) {
         b.SetEnabled(false);
         return engine::NodePtr();
       },
       true, "map"},
      {"hidden button",
       [](Widget& b) {
         b.SetVisible(false);
         return engine::NodePtr();
       },
       true, "map"},
      {"touch-disabled button",
       [](Widget& b) {
         b.SetTouchEnabled(false);
         return engine::NodePtr();
       },
       true, "map"},
      {"swallowing layer above",
       [&](Widget&) {
         auto layer = engine::Layer::Create();
         auto l = std::make_shared<engine::TouchListener>();
         // Swallowing is what keeps the tap from going on to the button and the map; without it
         // "layer" would not be the only entry.
         l->swallow = true;
         l->onBegan = [&](const engine::Touch&) {
           got.push_back("layer");
           return true;
         };
         engine::Director::GetInstance().GetEventDispatcher().AddTouchListener(l, layer);
         scene->AddChild(layer, 5);
         return engine::NodePtr(layer);
       },
       true, "layer"},
  };
  for (const Case& k : cases) {
    // A fresh layout for each case keeps a disabled or hidden button from affecting the next one.
    WidgetPtr root = pwtest::ShowLayout("ui/nested.json");
    ASSERT_TRUE(root);
    // This is the condition for falling through: a root that took touches itself would get the tap
    // before the map.
    ASSERT_FALSE(root->IsTouchEnabled());
    WidgetPtr button = FindByPath(root, "Center/Button_Get");
    button->AddTouchEventListener([&](Widget*, TouchEventType t) {
      if (t == TouchEventType::Began) got.push_back("button");
    });
    engine::NodePtr extra = k.setup(*button);
    got.clear();
    // The point (50, 600) serves as a spot with no touchable widget, so only the root lies over
    // the map there.
    app.Tap(k.onButton ? WorldCentre(*button) : Vec2(50, 600));
    EXPECT_EQ(got, Events{k.want}) << k.name;
    // The layout and any extra node leave the scene, while the map and its listener stay for the
    // next case.
    root->RemoveFromParent();
    if (extra) extra->RemoveFromParent();
  }
}

// The local pointer keeps the tree alive while it is out of the scene. The log was attached before
// the removal and is not attached again, so the widget must keep its callbacks and register for
// touches anew on its return.
TEST_F(LayoutTest, WidgetTakesTouchesAgainAfterLeavingAndReturning) {
  WidgetPtr root = pwtest::ShowLayout("ui/nested.json");
  TouchLog log;
  log.Watch(FindByPath(root, "Center/Button_Get"));
  root->RemoveFromParent();  // cleans up its listeners
  scene->AddChild(root);
  ASSERT_TRUE(pwtest::TapWidget(root, "Center/Button_Get"));
  EXPECT_EQ(log.events, (Events{"Button_Get:Began", "Button_Get:Ended"}));
}

TEST_F(LayoutTest, MissingOrBrokenFilesGiveNothingAndALogLine) {
  struct Case {
    const char* path;
    const char* log;
  };
  for (const Case& c : {Case{"ui/none.json", "layout 'ui/none.json': file not found"},
                        Case{"ui/broken.json", "layout 'ui/broken.json': not readable JSON"},
                        Case{"ui/not_object.json", "root must be a JSON object"}}) {
    // Without this, a message left by an earlier case could satisfy the check below.
    engine::ClearCapturedLog();
    EXPECT_EQ(LoadLayout(c.path), nullptr) << c.path;
    EXPECT_TRUE(engine::LogContains(c.log)) << c.path;
  }
  // Text passed directly follows the same rule as a file: input that cannot be parsed gives null.
  EXPECT_EQ(LoadLayoutFromText("", "empty"), nullptr);
}

// One file with many faults must still load. Each bad field leaves its default in place, and each
// fault gets its own log line.
TEST_F(LayoutTest, BadFieldsAreLoggedAndTheRestLoads) {
  WidgetPtr root = LoadLayout("ui/odd.json");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->GetChildrenCount(), 3u);  // the bare number in "children" is skipped
  // An unknown type does not drop the entry: it becomes a plain Widget and keeps its name, so
  // lookups still work.
  EXPECT_EQ(As<Widget>(root->GetChildByName("Unknown_Type"))->GetWidgetKind(), WidgetKind::Widget);
  auto image = As<ImageView>(root->GetChildByName("Missing_Image"));
  ASSERT_TRUE(image);
  EXPECT_FALSE(image->GetImage().HasTexture());
  // With no texture to measure, the image still has a size of 64 x 32, so a missing picture does
  // not collapse it to nothing.
  EXPECT_EQ(image->GetContentSize(), engine::Size(64, 32));
  WidgetPtr bad = As<Widget>(root->GetChildByName("Bad_Fields"));
  // Position, tag and visibility were all given with wrong types, so these are the values of a
  // widget for which nothing was set.
  EXPECT_EQ(bad->GetPosition(), Vec2(0, 0));
  EXPECT_EQ(bad->GetTag(), engine::kNoTag);
  EXPECT_TRUE(bad->IsVisible());
  for (const char* line : {"widget 'Odd': unknown key 'wobble' ignored",
                           "unknown type 'Gizmo', read as a plain Widget",
                           "image 'images/nope.png' is missing", "key 'position' wants [x, y]",
                           "key 'tag' wants an integer", "key 'visible' wants true or false",
                           "key 'colour' wants", "a widget must be a JSON object"})
    EXPECT_TRUE(engine::LogContains(line)) << line;
}
