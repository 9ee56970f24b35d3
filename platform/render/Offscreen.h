// Drawing the node tree with no display: SDL's software renderer over a surface in memory, for
// screenshots, tests and benchmarks. Nothing here opens a window or needs a video driver.
//
// The surface is `width` x `height` pixels and always shows the whole 960 x 640 design surface,
// scaled to fit (letterboxed when the proportions differ); at 960 x 640 one point is one pixel.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Node.h"
#include "render/SdlCanvas.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace render {

// Pixels read back from a surface: rows top to bottom, four bytes (r, g, b, a) a pixel.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  // The pixel in column x of row y counted from the top; transparent black outside.
  engine::Color4B At(int x, int y) const;
  // The pixel under a design-space point (y-up) when the image is the 960 x 640 design surface.
  engine::Color4B AtPoint(float x, float y) const;

  // A w x h image whose pixel in column x of row y (from the top) is colour(x, y).
  static Pixels Filled(int w, int h, const std::function<engine::Color4B(int x, int y)>& colour);
};

// Writes pixels as a PNG; false (logged) when it cannot.
bool SavePng(const Pixels& pixels, const std::string& path);

class OffscreenRenderer {
 public:
  // Nullptr (logged) when SDL cannot make the surface or the renderer.
  static std::unique_ptr<OffscreenRenderer> Create(int width = kDesignWidth,
                                                   int height = kDesignHeight);
  ~OffscreenRenderer();
  OffscreenRenderer(const OffscreenRenderer&) = delete;
  OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

  // Clears to `clear` and draws `root` with its subtree (engine::RenderTree); a null root leaves
  // the cleared surface.
  void Render(engine::Node* root, engine::Color4B clear = {0, 0, 0, 255});
  Pixels ReadPixels() const;
  bool SavePng(const std::string& path) const;

  SdlCanvas& Canvas() { return *canvas_; }
  int Width() const;
  int Height() const;

 private:
  OffscreenRenderer() = default;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlCanvas> canvas_;
};

// One frame of `root` on a fresh offscreen renderer; nothing (logged) when it cannot be made.
std::optional<Pixels> RenderToSurface(engine::Node* root, int width = kDesignWidth,
                                      int height = kDesignHeight);
// The same frame written as a PNG; false (logged) on failure.
bool RenderToPng(engine::Node* root, const std::string& pngPath, int width = kDesignWidth,
                 int height = kDesignHeight);

}  // namespace render
