#include "engine/RenderTree.h"

#include <vector>

namespace engine {
namespace {

uint8_t Mul(uint8_t a, uint8_t b) { return static_cast<uint8_t>(unsigned(a) * unsigned(b) / 255); }

Color3B Mul(Color3B a, Color3B b) { return Color3B(Mul(a.r, b.r), Mul(a.g, b.g), Mul(a.b, b.b)); }

// The tree's nodes lie scattered in memory, and waiting for each in turn (a node, then its list
// of children, then its first child...) was most of a visit. So while one child is visited, the
// next ones are asked of the cache a step at a time down their first descendants: the child
// `ahead` places on is at step `ahead` from the end of the pipeline, each step reading only
// what the step before (one child earlier) brought in.
constexpr int kPipeline = 6;

inline void PrefetchNode(const Node* n) {
  const char* p = reinterpret_cast<const char*>(n);
  for (size_t at = 0; at < sizeof(Node); at += 64) __builtin_prefetch(p + at);
}

// Step `step` (0: the node itself) of warming `n` and its first descendants.
inline void Warm(const Node* n, int step) {
  for (int level = 0;; ++level) {
    if (step == 0) return PrefetchNode(n);
    const std::vector<Node*>& kids = n->DrawOrder();
    if (kids.empty()) return;
    if (step == 1) return __builtin_prefetch(kids.data());
    n = kids.front();
    step -= 2;
  }
}

// `parentWorld` maps the parent's space to the screen; `inheritedOpacity` and `inheritedColor`
// are what the parent passes down (white and 255 when it does not cascade).
void Visit(Node* node, const Transform& parentWorld, uint8_t inheritedOpacity,
           Color3B inheritedColor, Canvas& canvas) {
  if (!node->IsVisible()) return;
  const Transform world = parentWorld * node->NodeToParentTransform();
  const uint8_t opacity = Mul(node->GetOpacity(), inheritedOpacity);
  const Color3B color = Mul(node->GetColor(), inheritedColor);
  const uint8_t passOpacity = node->IsCascadeOpacityEnabled() ? opacity : 255;
  const Color3B passColor = node->IsCascadeColorEnabled() ? color : Color3B::White();

  Rect clip;
  bool inverted = false;
  const bool clips = node->GetChildClip(clip, inverted);
  if (clips) canvas.PushClipRect(clip, inverted);

  // The node's own kept order, not a copy: drawing changes no tree.
  const std::vector<Node*>& kids = node->DrawOrder();
  const size_t n = kids.size();
  auto warm = [&kids, n](size_t i) {
    for (size_t ahead = 1; ahead <= kPipeline && i + ahead < n; ++ahead)
      Warm(kids[i + ahead], kPipeline - static_cast<int>(ahead));
  };
  size_t i = 0;
  for (; i < n && kids[i]->GetLocalZOrder() < 0; ++i) {
    warm(i);
    Visit(kids[i], world, passOpacity, passColor, canvas);
  }
  canvas.BeginNode(node->GetId(), node->TypeName());
  node->Draw(canvas, world, opacity, color);
  for (; i < n; ++i) {
    warm(i);
    Visit(kids[i], world, passOpacity, passColor, canvas);
  }

  if (clips) canvas.PopClip();
}

}  // namespace

void RenderTree(Node* root, Canvas& canvas) {
  if (!root) return;
  Transform parentWorld;
  uint8_t opacity = 255;
  Color3B color = Color3B::White();
  if (Node* parent = root->GetParent()) {
    parentWorld = parent->NodeToWorldTransform();
    if (parent->IsCascadeOpacityEnabled()) opacity = parent->GetDisplayedOpacity();
    if (parent->IsCascadeColorEnabled()) color = parent->GetDisplayedColor();
  }
  Visit(root, parentWorld, opacity, color, canvas);
}

}  // namespace engine
