/*
 * Loads the five images of a check box, flips its selection when a touch ends inside it, and draws
 * background and cross from that state. Both the flip and SetSelected write the one flag that Draw
 * reads on its next call, so no redraw step is needed here.
 */
#include "ui/CheckBox.h"

namespace ui {

CheckBox::CheckBox() { SetTouchEnabled(true); }

void CheckBox::LoadTextures(const std::string& background, const std::string& backgroundSelected,
                            const std::string& cross, const std::string& backgroundDisabled,
                            const std::string& crossDisabled) {
  background_.Load(background);
  backgroundSelected_.Load(backgroundSelected);
  cross_.Load(cross);
  backgroundDisabled_.Load(backgroundDisabled);
  crossDisabled_.Load(crossDisabled);
  if (background_.HasTexture()) SetContentSize(background_.GetTextureSize());
}

void CheckBox::OnReleasedInside(const engine::Touch& touch) {
  Widget::OnReleasedInside(touch);
  selected_ = !selected_;
  // The listener may drop the last outside reference to this box or replace its own callback, so a
  // reference and a copy of the callback are held until the call returns.
  engine::NodePtr keep = shared_from_this();
  EventCallback cb = eventCallback_;
  if (cb) cb(this, selected_ ? CheckBoxEvent::Selected : CheckBoxEvent::Unselected);
}

void CheckBox::Draw(engine::Canvas& canvas, const engine::Transform& world, uint8_t opacity,
                    Color3B color) const {
  bool dim = !IsBright();
  ImageDrawParams p;
  p.size = GetContentSize();
  const ImageSlot* bg = &background_;
  if (dim && backgroundDisabled_.HasTexture())
    bg = &backgroundDisabled_;
  else if (selected_ && backgroundSelected_.HasTexture())
    bg = &backgroundSelected_;
  // Grey stands in only for a missing disabled image.
  p.gray = dim && bg == &background_;
  DrawImageSlot(canvas, *bg, world, opacity, color, p);
  if (!selected_) return;
  const ImageSlot* cross = dim && crossDisabled_.HasTexture() ? &crossDisabled_ : &cross_;
  p.gray = dim && cross == &cross_;
  DrawImageSlot(canvas, *cross, world, opacity, color, p);
}

}  // namespace ui
