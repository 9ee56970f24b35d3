#include "render/SdlCanvas.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/BmFontData.h"
#include "engine/LabelBMFont.h"
#include "engine/Log.h"
#include "engine/TextMetrics.h"
#include "engine/Utf8.h"

namespace render {

using engine::BlendFactor;
using engine::BlendFunc;
using engine::Color3B;
using engine::Color4B;
using engine::Log;
using engine::Rect;
using engine::Size;
using engine::Transform;
using engine::Vec2;

namespace {

constexpr const char* kFontCandidates[] = {
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/wqy-microhei/wqy-microhei.ttc",
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

// Rendered text lines not drawn for this many frames are freed (counters and timers would
// otherwise fill the cache).
constexpr uint64_t kTextIdleFrames = 120;
constexpr int kMaxTextPixels = 512;

bool FileExists(const char* path) {
  SDL_RWops* f = SDL_RWFromFile(path, "rb");
  if (!f) return false;
  SDL_RWclose(f);
  return true;
}

SDL_BlendFactor ToSdl(BlendFactor f) {
  switch (f) {
    case BlendFactor::Zero:
      return SDL_BLENDFACTOR_ZERO;
    case BlendFactor::One:
      return SDL_BLENDFACTOR_ONE;
    case BlendFactor::SrcColor:
      return SDL_BLENDFACTOR_SRC_COLOR;
    case BlendFactor::OneMinusSrcColor:
      return SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SrcAlpha:
      return SDL_BLENDFACTOR_SRC_ALPHA;
    case BlendFactor::OneMinusSrcAlpha:
      return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DstAlpha:
      return SDL_BLENDFACTOR_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha:
      return SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
    case BlendFactor::DstColor:
      return SDL_BLENDFACTOR_DST_COLOR;
    case BlendFactor::OneMinusDstColor:
      return SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR;
  }
  return SDL_BLENDFACTOR_ONE;
}

// The closest of SDL's built-in modes, for renderers without custom blending.
SDL_BlendMode NearestBlend(BlendFunc f) {
  if (f.dst == BlendFactor::One) return SDL_BLENDMODE_ADD;
  if ((f.src == BlendFactor::DstColor && f.dst == BlendFactor::Zero) ||
      (f.src == BlendFactor::Zero && f.dst == BlendFactor::SrcColor))
    return SDL_BLENDMODE_MOD;
  if (f.src == BlendFactor::DstColor) return SDL_BLENDMODE_MUL;
  if (f.src == BlendFactor::One && f.dst == BlendFactor::Zero) return SDL_BLENDMODE_NONE;
  return SDL_BLENDMODE_BLEND;
}

int BlendKey(BlendFunc f) { return static_cast<int>(f.src) * 16 + static_cast<int>(f.dst); }

bool Finite(float v) { return std::isfinite(v); }

// A quad placed on the target: its unrotated rectangle, the clockwise rotation about its centre
// and whether the world transform mirrors it.
// A quad placed on the target, drawn the cheapest way its transform allows:
// - Upright (no turn): a rectangle, with the flips a negative scale gives;
// - Turned (a turn and a scale, no skew): the unturned rectangle about the quad's centre, the
//   clockwise angle, and whether the transform mirrors it;
// - Skewed: its four corners (bottom-left, bottom-right, top-right, top-left of the node-space
//   rectangle), drawn as two triangles.
struct Quad {
  enum class Kind { Upright, Turned, Skewed } kind = Kind::Upright;
  SDL_FRect dst{};
  double angle = 0;
  bool mirrorX = false, mirrorY = false;
  SDL_FPoint corners[4]{};
};

// Rounds a source region (image pixels) to SDL's integer rectangle, clamped to the image.
SDL_Rect SourceRect(float x0, float y0, float x1, float y1, int w, int h) {
  const int ix0 = std::clamp(static_cast<int>(std::lround(x0)), 0, w);
  const int iy0 = std::clamp(static_cast<int>(std::lround(y0)), 0, h);
  const int ix1 = std::clamp(static_cast<int>(std::lround(x1)), ix0, w);
  const int iy1 = std::clamp(static_cast<int>(std::lround(y1)), iy0, h);
  return SDL_Rect{ix0, iy0, ix1 - ix0, iy1 - iy0};
}

// The lines of a bitmap-font text as code points ('\r' dropped).
std::vector<std::vector<char32_t>> SplitLines(const std::string& text) {
  std::vector<std::vector<char32_t>> lines(1);
  for (char32_t cp : engine::DecodeUtf8(text)) {
    if (cp == '\n') {
      lines.emplace_back();
    } else if (cp != '\r') {
      lines.back().push_back(cp);
    }
  }
  return lines;
}

// Width of one bitmap-font line, measured as BmFontData::Measure measures it.
float BmLineWidth(const engine::BmFontData& font, const std::vector<char32_t>& line) {
  long long width = 0;
  char32_t prev = 0;
  bool hasPrev = false;
  for (char32_t cp : line) {
    const engine::BmChar* ch = font.Find(cp);
    if (!ch) {
      hasPrev = false;
      continue;
    }
    if (hasPrev) width += font.Kerning(prev, cp);
    width += ch->xadvance;
    prev = cp;
    hasPrev = true;
  }
  return static_cast<float>(width);
}

float AlignFraction(int align) { return align == 1 ? 0.5f : align == 2 ? 1.0f : 0.0f; }

}  // namespace

std::string FindSystemFont() {
  for (const char* path : kFontCandidates)
    if (FileExists(path)) return path;
  return std::string();
}

struct SdlCanvas::Impl {
  struct ImageEntry {
    SDL_Texture* tex = nullptr;
    SDL_Texture* gray = nullptr;
    bool grayTried = false;
    bool opaque = false;  // no pixel lets what is below show through
    int w = 0, h = 0;
  };
  struct TextEntry {
    SDL_Texture* tex = nullptr;  // null: the line could not be set (nothing is drawn)
    uint64_t lastUsed = 0;
  };
  struct Clip {
    bool active = false;  // false: nothing clips at this level
    SDL_Rect rect{};
  };

  SDL_Renderer* renderer = nullptr;
  int width = kDesignWidth, height = kDesignHeight;
  uint64_t frame = 0;

  std::unordered_map<std::string, ImageEntry> images;
  std::unordered_map<std::string, TextEntry> texts;
  std::unordered_map<std::string, engine::BmFontPtr> bmFonts;
  std::unordered_map<int, bool> customBlendWorks;

  std::string fontFile;
  bool ttfInited = false;
  bool fontFailed = false;
  float ptPerPixel = 0;  // point size that gives a line one pixel tall
  std::map<std::pair<int, int>, TTF_Font*> fonts;

  std::vector<Clip> clips;
  bool clippedOut = false;  // the current clip is empty: draw nothing
  bool invertedLogged = false;

  ~Impl() {
    FreeTextures();
    FreeFonts();
    if (ttfInited) TTF_Quit();
  }

  void FreeTextures() {
    for (auto& [path, e] : images) {
      if (e.tex) SDL_DestroyTexture(e.tex);
      if (e.gray) SDL_DestroyTexture(e.gray);
    }
    images.clear();
    for (auto& [key, e] : texts)
      if (e.tex) SDL_DestroyTexture(e.tex);
    texts.clear();
  }

  void FreeFonts() {
    for (auto& [key, f] : fonts) TTF_CloseFont(f);
    fonts.clear();
    ptPerPixel = 0;
  }

  // The one turn from the world (y-up) to the target (y-down).
  SDL_FPoint ToTarget(Vec2 p) const { return SDL_FPoint{p.x, static_cast<float>(height) - p.y}; }

  // Places the rectangle `size` at `offset` (node space) under `t`. False when it is degenerate
  // or lies wholly off the target.
  bool Place(const Transform& t, Vec2 offset, Size size, Quad& q) const {
    if (!(size.width > 0) || !(size.height > 0)) return false;
    const Vec2 local[4] = {offset, offset + Vec2(size.width, 0),
                           offset + Vec2(size.width, size.height), offset + Vec2(0, size.height)};
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
      q.corners[i] = ToTarget(t.Apply(local[i]));
      if (!Finite(q.corners[i].x) || !Finite(q.corners[i].y)) return false;
      minX = i == 0 ? q.corners[i].x : std::min(minX, q.corners[i].x);
      maxX = i == 0 ? q.corners[i].x : std::max(maxX, q.corners[i].x);
      minY = i == 0 ? q.corners[i].y : std::min(minY, q.corners[i].y);
      maxY = i == 0 ? q.corners[i].y : std::max(maxY, q.corners[i].y);
    }
    if (maxX < 0 || minX > static_cast<float>(width) || maxY < 0 ||
        minY > static_cast<float>(height) || !(maxX > minX) || !(maxY > minY))
      return false;
    if (t.b == 0 && t.c == 0) {
      q.kind = Quad::Kind::Upright;
      q.dst = SDL_FRect{minX, minY, maxX - minX, maxY - minY};
      q.mirrorX = t.a < 0;
      q.mirrorY = t.d < 0;
      return true;
    }
    const float sx = std::hypot(t.a, t.b), sy = std::hypot(t.c, t.d);
    // The node's axes stay at right angles: a turn (with a scale and maybe a mirror).
    if (std::fabs(t.a * t.c + t.b * t.d) <= 1e-4f * sx * sy) {
      q.kind = Quad::Kind::Turned;
      const float w = size.width * sx, h = size.height * sy;
      const float cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
      q.dst = SDL_FRect{cx - w / 2, cy - h / 2, w, h};
      q.angle = -std::atan2(t.b, t.a) * 180.0 / std::numbers::pi;
      q.mirrorX = false;
      q.mirrorY = t.a * t.d - t.b * t.c < 0;
      return true;
    }
    q.kind = Quad::Kind::Skewed;
    return true;
  }

  // Draws `src` of a `texW` x `texH` texture over the quad, tinted and faded.
  void Copy(SDL_Texture* tex, int texW, int texH, const SDL_Rect& src, const Quad& q, bool flipX,
            bool flipY, Color3B color, uint8_t alpha) const {
    if (src.w <= 0 || src.h <= 0 || texW <= 0 || texH <= 0) return;
    if (q.kind != Quad::Kind::Skewed) {
      SDL_SetTextureColorMod(tex, color.r, color.g, color.b);
      SDL_SetTextureAlphaMod(tex, alpha);
      int flip = (flipX != q.mirrorX ? SDL_FLIP_HORIZONTAL : 0) |
                 (flipY != q.mirrorY ? SDL_FLIP_VERTICAL : 0);
      double angle = q.angle;
      // A half turn is both flips, which every renderer does without turning anything.
      if (std::fabs(std::fabs(angle) - 180.0) < 1e-3) {
        angle = 0;
        flip ^= SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL;
      }
      if (std::fabs(angle) < 1e-3 && flip == 0) {
        SDL_RenderCopyF(renderer, tex, &src, &q.dst);
      } else {
        SDL_RenderCopyExF(renderer, tex, &src, &q.dst, std::fabs(angle) < 1e-3 ? 0 : angle, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
      }
      return;
    }
    // Vertex colours tint and fade the skewed quad; the texture's own modulation stays neutral.
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    float u0 = static_cast<float>(src.x) / static_cast<float>(texW);
    float u1 = static_cast<float>(src.x + src.w) / static_cast<float>(texW);
    float v0 = static_cast<float>(src.y) / static_cast<float>(texH);  // the image's top
    float v1 = static_cast<float>(src.y + src.h) / static_cast<float>(texH);
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    const SDL_FPoint uv[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
    const SDL_Color c{color.r, color.g, color.b, alpha};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{q.corners[i], c, uv[i]};
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer, tex, v, 4, kIndices, 6);
  }

  void SetBlend(SDL_Texture* tex, BlendFunc f) {
    if (f == BlendFunc::Normal()) {
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
      return;
    }
    if (f == BlendFunc::Additive()) {
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_ADD);
      return;
    }
    const int key = BlendKey(f);
    auto it = customBlendWorks.find(key);
    if (it == customBlendWorks.end() || it->second) {
      SDL_BlendMode mode = SDL_ComposeCustomBlendMode(
          ToSdl(f.src), ToSdl(f.dst), SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
          SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
      const bool ok = SDL_SetTextureBlendMode(tex, mode) == 0;
      if (it == customBlendWorks.end()) {
        customBlendWorks.emplace(key, ok);
        if (!ok)
          Log("render: blending (%d, %d) is not supported by this renderer; using the nearest "
              "built-in mode",
              static_cast<int>(f.src), static_cast<int>(f.dst));
      }
      if (ok) return;
    }
    SDL_SetTextureBlendMode(tex, NearestBlend(f));
  }

  SDL_Texture* TextureFromSurface(SDL_Surface* s) {
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer, s);
    if (!tex) Log("render: cannot make a texture: %s", SDL_GetError());
    return tex;
  }

  // The image decoded into the target's pixel format, or null (logged).
  static SDL_Surface* Decode(const std::string& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) {
      Log("render: cannot decode image '%s': %s", path.c_str(), IMG_GetError());
      return nullptr;
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (!s) Log("render: cannot convert image '%s': %s", path.c_str(), SDL_GetError());
    return s;
  }

  static bool IsOpaque(SDL_Surface* s) {
    if (SDL_LockSurface(s) != 0) return false;
    bool opaque = true;
    for (int y = 0; y < s->h && opaque; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                          static_cast<ptrdiff_t>(y) * s->pitch);
      for (int x = 0; x < s->w; ++x) {
        if ((row[x] >> 24) != 0xFF) {
          opaque = false;
          break;
        }
      }
    }
    SDL_UnlockSurface(s);
    return opaque;
  }

  // The cached image (decoded on first use; a failure is remembered and logged once).
  ImageEntry* Image(const std::string& path) {
    auto [it, inserted] = images.try_emplace(path);
    if (inserted) {
      if (SDL_Surface* s = Decode(path)) {
        it->second.w = s->w;
        it->second.h = s->h;
        it->second.opaque = IsOpaque(s);
        it->second.tex = TextureFromSurface(s);
        SDL_FreeSurface(s);
      }
    }
    return it->second.tex ? &it->second : nullptr;
  }

  // The greyscale copy of an image, made once; the image itself when that fails.
  SDL_Texture* Gray(const std::string& path, ImageEntry& e) {
    if (!e.grayTried) {
      e.grayTried = true;
      if (SDL_Surface* s = Decode(path)) {
        if (SDL_LockSurface(s) == 0) {
          for (int y = 0; y < s->h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) +
                                                    static_cast<ptrdiff_t>(y) * s->pitch);
            for (int x = 0; x < s->w; ++x) {
              const uint32_t p = row[x];
              const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
              const uint32_t l = (r * 77 + g * 150 + b * 29) >> 8;
              row[x] = (p & 0xFF000000u) | (l << 16) | (l << 8) | l;
            }
          }
          SDL_UnlockSurface(s);
          e.gray = TextureFromSurface(s);
        }
        SDL_FreeSurface(s);
      }
    }
    return e.gray ? e.gray : e.tex;
  }

  void DrawNineSlice(SDL_Texture* tex, const ImageEntry& e, const engine::ImageDraw& d) {
    const float sx0 = d.source.MinX(), sy0 = d.source.MinY();
    const float sw = d.source.size.width, sh = d.source.size.height;
    const float capL = std::max(0.0f, d.capLeft), capR = std::max(0.0f, d.capRight);
    const float capT = std::max(0.0f, d.capTop), capB = std::max(0.0f, d.capBottom);
    // Source columns left to right and rows top to bottom, in image pixels.
    const std::array<float, 4> srcX = {sx0, sx0 + capL, std::max(sx0 + capL, sx0 + sw - capR),
                                       sx0 + sw};
    const std::array<float, 4> srcY = {sy0, sy0 + capT, std::max(sy0 + capT, sy0 + sh - capB),
                                       sy0 + sh};
    // On screen a flipped image shows its right cap on the left (and its bottom cap on top).
    float left = d.flipX ? capR : capL, right = d.flipX ? capL : capR;
    float top = d.flipY ? capB : capT, bottom = d.flipY ? capT : capB;
    // Caps larger than the quad shrink together.
    if (left + right > d.size.width && left + right > 0) {
      const float k = d.size.width / (left + right);
      left *= k;
      right *= k;
    }
    if (top + bottom > d.size.height && top + bottom > 0) {
      const float k = d.size.height / (top + bottom);
      top *= k;
      bottom *= k;
    }
    // Quad columns left to right and rows top to bottom, in node space.
    const std::array<float, 3> colX = {0, left, d.size.width - right};
    const std::array<float, 3> colW = {left, d.size.width - left - right, right};
    const std::array<float, 3> rowY = {d.size.height - top, bottom, 0};
    const std::array<float, 3> rowH = {top, d.size.height - top - bottom, bottom};
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) {
        if (!(colW[col] > 0) || !(rowH[row] > 0)) continue;
        const int sc = d.flipX ? 2 - col : col, sr = d.flipY ? 2 - row : row;
        const SDL_Rect src = SourceRect(srcX[sc], srcY[sr], srcX[sc + 1], srcY[sr + 1], e.w, e.h);
        Quad q;
        if (Place(d.world, d.offset + Vec2(colX[col], rowY[row]), Size(colW[col], rowH[row]), q))
          Copy(tex, e.w, e.h, src, q, d.flipX, d.flipY, d.color, d.opacity);
      }
    }
  }

  void ApplyClip() {
    clippedOut = false;
    if (clips.empty() || !clips.back().active) {
      SDL_RenderSetClipRect(renderer, nullptr);
      return;
    }
    const SDL_Rect& r = clips.back().rect;
    if (r.w <= 0 || r.h <= 0) {
      clippedOut = true;
      return;
    }
    SDL_RenderSetClipRect(renderer, &r);
  }

  // ---- system-font text ----

  TTF_Font* Font(int px, int outlinePx) {
    if (fontFailed) return nullptr;
    const auto key = std::make_pair(px, outlinePx);
    if (auto it = fonts.find(key); it != fonts.end()) return it->second;
    if (fontFile.empty()) {
      Log("render: no system font found; text is drawn as boxes");
      fontFailed = true;
      return nullptr;
    }
    if (!ttfInited) {
      if (TTF_Init() != 0) {
        Log("render: cannot start SDL_ttf: %s; text is drawn as boxes", TTF_GetError());
        fontFailed = true;
        return nullptr;
      }
      ttfInited = true;
    }
    if (ptPerPixel == 0) {
      constexpr int kProbe = 100;
      TTF_Font* probe = TTF_OpenFont(fontFile.c_str(), kProbe);
      if (!probe) {
        Log("render: cannot open font '%s': %s; text is drawn as boxes", fontFile.c_str(),
            TTF_GetError());
        fontFailed = true;
        return nullptr;
      }
      const int h = TTF_FontHeight(probe);
      ptPerPixel = h > 0 ? static_cast<float>(kProbe) / static_cast<float>(h) : 1.0f;
      TTF_CloseFont(probe);
    }
    const int pt = std::max(1, static_cast<int>(std::lround(static_cast<float>(px) * ptPerPixel)));
    TTF_Font* f = TTF_OpenFont(fontFile.c_str(), pt);
    if (!f) {
      Log("render: cannot open font '%s' at %d pt: %s", fontFile.c_str(), pt, TTF_GetError());
      fontFailed = true;
      return nullptr;
    }
    if (outlinePx > 0) TTF_SetFontOutline(f, outlinePx);
    fonts.emplace(key, f);
    return f;
  }

  // The texture of one line of text set at `px` pixels with an outline of `outlinePx`, stretched
  // once to `boxW` x `boxH` pixels (its box on the target), cached by its text, sizes and colours;
  // null when no font can set it (`noFont` tells the caller to draw the placeholder box).
  TextEntry* Line(const std::string& line, int px, int outlinePx, int boxW, int boxH, Color3B color,
                  Color3B outlineColor, bool& noFont) {
    noFont = false;
    std::string key;
    key.reserve(line.size() + 48);
    key += std::to_string(px);
    key += ',';
    key += std::to_string(boxW);
    key += 'x';
    key += std::to_string(boxH);
    key += ',';
    key += std::to_string(outlinePx);
    key += ',';
    key += std::to_string((color.r << 16) | (color.g << 8) | color.b);
    if (outlinePx > 0) {
      key += ',';
      key += std::to_string((outlineColor.r << 16) | (outlineColor.g << 8) | outlineColor.b);
    }
    key += '|';
    key += line;
    if (auto it = texts.find(key); it != texts.end()) {
      it->second.lastUsed = frame;
      return &it->second;
    }
    TTF_Font* fill = Font(px, 0);
    if (!fill) {
      noFont = true;
      return nullptr;
    }
    TextEntry entry;
    entry.lastUsed = frame;
    SDL_Surface* s =
        TTF_RenderUTF8_Blended(fill, line.c_str(), SDL_Color{color.r, color.g, color.b, 255});
    if (!s) {
      Log("render: cannot set text '%s': %s", line.c_str(), TTF_GetError());
    } else {
      if (outlinePx > 0) {
        if (TTF_Font* outlined = Font(px, outlinePx)) {
          SDL_Color oc{outlineColor.r, outlineColor.g, outlineColor.b, 255};
          if (SDL_Surface* os = TTF_RenderUTF8_Blended(outlined, line.c_str(), oc)) {
            SDL_Rect at{(os->w - s->w) / 2, (os->h - s->h) / 2, s->w, s->h};
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(s, nullptr, os, &at);
            SDL_FreeSurface(s);
            s = os;
          }
        }
      }
      // Stretched to its box here, once, the line is copied pixel for pixel every frame.
      if ((s->w != boxW || s->h != boxH) && boxW > 0 && boxH > 0) {
        if (SDL_Surface* fit =
                SDL_CreateRGBSurfaceWithFormat(0, boxW, boxH, 32, s->format->format)) {
          if (SDL_SoftStretchLinear(s, nullptr, fit, nullptr) == 0) {
            SDL_FreeSurface(s);
            s = fit;
          } else {
            SDL_FreeSurface(fit);
          }
        }
      }
      entry.tex = TextureFromSurface(s);
      // Where the line is still scaled (a renderer that could not take the stretched copy),
      // smooth scaling keeps it readable.
      if (entry.tex) SDL_SetTextureScaleMode(entry.tex, SDL_ScaleModeLinear);
      SDL_FreeSurface(s);
    }
    return &texts.emplace(std::move(key), entry).first->second;
  }

  // How many output pixels one node-space unit is wide and tall under `world`.
  void PixelScale(const Transform& world, float& scaleX, float& scaleY) const {
    const float sx = std::hypot(world.a, world.b);
    const float det = world.a * world.d - world.b * world.c;
    float rsx = 1, rsy = 1;
    SDL_RenderGetScale(renderer, &rsx, &rsy);
    scaleX = sx * (rsx > 0 ? rsx : 1);
    scaleY = (sx > 0 ? std::fabs(det) / sx : 0) * (rsy > 0 ? rsy : 1);
  }

  void DrawSystemText(SdlCanvas& canvas, const engine::TextDraw& d) {
    if (!(d.fontSize > 0) || !Finite(d.fontSize)) return;
    const float o = Finite(d.outlineSize) ? std::max(0.0f, d.outlineSize) : 0.0f;
    const engine::TextLayout lay = engine::MeasureText(d.text, d.fontSize, d.wrapWidth, o);
    float scaleX = 0, scale = 0;
    PixelScale(d.world, scaleX, scale);
    if (!(scale > 0) || !Finite(scale) || !(scaleX > 0) || !Finite(scaleX)) return;
    const int px = std::clamp(static_cast<int>(std::lround(d.fontSize * scale)), 1, kMaxTextPixels);
    const int outlinePx =
        o > 0 ? std::clamp(static_cast<int>(std::lround(o * scale)), 1, kMaxTextPixels) : 0;

    const float fs = d.fontSize;
    const float inner = std::max(0.0f, d.box.width - 2 * o);
    const float blockH = static_cast<float>(lay.lines.size()) * fs + 2 * o;
    const float blockTop = d.vAlign == 1   ? (d.box.height + blockH) / 2
                           : d.vAlign == 2 ? blockH
                                           : d.box.height;
    const float hFrac = AlignFraction(d.hAlign);
    for (size_t i = 0; i < lay.lines.size(); ++i) {
      const std::string& line = lay.lines[i];
      const float lw = lay.lineWidths[i];
      if (line.empty() || !(lw > 0)) continue;
      const float x = o + (inner - lw) * hFrac;
      const float y = blockTop - o - static_cast<float>(i + 1) * fs;
      bool noFont = false;
      constexpr float kMaxLinePixels = 4096;
      const int boxW =
          static_cast<int>(std::lround(std::min((lw + 2 * o) * scaleX, kMaxLinePixels)));
      const int boxH =
          static_cast<int>(std::lround(std::min((fs + 2 * o) * scale, kMaxLinePixels)));
      TextEntry* t = Line(line, px, outlinePx, boxW, boxH, d.color, d.outlineColor, noFont);
      if (noFont) {
        canvas.DrawRect(d.world, Vec2(x, y), Size(lw, fs),
                        Color4B(d.color.r, d.color.g, d.color.b, d.opacity / 3));
        continue;
      }
      if (!t || !t->tex) continue;
      SDL_SetTextureBlendMode(t->tex, SDL_BLENDMODE_BLEND);
      int tw = 0, th = 0;
      SDL_QueryTexture(t->tex, nullptr, nullptr, &tw, &th);
      Quad q;
      if (Place(d.world, Vec2(x - o, y - o), Size(lw + 2 * o, fs + 2 * o), q))
        Copy(t->tex, tw, th, SDL_Rect{0, 0, tw, th}, q, false, false, Color3B::White(), d.opacity);
    }
  }

  // ---- bitmap-font text ----

  engine::BmFontPtr BmFont(const std::string& path) {
    auto it = bmFonts.find(path);
    if (it == bmFonts.end()) it = bmFonts.emplace(path, engine::LabelBMFont::LoadFont(path)).first;
    return it->second;
  }

  void DrawBitmapText(const engine::TextDraw& d) {
    engine::BmFontPtr font = BmFont(d.font);
    if (!font) return;
    const size_t slash = d.font.find_last_of('/');
    const std::string dir =
        slash == std::string::npos ? std::string() : d.font.substr(0, slash + 1);
    const auto lines = SplitLines(d.text);
    const float lh = static_cast<float>(font->lineHeight);
    const float blockH = static_cast<float>(lines.size()) * lh;
    const float blockTop = d.vAlign == 1   ? (d.box.height + blockH) / 2
                           : d.vAlign == 2 ? blockH
                                           : d.box.height;
    const float hFrac = AlignFraction(d.hAlign);
    for (size_t i = 0; i < lines.size(); ++i) {
      const float top = blockTop - static_cast<float>(i) * lh;
      float pen = (d.box.width - BmLineWidth(*font, lines[i])) * hFrac;
      char32_t prev = 0;
      bool hasPrev = false;
      for (char32_t cp : lines[i]) {
        const engine::BmChar* ch = font->Find(cp);
        if (!ch) {
          hasPrev = false;
          continue;
        }
        if (hasPrev) pen += static_cast<float>(font->Kerning(prev, cp));
        prev = cp;
        hasPrev = true;
        const float gx = pen + static_cast<float>(ch->xoffset);
        pen += static_cast<float>(ch->xadvance);
        if (ch->w <= 0 || ch->h <= 0) continue;
        if (ch->page < 0 || static_cast<size_t>(ch->page) >= font->pages.size()) continue;
        const std::string& page = font->pages[static_cast<size_t>(ch->page)];
        ImageEntry* e = Image(!page.empty() && page.front() == '/' ? page : dir + page);
        if (!e) continue;
        SDL_SetTextureBlendMode(e->tex, SDL_BLENDMODE_BLEND);
        const float gy = top - static_cast<float>(ch->yoffset) - static_cast<float>(ch->h);
        Quad q;
        if (Place(d.world, Vec2(gx, gy), Size(static_cast<float>(ch->w), static_cast<float>(ch->h)),
                  q))
          Copy(e->tex, e->w, e->h,
               SourceRect(static_cast<float>(ch->x), static_cast<float>(ch->y),
                          static_cast<float>(ch->x + ch->w), static_cast<float>(ch->y + ch->h),
                          e->w, e->h),
               q, false, false, d.color, d.opacity);
      }
    }
  }
};

SdlCanvas::SdlCanvas(SDL_Renderer* renderer, int width, int height)
    : impl_(std::make_unique<Impl>()) {
  impl_->renderer = renderer;
  impl_->width = width > 0 ? width : kDesignWidth;
  impl_->height = height > 0 ? height : kDesignHeight;
  impl_->fontFile = FindSystemFont();
}

SdlCanvas::~SdlCanvas() = default;

void SdlCanvas::BeginFrame(Color4B clear) {
  Impl& m = *impl_;
  ++m.frame;
  m.clips.clear();
  m.ApplyClip();
  SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(m.renderer, clear.r, clear.g, clear.b, clear.a);
  SDL_RenderClear(m.renderer);
  if (m.frame % 60 == 0) {
    for (auto it = m.texts.begin(); it != m.texts.end();) {
      if (m.frame - it->second.lastUsed > kTextIdleFrames) {
        if (it->second.tex) SDL_DestroyTexture(it->second.tex);
        it = m.texts.erase(it);
      } else {
        ++it;
      }
    }
  }
}

void SdlCanvas::DrawImage(const engine::ImageDraw& d) {
  Impl& m = *impl_;
  if (m.clippedOut || d.opacity == 0) return;
  Impl::ImageEntry* e = m.Image(d.path);
  if (!e) return;
  SDL_Texture* tex = d.gray ? m.Gray(d.path, *e) : e->tex;
  // An opaque image drawn plainly covers what is below: copying is the same and much cheaper.
  if (e->opaque && d.opacity == 255 && d.blend == BlendFunc::Normal()) {
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
  } else {
    m.SetBlend(tex, d.blend);
  }
  if (d.capLeft > 0 || d.capTop > 0 || d.capRight > 0 || d.capBottom > 0) {
    m.DrawNineSlice(tex, *e, d);
    return;
  }
  Quad q;
  if (!m.Place(d.world, d.offset, d.size, q)) return;
  m.Copy(tex, e->w, e->h,
         SourceRect(d.source.MinX(), d.source.MinY(), d.source.MaxX(), d.source.MaxY(), e->w, e->h),
         q, d.flipX, d.flipY, d.color, d.opacity);
}

void SdlCanvas::DrawRect(const Transform& world, Vec2 offset, Size size, Color4B color) {
  Impl& m = *impl_;
  if (m.clippedOut || color.a == 0 || !(size.width > 0) || !(size.height > 0)) return;
  SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(m.renderer, color.r, color.g, color.b, color.a);
  const Vec2 corners[4] = {offset, offset + Vec2(size.width, 0),
                           offset + Vec2(size.width, size.height), offset + Vec2(0, size.height)};
  if (world.b == 0 && world.c == 0) {
    const SDL_FPoint p0 = m.ToTarget(world.Apply(corners[0]));
    const SDL_FPoint p1 = m.ToTarget(world.Apply(corners[2]));
    SDL_FRect r{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x),
                std::fabs(p1.y - p0.y)};
    if (Finite(r.x) && Finite(r.y) && Finite(r.w) && Finite(r.h))
      SDL_RenderFillRectF(m.renderer, &r);
    return;
  }
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    v[i].position = m.ToTarget(world.Apply(corners[i]));
    if (!Finite(v[i].position.x) || !Finite(v[i].position.y)) return;
    v[i].color = SDL_Color{color.r, color.g, color.b, color.a};
    v[i].tex_coord = SDL_FPoint{0, 0};
  }
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(m.renderer, nullptr, v, 4, indices, 6);
}

void SdlCanvas::DrawText(const engine::TextDraw& d) {
  Impl& m = *impl_;
  if (m.clippedOut || d.opacity == 0 || d.text.empty()) return;
  if (d.bitmapFont) {
    m.DrawBitmapText(d);
  } else {
    m.DrawSystemText(*this, d);
  }
}

void SdlCanvas::PushClipRect(const Rect& worldRect, bool inverted) {
  Impl& m = *impl_;
  Impl::Clip clip = m.clips.empty() ? Impl::Clip{} : m.clips.back();
  if (inverted) {
    if (!m.invertedLogged) {
      Log("render: inverted clipping is drawn unclipped");
      m.invertedLogged = true;
    }
  } else {
    const SDL_FPoint a = m.ToTarget(Vec2(worldRect.MinX(), worldRect.MaxY()));
    const SDL_FPoint b = m.ToTarget(Vec2(worldRect.MaxX(), worldRect.MinY()));
    SDL_Rect r{0, 0, 0, 0};
    if (Finite(a.x) && Finite(a.y) && Finite(b.x) && Finite(b.y) && b.x > a.x && b.y > a.y) {
      const float lim = 1e6f;
      const int x0 = static_cast<int>(std::lround(std::clamp(a.x, -lim, lim)));
      const int y0 = static_cast<int>(std::lround(std::clamp(a.y, -lim, lim)));
      const int x1 = static_cast<int>(std::lround(std::clamp(b.x, -lim, lim)));
      const int y1 = static_cast<int>(std::lround(std::clamp(b.y, -lim, lim)));
      r = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    }
    if (clip.active) {
      SDL_Rect both{0, 0, 0, 0};
      if (!SDL_IntersectRect(&clip.rect, &r, &both)) both = SDL_Rect{0, 0, 0, 0};
      r = both;
    }
    clip.active = true;
    clip.rect = r;
  }
  m.clips.push_back(clip);
  m.ApplyClip();
}

void SdlCanvas::PopClip() {
  Impl& m = *impl_;
  if (m.clips.empty()) {
    Log("render: clip popped without a push");
    return;
  }
  m.clips.pop_back();
  m.ApplyClip();
}

void SdlCanvas::SetFontFile(const std::string& path) {
  impl_->FreeFonts();
  for (auto& [key, e] : impl_->texts)
    if (e.tex) SDL_DestroyTexture(e.tex);
  impl_->texts.clear();
  impl_->fontFile = path;
  impl_->fontFailed = false;
}

const std::string& SdlCanvas::GetFontFile() const { return impl_->fontFile; }

void SdlCanvas::PurgeCaches() {
  impl_->FreeTextures();
  impl_->FreeFonts();
  impl_->bmFonts.clear();
  impl_->customBlendWorks.clear();
}

size_t SdlCanvas::CachedImageCount() const { return impl_->images.size(); }
size_t SdlCanvas::CachedTextCount() const { return impl_->texts.size(); }

}  // namespace render
