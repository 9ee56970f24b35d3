// Any bytes through the scene reader (inline layouts included), then the widget root lookup.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/Log.h"
#include "ui/SceneReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::SetLogCapture(true);
  engine::ClearCapturedLog();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ui::SceneNodePtr root = ui::LoadSceneFromText(text, "fuzz");
  if (!root) return 0;
  if (ui::WidgetPtr w = ui::GetSceneComponentWidget(root)) ui::SeekByName(w, "Center");
  return 0;
}
