// The shared widget classes (payload button, grid layout, life node) and the canned animations.
#include "ButtonExten.h"
#include "FrameTest.h"
#include "GridLayOut.h"
#include "LifeNode.h"
#include "ModelAnimation.h"
#include "Native.h"
#include "Util.h"
#include "ui/Text.h"

namespace {

using pwtest::FrameTest;

class WidgetsTest : public FrameTest {};

TEST_F(WidgetsTest, GridPlacesChildrenRowByRowFromTheTopLeft) {
  // Three columns of 100 by two rows of 80 give 300 x 160. Cells count from 1 and children sit at
  // cell centres: child 4 is first in the second row, at x = 50 and y = 160 - 80 - 40 = 40. Child
  // 7 does not fit and lands below the grid at y = -40.
  auto grid = GridLayOut::CreateGridLayOut(3, 2, {100, 80});
  EXPECT_EQ(grid->GetContentSize(), engine::Size(300, 160));
  std::vector<engine::NodePtr> kids;
  for (int i = 0; i < 7; ++i) {
    kids.push_back(engine::Node::Create());
    grid->AppendChild(kids.back());
  }
  // Tags count from 0 while GetPosByIndex counts from 1, so the seventh child has tag 6.
  EXPECT_EQ(kids[6]->GetTag(), 6);
  EXPECT_EQ(grid->m_CurIndex, 7);
  // Children get their places when the grid enters a running scene, so the positions are checked
  // after this line.
  app.Boot()->AddChild(grid);
  const struct {
    int child;
    engine::Vec2 at;
  } cases[] = {{1, {50, 120}}, {2, {150, 120}}, {3, {250, 120}},
               {4, {50, 40}},  {6, {250, 40}},  {7, {50, -40}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.child);
    EXPECT_EQ(grid->GetPosByIndex(c.child), c.at);
    EXPECT_EQ(kids[c.child - 1]->GetPosition(), c.at);
  }
  // A child appended after entering waits for the next entry.
  auto late = engine::Node::Create();
  grid->AppendChild(late);
  EXPECT_EQ(late->GetPosition(), engine::Vec2(0, 0));
  // Leaving and entering again triggers a new layout. The late child is the eighth: third row,
  // second column, hence (150, -40).
  grid->RemoveFromParent(false);
  app.Scene()->AddChild(grid);
  EXPECT_EQ(late->GetPosition(), engine::Vec2(150, -40));
  // No columns: read as one.
  EXPECT_EQ(GridLayOut::CreateGridLayOut(0, 2, {10, 10})->m_GridSize.columns, 1);
}

class CountDownTest : public FrameTest {
 protected:
  // A count-down of `seconds` on `parent`; its number starts at the seconds as the creator sets.
  LifeNodePtr Start(const engine::NodePtr& parent, float seconds) {
    number = ui::Text::Create(std::to_string(static_cast<int>(seconds)), "Arial", 20);
    // The life argument is 0 because the seconds travel in the prop. The flag ties the node to the
    // battle timer, which obeys battle speed and pause.
    auto node = LifeNode::Create(0, true, LifeNodeProp{"CD", number, seconds});
    parent->AddChild(node);
    return node;
  }
  // The texts read after each of `ticks` half seconds ("gone" once the node left its parent).
  std::vector<std::string> Ticks(const LifeNodePtr& node, int ticks) {
    std::vector<std::string> seen;
    for (int i = 0; i < ticks; ++i) {
      // 30 frames are half a second, at 60 frames per second.
      app.StepFrames(30);
      seen.push_back(node->GetParent() ? number->GetString() : "gone");
    }
    return seen;
  }
  std::shared_ptr<ui::Text> number;
};

TEST_F(CountDownTest, CountsWholeSecondsAndRemovesItselfAtZero) {
  auto node = Start(app.Boot(), 5);
  EXPECT_EQ(node->GetChildByTag(1), number);
  // The text changes on whole seconds, so after 0.5 s it still reads "5" and after 1.0 s "4". "0"
  // is not seen: at 5.0 s the node has already left.
  EXPECT_EQ(Ticks(node, 10),
            (std::vector<std::string>{"5", "4", "4", "3", "3", "2", "2", "1", "1", "gone"}));
  EXPECT_FALSE(node->m_LifeScheduler);
}

TEST_F(CountDownTest, RunsTwiceAsFastAtDoubleSpeedAndHoldsWhileTheBattleIsPaused) {
  native::GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  scene->SetSpeedUp(true);
  auto fast = Start(app.Scene(), 5);
  // At double speed each half second counts as a full one, so five readings cover the whole count.
  EXPECT_EQ(Ticks(fast, 5), (std::vector<std::string>{"4", "3", "2", "1", "gone"}));

  scene->SetSpeedUp(false);
  auto held = Start(app.Scene(), 5);
  SchedulerSetPause(true);
  EXPECT_EQ(Ticks(held, 6), std::vector<std::string>(6, "5"));
  SchedulerSetPause(false);
  // The 3 paused seconds are not made up afterwards: the count needs a further full second to
  // reach "4".
  EXPECT_EQ(Ticks(held, 2), (std::vector<std::string>{"5", "4"}));
}

TEST_F(CountDownTest, TheUtilityCountsInTheBitmapFontOnABattleTimer) {
  auto node = Util_CreateCountDownNode(3, 0.8f);
  app.Boot()->AddChild(node);
  auto digits = ui::As<ui::TextBMFont>(node->GetChildByTag(1));
  ASSERT_TRUE(digits);
  EXPECT_EQ(digits->GetString(), "3");
  EXPECT_EQ(digits->GetFntFile(), "ui/font/num1.fnt");
  EXPECT_FLOAT_EQ(digits->GetScale(), 0.8f);
  EXPECT_FALSE(digits->IsTouchEnabled());
  SchedulerSetPause(true);
  app.Advance(2);
  EXPECT_EQ(digits->GetString(), "3");
  SchedulerSetPause(false);
  app.Advance(1);
  EXPECT_EQ(digits->GetString(), "2");
  // Together with the 1 s above this makes 3.1 s of unpaused time, just past the 3 s count.
  app.Advance(2.1f);
  EXPECT_FALSE(node->GetParent());
}

TEST_F(CountDownTest, WithoutItsNumberItStaysAndRemovingItStopsIt) {
  auto node = Start(app.Boot(), 1);
  // The count works through this child. Without it, a 1 s count-down neither ends nor removes its
  // node, even after 3 s.
  node->RemoveChildByTag(1);
  app.Advance(3);
  EXPECT_TRUE(node->GetParent());
  int exits = 0;
  // The callback runs when the node leaves the scene, and it may be set after the node has
  // entered. Leaving also clears the timer handle.
  node->m_CallFun = [&] { ++exits; };
  node->RemoveFromParent();
  EXPECT_EQ(exits, 1);
  EXPECT_FALSE(node->m_LifeScheduler);
}

TEST_F(WidgetsTest, PlainLifeNodeRemovesItselfAfterItsLife) {
  auto node = LifeNode::Create(3, false);
  app.Boot()->AddChild(node);
  SchedulerSetPause(true);  // not a battle timer: the pause does not hold it
  app.Advance(2.9f);
  EXPECT_TRUE(node->GetParent());
  app.Advance(0.2f);
  EXPECT_FALSE(node->GetParent());
  SchedulerSetPause(false);
}

TEST_F(WidgetsTest, PayloadButton) {
  auto b = ButtonExten::CreateButtonExten();
  EXPECT_FALSE(b->GetProp().has_value());
  EXPECT_FALSE(b->HasGrayFlag());
  // The payload must be wrapped as std::string: any_cast needs the exact stored type, and a bare
  // literal would be held as a character pointer.
  b->SetProp(std::string("Bear3"));
  b->SetGrayFlag(true);
  EXPECT_EQ(std::any_cast<std::string>(b->GetProp()), "Bear3");
  EXPECT_TRUE(b->HasGrayFlag());
}

TEST_F(WidgetsTest, SwingWaitsThenTurnsThroughItsAnglesAndStartsAgain) {
  // Three rounds of six angles, each with half the swing of the one before: 20, 10, 5. The
  // repeated values hold the node at the turning points.
  EXPECT_EQ(Anim_SwingAngles(20), (std::vector<float>{-20, -20, 0, 20, 20, 0, -10, -10, 0, 10, 10,
                                                      0, -5, -5, 0, 5, 5, 0}));
  auto node = engine::Node::Create();
  app.Boot()->AddChild(node);
  Anim_Swing(node);
  app.StepFrames(180);  // the 3 s wait
  EXPECT_NEAR(node->GetRotation(), 0, 0.01);
  app.StepFrames(5);
  EXPECT_NEAR(node->GetRotation(), -20, 1e-3);
  // One of the 18 five-frame steps was played above, which leaves 17; 90 more frames are half of
  // the 180-frame wait.
  app.StepFrames(5 * 17 + 90);  // the round ends, half of the next wait
  EXPECT_NEAR(node->GetRotation(), 0, 1e-3);
  app.StepFrames(90 + 5);
  EXPECT_NEAR(node->GetRotation(), -20, 1e-3);
}

TEST_F(WidgetsTest, CreepBreathesAroundTheScaleAtTheCall) {
  auto node = engine::Node::Create();
  node->SetScale(2);
  app.Boot()->AddChild(node);
  Anim_Creep(node);
  app.StepFrames(5);  // the first step: 1/12 s
  // The factors multiply the scale set before the call: 2 x 1.01 = 2.02 across and 2 x 1.1 = 2.2
  // upward. Assuming a base of 1 would make the node jump.
  EXPECT_NEAR(node->GetScaleX(), 2.02f, 1e-3);
  EXPECT_NEAR(node->GetScaleY(), 2.2f, 1e-3);
  app.StepFrames(5 * 7);  // the eighth step
  EXPECT_NEAR(node->GetScaleX(), 2.1f, 1e-3);
  EXPECT_NEAR(node->GetScaleY(), 1.92f, 1e-3);
}

TEST_F(WidgetsTest, ScaleAnimHidesThenPopsIn) {
  auto node = ui::Widget::Create();
  app.Boot()->AddChild(node);
  // The same widget serves as node and button, so it is both hidden and disabled for the 0.5 s
  // delay and then grows to scale 2. Without a scale argument, as below, the node ends at 1.
  ScaleAnim(node, node, 0.5f, 2);
  EXPECT_FALSE(node->IsVisible());
  EXPECT_FALSE(node->IsEnabled());
  EXPECT_FALSE(node->IsBright());
  app.Advance(0.5f);
  EXPECT_TRUE(node->IsVisible());
  EXPECT_TRUE(node->IsEnabled());
  app.Advance(1);
  EXPECT_FLOAT_EQ(node->GetScaleX(), 2);
  // Without a button only the node pops in.
  auto plain = engine::Node::Create();
  app.Scene()->AddChild(plain);
  ScaleAnim(plain, nullptr, 0);
  app.Advance(1);
  EXPECT_TRUE(plain->IsVisible());
  EXPECT_FLOAT_EQ(plain->GetScale(), 1);
}

}  // namespace
