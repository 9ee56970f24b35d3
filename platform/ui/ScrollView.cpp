/*
 * Scrolls content by moving one inner Layout behind a clipped view. Child calls are forwarded to
 * that container, whose resting position lies between MinPosition and zero on each axis. Touches
 * arrive by two ways, the view's own touch handlers and InterceptTouchEvent for touches that began
 * on another widget, and both lead to DragBy and EndDrag. Scrolling by program goes through
 * StartAutoScroll, which replaces a scroll still under way. Both kinds of movement end in
 * MoveInner, which sends the Scrolling event.
 */
#include "ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "ui/LoadingBar.h"

namespace ui {

const char* ScrollEventName(ScrollEvent e) {
  switch (e) {
    case ScrollEvent::Scrolling:
      return "Scrolling";
    case ScrollEvent::DragEnded:
      return "DragEnded";
    case ScrollEvent::AutoScrollEnded:
      return "AutoScrollEnded";
  }
  return "?";
}

ScrollView::ScrollView() {
  SetTouchEnabled(true);
  SetClippingEnabled(true);
  inner_ = Layout::Create();
  // Node's version is named because the override would add the container to itself.
  Node::AddChild(inner_);
}

// ---- the inner container ----

void ScrollView::AddChild(const engine::NodePtr& child) { inner_->AddChild(child); }
void ScrollView::AddChild(const engine::NodePtr& child, int localZ) {
  inner_->AddChild(child, localZ);
}
void ScrollView::AddChild(const engine::NodePtr& child, int localZ, int tag) {
  inner_->AddChild(child, localZ, tag);
}
void ScrollView::AddChild(const engine::NodePtr& child, int localZ, const std::string& name) {
  inner_->AddChild(child, localZ, name);
}

engine::NodePtr ScrollView::GetChildByTag(int tag) const { return inner_->GetChildByTag(tag); }

engine::NodePtr ScrollView::GetChildByName(const std::string& name) const {
  return inner_->GetChildByName(name);
}

void ScrollView::RemoveChild(const engine::NodePtr& child, bool cleanup) {
  if (!child) return;
  if (child == inner_) {
    engine::Log("ScrollView '%s': the inner container cannot be removed", GetName().c_str());
    return;
  }
  // A child attached to the view itself rather than to the inner container goes to Node.
  if (child->GetParent() == inner_.get())
    inner_->RemoveChild(child, cleanup);
  else
    Node::RemoveChild(child, cleanup);
}

void ScrollView::RemoveAllChildren(bool cleanup) { inner_->RemoveAllChildren(cleanup); }

// The lowest position on each axis: a view 100 high with content 300 high gives y = -200, which
// shows the top, while 0 shows the bottom. Content that fits gives 0, so it cannot scroll.
Vec2 ScrollView::MinPosition() const {
  Size view = GetContentSize(), inner = inner_->GetContentSize();
  return Vec2(std::min(0.0f, view.width - inner.width), std::min(0.0f, view.height - inner.height));
}

Vec2 ScrollView::Clamp(Vec2 p) const {
  Vec2 min = MinPosition();
  return Vec2(std::clamp(p.x, min.x, 0.0f), std::clamp(p.y, min.y, 0.0f));
}

// Keeps the top edge of the content in place, since y counts from the bottom. Content 300 high at
// y = -50 has its top at 250; grown to 400 it moves to -150. The container is never made smaller
// than the view, and no Scrolling event is sent.
void ScrollView::SetInnerContainerSize(Size size) {
  if (!inner_) return;
  Size view = GetContentSize();
  Size old = inner_->GetContentSize();
  Size now(std::max(size.width, view.width), std::max(size.height, view.height));
  Vec2 pos = inner_->GetPosition();
  float top = pos.y + old.height;
  inner_->SetContentSize(now);
  inner_->SetPosition(Clamp(Vec2(pos.x, top - now.height)));
}

void ScrollView::SetInnerContainerPosition(Vec2 position) { MoveInner(Clamp(position)); }

void ScrollView::OnSizeChanged() {
  Layout::OnSizeChanged();
  if (inner_) SetInnerContainerSize(inner_->GetContentSize());
}

void ScrollView::MoveInner(Vec2 position) {
  // An unchanged position sends no event, for example when dragging against an end with bounce
  // off.
  if (position == inner_->GetPosition()) return;
  inner_->SetPosition(position);
  Notify(ScrollEvent::Scrolling);
}

void ScrollView::Notify(ScrollEvent e) {
  // The callback may release the view or replace itself, so both the view and a copy of the
  // callback are held during the call.
  engine::NodePtr keep = shared_from_this();
  EventCallback cb = eventCallback_;
  if (cb) cb(this, e);
}

// ---- scrolling by program ----

void ScrollView::ScrollToPercentVertical(float percent, float time, bool attenuated) {
  // Percent 0 is the top and 100 the bottom, so the vertical scale is turned round: with a minimum
  // of -200, 25 percent gives y = -150. GetScrolledPercentVertical reverses this.
  Vec2 min = MinPosition();
  StartAutoScroll(Vec2(inner_->GetPositionX(), min.y * (1 - ClampPercent(percent) / 100)), time,
                  attenuated);
}

void ScrollView::ScrollToPercentHorizontal(float percent, float time, bool attenuated) {
  Vec2 min = MinPosition();
  StartAutoScroll(Vec2(min.x * ClampPercent(percent) / 100, inner_->GetPositionY()), time,
                  attenuated);
}

void ScrollView::ScrollToPercentBothDirection(Vec2 percent, float time, bool attenuated) {
  Vec2 min = MinPosition();
  StartAutoScroll(
      Vec2(min.x * ClampPercent(percent.x) / 100, min.y * (1 - ClampPercent(percent.y) / 100)),
      time, attenuated);
}

float ScrollView::GetScrolledPercentVertical() const {
  // Content that fits has a minimum of 0 and reads as 0 percent, which also avoids dividing by
  // zero.
  float min = MinPosition().y;
  return min == 0 ? 0 : (1 - inner_->GetPositionY() / min) * 100;
}

float ScrollView::GetScrolledPercentHorizontal() const {
  float min = MinPosition().x;
  return min == 0 ? 0 : inner_->GetPositionX() / min * 100;
}

void ScrollView::StopAutoScroll() {
  if (autoScrollId_) Unschedule(autoScrollId_);
  autoScrollId_ = 0;
}

void ScrollView::StartAutoScroll(Vec2 target, float time, bool attenuated) {
  StopAutoScroll();
  target = Clamp(target);
  // Written this way round so that a NaN time also jumps at once. A jump sends Scrolling if the
  // position changes, but not AutoScrollEnded.
  if (!(time > 0)) {
    MoveInner(target);
    return;
  }
  Vec2 from = inner_->GetPosition();
  // A weak pointer, so that the scheduled function does not keep the view alive.
  std::weak_ptr<engine::Node> weak = weak_from_this();
  float elapsed = 0;
  autoScrollId_ = Schedule(
      [weak, from, target, time, attenuated, elapsed](float dt) mutable {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self) return;
        elapsed += dt;
        float t = std::min(1.0f, elapsed / time);
        // The cubic curve starts fast and slows towards the target: at half the time, 0.875 of the
        // way is done.
        float eased = attenuated ? 1 - (1 - t) * (1 - t) * (1 - t) : t;
        self->MoveInner(from + (target - from) * eased);
        if (t >= 1) {
          // Stopped before the event goes out, so that a new scroll started by the callback is not
          // cancelled here.
          self->StopAutoScroll();
          self->Notify(ScrollEvent::AutoScrollEnded);
        }
      },
      0);
}

// ---- dragging ----

void ScrollView::DragBy(Vec2 worldFrom, Vec2 worldTo) {
  // Both points are converted before subtracting, so the step is measured in the view's own space
  // and its position cancels out.
  Vec2 d = ConvertToNodeSpace(worldTo) - ConvertToNodeSpace(worldFrom);
  if (direction_ == Direction::Vertical) d.x = 0;
  if (direction_ == Direction::Horizontal) d.y = 0;
  if (direction_ == Direction::None) d = Vec2();
  Vec2 pos = inner_->GetPosition(), min = MinPosition();
  Size view = GetContentSize();
  auto axis = [&](float p, float delta, float lo, float span) {
    float next = p + delta;
    if (next >= lo && next <= 0) return next;
    if (!bounce_) return std::clamp(next, lo, 0.0f);
    // Past an end the content follows at half speed, at most half the view beyond it.
    next = p + delta / 2;
    return std::clamp(next, lo - span / 2, span / 2);
  };
  MoveInner(Vec2(axis(pos.x, d.x, min.x, view.width), axis(pos.y, d.y, min.y, view.height)));
}

void ScrollView::EndDrag() {
  dragging_ = false;
  Notify(ScrollEvent::DragEnded);
  // The position is checked after the callback, which may have moved the content. What still lies
  // past an end glides back.
  if (OutOfBounds()) StartAutoScroll(Clamp(inner_->GetPosition()), 0.3f, true);
}

void ScrollView::OnPressed(const engine::Touch& touch) {
  Layout::OnPressed(touch);
  StopAutoScroll();
  dragging_ = false;
}

void ScrollView::OnDragged(const engine::Touch& touch, bool inside) {
  Layout::OnDragged(touch, inside);
  if (direction_ == Direction::None) return;
  // A touch on the view itself drags from its first move, without the threshold used in
  // InterceptTouchEvent.
  dragging_ = true;
  DragBy(touch.previousLocation, touch.location);
}

void ScrollView::OnReleasedInside(const engine::Touch& touch) {
  Layout::OnReleasedInside(touch);
  if (dragging_) EndDrag();
}

void ScrollView::OnReleasedOutside(const engine::Touch& touch) {
  Layout::OnReleasedOutside(touch);
  if (dragging_) EndDrag();
}

void ScrollView::InterceptTouchEvent(TouchEventType type, Widget* sender, const engine::Touch& t) {
  switch (type) {
    case TouchEventType::Began:
      // Decided once per touch: changing the direction or disabling the view later does not stop
      // the watching before Ended or Canceled.
      watching_ = IsTouchEnabled() && IsEnabled() && direction_ != Direction::None;
      watchStart_ = t.location;
      dragging_ = false;
      if (watching_) StopAutoScroll();
      break;
    case TouchEventType::Moved:
      if (!watching_) break;
      if (!dragging_ && !sender->IsTouchHandedOver()) {
        Vec2 d = t.location - watchStart_;
        float along = direction_ == Direction::Vertical     ? std::fabs(d.y)
                      : direction_ == Direction::Horizontal ? std::fabs(d.x)
                                                            : d.Length();
        // Measured from where the touch began and only along the scroll direction, so a sideways
        // move in a vertical view leaves the touch with the sender. Once taken, the content
        // follows from the previous location, not from the start, so it does not jump.
        if (along > kScrollDragThreshold) {
          dragging_ = true;
          sender->CancelCurrentTouch();
        }
      }
      if (dragging_) DragBy(t.previousLocation, t.location);
      break;
    case TouchEventType::Ended:
    case TouchEventType::Canceled:
      if (watching_ && dragging_) EndDrag();
      watching_ = false;
      break;
  }
  // A drag this view took stays here; anything else may matter to an enclosing scroll view.
  if (!dragging_) Layout::InterceptTouchEvent(type, sender, t);
}

}  // namespace ui
