// A slider: a bar image, a progress image over its first `percent` and an optional ball at the
// progress edge. While touch enabled (the default), pressing or dragging sets the percent from
// the finger's x and reports PercentChanged; with touch disabled it is a display bar (HP bars).
// Sizes as a LoadingBar, by the bar image.
#pragma once

#include <functional>
#include <string>

#include "ui/Widget.h"

namespace ui {

enum class SliderEvent { PercentChanged };

class Slider : public Widget {
 public:
  using EventCallback = std::function<void(Slider* sender, SliderEvent event)>;

  Slider();
  static std::shared_ptr<Slider> Create() { return engine::Make<Slider>(); }
  const char* TypeName() const override { return "Slider"; }
  WidgetKind GetWidgetKind() const override { return WidgetKind::Slider; }

  void LoadBarTexture(const std::string& path);
  void LoadProgressBarTexture(const std::string& path);
  void LoadSlidBallTextures(const std::string& normal, const std::string& pressed = "",
                            const std::string& disabled = "");
  const ImageSlot& GetBarImage() const { return bar_; }
  const ImageSlot& GetProgressImage() const { return progress_; }
  // Cap insets apply to the bar and the progress image.
  void SetScale9Enabled(bool on);
  bool IsScale9Enabled() const { return scale9_; }
  void SetCapInsets(Insets caps) { caps_ = caps; }
  Insets GetCapInsets() const { return caps_; }

  // Clamped to 0..100; reports nothing.
  void SetPercent(float percent);
  float GetPercent() const { return percent_; }
  void AddEventListener(EventCallback callback) { eventCallback_ = std::move(callback); }

  void Draw(engine::Canvas& canvas, const engine::Transform& world, uint8_t opacity,
            Color3B color) const override;

 protected:
  void OnPressed(const engine::Touch& touch) override;
  void OnDragged(const engine::Touch& touch, bool inside) override;

 private:
  void SetPercentFromTouch(Vec2 worldPoint);

  ImageSlot bar_, progress_, ball_, ballPressed_, ballDisabled_;
  bool scale9_ = false;
  Insets caps_;
  float percent_ = 0;
  EventCallback eventCallback_;
};

}  // namespace ui
