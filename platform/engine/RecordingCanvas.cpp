/*
 * Each drawing or clip call is appended to calls_ as one RecordedCall stamped with current_, the
 * id BeginNode set last. Count, Images and Texts filter that list by kind, and Dump prints it in
 * order. A caller must announce a node before drawing it, or the entry carries the previous node's
 * id. Clear empties the list and resets the id and clip depth, so one canvas can record several
 * frames separately.
 */
#include "engine/RecordingCanvas.h"

#include <cstdarg>
#include <cstdio>

#include "engine/Log.h"

namespace engine {

void RecordingCanvas::DrawImage(const ImageDraw& d) {
  RecordedCall c;
  c.kind = RecordedCall::Kind::Image;
  c.nodeId = current_;
  c.image = d;
  calls_.push_back(std::move(c));
}

void RecordingCanvas::DrawRect(const Transform& world, Vec2 offset, Size size, Color4B color) {
  RecordedCall c;
  c.kind = RecordedCall::Kind::Rect;
  c.nodeId = current_;
  c.world = world;
  c.offset = offset;
  c.size = size;
  c.color = color;
  calls_.push_back(std::move(c));
}

void RecordingCanvas::DrawText(const TextDraw& d) {
  RecordedCall c;
  c.kind = RecordedCall::Kind::Text;
  c.nodeId = current_;
  c.text = d;
  calls_.push_back(std::move(c));
}

// RenderTree pushes a node's clip before it announces that node, so the entry holds the id of the
// node announced before it, or 0 at the start.
void RecordingCanvas::PushClipRect(const Rect& worldRect, bool inverted) {
  RecordedCall c;
  c.kind = RecordedCall::Kind::PushClip;
  c.nodeId = current_;
  c.clipRect = worldRect;
  c.inverted = inverted;
  calls_.push_back(std::move(c));
  ++clipDepth_;
}

void RecordingCanvas::PopClip() {
  RecordedCall c;
  c.kind = RecordedCall::Kind::PopClip;
  c.nodeId = current_;
  calls_.push_back(std::move(c));
  // The depth stops at 0, so a stray pop does not cancel a later push: pop then push gives 1.
  if (clipDepth_ == 0)
    Log("RecordingCanvas: PopClip without a matching PushClipRect");
  else
    --clipDepth_;
}

// The id stays until the next BeginNode; nothing restores a parent's id once its children are
// drawn.
void RecordingCanvas::BeginNode(uint64_t nodeId, const char*) {
  current_ = nodeId;
  visited_.push_back(nodeId);
}

size_t RecordingCanvas::Count(RecordedCall::Kind kind) const {
  size_t n = 0;
  for (const auto& c : calls_)
    if (c.kind == kind) ++n;
  return n;
}

// Returns copies, which outlive Clear and further drawing, unlike the reference from Calls.
std::vector<ImageDraw> RecordingCanvas::Images() const {
  std::vector<ImageDraw> out;
  for (const auto& c : calls_)
    if (c.kind == RecordedCall::Kind::Image) out.push_back(c.image);
  return out;
}

std::vector<TextDraw> RecordingCanvas::Texts() const {
  std::vector<TextDraw> out;
  for (const auto& c : calls_)
    if (c.kind == RecordedCall::Kind::Text) out.push_back(c.text);
  return out;
}

void RecordingCanvas::Clear() {
  calls_.clear();
  visited_.clear();
  current_ = 0;
  clipDepth_ = 0;
}

namespace {
void Append(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* fmt, ...) {
  va_list args, again;
  va_start(args, fmt);
  // The measuring pass uses up `args`, so the writing pass needs its own copy.
  va_copy(again, args);
  int n = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  if (n > 0) {
    size_t at = out.size();
    // vsnprintf also writes a terminator, so there is room for it until the second resize drops
    // it. With 2 characters in `out` and n = 3, the size goes 2, 6, 5.
    out.resize(at + static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data() + at, static_cast<size_t>(n) + 1, fmt, again);
    out.resize(at + static_cast<size_t>(n));
  }
  va_end(again);
}
}  // namespace

std::string RecordingCanvas::Dump() const {
  std::string out;
  for (const auto& c : calls_) {
    unsigned long long id = c.nodeId;
    switch (c.kind) {
      case RecordedCall::Kind::Image: {
        const ImageDraw& d = c.image;
        // Only the corner goes through the transform; the size is printed in node units, so a
        // scaled node shows its unscaled size.
        Vec2 at = d.world.Apply(d.offset);
        Append(out, "image #%llu '%s' src=%g,%g,%g,%g at=%g,%g size=%gx%g op=%d", id,
               d.path.c_str(), d.source.origin.x, d.source.origin.y, d.source.size.width,
               d.source.size.height, at.x, at.y, d.size.width, d.size.height, d.opacity);
        // Flip, grey and tint appear only when set. Nine-slice caps and blend are not printed, so
        // draws differing only there dump alike.
        if (d.flipX || d.flipY) Append(out, " flip=%s%s", d.flipX ? "x" : "", d.flipY ? "y" : "");
        if (d.gray) out += " gray";
        if (!(d.color == Color3B::White()))
          Append(out, " rgb=%d,%d,%d", d.color.r, d.color.g, d.color.b);
        break;
      }
      case RecordedCall::Kind::Rect: {
        Vec2 at = c.world.Apply(c.offset);
        Append(out, "rect #%llu at=%g,%g size=%gx%g rgba=%d,%d,%d,%d", id, at.x, at.y, c.size.width,
               c.size.height, c.color.r, c.color.g, c.color.b, c.color.a);
        break;
      }
      case RecordedCall::Kind::Text: {
        const TextDraw& d = c.text;
        Vec2 at = d.world.Apply({0, 0});
        std::string oneLine;
        for (char ch : d.text) oneLine += ch == '\n' ? std::string("\\n") : std::string(1, ch);
        Append(out, "text #%llu \"%s\" font='%s' %g at=%g,%g box=%gx%g op=%d", id, oneLine.c_str(),
               d.font.c_str(), d.fontSize, at.x, at.y, d.box.width, d.box.height, d.opacity);
        break;
      }
      case RecordedCall::Kind::PushClip:
        Append(out, "clip #%llu %g,%g,%g,%g%s", id, c.clipRect.origin.x, c.clipRect.origin.y,
               c.clipRect.size.width, c.clipRect.size.height, c.inverted ? " inverted" : "");
        break;
      case RecordedCall::Kind::PopClip:
        Append(out, "unclip #%llu", id);
        break;
    }
    out += '\n';
  }
  return out;
}

}  // namespace engine
