// Driving widget screens in tests: load a layout onto the running scene and tap widgets found by
// a path of names, through the director's queued input like a finger would.
#pragma once

#include <string>
#include <vector>

#include "engine/Canvas.h"
#include "engine/Node.h"
#include "support/HeadlessApp.h"
#include "ui/Widget.h"

namespace pwtest {

// Loads a layout and adds it to the running scene at draw order `z`; nullptr (and the reader's
// log line) when it cannot be read or no scene runs.
ui::WidgetPtr ShowLayout(const std::string& path, int z = 0);

// Taps the world centre of the widget at `path` under `root` ("Center/Button_Start", each step a
// direct child by name, as ui::FindByPath). The touch begins on one frame and ends on the next.
// False, with a log line, when no widget is at that path.
bool TapWidget(const engine::NodePtr& root, const std::string& path);

// An EngineTest whose files resolve under `root` (the widget fixtures by default), with a running
// scene, and with the widget toolkit's caches and global hook cleared afterwards.
class UiTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  engine::ScenePtr scene;
};

// Remembers what widgets draw.
class RecordingCanvas : public engine::Canvas {
 public:
  void DrawImage(const engine::ImageDraw& d) override { images.push_back(d); }
  void DrawRect(const engine::Transform&, engine::Vec2, engine::Size size,
                engine::Color4B color) override {
    rects.push_back({size, color});
  }
  void DrawText(const engine::TextDraw& d) override { texts.push_back(d); }
  void PushClipRect(const engine::Rect&, bool) override {}
  void PopClip() override {}

  struct RectDraw {
    engine::Size size;
    engine::Color4B color;
  };
  std::vector<engine::ImageDraw> images;
  std::vector<RectDraw> rects;
  std::vector<engine::TextDraw> texts;
};

// Draws one node's own content (not its children) as the render visit would.
void DrawNode(const engine::Node& node, engine::Canvas& canvas);

}  // namespace pwtest
