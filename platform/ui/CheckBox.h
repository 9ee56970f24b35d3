// A check box: a background image (another one while selected, when given) and a cross drawn
// over it while selected. A touch that ends inside it flips the selection and reports Selected or
// Unselected to its event listener, before the touch listener gets Ended. SetSelected changes the
// state without reporting. Sizes by its background image.
#pragma once

#include <functional>
#include <string>

#include "ui/Widget.h"

namespace ui {

enum class CheckBoxEvent { Selected, Unselected };

class CheckBox : public Widget {
 public:
  using EventCallback = std::function<void(CheckBox* sender, CheckBoxEvent event)>;

  CheckBox();
  static std::shared_ptr<CheckBox> Create() { return engine::Make<CheckBox>(); }
  const char* TypeName() const override { return "CheckBox"; }
  WidgetKind GetWidgetKind() const override { return WidgetKind::CheckBox; }

  void LoadTextures(const std::string& background, const std::string& backgroundSelected,
                    const std::string& cross, const std::string& backgroundDisabled = "",
                    const std::string& crossDisabled = "");
  const ImageSlot& GetBackgroundImage() const { return background_; }
  const ImageSlot& GetCrossImage() const { return cross_; }

  void SetSelected(bool on) { selected_ = on; }
  bool IsSelected() const { return selected_; }
  void AddEventListener(EventCallback callback) { eventCallback_ = std::move(callback); }

  void Draw(engine::Canvas& canvas, const engine::Transform& world, uint8_t opacity,
            Color3B color) const override;

 protected:
  void OnReleasedInside(const engine::Touch& touch) override;

 private:
  ImageSlot background_, backgroundSelected_, cross_, backgroundDisabled_, crossDisabled_;
  bool selected_ = false;
  EventCallback eventCallback_;
};

}  // namespace ui
