// A node whose children show only inside a region: the bounds of a stencil node, or a plain
// rectangle in the node's own space (clipping layouts). Inverted, the children show only
// outside it. The engine clips by rectangles: a stencil clips by the world bounding box of its
// content (the union of the content rectangles in its subtree), whatever its pixels; the alpha
// threshold is kept for renderers that test stencil pixels.
//
// The stencil is not drawn. It is placed in the clipping node's space (as if it were a child)
// unless it already has a parent of its own, in which case it stays where that parent puts it.
// A stencil without a parent enters and exits with the clipping node, so its actions run.
#pragma once

#include <memory>

#include "engine/Node.h"

namespace engine {

class ClippingNode;
using ClippingNodePtr = std::shared_ptr<ClippingNode>;

class ClippingNode : public Node {
 public:
  const char* TypeName() const override { return "ClippingNode"; }

  // Without a stencil or a rectangle the children are not clipped.
  static ClippingNodePtr Create();
  static ClippingNodePtr Create(const NodePtr& stencil);

  void SetStencil(const NodePtr& stencil);
  const NodePtr& GetStencil() const { return stencil_; }

  // In [0, 1]; 1 (the default) keeps every stencil pixel. Other values are clamped (non-finite
  // ones read as 1), with a log line.
  void SetAlphaThreshold(float threshold);
  float GetAlphaThreshold() const { return alphaThreshold_; }

  void SetInverted(bool inverted) { inverted_ = inverted; }
  bool IsInverted() const { return inverted_; }

  // Rectangle mode: clip to `rect` in this node's space, in place of the stencil while set.
  void SetClipRect(const Rect& rect);
  void ClearClipRect() { hasRect_ = false; }
  bool HasClipRect() const { return hasRect_; }
  Rect GetClipRect() const { return rect_; }

  // The region in world space, when there is one.
  bool GetChildClip(Rect& worldRect, bool& inverted) const override;

  void OnEnter() override;
  void OnExit() override;

 private:
  bool OwnsStencil() const { return stencil_ && !stencil_->GetParent(); }

  NodePtr stencil_;
  float alphaThreshold_ = 1;
  bool inverted_ = false;
  bool hasRect_ = false;
  Rect rect_;
};

}  // namespace engine
