// A list: a vertical or horizontal scroll view whose widget children are items laid out one after
// another (from the top, or from the left) with a margin between them, centred across the list.
// The inner container grows to hold them. Plain nodes added to a list are not items and keep their
// positions.
#pragma once

#include <vector>

#include "ui/ScrollView.h"

namespace ui {

class ListView : public ScrollView {
 public:
  ListView();
  static std::shared_ptr<ListView> Create() { return engine::Make<ListView>(); }
  const char* TypeName() const override { return "ListView"; }
  WidgetKind GetWidgetKind() const override { return WidgetKind::ListView; }

  void PushBackCustomItem(const WidgetPtr& item);
  // An index past the end appends.
  void InsertCustomItem(const WidgetPtr& item, size_t index);
  void RemoveItem(size_t index);
  void RemoveAllItems();
  WidgetPtr GetItem(size_t index) const;
  const std::vector<WidgetPtr>& GetItems() const { return items_; }
  // The index of `item`, or -1.
  long GetIndex(const Widget* item) const;

  void SetItemsMargin(float margin);
  float GetItemsMargin() const { return margin_; }
  // Both counts as vertical, None keeps the last layout direction.
  void SetDirection(Direction d) override;
  // Lays the items out again (after an item changed its size).
  void RefreshView();

  void AddChild(const engine::NodePtr& child) override;
  void AddChild(const engine::NodePtr& child, int localZ) override;
  void AddChild(const engine::NodePtr& child, int localZ, int tag) override;
  void AddChild(const engine::NodePtr& child, int localZ, const std::string& name) override;
  void RemoveChild(const engine::NodePtr& child, bool cleanup = true) override;
  void RemoveAllChildren(bool cleanup = true) override;

 protected:
  void OnSizeChanged() override;

 private:
  void Adopt(const engine::NodePtr& child);

  std::vector<WidgetPtr> items_;
  float margin_ = 0;
  bool horizontal_ = false;
};

}  // namespace ui
