/*
 * Gives scene nodes touch handling, percent layout and image drawing. A widget listens for touches
 * only while it is running and touch enabled. The dispatcher's callbacks enter the HandleTouch
 * methods, which update the touch state, call the virtual On... hooks, pass the event to the
 * nearest widget ancestor and notify the listener. An ancestor can take the touch over with
 * CancelCurrentTouch. Layout runs downwards: a new size makes each child widget recompute its
 * percent size and position.
 */
#include "ui/Widget.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Log.h"

namespace ui {
namespace {

std::function<void(Widget*)>& GlobalTouchEndedHook() {
  static std::function<void(Widget*)> hook;
  return hook;
}

// Plain nodes in between are skipped, so a widget inside an ordinary node still reports to the
// widget further up.
Widget* NearestWidgetAncestor(const engine::Node* node) {
  for (engine::Node* p = node->GetParent(); p; p = p->GetParent())
    if (auto* w = dynamic_cast<Widget*>(p)) return w;
  return nullptr;
}

}  // namespace

const char* TouchEventTypeName(TouchEventType t) {
  switch (t) {
    case TouchEventType::Began:
      return "Began";
    case TouchEventType::Moved:
      return "Moved";
    case TouchEventType::Ended:
      return "Ended";
    case TouchEventType::Canceled:
      return "Canceled";
  }
  return "?";
}

const char* WidgetKindName(WidgetKind k) {
  switch (k) {
    case WidgetKind::Widget:
      return "Widget";
    case WidgetKind::Button:
      return "Button";
    case WidgetKind::CheckBox:
      return "CheckBox";
    case WidgetKind::ImageView:
      return "ImageView";
    case WidgetKind::Text:
      return "Text";
    case WidgetKind::TextBMFont:
      return "TextBMFont";
    case WidgetKind::TextField:
      return "TextField";
    case WidgetKind::LoadingBar:
      return "LoadingBar";
    case WidgetKind::Slider:
      return "Slider";
    case WidgetKind::Layout:
      return "Layout";
    case WidgetKind::ScrollView:
      return "ScrollView";
    case WidgetKind::ListView:
      return "ListView";
  }
  return "?";
}

void SetGlobalTouchEndedHook(std::function<void(Widget*)> hook) {
  GlobalTouchEndedHook() = std::move(hook);
}

// ---- ImageSlot ----

bool ImageSlot::Load(const std::string& path) {
  // The old texture goes first, so a failed load leaves the slot with the new path and no image.
  // An empty path counts as success and just empties the slot.
  path_ = path;
  texture_.reset();
  if (path.empty()) return true;
  texture_ = engine::TextureCache::GetInstance().AddImage(path);
  return texture_ != nullptr;
}

void ImageSlot::Clear() {
  path_.clear();
  texture_.reset();
}

Size ImageSlot::GetTextureSize() const {
  if (!texture_) return {};
  return Size(static_cast<float>(texture_->width), static_cast<float>(texture_->height));
}

void DrawImageSlot(engine::Canvas& canvas, const ImageSlot& slot, const engine::Transform& world,
                   uint8_t opacity, Color3B color, const ImageDrawParams& p) {
  if (!slot.HasTexture() || p.size.width <= 0 || p.size.height <= 0) return;
  Size tex = slot.GetTextureSize();
  float from = std::clamp(p.fromU, 0.0f, 1.0f), to = std::clamp(p.toU, 0.0f, 1.0f);
  // An empty range draws nothing, which also keeps a source of zero or negative width from the
  // canvas.
  if (to <= from) return;
  engine::ImageDraw d;
  d.path = slot.GetTexture()->fullPath;
  // Cuts a vertical strip from the texture: 200 pixels wide with from = 0 and to = 0.25 gives a
  // source 50 wide at full height.
  d.source = Rect(tex.width * from, 0, tex.width * (to - from), tex.height);
  d.size = p.size;
  d.offset = p.offset;
  d.world = world;
  d.color = color;
  d.opacity = opacity;
  d.gray = p.gray;
  d.flipX = p.flipX;
  if (p.scale9) {
    d.capLeft = p.caps.left;
    d.capTop = p.caps.top;
    d.capRight = p.caps.right;
    d.capBottom = p.caps.bottom;
  }
  canvas.DrawImage(d);
}

// ---- Widget ----

Widget::Widget() { SetAnchorPoint({0.5f, 0.5f}); }

Widget::~Widget() = default;

void Widget::SetTouchEnabled(bool on) {
  if (touchEnabled_ == on) return;
  touchEnabled_ = on;
  if (on)
    RegisterListener();
  else
    UnregisterListener();
}

// Only the flag changes. The touch listener stays registered, and HandleTouchBegan turns new
// touches away.
void Widget::SetEnabled(bool on) { enabled_ = on; }
void Widget::SetBright(bool on) { bright_ = on; }
void Widget::SetHighlighted(bool on) { highlighted_ = on; }

void Widget::SetContentSize(Size s) {
  s.width = std::max(0.0f, s.width);
  s.height = std::max(0.0f, s.height);
  Node::SetContentSize(s);
  // Runs even when the size is unchanged, so setting the same size again still lays out the
  // children.
  OnSizeChanged();
}

void Widget::OnSizeChanged() { UpdateChildrenLayout(); }

void Widget::UpdateChildrenLayout() {
  // Iterates over a copy, because a child's size hook may add or remove children.
  std::vector<engine::NodePtr> kids = GetChildren();
  for (const auto& c : kids)
    if (auto* w = dynamic_cast<Widget*>(c.get())) w->UpdateSizeAndPosition();
}

void Widget::SetSizeType(SizeType t) {
  sizeType_ = t;
  UpdateSizeAndPosition();
}

void Widget::SetSizePercent(Vec2 percent) {
  sizePercent_ = percent;
  sizeType_ = SizeType::Percent;
  UpdateSizeAndPosition();
}

void Widget::SetPositionType(PositionType t) {
  positionType_ = t;
  UpdateSizeAndPosition();
}

void Widget::SetPositionPercent(Vec2 percent) {
  positionPercent_ = percent;
  positionType_ = PositionType::Percent;
  UpdateSizeAndPosition();
}

// Percents are fractions of the parent's size: in a 400 x 300 parent, {0.5, 0.25} gives 200 x 75.
// Without a parent nothing happens; OnEnter calls this again once the widget is in a scene.
void Widget::UpdateSizeAndPosition() {
  engine::Node* parent = GetParent();
  if (!parent || applyingLayout_) return;
  // SetContentSize runs virtual hooks that may lead back here; the flag stops that recursion for
  // this widget while its children still update.
  applyingLayout_ = true;
  Size ps = parent->GetContentSize();
  if (sizeType_ == SizeType::Percent)
    SetContentSize(Size(ps.width * sizePercent_.x, ps.height * sizePercent_.y));
  if (positionType_ == PositionType::Percent)
    SetPosition(ps.width * positionPercent_.x, ps.height * positionPercent_.y);
  applyingLayout_ = false;
}

bool Widget::HitTest(Vec2 worldPoint) const {
  engine::Transform w = NodeToWorldTransform();
  // A zero determinant, as with a scale of 0, has no inverse, and such a widget covers no area to
  // hit.
  if (w.a * w.d - w.b * w.c == 0) return false;
  Vec2 p = w.Inverse().Apply(worldPoint);
  Size s = GetContentSize();
  return Rect(0, 0, s.width, s.height).Contains(p);
}

bool Widget::IsClippingParentContainsPoint(Vec2 worldPoint) const {
  for (const engine::Node* p = GetParent(); p; p = p->GetParent()) {
    Rect r;
    bool inverted = false;
    // A normal clip rejects points outside its rectangle, an inverted one rejects points inside.
    // One rejecting ancestor is enough.
    if (p->GetChildClip(r, inverted) && r.Contains(worldPoint) == inverted) return false;
  }
  return true;
}

void Widget::AddTouchEventListener(TouchCallback callback) { touchCallback_ = std::move(callback); }

void Widget::NotifyTouch(TouchEventType type) {
  // The callback may remove the widget from its parent; this reference keeps it alive until the
  // call returns.
  engine::NodePtr keep = shared_from_this();
  TouchCallback cb = touchCallback_;  // the callback may replace itself
  if (cb) cb(this, type);
}

// The base call comes first because RegisterListener does nothing unless IsRunning is true.
void Widget::OnEnter() {
  Node::OnEnter();
  UpdateSizeAndPosition();
  RegisterListener();
}

void Widget::OnExit() {
  UnregisterListener();
  Node::OnExit();
}

void Widget::RegisterListener() {
  // Both OnEnter and SetTouchEnabled call this, so an existing id stops a second registration.
  if (listenerId_ || !touchEnabled_ || !IsRunning()) return;
  // The callbacks hold a weak pointer, so the listener does not keep the widget alive; once the
  // widget is gone they do nothing and onBegan returns false.
  std::weak_ptr<engine::Node> weakNode = weak_from_this();
  engine::NodePtr self = weakNode.lock();
  if (!self) {
    engine::Log("Widget '%s': not held by a shared pointer; it takes no touches",
                GetName().c_str());
    return;
  }
  auto l = std::make_shared<engine::TouchListener>();
  l->swallow = true;
  auto lock = [weakNode]() { return std::static_pointer_cast<Widget>(weakNode.lock()); };
  l->onBegan = [lock](const engine::Touch& t) {
    auto w = lock();
    return w && w->HandleTouchBegan(t);
  };
  l->onMoved = [lock](const engine::Touch& t) {
    if (auto w = lock()) w->HandleTouchMoved(t);
  };
  l->onEnded = [lock](const engine::Touch& t) {
    if (auto w = lock()) w->HandleTouchEnded(t, false);
  };
  l->onCancelled = [lock](const engine::Touch& t) {
    if (auto w = lock()) w->HandleTouchEnded(t, true);
  };
  listenerId_ = engine::Director::GetInstance().GetEventDispatcher().AddTouchListener(l, self);
}

void Widget::UnregisterListener() {
  if (listenerId_) engine::Director::GetInstance().GetEventDispatcher().RemoveListener(listenerId_);
  listenerId_ = 0;
  // Ends a running touch without calling the listener. Later move or end calls then return early,
  // and the widget does not stay highlighted.
  if (touching_) {
    touching_ = false;
    touchStolen_ = false;
    highlighted_ = false;
  }
}

bool Widget::HandleTouchBegan(const engine::Touch& t) {
  if (!touchEnabled_ || !enabled_ || !IsRunning() || !IsVisibleInTree()) return false;
  // Being under the finger is not enough: a part scrolled out of a clipping ancestor must not
  // react.
  if (!HitTest(t.location) || !IsClippingParentContainsPoint(t.location)) return false;
  // The hooks and callbacks below may release the widget while this method still uses it. The
  // other touch handlers hold it for the same reason.
  engine::NodePtr keep = shared_from_this();
  touching_ = true;
  touchStolen_ = false;
  touchBegan_ = touchMoved_ = t.location;
  // The hook runs before the listener, so on Began the listener already sees the highlight or, in
  // a Slider, the new percent.
  OnPressed(t);
  PropagateTouchEvent(TouchEventType::Began, t);
  NotifyTouch(TouchEventType::Began);
  return true;
}

void Widget::HandleTouchMoved(const engine::Touch& t) {
  if (!touching_) return;
  engine::NodePtr keep = shared_from_this();
  touchMoved_ = t.location;
  // The ancestors go first, because one of them may take the touch or the widget may leave the
  // scene. In both cases the widget's own drag handling and Moved are skipped.
  PropagateTouchEvent(TouchEventType::Moved, t);
  if (touchStolen_ || !touching_) return;
  bool inside = HitTest(t.location) && IsClippingParentContainsPoint(t.location);
  OnDragged(t, inside);
  NotifyTouch(TouchEventType::Moved);
}

void Widget::HandleTouchEnded(const engine::Touch& t, bool cancelled) {
  if (!touching_) return;
  engine::NodePtr keep = shared_from_this();
  // Saved before the flags are cleared, so the callbacks below already see the touch as over.
  bool stolen = touchStolen_;
  touching_ = false;
  touchStolen_ = false;
  touchEnded_ = t.location;
  // Sent even for a stolen touch: the ancestor that took it needs to learn that the finger lifted.
  // The widget itself had its Canceled when the touch was taken.
  PropagateTouchEvent(cancelled ? TouchEventType::Canceled : TouchEventType::Ended, t);
  if (stolen) return;
  // Checks enabled_ again, so a widget disabled during the touch gets Canceled instead of Ended.
  bool inside =
      !cancelled && enabled_ && HitTest(t.location) && IsClippingParentContainsPoint(t.location);
  if (inside) {
    OnReleasedInside(t);
    NotifyTouch(TouchEventType::Ended);
    // Copied because the hook may be replaced while it runs. It follows the widget's own callback
    // and is skipped for cancelled touches and releases outside.
    std::function<void(Widget*)> hook = GlobalTouchEndedHook();
    if (hook) hook(this);
  } else {
    OnReleasedOutside(t);
    NotifyTouch(TouchEventType::Canceled);
  }
}

void Widget::CancelCurrentTouch() {
  if (!touching_ || touchStolen_) return;
  engine::NodePtr keep = shared_from_this();
  // touching_ stays true, so later moves still reach the ancestors while this widget ignores them.
  // The flag also makes a second call do nothing.
  touchStolen_ = true;
  engine::Touch t;
  // No dispatcher touch is at hand here, so one is built from the last known and the first
  // position.
  t.location = t.previousLocation = touchMoved_;
  t.startLocation = touchBegan_;
  OnReleasedOutside(t);
  NotifyTouch(TouchEventType::Canceled);
}

void Widget::OnPressed(const engine::Touch&) { SetHighlighted(true); }
void Widget::OnDragged(const engine::Touch&, bool inside) { SetHighlighted(inside); }
void Widget::OnReleasedInside(const engine::Touch&) { SetHighlighted(false); }
void Widget::OnReleasedOutside(const engine::Touch&) { SetHighlighted(false); }

void Widget::PropagateTouchEvent(TouchEventType type, const engine::Touch& touch) {
  // Only the widget that was touched is asked. Ancestors forward the event without checking their
  // own flag.
  if (!propagateTouches_) return;
  Widget* up = NearestWidgetAncestor(this);
  if (!up) return;
  engine::NodePtr keep = up->shared_from_this();
  up->InterceptTouchEvent(type, this, touch);
}

// The default just hands the event further up with the original sender; an override that does not
// call it ends the chain.
void Widget::InterceptTouchEvent(TouchEventType type, Widget* sender, const engine::Touch& t) {
  Widget* up = NearestWidgetAncestor(this);
  if (!up) return;
  engine::NodePtr keep = up->shared_from_this();
  up->InterceptTouchEvent(type, sender, t);
}

// ---- lookups ----

engine::NodePtr SeekNodeByName(const engine::NodePtr& root, const std::string& name) {
  if (!root) return nullptr;
  return root->FindByName(name);
}

// Searches depth first, a child's whole subtree before its next sibling, and does not test the
// root itself. A node with the right name that is no widget is passed over, but its children are
// still searched.
WidgetPtr SeekByName(const engine::NodePtr& root, const std::string& name) {
  if (!root || name.empty()) return nullptr;
  for (const auto& c : root->GetChildren()) {
    if (c->GetName() == name)
      if (auto w = std::dynamic_pointer_cast<Widget>(c)) return w;
    if (auto w = SeekByName(c, name)) return w;
  }
  return nullptr;
}

engine::NodePtr FindNodeByPath(const engine::NodePtr& root, std::string_view path) {
  engine::NodePtr node = root;
  size_t start = 0;
  while (node && start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    // Each segment looks among the children of the node found so far, and a miss ends the loop
    // with null. Empty segments are skipped, so "/panel//ok/" finds the same node as "panel/ok".
    if (slash > start) node = node->GetChildByName(std::string(path.substr(start, slash - start)));
    start = slash + 1;
  }
  // An empty path or one made only of slashes never leaves the root, which counts as not found.
  return node == root ? nullptr : node;
}

WidgetPtr FindByPath(const engine::NodePtr& root, std::string_view path) {
  return std::dynamic_pointer_cast<Widget>(FindNodeByPath(root, path));
}

Vec2 WorldCentre(const engine::Node& node) {
  Size s = node.GetContentSize();
  return node.ConvertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

}  // namespace ui
