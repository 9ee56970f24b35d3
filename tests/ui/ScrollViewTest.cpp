// Scroll views: the inner container, taps on widgets inside, drags and scrolling by program.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/UiDriver.h"
#include "ui/Button.h"
#include "ui/LayoutReader.h"
#include "ui/ListView.h"
#include "ui/ScrollView.h"

using namespace ui;
using engine::Size;
using engine::Vec2;
using Events = std::vector<std::string>;

// Load fills the members below, and the listeners it attaches write button events to touches and
// scroll events to scrolls. Keeping the two apart lets a test check that a drag belongs either to
// a button or to the list.
class ScrollViewTest : public pwtest::UiTest {
 protected:
  // The list of ui/scroll.json: a 200 x 200 view at (100, 20) over a 200 x 900 inner container,
  // showing its top; buttons at inner heights 850 (Item_Top), 450 (Item_Mid) and 50.
  void Load() {
    // A failed ASSERT here leaves only Load, not the test that called it. Load does not empty the
    // event lists, so a test calling it more than once must do that itself.
    root = pwtest::ShowLayout("ui/scroll.json");
    ASSERT_TRUE(root);
    list = As<ScrollView>(root->GetChildByName("List"));
    ASSERT_TRUE(list);
    for (const char* name : {"Item_Top", "Item_Mid", "Item_Bottom"})
      As<Widget>(list->GetChildByName(name))
          ->AddTouchEventListener([this](Widget* w, TouchEventType t) {
            touches.push_back(w->GetName() + ":" + TouchEventTypeName(t));
          });
    list->AddEventListener(
        [this](ScrollView*, ScrollEvent e) { scrolls.push_back(ScrollEventName(e)); });
  }
  WidgetPtr root;
  std::shared_ptr<ScrollView> list;
  Events touches, scrolls;
};

// Adding, finding and removing children on the view are all passed on to its inner container, so
// callers can treat the view as the direct parent even though GetParent and GetChildrenCount show
// otherwise.
TEST_F(ScrollViewTest, ChildCallsReachTheInnerContainer) {
  auto view = ScrollView::Create();
  view->SetContentSize({200, 300});
  auto node = engine::Node::Create();
  view->AddChild(node, 0, 100);
  auto button = Button::Create();
  view->AddChild(button, 1, "Button_Buy");
  EXPECT_EQ(view->GetChildByTag(100), node);
  EXPECT_EQ(node->GetParent(), view->GetInnerContainer().get());
  EXPECT_EQ(view->GetChildByName("Button_Buy"), button);
  EXPECT_EQ(view->GetChildrenCount(), 1u);  // only the inner container
  auto holder = Widget::Create();
  view->SetName("List");
  holder->AddChild(view);
  // The path goes straight from the view to the button; the container between them is not named.
  EXPECT_EQ(FindByPath(holder, "List/Button_Buy"), button);

  view->RemoveChild(node);
  EXPECT_EQ(view->GetChildByTag(100), nullptr);
  // This empties the container but must not remove it, as the view cannot work without it.
  view->RemoveAllChildren();
  EXPECT_EQ(view->GetInnerContainer()->GetChildrenCount(), 0u);
  EXPECT_EQ(view->GetChildrenCount(), 1u);

  // The inner container is never smaller than the view and starts showing its top.
  view->SetInnerContainerSize({100, 1000});
  // The asked width of 100 is raised to the view's 200, while 1000 already exceeds the height of
  // 300. Showing the top then means y = 300 - 1000 = -700.
  EXPECT_EQ(view->GetInnerContainerSize(), Size(200, 1000));
  EXPECT_EQ(view->GetInnerContainerPosition(), Vec2(0, -700));
  EXPECT_FLOAT_EQ(view->GetScrolledPercentVertical(), 0);
  // The container is exactly as wide as the view, so there is no distance to divide by; the
  // percentage must still come out as 0.
  EXPECT_FLOAT_EQ(view->GetScrolledPercentHorizontal(), 0);
}

TEST_F(ScrollViewTest, TapReachesOnlyTheButtonsThatShow) {
  Load();
  EXPECT_EQ(list->GetChildByTag(100)->GetName(), "Item_Top");
  ASSERT_TRUE(pwtest::TapWidget(root, "List/Item_Top"));
  EXPECT_EQ(touches, (Events{"Item_Top:Began", "Item_Top:Ended"}));

  // The container can travel 900 - 200 = 700, from y -700 at 0 percent to 0 at 100 percent, so 50
  // percent is -350. Item_Mid then sits at 450 - 350 = 100, the middle of the view, and Item_Top
  // at 500, far above it.
  list->JumpToPercentVertical(50);
  EXPECT_EQ(list->GetInnerContainerPosition(), Vec2(0, -350));
  EXPECT_EQ(scrolls, Events{"Scrolling"});
  // Item_Top is now above the view: on the screen, but clipped away.
  touches.clear();
  ASSERT_TRUE(pwtest::TapWidget(root, "List/Item_Top"));
  ASSERT_TRUE(pwtest::TapWidget(root, "List/Item_Mid"));
  EXPECT_EQ(touches, (Events{"Item_Mid:Began", "Item_Mid:Ended"}));
}

// The button owns the touch until the finger passes the threshold. Then the list takes over, the
// button gets Canceled, and later moves only scroll.
TEST_F(ScrollViewTest, DragStartingOnAButtonScrollsAndCancelsTheButton) {
  Load();
  Vec2 c = WorldCentre(*list->GetChildByName("Item_Top"));
  app.TouchDown(c);
  app.TouchMove(c + Vec2(0, 5));  // within the threshold: still the button's touch
  EXPECT_TRUE(scrolls.empty());
  app.TouchMove(c + Vec2(0, 45));
  app.TouchMove(c + Vec2(0, 60));
  app.TouchUp(c + Vec2(0, 60));
  EXPECT_EQ(touches, (Events{"Item_Top:Began", "Item_Top:Moved", "Item_Top:Canceled"}));
  EXPECT_EQ(scrolls, (Events{"Scrolling", "Scrolling", "DragEnded"}));
  // The finger moved 60, but the first 5 came before the list took over and are not made up for:
  // 45 - 5 = 40, then 15 more, gives 55.
  EXPECT_EQ(list->GetInnerContainerPosition(), Vec2(0, -700 + 55));
}

TEST_F(ScrollViewTest, DragPastTheEndStopsOrSpringsBack) {
  struct Case {
    bool bounce;
    float heldY;  // inner position while the finger is down, dragged 60 down past the top
  };
  // The list starts at its top, y -700, and the drag asks for 60 more. Without bounce it does not
  // move; with bounce it follows at half the distance, to -730.
  for (const Case& c : {Case{false, -700}, Case{true, -730}}) {
    Load();
    list->SetBounceEnabled(c.bounce);
    Vec2 p(110, 120);  // inside the view, beside the buttons
    app.TouchDown(p);
    app.TouchMove(p - Vec2(0, 60));
    EXPECT_FLOAT_EQ(list->GetInnerContainerPosition().y, c.heldY) << c.bounce;
    app.TouchUp(p - Vec2(0, 60));
    // Gives the spring-back time to finish; without bounce nothing should move during it.
    app.Advance(0.5f);
    EXPECT_FLOAT_EQ(list->GetInnerContainerPosition().y, -700) << c.bounce;
    // With bounce the return to the edge runs after the release, so its end is the last event;
    // otherwise the release itself is.
    EXPECT_EQ(scrolls.back(), c.bounce ? "AutoScrollEnded" : "DragEnded") << c.bounce;
    EXPECT_TRUE(touches.empty());
    // Load shows a new copy on the next pass, so the old one must go and its events with it.
    root->RemoveFromParent();
    scrolls.clear();
  }
}

TEST_F(ScrollViewTest, ScrollToPercentTakesItsTime) {
  Load();
  // With easing off the speed is even, so half the time gives half of the 700. The tolerance of 15
  // allows for time passing in whole frames.
  list->ScrollToPercentVertical(100, 1.0f, false);
  app.Advance(0.5f);
  EXPECT_TRUE(list->IsAutoScrolling());
  EXPECT_NEAR(list->GetInnerContainerPosition().y, -350, 15);
  // Together with the first half second this makes 1.1 seconds, just past the end of the scroll.
  app.Advance(0.6f);
  EXPECT_FALSE(list->IsAutoScrolling());
  EXPECT_FLOAT_EQ(list->GetScrolledPercentVertical(), 100);
  EXPECT_EQ(std::count(scrolls.begin(), scrolls.end(), "AutoScrollEnded"), 1);

  list->ScrollToTop(1.0f, true);  // eased out: more than half the way at half the time
  app.Advance(0.5f);
  EXPECT_LT(list->GetInnerContainerPosition().y, -500);
  // Stopping leaves the container where it is instead of jumping to the target; the further 0.6
  // seconds would have finished the scroll.
  list->StopAutoScroll();
  float held = list->GetInnerContainerPosition().y;
  app.Advance(0.6f);
  EXPECT_FLOAT_EQ(list->GetInnerContainerPosition().y, held);
}

TEST_F(ScrollViewTest, ListViewStacksItemsWithAMargin) {
  auto list = ListView::Create();
  list->SetContentSize({200, 100});
  list->SetItemsMargin(10);
  auto item = [](const char* name) {
    auto w = Widget::Create();
    w->SetName(name);
    w->SetContentSize({100, 40});
    return w;
  };
  list->PushBackCustomItem(item("a"));
  list->PushBackCustomItem(item("b"));
  list->InsertCustomItem(item("first"), 0);
  // Three items of 40 and two gaps of 10 make 140, which is more than the view's 100. The margin
  // lies between items, not around them.
  EXPECT_EQ(list->GetInnerContainerSize(), Size(200, 140));
  struct Want {
    const char* name;
    Vec2 position;  // anchors are at the centre
  };
  // Items stack downwards from the top at 140: the first is centred at 140 - 20 = 120, and each
  // next one is 40 + 10 = 50 lower. They are centred across the width, at x = 100.
  const Want want[] = {{"first", {100, 120}}, {"a", {100, 70}}, {"b", {100, 20}}};
  ASSERT_EQ(list->GetItems().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(list->GetItem(i)->GetName(), want[i].name);
    EXPECT_EQ(list->GetItem(i)->GetPosition(), want[i].position) << want[i].name;
  }
  list->RemoveItem(0);
  // Two items need only 90, so the container stays at the view's 100. The stack still hangs from
  // the top, which puts the first centre at 100 - 20 = 80.
  EXPECT_EQ(list->GetInnerContainerSize(), Size(200, 100));
  EXPECT_EQ(list->GetItem(0)->GetPosition(), Vec2(100, 80));
  EXPECT_EQ(list->GetIndex(list->GetItem(1).get()), 1);
}
