// A scroll view: a clipping layout that shows a part of a larger inner container. Children added
// to the scroll view go into the inner container, and child lookups (by tag, by name), removals
// and RemoveAllChildren reach into it; GetChildren() of the scroll view itself lists the inner
// container (its items are GetInnerContainer()->GetChildren()).
//
// The inner container's bottom-left corner sits at its position in the view's space; it is never
// smaller than the view. Positions run from (view - inner) (the right or top end shows) to 0 (the
// left or bottom end shows). Vertical percent 0 shows the top and 100 the bottom; horizontal
// percent 0 shows the left and 100 the right. A new or resized inner container keeps its top edge
// where it was, so a fresh view shows its top-left corner.
//
// Dragging moves the inner container along the scroll direction. Without bounce it stops at the
// ends; with bounce it follows the finger past an end at half speed and springs back when the
// finger lifts. A touch that starts on a touch-enabled widget inside the view stays with that
// widget (a tap reaches it) until the finger moves more than kScrollDragThreshold along the
// scroll direction; then the widget gets Canceled and the view scrolls.
#pragma once

#include <functional>

#include "ui/Layout.h"

namespace ui {

enum class ScrollEvent {
  Scrolling,        // the inner container moved (drag or automatic scroll)
  DragEnded,        // the finger that dragged the view lifted
  AutoScrollEnded,  // an automatic scroll (ScrollTo..., spring back) reached its end
};
const char* ScrollEventName(ScrollEvent e);

inline constexpr float kScrollDragThreshold = 10;

class ScrollView : public Layout {
 public:
  enum class Direction { None, Vertical, Horizontal, Both };
  using EventCallback = std::function<void(ScrollView* sender, ScrollEvent event)>;

  ScrollView();
  static std::shared_ptr<ScrollView> Create() { return engine::Make<ScrollView>(); }
  const char* TypeName() const override { return "ScrollView"; }
  WidgetKind GetWidgetKind() const override { return WidgetKind::ScrollView; }

  // ---- the inner container ----
  void AddChild(const engine::NodePtr& child) override;
  void AddChild(const engine::NodePtr& child, int localZ) override;
  void AddChild(const engine::NodePtr& child, int localZ, int tag) override;
  void AddChild(const engine::NodePtr& child, int localZ, const std::string& name) override;
  engine::NodePtr GetChildByTag(int tag) const override;
  engine::NodePtr GetChildByName(const std::string& name) const override;
  void RemoveChild(const engine::NodePtr& child, bool cleanup = true) override;
  void RemoveAllChildren(bool cleanup = true) override;
  const std::shared_ptr<Layout>& GetInnerContainer() const { return inner_; }
  void SetInnerContainerSize(Size size);
  Size GetInnerContainerSize() const { return inner_->GetContentSize(); }
  // Clamped to the scroll range.
  void SetInnerContainerPosition(Vec2 position);
  Vec2 GetInnerContainerPosition() const { return inner_->GetPosition(); }

  virtual void SetDirection(Direction d) { direction_ = d; }
  Direction GetDirection() const { return direction_; }
  void SetBounceEnabled(bool on) { bounce_ = on; }
  bool IsBounceEnabled() const { return bounce_; }

  // ---- scrolling by program ----
  // Over `time` seconds (0 or less: at once), eased out when `attenuated` (the default).
  void ScrollToPercentVertical(float percent, float time, bool attenuated = true);
  void ScrollToPercentHorizontal(float percent, float time, bool attenuated = true);
  void ScrollToPercentBothDirection(Vec2 percent, float time, bool attenuated = true);
  void ScrollToTop(float time, bool attenuated) { ScrollToPercentVertical(0, time, attenuated); }
  void ScrollToBottom(float time, bool attenuated) {
    ScrollToPercentVertical(100, time, attenuated);
  }
  void ScrollToLeft(float time, bool attenuated) { ScrollToPercentHorizontal(0, time, attenuated); }
  void ScrollToRight(float time, bool attenuated) {
    ScrollToPercentHorizontal(100, time, attenuated);
  }
  void JumpToPercentVertical(float percent) { ScrollToPercentVertical(percent, 0, false); }
  void JumpToPercentHorizontal(float percent) { ScrollToPercentHorizontal(percent, 0, false); }
  void JumpToPercentBothDirection(Vec2 percent) { ScrollToPercentBothDirection(percent, 0, false); }
  void JumpToTop() { JumpToPercentVertical(0); }
  void JumpToBottom() { JumpToPercentVertical(100); }
  void JumpToLeft() { JumpToPercentHorizontal(0); }
  void JumpToRight() { JumpToPercentHorizontal(100); }
  float GetScrolledPercentVertical() const;
  float GetScrolledPercentHorizontal() const;
  bool IsAutoScrolling() const { return autoScrollId_ != 0; }
  void StopAutoScroll();
  bool IsDragging() const { return dragging_; }

  // The one event listener; setting replaces the old one.
  void AddEventListener(EventCallback callback) { eventCallback_ = std::move(callback); }

 protected:
  void OnPressed(const engine::Touch& touch) override;
  void OnDragged(const engine::Touch& touch, bool inside) override;
  void OnReleasedInside(const engine::Touch& touch) override;
  void OnReleasedOutside(const engine::Touch& touch) override;
  void InterceptTouchEvent(TouchEventType type, Widget* sender, const engine::Touch& t) override;
  void OnSizeChanged() override;

 private:
  // Lowest inner position per axis (the highest is 0).
  Vec2 MinPosition() const;
  Vec2 Clamp(Vec2 position) const;
  bool OutOfBounds() const { return Clamp(inner_->GetPosition()) != inner_->GetPosition(); }
  void MoveInner(Vec2 position);
  void DragBy(Vec2 worldFrom, Vec2 worldTo);
  void EndDrag();
  void StartAutoScroll(Vec2 target, float time, bool attenuated);
  void Notify(ScrollEvent e);

  std::shared_ptr<Layout> inner_;
  Direction direction_ = Direction::Vertical;
  bool bounce_ = false;
  bool dragging_ = false;
  // A touch taken by a widget inside, watched until it becomes a drag.
  bool watching_ = false;
  Vec2 watchStart_;
  uint64_t autoScrollId_ = 0;
  EventCallback eventCallback_;
};

}  // namespace ui
