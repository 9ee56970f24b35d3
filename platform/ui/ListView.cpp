/*
 * Keeps the items in a vector of their own beside the inner container's child list and places them
 * from that vector. The AddChild overloads let ScrollView attach the node first and then call
 * Adopt, while InsertCustomItem puts the widget into the vector itself. Changes to the items, the
 * margin, the direction or the list's size end in RefreshView, which sizes the inner container and
 * then positions the items. The order of the vector, not that of the children, decides where an
 * item stands.
 */
#include "ui/ListView.h"

#include <algorithm>
#include <cmath>

namespace ui {

ListView::ListView() { SetDirection(Direction::Vertical); }

// Must run after the base class has attached the child, because the parent check decides whether
// the widget really landed in the inner container. Null and plain nodes fail the cast.
void ListView::Adopt(const engine::NodePtr& child) {
  if (auto w = std::dynamic_pointer_cast<Widget>(child);
      w && w->GetParent() == GetInnerContainer().get()) {
    items_.push_back(w);
    RefreshView();
  }
}

void ListView::AddChild(const engine::NodePtr& child) {
  ScrollView::AddChild(child);
  Adopt(child);
}
void ListView::AddChild(const engine::NodePtr& child, int localZ) {
  ScrollView::AddChild(child, localZ);
  Adopt(child);
}
void ListView::AddChild(const engine::NodePtr& child, int localZ, int tag) {
  ScrollView::AddChild(child, localZ, tag);
  Adopt(child);
}
void ListView::AddChild(const engine::NodePtr& child, int localZ, const std::string& name) {
  ScrollView::AddChild(child, localZ, name);
  Adopt(child);
}

void ListView::PushBackCustomItem(const WidgetPtr& item) { AddChild(item); }

void ListView::InsertCustomItem(const WidgetPtr& item, size_t index) {
  if (!item) return;
  // The base version is called because this class's AddChild would also append the item through
  // Adopt, listing it twice.
  ScrollView::AddChild(item);
  if (item->GetParent() != GetInnerContainer().get()) return;
  items_.insert(items_.begin() + static_cast<long>(std::min(index, items_.size())), item);
  RefreshView();
}

void ListView::RemoveItem(size_t index) {
  if (index >= items_.size()) return;
  // This copy keeps the item alive after the erase, until the base class has detached it.
  WidgetPtr item = items_[index];
  items_.erase(items_.begin() + static_cast<long>(index));
  ScrollView::RemoveChild(item, true);
  RefreshView();
}

// Plain nodes in the inner container stay, unlike with RemoveAllChildren.
void ListView::RemoveAllItems() {
  std::vector<WidgetPtr> old;
  old.swap(items_);
  for (const auto& item : old) ScrollView::RemoveChild(item, true);
  RefreshView();
}

void ListView::RemoveChild(const engine::NodePtr& child, bool cleanup) {
  std::erase_if(items_, [&](const WidgetPtr& w) { return w == child; });
  ScrollView::RemoveChild(child, cleanup);
  RefreshView();
}

void ListView::RemoveAllChildren(bool cleanup) {
  items_.clear();
  ScrollView::RemoveAllChildren(cleanup);
  RefreshView();
}

WidgetPtr ListView::GetItem(size_t index) const {
  return index < items_.size() ? items_[index] : nullptr;
}

long ListView::GetIndex(const Widget* item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == item) return static_cast<long>(i);
  return -1;
}

void ListView::SetItemsMargin(float margin) {
  margin_ = std::max(0.0f, margin);
  RefreshView();
}

void ListView::SetDirection(Direction d) {
  // Returning here also leaves the scroll direction of the base class as it was.
  if (d == Direction::None) return;
  horizontal_ = d == Direction::Horizontal;
  ScrollView::SetDirection(horizontal_ ? Direction::Horizontal : Direction::Vertical);
  RefreshView();
}

void ListView::OnSizeChanged() {
  ScrollView::OnSizeChanged();
  RefreshView();
}

void ListView::RefreshView() {
  if (!GetInnerContainer()) return;
  // Items taken out of the list behind its back are dropped.
  const engine::Node* inner = GetInnerContainer().get();
  std::erase_if(items_, [&](const WidgetPtr& w) { return w->GetParent() != inner; });
  Size view = GetContentSize();
  auto extent = [](const Widget& w) {
    // A mirrored item (negative scale) still takes up its positive size.
    Size s = w.GetContentSize();
    return Size(s.width * std::fabs(w.GetScaleX()), s.height * std::fabs(w.GetScaleY()));
  };
  float total = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    Size e = extent(*items_[i]);
    total += (horizontal_ ? e.width : e.height) + (i ? margin_ : 0);
  }
  Size innerSize = horizontal_ ? Size(total, view.height) : Size(view.width, total);
  SetInnerContainerSize(innerSize);
  // Read back because the base class raises the size to at least the view. Vertical items of 40
  // and 60 with margin 10 need 110, but in a view 200 high the cursor starts at 200, giving
  // bottoms at 160 and 90.
  Size in = GetInnerContainerSize();
  float cursor = horizontal_ ? 0 : in.height;
  for (const auto& item : items_) {
    Size e = extent(*item);
    // Bottom-left corner of the item's box, then the anchor's place in it.
    Vec2 corner = horizontal_ ? Vec2(cursor, (in.height - e.height) / 2)
                              : Vec2((in.width - e.width) / 2, cursor - e.height);
    Vec2 a = item->GetAnchorPoint();
    if (item->IsIgnoreAnchorPointForPosition())
      item->SetPosition(corner);
    else
      item->SetPosition(corner.x + a.x * e.width, corner.y + a.y * e.height);
    if (horizontal_)
      cursor += e.width + margin_;
    else
      cursor -= e.height + margin_;
  }
}

}  // namespace ui
