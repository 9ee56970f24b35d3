/*
 * Draws a node tree into a surface in memory and hands the result back as RGBA bytes or a PNG. A
 * surface, a software renderer over it and a canvas over that are built in this order and torn
 * down in reverse. Render fills the surface, and the readers first call EndFrame because the
 * canvas may still hold queued draws. The two free functions at the end run the whole sequence
 * once on a temporary renderer.
 */
#include "render/Offscreen.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Log.h"
#include "engine/RenderTree.h"

namespace render {

using engine::Color4B;
using engine::Log;

namespace {
// Largest side of an offscreen surface; anything larger is a mistake, not a screenshot.
constexpr int kMaxSide = 8192;
}  // namespace

Pixels Pixels::Filled(int w, int h, const std::function<Color4B(int x, int y)>& colour) {
  Pixels p;
  p.width = std::max(w, 0);
  p.height = std::max(h, 0);
  p.rgba.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4);
  size_t k = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x, k += 4) {
      const Color4B c = colour(x, y);
      p.rgba[k] = c.r;
      p.rgba[k + 1] = c.g;
      p.rgba[k + 2] = c.b;
      p.rgba[k + 3] = c.a;
    }
  return p;
}

// The size check covers a buffer shorter than width and height claim, since all three fields are
// public. In a 960-wide image, column 2 of row 1 starts at byte (960 + 2) * 4 = 3848.
Color4B Pixels::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color4B(0, 0, 0, 0);
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  if (i + 3 >= rgba.size()) return Color4B(0, 0, 0, 0);
  return Color4B(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
}

// Flooring keeps x = -0.5 outside at column -1, where a plain cast would give column 0. With a
// height of 640, y = 0.5 reads row 639, while y = 0 gives row 640, which is outside.
Color4B Pixels::AtPoint(float x, float y) const {
  return At(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(kDesignHeight - y)));
}

bool SavePng(const Pixels& pixels, const std::string& path) {
  if (pixels.width <= 0 || pixels.height <= 0 ||
      pixels.rgba.size() != static_cast<size_t>(pixels.width) * pixels.height * 4) {
    Log("render: cannot save '%s': the image is empty or damaged", path.c_str());
    return false;
  }
  // SDL only reads the buffer here, though the call takes it as writable.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pixels.rgba.data()),
                                                      pixels.width, pixels.height, 32,
                                                      pixels.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    Log("render: cannot save '%s': %s", path.c_str(), SDL_GetError());
    return false;
  }
  const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) Log("render: cannot save '%s': %s", path.c_str(), IMG_GetError());
  // Frees only the surface header; the pixel buffer still belongs to the caller.
  SDL_FreeSurface(s);
  return ok;
}

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::Create(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    Log("render: bad offscreen size %dx%d", width, height);
    return nullptr;
  }
  // The constructor is private, so make_unique cannot be used. On the early returns below, the
  // destructor frees whatever was already made.
  std::unique_ptr<OffscreenRenderer> r(new OffscreenRenderer());
  // SetSoftwareTarget accepts only ARGB8888.
  r->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!r->surface_) {
    Log("render: cannot make a %dx%d surface: %s", width, height, SDL_GetError());
    return nullptr;
  }
  r->renderer_ = SDL_CreateSoftwareRenderer(r->surface_);
  if (!r->renderer_) {
    Log("render: cannot make a software renderer: %s", SDL_GetError());
    return nullptr;
  }
  // At 1920 x 1080 the scale is min(2, 1.6875), so the picture is 1620 pixels wide with a
  // 150-pixel bar on either side.
  if (width != kDesignWidth || height != kDesignHeight)
    SDL_RenderSetLogicalSize(r->renderer_, kDesignWidth, kDesignHeight);
  r->canvas_ = std::make_unique<SdlCanvas>(r->renderer_);
  // At one pixel a point the canvas draws into the surface itself.
  if (width == kDesignWidth && height == kDesignHeight) r->canvas_->SetSoftwareTarget(r->surface_);
  return r;
}

OffscreenRenderer::~OffscreenRenderer() {
  canvas_.reset();  // its textures belong to the renderer
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

int OffscreenRenderer::Width() const { return surface_->w; }
int OffscreenRenderer::Height() const { return surface_->h; }

void OffscreenRenderer::Render(engine::Node* root, Color4B clear) {
  canvas_->BeginFrame(clear);
  if (root) engine::RenderTree(root, *canvas_);
  canvas_->EndFrame();
  // At sizes other than the design size the canvas draws through SDL, whose queued commands reach
  // the surface here.
  SDL_RenderPresent(renderer_);
}

Pixels OffscreenRenderer::ReadPixels() const {
  canvas_->EndFrame();  // draws made through Canvas() since the last frame
  Pixels p;
  p.width = surface_->w;
  p.height = surface_->h;
  p.rgba.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4);
  if (SDL_ConvertPixels(p.width, p.height, surface_->format->format, surface_->pixels,
                        surface_->pitch, SDL_PIXELFORMAT_RGBA32, p.rgba.data(), p.width * 4) != 0) {
    Log("render: cannot read the surface: %s", SDL_GetError());
    // The empty result is how RenderToSurface recognises a failure, as Create refuses sizes of
    // zero.
    return Pixels{};
  }
  return p;
}

bool OffscreenRenderer::SavePng(const std::string& path) const {
  canvas_->EndFrame();
  const bool ok = IMG_SavePNG(surface_, path.c_str()) == 0;
  if (!ok) Log("render: cannot save '%s': %s", path.c_str(), IMG_GetError());
  return ok;
}

std::optional<Pixels> RenderToSurface(engine::Node* root, int width, int height) {
  auto r = OffscreenRenderer::Create(width, height);
  if (!r) return std::nullopt;
  r->Render(root);
  Pixels p = r->ReadPixels();
  if (p.rgba.empty()) return std::nullopt;
  return p;
}

bool RenderToPng(engine::Node* root, const std::string& pngPath, int width, int height) {
  auto r = OffscreenRenderer::Create(width, height);
  if (!r) return false;
  r->Render(root);
  return r->SavePng(pngPath);
}

}  // namespace render
