/*
 * Turns the finger's x into a percent and draws the bar from it. Presses and drags both end in
 * SetPercentFromTouch, which stores the percent and tells the listener; Draw reads the same value
 * for the progress part and the ball.
 */
#include "ui/Slider.h"

#include "ui/LoadingBar.h"

namespace ui {

Slider::Slider() { SetTouchEnabled(true); }

void Slider::LoadBarTexture(const std::string& path) {
  bar_.Load(path);
  if (!scale9_ && bar_.HasTexture()) SetContentSize(bar_.GetTextureSize());
}

void Slider::LoadProgressBarTexture(const std::string& path) { progress_.Load(path); }

void Slider::LoadSlidBallTextures(const std::string& normal, const std::string& pressed,
                                  const std::string& disabled) {
  ball_.Load(normal);
  ballPressed_.Load(pressed);
  ballDisabled_.Load(disabled);
}

void Slider::SetScale9Enabled(bool on) {
  scale9_ = on;
  // Turning scale9 off replaces a size set by hand with the bar image's size.
  if (!scale9_ && bar_.HasTexture()) SetContentSize(bar_.GetTextureSize());
}

void Slider::SetPercent(float percent) { percent_ = ClampPercent(percent); }

void Slider::SetPercentFromTouch(Vec2 worldPoint) {
  float w = GetContentSize().width;
  if (w <= 0) return;
  // At width 200, x = 50 gives 25, while x = 260 gives 130, clamped to 100.
  float p = ClampPercent(ConvertToNodeSpace(worldPoint).x / w * 100);
  if (p == percent_) return;
  percent_ = p;
  // The listener may release the slider or replace itself, so both are held until the call
  // returns.
  engine::NodePtr keep = shared_from_this();
  EventCallback cb = eventCallback_;
  if (cb) cb(this, SliderEvent::PercentChanged);
}

void Slider::OnPressed(const engine::Touch& touch) {
  Widget::OnPressed(touch);
  SetPercentFromTouch(touch.location);
}

void Slider::OnDragged(const engine::Touch& touch, bool inside) {
  Widget::OnDragged(touch, inside);
  SetPercentFromTouch(touch.location);
}

void Slider::Draw(engine::Canvas& canvas, const engine::Transform& world, uint8_t opacity,
                  Color3B color) const {
  Size size = GetContentSize();
  bool gray = !IsBright();
  ImageDrawParams p;
  p.size = size;
  p.scale9 = scale9_;
  p.caps = caps_;
  p.gray = gray;
  DrawImageSlot(canvas, bar_, world, opacity, color, p);
  DrawBarPart(canvas, progress_, world, opacity, color, size, percent_, false, scale9_, caps_,
              gray);
  const ImageSlot* ball = &ball_;
  if (gray && ballDisabled_.HasTexture())
    ball = &ballDisabled_;
  else if (IsHighlighted() && ballPressed_.HasTexture())
    ball = &ballPressed_;
  if (!ball->HasTexture()) return;
  ImageDrawParams b;
  b.size = ball->GetTextureSize();
  // Centres the ball on the progress edge: width 200, 25 percent and a ball 40 wide give x = 50 -
  // 20 = 30. At 0 percent it is -20, so half the ball hangs outside.
  b.offset =
      Vec2(size.width * percent_ / 100 - b.size.width / 2, (size.height - b.size.height) / 2);
  DrawImageSlot(canvas, *ball, world, opacity, color, b);
}

}  // namespace ui
