/*
 * Runs RenderTree against a RecordingCanvas, which keeps the visited node ids and the draw calls
 * in memory so the tests can compare them with hand-worked values. One test checks the order of
 * the walk and what a hidden node removes from it. The other follows position, scale, opacity and
 * colour from a parent down to a child that draws itself. A canvas used for several renders is
 * cleared between them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/RecordingCanvas.h"
#include "engine/RenderTree.h"
#include "support/HeadlessApp.h"

using namespace engine;

namespace {
// A node of some other module (a widget, say) that draws by itself.
class Swatch : public Node {
 public:
  // Passes the world transform, opacity and colour on exactly as received, so the recorded call
  // shows what RenderTree worked out for this node.
  void Draw(Canvas& canvas, const Transform& world, uint8_t opacity, Color3B color) const override {
    canvas.DrawRect(world, {0, 0}, GetContentSize(), Color4B(color.r, color.g, color.b, opacity));
  }
};
}  // namespace

class RenderTreeTest : public pwtest::EngineTest {};

TEST_F(RenderTreeTest, VisitsInDrawOrderAndSkipsHiddenSubtrees) {
  auto root = Node::Create();
  std::vector<NodePtr> all;
  auto add = [&](const NodePtr& parent, int z) {
    auto n = Node::Create();
    parent->AddChild(n, z);
    all.push_back(n);
    return n;
  };
  auto a = add(root, 2);
  auto b = add(root, -1);
  auto c = add(root, 0);
  auto d = add(root, 2);  // ties with a: drawn after it
  add(a, -3);
  add(a, 1);
  auto hidden = add(c, 0);
  add(hidden, 0);  // goes with its hidden parent
  add(b, 0);
  hidden->SetVisible(false);

  std::vector<uint64_t> expected;
  // The order is b, b's child, root, c, a's child at -3, a, a's child at 1, d: ten nodes less the
  // hidden one and its child.
  VisitInDrawOrder(root.get(), [&](Node* n) { expected.push_back(n->GetId()); });
  RecordingCanvas canvas;
  RenderTree(root.get(), canvas);
  EXPECT_EQ(canvas.VisitedNodes(), expected);
  EXPECT_EQ(canvas.VisitedNodes().size(), 8u);
  EXPECT_EQ(canvas.VisitedNodes()[0], b->GetId()) << "z -1 before its parent";
  EXPECT_EQ(canvas.VisitedNodes()[2], root->GetId());
  EXPECT_EQ(canvas.VisitedNodes().back(), d->GetId());

  root->SetVisible(false);
  canvas.Clear();
  RenderTree(root.get(), canvas);
  EXPECT_TRUE(canvas.VisitedNodes().empty());
}

TEST_F(RenderTreeTest, WorldTransformsAndCascadedOpacityAndColour) {
  auto root = Node::Create();
  root->SetPosition(100, 50);
  root->SetScale(2);
  root->SetOpacity(128);
  root->SetColor(Color3B(255, 0, 128));
  auto plain = Make<Swatch>();
  plain->SetContentSize(Size(10, 10));
  plain->SetPosition(5, 5);
  plain->SetOpacity(200);
  root->AddChild(plain);

  RecordingCanvas canvas;
  RenderTree(root.get(), canvas);
  ASSERT_EQ(canvas.Calls().size(), 1u);
  RecordedCall c = canvas.Calls()[0];
  EXPECT_EQ(c.nodeId, plain->GetId());
  // The child's (5, 5) is doubled by the root's scale and then moved: 100 + 2 * 5 = 110 and 50 + 2
  // * 5 = 60.
  EXPECT_EQ(c.world.Apply({0, 0}), Vec2(110, 60));
  EXPECT_EQ(c.world.Apply({10, 10}), Vec2(130, 80));
  EXPECT_EQ(c.color, Color4B(255, 255, 255, 200)) << "the root does not cascade yet";

  root->SetCascadeOpacityEnabled(true);
  root->SetCascadeColorEnabled(true);
  canvas.Clear();
  RenderTree(root.get(), canvas);
  ASSERT_EQ(canvas.Calls().size(), 1u);
  c = canvas.Calls()[0];
  // Integer arithmetic: 200 * 128 / 255 gives 100. The white child takes the root's colour
  // unchanged.
  EXPECT_EQ(c.color, Color4B(255, 0, 128, 200 * 128 / 255));
  EXPECT_EQ(c.color.a, plain->GetDisplayedOpacity());

  // A subtree drawn on its own starts where the full tree would have it.
  canvas.Clear();
  // Starting at the child must still apply the root's transform, opacity and colour, although the
  // root itself is not rendered.
  RenderTree(plain.get(), canvas);
  ASSERT_EQ(canvas.Calls().size(), 1u);
  EXPECT_EQ(canvas.Calls()[0].world.Apply({0, 0}), Vec2(110, 60));
  EXPECT_EQ(canvas.Calls()[0].color, Color4B(255, 0, 128, 200 * 128 / 255));
}
