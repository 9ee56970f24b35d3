// The canvas that puts the node tree on an SDL_Renderer: a window's renderer or a software
// renderer over a surface (offscreen). The target is the 960 x 640 design surface; world points
// are y-up with the origin bottom-left, SDL's are y-down, and ToTarget is the one place that
// turns one into the other.
//
// What is drawn, and how:
// - images are decoded by full path with SDL2_image on first use and kept by path (a copy in
//   greyscale is made the first time an image is drawn grey). A quad follows its world
//   transform: upright and turned quads are copied as rectangles (SDL_RenderCopyEx; a mirroring
//   transform flips the image), skewed ones are drawn as two textured triangles. Flip, opacity
//   (alpha modulation), tint (colour modulation) and nine-slice (nine quads, the corners keeping
//   their size) are honoured. Blending: normal and additive map to SDL's own modes, any other
//   pair of factors to a custom mode where the renderer has them, else to the nearest of SDL's
//   modes; an opaque image drawn plainly is copied without blending. An image that cannot be
//   decoded is logged once and draws nothing.
// - rectangles are filled with alpha blending; a rotated one is drawn as two triangles.
// - system-font text is set with SDL2_ttf in one font file (WenQuanYi Micro Hei when installed,
//   so Chinese text shows). Lines come from the engine's text metrics (engine/TextMetrics.h) and
//   each rendered line is stretched over the box those metrics give it (line width x font size),
//   so a window shows text where the headless layout put it. Without a font file each line is a
//   translucent box (logged once).
// - bitmap-font text is drawn glyph by glyph from the font's page images.
// - clipping uses SDL's clip rectangle, nested clips intersecting. Inverted clipping (show only
//   outside a rectangle) cannot be a rectangle: its children are drawn unclipped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Canvas.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace render {

inline constexpr int kDesignWidth = 960;
inline constexpr int kDesignHeight = 640;

// The system font to use: the first known font file that exists, "" when there is none.
std::string FindSystemFont();

class SdlCanvas : public engine::Canvas {
 public:
  // Draws onto `renderer`, whose logical surface is `width` x `height` points. The renderer is not
  // owned and must outlive the canvas (the canvas frees its textures when destroyed).
  explicit SdlCanvas(SDL_Renderer* renderer, int width = kDesignWidth, int height = kDesignHeight);
  ~SdlCanvas() override;
  SdlCanvas(const SdlCanvas&) = delete;
  SdlCanvas& operator=(const SdlCanvas&) = delete;

  // Starts a frame: clears to `clear`, drops the clip stack and forgets text not drawn lately.
  void BeginFrame(engine::Color4B clear = {0, 0, 0, 255});
  // Ends a frame: what waits to be drawn into the software target is drawn (see
  // SetSoftwareTarget). Reading the target before this may miss the frame's last draws.
  void EndFrame();

  void DrawImage(const engine::ImageDraw& d) override;
  void DrawRect(const engine::Transform& world, engine::Vec2 offset, engine::Size size,
                engine::Color4B color) override;
  void DrawText(const engine::TextDraw& d) override;
  void PushClipRect(const engine::Rect& worldRect, bool inverted) override;
  // A pop without a push is logged and ignored.
  void PopClip() override;

  // The font file for system-font text ("" or a missing file: lines draw as boxes). By default
  // FindSystemFont().
  void SetFontFile(const std::string& path);
  const std::string& GetFontFile() const;

  // Draws straight into `surface` (ARGB8888, the surface the renderer, SDL's software renderer,
  // draws into, at one pixel a point; null: none): upright images and rectangles are copied and
  // blended run by run (transparent pixels skipped, opaque runs copied), scaled, mirrored and
  // turned images from copies prepared once per size, mirror and quarter degree of turn (freed
  // after 120 frames unused); skewed ones and modes other than normal, additive and plain
  // copying still go through SDL. What is drawn matches SDL's own drawing up to rounding.
  // These draws are queued and run at EndFrame (or before SDL next draws) cell by cell of the
  // target, so that the cell being drawn stays in the cache; each cell from the last draw that
  // covers it wholly (the clear is skipped under an opaque background); of a cell whose draws
  // are those of the frame before nothing is drawn again, and of one whose draws changed only
  // the box around the changed ones. (So nothing else may draw into the surface between frames
  // but this canvas.) Plain blending runs eight pixels at a time with AVX2, else four with SSE2.
  void SetSoftwareTarget(SDL_Surface* surface);

  // Frees every cached texture and font; they are made again when next needed.
  void PurgeCaches();
  size_t CachedImageCount() const;
  size_t CachedTextCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace render
