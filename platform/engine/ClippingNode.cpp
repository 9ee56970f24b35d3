/*
 * Works out the world rectangle that limits a clipping node's children, and makes a stencil
 * without a parent enter and exit along with the node. GetChildClip prefers an explicit rectangle
 * and otherwise boxes the stencil's visible content, computing it afresh on each call so that it
 * follows movement. SetStencil, OnEnter and OnExit share the OwnsStencil test, which leaves a
 * stencil with its own parent alone.
 */
#include "engine/ClippingNode.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Log.h"

namespace engine {
namespace {

// The any flag tells an empty box from one at the origin; the first point seeds all four limits,
// so 0 is not mixed in.
struct Bounds {
  bool any = false;
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  void Add(Vec2 p) {
    if (!any) {
      minX = maxX = p.x;
      minY = maxY = p.y;
      any = true;
      return;
    }
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
};

// Adds the world corners of every non-empty content rectangle in `node`'s visible subtree.
void AddContent(const Node& node, const Transform& world, Bounds& b) {
  // A hidden node drops its whole subtree, even children that are visible themselves.
  if (!node.IsVisible()) return;
  Size s = node.GetContentSize();
  if (s.width > 0 && s.height > 0) {
    b.Add(world.Apply({0, 0}));
    b.Add(world.Apply({s.width, 0}));
    b.Add(world.Apply({0, s.height}));
    b.Add(world.Apply({s.width, s.height}));
  }
  for (const NodePtr& c : node.GetChildren()) AddContent(*c, world * c->NodeToParentTransform(), b);
}

// All four corners are needed because rotation can make any of them the extreme: a 10 x 10 square
// turned by 45 degrees needs a box about 14.1 wide.
Rect WorldBox(const Transform& t, const Rect& r) {
  Bounds b;
  b.Add(t.Apply({r.MinX(), r.MinY()}));
  b.Add(t.Apply({r.MaxX(), r.MinY()}));
  b.Add(t.Apply({r.MinX(), r.MaxY()}));
  b.Add(t.Apply({r.MaxX(), r.MaxY()}));
  return Rect(b.minX, b.minY, b.maxX - b.minX, b.maxY - b.minY);
}

}  // namespace

ClippingNodePtr ClippingNode::Create() { return Make<ClippingNode>(); }

ClippingNodePtr ClippingNode::Create(const NodePtr& stencil) {
  auto node = Make<ClippingNode>();
  node->SetStencil(stencil);
  return node;
}

void ClippingNode::SetStencil(const NodePtr& stencil) {
  if (stencil.get() == this) {
    Log("ClippingNode::SetStencil: a node cannot be its own stencil");
    return;
  }
  if (stencil_ == stencil) return;
  // The old stencil must exit before stencil_ changes, since OwnsStencil looks at the current one.
  if (IsRunning() && OwnsStencil() && stencil_->IsRunning()) stencil_->OnExit();
  // Code of the old stencil's nodes may be running: it is kept until the frame's end.
  if (stencil_) Director::GetInstance().RetainUntilFrameEnd(stencil_);
  stencil_ = stencil;
  if (IsRunning() && OwnsStencil() && !stencil_->IsRunning()) stencil_->OnEnter();
}

void ClippingNode::SetAlphaThreshold(float threshold) {
  float t = std::isfinite(threshold) ? std::clamp(threshold, 0.0f, 1.0f) : 1.0f;
  if (t != threshold)
    Log("ClippingNode::SetAlphaThreshold: %g is outside [0, 1], using %g", threshold, t);
  alphaThreshold_ = t;
}

void ClippingNode::SetClipRect(const Rect& rect) {
  if (!std::isfinite(rect.origin.x) || !std::isfinite(rect.origin.y) ||
      !std::isfinite(rect.size.width) || !std::isfinite(rect.size.height) || rect.size.width < 0 ||
      rect.size.height < 0) {
    Log("ClippingNode::SetClipRect: bad rectangle (%g, %g, %g, %g), clipping to nothing",
        rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    // The empty rectangle still counts as set, so bad input clips to nothing instead of falling
    // back to the stencil.
    rect_ = Rect();
  } else {
    rect_ = rect;
  }
  hasRect_ = true;
}

bool ClippingNode::GetChildClip(Rect& worldRect, bool& inverted) const {
  if (hasRect_) {
    worldRect = WorldBox(NodeToWorldTransform(), rect_);
    inverted = inverted_;
    return true;
  }
  if (!stencil_) return false;
  // A stencil without a parent has no link to this node, so the node's world transform is put in
  // front of the stencil's own by hand.
  Transform world = OwnsStencil() ? NodeToWorldTransform() * stencil_->NodeToParentTransform()
                                  : stencil_->NodeToWorldTransform();
  Bounds b;
  AddContent(*stencil_, world, b);
  if (!b.any) {
    // A stencil with no visible content still returns true, with a zero-size region at its origin,
    // so the children are clipped and not shown in full.
    Vec2 at = world.Apply({0, 0});
    worldRect = Rect(at.x, at.y, 0, 0);
  } else {
    worldRect = Rect(b.minX, b.minY, b.maxX - b.minX, b.maxY - b.minY);
  }
  inverted = inverted_;
  return true;
}

void ClippingNode::OnEnter() {
  Node::OnEnter();
  if (OwnsStencil() && !stencil_->IsRunning()) stencil_->OnEnter();
}

void ClippingNode::OnExit() {
  // Reverses the order of OnEnter: the stencil exits while this node has not yet done so.
  if (OwnsStencil() && stencil_->IsRunning()) stencil_->OnExit();
  Node::OnExit();
}

}  // namespace engine
