// Any bytes through the layout reader; a tree that loads is then searched, laid out again and
// drawn, so damaged files cannot leave widgets in a state that breaks later use.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Canvas.h"
#include "engine/Log.h"
#include "ui/LayoutReader.h"

namespace {

class NullCanvas : public engine::Canvas {
 public:
  void DrawImage(const engine::ImageDraw&) override {}
  void DrawRect(const engine::Transform&, engine::Vec2, engine::Size, engine::Color4B) override {}
  void DrawText(const engine::TextDraw&) override {}
  void PushClipRect(const engine::Rect&, bool) override {}
  void PopClip() override {}
};

void Visit(const engine::NodePtr& node, engine::Canvas& canvas, int depth) {
  node->Draw(canvas, node->NodeToWorldTransform(), node->GetDisplayedOpacity(),
             node->GetDisplayedColor());
  if (auto w = std::dynamic_pointer_cast<ui::Widget>(node)) {
    w->HitTest(ui::WorldCentre(*w));
    w->UpdateSizeAndPosition();
  }
  if (depth < 200)
    for (const auto& c : node->GetChildren()) Visit(c, canvas, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::SetLogCapture(true);
  engine::ClearCapturedLog();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ui::WidgetPtr root = ui::LoadLayoutFromText(text, "fuzz");
  if (!root) return 0;
  NullCanvas canvas;
  Visit(root, canvas, 0);
  ui::SeekByName(root, "Button_Get");
  ui::FindByPath(root, "Center/Button_Get");
  return 0;
}
