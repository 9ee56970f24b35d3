// A canvas that keeps every call made to it, in order, with the id of the node being drawn at
// the time. Tests read the calls back; headless runs turn them into text snapshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Canvas.h"

namespace engine {

struct RecordedCall {
  enum class Kind { Image, Rect, Text, PushClip, PopClip };
  Kind kind = Kind::Image;
  uint64_t nodeId = 0;  // the node announced by the last BeginNode (0 before any)
  ImageDraw image;      // Kind::Image
  TextDraw text;        // Kind::Text
  // Kind::Rect: the filled rectangle.
  Transform world;
  Vec2 offset;
  Size size;
  Color4B color;
  // Kind::PushClip.
  Rect clipRect;
  bool inverted = false;
};

class RecordingCanvas : public Canvas {
 public:
  void DrawImage(const ImageDraw& d) override;
  void DrawRect(const Transform& world, Vec2 offset, Size size, Color4B color) override;
  void DrawText(const TextDraw& d) override;
  void PushClipRect(const Rect& worldRect, bool inverted) override;
  // A pop without a matching push is logged and recorded.
  void PopClip() override;
  void BeginNode(uint64_t nodeId, const char* typeName) override;

  const std::vector<RecordedCall>& Calls() const { return calls_; }
  size_t Count(RecordedCall::Kind kind) const;
  std::vector<ImageDraw> Images() const;
  std::vector<TextDraw> Texts() const;
  // Ids of the nodes announced by BeginNode, in order.
  const std::vector<uint64_t>& VisitedNodes() const { return visited_; }
  // Pushes not yet popped.
  int ClipDepth() const { return clipDepth_; }
  void Clear();

  // One line per call: the kind, the node id, and the call's values with world-space corners,
  // e.g. "image #12 'res/a.png' src=0,0,4,2 at=10,20 size=4x2 op=255". Line breaks inside a
  // text are written as a backslash and an n.
  std::string Dump() const;

 private:
  std::vector<RecordedCall> calls_;
  std::vector<uint64_t> visited_;
  uint64_t current_ = 0;
  int clipDepth_ = 0;
};

}  // namespace engine
