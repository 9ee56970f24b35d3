// Drawing pictures and bitmap fonts. Shapes are filled with 4x4 samples per pixel in integer
// arithmetic, so the same picture always gives the same pixels; labels and glyphs come from
// SDL_ttf on software surfaces.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/Log.h"
#include "engine/Utf8.h"
#include "placeholders/Placeholders.h"

namespace placeholders {
namespace {

// Shape geometry is in eighths of a pixel; the 4x4 samples of pixel x sit at 8x + 1, 3, 5, 7.
constexpr int kUnit = 8;
// Tied to kUnit: samples are 2 units apart, so kSamples * 2 must equal kUnit for them to cover the
// pixel evenly.
constexpr int kSamples = 4;

struct Pt {
  int64_t x, y;
};

// One shape scaled to a picture, asked whether a sample lies inside it after moving its
// outline inwards by `inset` units.
class ShapeGeometry {
 public:
  // Widened to 64 bits before multiplying, because the tests below multiply several of these
  // lengths together.
  ShapeGeometry(Shape shape, int width, int height)
      : shape_(shape), w_(int64_t{width} * kUnit), h_(int64_t{height} * kUnit) {}

  // All three arguments are in units, not pixels. Whole-pixel edges are multiples of 8 and samples
  // are odd, so a sample never falls on a straight edge.
  bool Inside(int64_t x, int64_t y, int64_t inset) const {
    switch (shape_) {
      case Shape::Rect:
      case Shape::Tile:
        return x >= inset && x < w_ - inset && y >= inset && y < h_ - inset;
      case Shape::Round:
        // Corner radii follow the shorter side. For a 64x32 picture that side is 256 units, giving
        // 64 units (8 pixels) here, 4 pixels for a frame and 16 for a bar, whose ends become half
        // circles.
        return InRoundRect(x, y, inset, std::min(w_, h_) / 4);
      case Shape::Frame:
        return InRoundRect(x, y, inset, std::min(w_, h_) / 8);
      case Shape::Bar:
        return InRoundRect(x, y, inset, std::min(w_, h_) / 2);
      case Shape::Circle:
        return InEllipse(x, y, inset);
      case Shape::Star:
        return InStar(x, y, inset);
    }
    return false;
  }

 private:
  bool InRoundRect(int64_t x, int64_t y, int64_t inset, int64_t radius) const {
    if (x < inset || x >= w_ - inset || y < inset || y >= h_ - inset) return false;
    // The radius shrinks by the inset, which keeps the corner centres in place and the border
    // equally thick round the bend. Once the inset reaches the radius, the corners are square.
    const int64_t r = std::max<int64_t>(radius - inset, 0);
    // (cx, cy) is the nearest point of the rectangle spanned by the corner centres; the sample is
    // inside when it lies within r of it. The max() keeps the upper bound from dropping below the
    // lower one, which std::clamp requires.
    const int64_t cx = std::clamp(x, inset + r, std::max(inset + r, w_ - inset - r));
    const int64_t cy = std::clamp(y, inset + r, std::max(inset + r, h_ - inset - r));
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
  }

  bool InEllipse(int64_t x, int64_t y, int64_t inset) const {
    const int64_t rx = w_ / 2 - inset, ry = h_ / 2 - inset;
    // An inset that uses up the ellipse leaves no inside, so a border that thick covers the whole
    // shape.
    if (rx <= 0 || ry <= 0) return false;
    const int64_t dx = x - w_ / 2, dy = y - h_ / 2;
    // The ellipse equation multiplied out to avoid division. At 1024x1024 pixels both radii are
    // 4096 units and the right side is 2^48, well within 64 bits.
    return dx * dx * ry * ry + dy * dy * rx * rx <= rx * rx * ry * ry;
  }

  // A five-pointed star, point up, centred; an inset scales it down about its centre (the
  // points are sharp, so they move in about three times as far as the sides).
  bool InStar(int64_t x, int64_t y, int64_t inset) const {
    // The corners are worked out once per inset and kept, since DrawShape asks about the same few
    // insets for every sample.
    auto it = stars_.find(inset);
    if (it == stars_.end()) it = stars_.emplace(inset, StarPoints(inset)).first;
    const std::array<Pt, 10>& p = it->second;
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
      // Even-odd test: each edge crossed to the right of the sample flips the answer. Comparing
      // with > at both ends counts a corner shared by two edges once and skips level edges, which
      // also rules out a zero height difference below.
      if ((p[i].y > y) == (p[j].y > y)) continue;
      const int64_t lhs = (x - p[i].x) * (p[j].y - p[i].y);
      const int64_t rhs = (y - p[i].y) * (p[j].x - p[i].x);
      // Asks whether the sample is left of the edge without dividing. Multiplying by a negative
      // height difference turns the inequality round, hence the two cases.
      if (p[j].y > p[i].y ? lhs < rhs : lhs > rhs) in = !in;
    }
    return in;
  }

  std::array<Pt, 10> StarPoints(int64_t inset) const {
    // For a 64x64 picture the outer radius is 256 units; a 4-pixel border is an inset of 32, which
    // brings it to 160. At 0 all the corners coincide and nothing is inside.
    const double outer = std::max(0.0, static_cast<double>(std::min(w_, h_)) / 2.0 - 3.0 * inset);
    const double inner = outer * 0.45;
    // Centred a little low so the star's bounding box sits in the middle.
    const double cx = static_cast<double>(w_) / 2.0;
    // With y growing downwards, the top point is 1 radius above the centre and the lower points
    // are 0.809 below it, so the middle of the box is about 0.095 radius too high.
    const double cy = static_cast<double>(h_) / 2.0 + outer * 0.095;
    std::array<Pt, 10> p{};
    for (int i = 0; i < 10; ++i) {
      const double r = i % 2 == 0 ? outer : inner;
      // Corner 0 points straight up and the others follow every 36 degrees, points on even numbers
      // and notches on odd ones.
      const double a = (-90.0 + 36.0 * i) * 3.14159265358979323846 / 180.0;
      p[i] = {std::llround(cx + r * std::cos(a)), std::llround(cy + r * std::sin(a))};
    }
    return p;
  }

  Shape shape_;
  int64_t w_, h_;
  // Filled from const methods, hence mutable. Keyed by inset; the size and shape never change
  // after construction.
  mutable std::map<int64_t, std::array<Pt, 10>> stars_;
};

Rgba Darker(Rgba c) {
  return {static_cast<uint8_t>(c.r * 3 / 5), static_cast<uint8_t>(c.g * 3 / 5),
          static_cast<uint8_t>(c.b * 3 / 5), c.a};
}

// Picks dark or white text by the weighted brightness of the fill. Yellow (255, 255, 0) gives 225
// and gets dark text; pure green gives 149, just under the limit, and gets white.
Rgba ReadableOn(Rgba c) {
  const int luma = (299 * c.r + 587 * c.g + 114 * c.b) / 1000;
  return luma >= 150 ? Rgba{32, 32, 32, 255} : Rgba{255, 255, 255, 255};
}

// Does no range check: the caller must keep (x, y) inside the image. Blend checks for itself.
void Put(Image& image, int x, int y, Rgba c) {
  uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

// `src` over the pixel at (x, y), both with straight alpha.
void Blend(Image& image, int x, int y, Rgba src) {
  // Skipping a source alpha of 0 also keeps the divisor in mix() above zero.
  if (x < 0 || y < 0 || x >= image.width || y >= image.height || src.a == 0) return;
  const Rgba dst = image.At(x, y);
  const uint32_t sa = src.a, da = dst.a;
  // A source alpha of 128 over an opaque pixel gives 128 * 255 + 255 * 127 = 65025, which is 255 *
  // 255, so the result stays opaque.
  const uint32_t a = sa * 255 + da * (255 - sa);  // alpha times 255
  auto mix = [&](uint32_t s, uint32_t d) {
    return static_cast<uint8_t>((s * sa * 255 + d * da * (255 - sa) + a / 2) / a);
  };
  Put(image, x, y,
      {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b),
       static_cast<uint8_t>((a + 127) / 255)});
}

// Starts fully transparent; the drawing code relies on this wherever it leaves pixels out.
Image NewImage(int w, int h) {
  Image image;
  image.width = w;
  image.height = h;
  image.pixels.assign(static_cast<size_t>(w) * h * 4, 0);
  return image;
}

// Draws the shape of `p` (fill, border, frame opening) into a fresh image.
Image DrawShape(const Picture& p) {
  Image image = NewImage(p.width, p.height);
  const ShapeGeometry shape(p.shape, p.width, p.height);
  const int minSide = std::min(p.width, p.height);
  std::optional<Rgba> border = p.border;
  // One sixteenth of the shorter side, from 1 to 8 pixels: 64 gives 4, and 128 or more gives 8.
  int borderPx = std::clamp(minSide / 16, 1, 8);
  // A tile is given a border even when the picture asks for none, and its thickness has no upper
  // limit.
  if (p.shape == Shape::Tile) {
    if (!border) border = Darker(p.colour);
    borderPx = std::max(1, minSide / 20);
  }
  const int64_t borderIn = int64_t{borderPx} * kUnit;
  // The frame's opening starts inside the border. A 64-pixel side with a border gives 10 + 4 = 14
  // pixels, or 112 units.
  const int64_t frameIn = int64_t{std::max(2, minSide / 6)} * kUnit + (border ? borderIn : 0);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      uint32_t sr = 0, sg = 0, sb = 0, sa = 0;  // premultiplied sums over the samples
      for (int j = 0; j < kSamples; ++j) {
        for (int i = 0; i < kSamples; ++i) {
          const int64_t sx = int64_t{x} * kUnit + 2 * i + 1;
          const int64_t sy = int64_t{y} * kUnit + 2 * j + 1;
          if (!shape.Inside(sx, sy, 0)) continue;
          Rgba c = p.colour;
          if (border && !shape.Inside(sx, sy, borderIn))
            c = *border;
          else if (p.shape == Shape::Frame && shape.Inside(sx, sy, frameIn))
            continue;
          // Weighting by alpha lets each sample count for as much as it shows when border and fill
          // differ in opacity.
          sr += uint32_t{c.r} * c.a;
          sg += uint32_t{c.g} * c.a;
          sb += uint32_t{c.b} * c.a;
          sa += c.a;
        }
      }
      // No sample hit the shape: the pixel stays transparent, and the divisions by sa are avoided.
      if (sa == 0) continue;
      constexpr uint32_t n = kSamples * kSamples;
      // The colour is averaged over the covered samples, but alpha over all 16. With 8 opaque
      // samples sa is 2040, so alpha is (2040 + 8) / 16 = 128 and the colour is not darkened at
      // the edge.
      Put(image, x, y,
          {static_cast<uint8_t>((sr + sa / 2) / sa), static_cast<uint8_t>((sg + sa / 2) / sa),
           static_cast<uint8_t>((sb + sa / 2) / sa), static_cast<uint8_t>((sa + n / 2) / n)});
    }
  }
  return image;
}

// The pixels of an SDL surface as an Image (any pixel format).
std::optional<Image> FromSurface(SDL_Surface* surface) {
  // A null surface passes through as nullopt. The surface still belongs to the caller; only the
  // converted copy is freed here.
  if (!surface) return std::nullopt;
  // RGBA32 means the bytes lie in the order R, G, B, A on any machine, which is the layout of
  // Image.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) return std::nullopt;
  Image image = NewImage(rgba->w, rgba->h);
  if (SDL_LockSurface(rgba) == 0) {
    // Copied row by row because the pitch of a surface may be larger than its width times 4.
    for (int y = 0; y < rgba->h; ++y)
      std::copy_n(static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                  static_cast<size_t>(rgba->w) * 4,
                  image.pixels.begin() + static_cast<ptrdiff_t>(y) * rgba->w * 4);
    SDL_UnlockSurface(rgba);
  }
  SDL_FreeSurface(rgba);
  return image;
}

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

// The smallest box around the pixels with any alpha; empty for a blank image.
Box InkBox(const Image& image) {
  // The limits start inside out, so the first inked pixel sets all four; x1 still at -1 means
  // there was none.
  int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.pixels[(static_cast<size_t>(y) * image.width + x) * 4 + 3] != 0) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  if (x1 < 0) return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Copies `src` (box `from`) to (x, y) of `dst`, replacing the pixels.
void CopyBox(const Image& src, Box from, Image& dst, int x, int y) {
  // The box must fit inside dst at (x, y), since Put does not check. Parts of the box outside src
  // would be copied as transparent pixels.
  for (int j = 0; j < from.h; ++j)
    for (int i = 0; i < from.w; ++i) Put(dst, x + i, y + j, src.At(from.x + i, from.y + j));
}

}  // namespace

Rgba Image::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Holds the SDL_ttf state and the opened fonts. The two flags are separate because SDL_ttf may
// start while the font file cannot be opened; it must then still be shut down.
struct Generator::Impl {
  std::string fontPath;
  bool ttf = false;
  bool fontOk = false;
  // Open fonts by size, owned here and closed by the destructor. A null entry records a size that
  // failed to open.
  std::map<int, TTF_Font*> fonts;

  TTF_Font* Font(int size) {
    if (!fontOk) return nullptr;
    auto it = fonts.find(size);
    if (it != fonts.end()) return it->second;
    TTF_Font* font = TTF_OpenFontIndex(fontPath.c_str(), size, 0);
    if (font) TTF_SetFontHinting(font, TTF_HINTING_NORMAL);
    // A failure is stored too, so that size is not tried again.
    fonts[size] = font;
    return font;
  }

  // Text is rendered opaque and its alpha scaled afterwards: coverage 200 with a colour alpha of
  // 128 becomes (200 * 128 + 127) / 255 = 100.
  std::optional<Image> Render(TTF_Font* font, const std::string& text, Rgba colour) {
    SDL_Surface* s =
        TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{colour.r, colour.g, colour.b, 255});
    if (!s) {
      engine::Log("cannot draw the text '%s': %s", text.c_str(), TTF_GetError());
      return std::nullopt;
    }
    std::optional<Image> image = FromSurface(s);
    SDL_FreeSurface(s);
    if (image && colour.a != 255)
      for (size_t i = 3; i < image->pixels.size(); i += 4)
        image->pixels[i] = static_cast<uint8_t>((image->pixels[i] * colour.a + 127) / 255);
    return image;
  }

  // Draws `label` centred on `image`, as large as fits inside its margins.
  void DrawLabel(Image& image, const std::string& label, Rgba colour) {
    if (label.empty() || !fontOk) return;
    const int maxW = std::max(1, image.width * 86 / 100);
    const int maxH = std::max(1, image.height * 86 / 100);
    // The first guess is 55% of the image height, from 6 to 72; the loop below only shrinks it.
    int size = std::clamp(image.height * 55 / 100, 6, 72);
    TTF_Font* font = nullptr;
    for (int tries = 0; tries < 16; ++tries) {
      font = Font(size);
      if (!font) return;
      int tw = 0, th = 0;
      if (TTF_SizeUTF8(font, label.c_str(), &tw, &th) != 0) return;
      // At size 6 the label is accepted even if it is too large, and Blend drops what falls
      // outside the image.
      if ((tw <= maxW && th <= maxH) || size <= 6) break;
      // Shrinks in proportion to the overflow. In a 100x40 image maxW is 86; at size 22 a label
      // 120 wide leads to 22 * 86 / 120 = 15. The size - 1 below makes every retry smaller even
      // when rounding would not.
      const int byW = tw > maxW ? size * maxW / tw : size;
      const int byH = th > maxH ? size * maxH / th : size;
      size = std::max(6, std::min({byW, byH, size - 1}));
    }
    std::optional<Image> text = Render(font, label, colour);
    if (!text) return;
    const int ox = (image.width - text->width) / 2, oy = (image.height - text->height) / 2;
    for (int y = 0; y < text->height; ++y)
      for (int x = 0; x < text->width; ++x) Blend(image, ox + x, oy + y, text->At(x, y));
  }

  std::vector<GeneratedFile> MakeFont(const std::string& path, const FontEntry& entry);
};

// A failed start is logged, not fatal: shapes can still be drawn. The font is opened once at size
// 16 just to learn whether it can be used; Font opens the sizes needed later.
Generator::Generator(std::string fontPath) : impl_(new Impl) {
  impl_->fontPath = std::move(fontPath);
  impl_->ttf = TTF_Init() == 0;
  if (!impl_->ttf) {
    engine::Log("SDL_ttf does not start (%s): labels are drawn as nothing", TTF_GetError());
    return;
  }
  TTF_Font* probe = TTF_OpenFontIndex(impl_->fontPath.c_str(), 16, 0);
  if (!probe) {
    engine::Log("font %s cannot be opened (%s): labels are drawn as nothing, font glyphs as boxes",
                impl_->fontPath.c_str(), TTF_GetError());
    return;
  }
  TTF_CloseFont(probe);
  impl_->fontOk = true;
}

Generator::~Generator() {
  // Fonts must be closed before TTF_Quit, which takes down the library they depend on.
  for (auto& [size, font] : impl_->fonts)
    if (font) TTF_CloseFont(font);
  if (impl_->ttf) TTF_Quit();
  delete impl_;
}

bool Generator::HasFont() const { return impl_->fontOk; }

Image Generator::Draw(const Picture& picture) {
  Image image = DrawShape(picture);
  impl_->DrawLabel(image, picture.label, picture.labelColour.value_or(ReadableOn(picture.colour)));
  return image;
}

// Works in four steps: measure and render each glyph, find a page size while placing them, copy
// them onto the page, then write the description text. The path must end in a four-character
// extension, which is swapped for ".png" to name the page.
std::vector<GeneratedFile> Generator::Impl::MakeFont(const std::string& path,
                                                     const FontEntry& entry) {
  struct Glyph {
    char32_t cp;
    Image ink;  // the glyph's inked pixels only
    int xoffset = 0, yoffset = 0, xadvance = 0;
    int x = 0, y = 0;  // place on the page
  };
  TTF_Font* font = Font(entry.size);
  // Without a font the measures come from the size: 20 gives a line height of 20, a base of 16,
  // boxes of 10x15 starting 1 pixel down, and an advance of 12.
  const int lineHeight = font ? TTF_FontHeight(font) : entry.size;
  const int base = font ? TTF_FontAscent(font) : entry.size * 4 / 5;
  std::vector<Glyph> glyphs;
  for (char32_t cp : entry.chars) {
    Glyph g{cp, {}, 0, 0, 0, 0, 0};
    if (!font) {
      // Without a font each glyph is a plain box half as wide as it is high.
      g.xadvance = entry.size / 2 + 2;
      // A space has no ink but keeps its advance, so words stay apart.
      if (cp != ' ') {
        g.ink = NewImage(entry.size / 2, entry.size * 3 / 4);
        for (int y = 0; y < g.ink.height; ++y)
          for (int x = 0; x < g.ink.width; ++x) Put(g.ink, x, y, entry.colour);
        g.xoffset = 1;
        g.yoffset = base - g.ink.height;
      }
      glyphs.push_back(std::move(g));
      continue;
    }
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (!TTF_GlyphIsProvided32(font, cp) ||
        TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) {
      engine::Log("%s: the font has no glyph for U+%04X, left out", path.c_str(),
                  static_cast<unsigned>(cp));
      continue;
    }
    g.xadvance = advance;
    if (std::optional<Image> line = Render(font, engine::EncodeUtf8(cp), entry.colour)) {
      // Trimming to the ink saves page space. A glyph without ink gets a 0x0 box and is kept for
      // its advance.
      const Box box = InkBox(*line);
      g.ink = NewImage(box.w, box.h);
      CopyBox(*line, box, g.ink, 0, 0);
      // The line image starts at the pen, or further left for a glyph reaching left of it.
      g.xoffset = box.x + std::min(0, minx);
      // The line image begins at the top of the line, so the first inked row is the offset from
      // there.
      g.yoffset = box.y;
    }
    glyphs.push_back(std::move(g));
  }
  // Rows of glyphs, 1 pixel apart, on the narrowest power-of-two page no taller than it is wide.
  constexpr int kGap = 1;
  int pageW = 32, pageH = 0;
  for (;; pageW *= 2) {
    // Every page width lays out all glyphs afresh and overwrites their places, so the places of
    // the last pass are the ones used.
    int x = kGap, y = kGap, rowH = 0;
    bool fits = true;
    for (Glyph& g : glyphs) {
      // A glyph needs a gap on both sides: one 31 wide takes 33 pixels and rules out a page of 32.
      // Wrapping to a new row alone would not reveal this.
      if (g.ink.width + 2 * kGap > pageW) fits = false;
      if (x + g.ink.width + kGap > pageW) {
        x = kGap;
        y += rowH + kGap;
        rowH = 0;
      }
      g.x = x;
      g.y = y;
      x += g.ink.width + kGap;
      rowH = std::max(rowH, g.ink.height);
    }
    pageH = y + rowH + kGap;
    // Widths double from 32 up to 4096, where the search stops whether or not the glyphs fit. The
    // height is just what the rows need, not a power of two.
    if ((fits && pageH <= pageW) || pageW >= 4096) break;
  }
  if (pageH > pageW) {
    engine::Log("%s: the glyphs do not fit on one %dx%d page, nothing made", path.c_str(), pageW,
                pageW);
    // Both paths are still returned, with no bytes in them.
    return {{path, {}}, {path.substr(0, path.size() - 4) + ".png", {}}};
  }
  Image page = NewImage(pageW, pageH);
  for (const Glyph& g : glyphs) CopyBox(g.ink, {0, 0, g.ink.width, g.ink.height}, page, g.x, g.y);

  const size_t slash = path.find_last_of('/');
  // The description names its page without the folder, as the two files lie side by side.
  const std::string pageFile = path.substr(slash == std::string::npos ? 0 : slash + 1);
  const std::string pageName = pageFile.substr(0, pageFile.size() - 4) + ".png";
  std::string text;
  char line[256];
  std::snprintf(line, sizeof line,
                "info face=\"%s\" size=%d bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 "
                "smooth=1 aa=1 padding=0,0,0,0 spacing=%d,%d\n",
                font ? "placeholder" : "placeholder-boxes", entry.size, kGap, kGap);
  text += line;
  std::snprintf(line, sizeof line,
                "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0\n", lineHeight,
                base, pageW, pageH);
  text += line;
  // Appended directly rather than through the fixed buffer, since the length of a file name is not
  // bounded here.
  text += "page id=0 file=\"" + pageName + "\"\n";
  text += "chars count=" + std::to_string(glyphs.size()) + "\n";
  for (const Glyph& g : glyphs) {
    // Glyphs without ink are written at 0,0, because their place on the page means nothing.
    std::snprintf(line, sizeof line,
                  "char id=%u x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d "
                  "page=0 chnl=15\n",
                  static_cast<unsigned>(g.cp), g.ink.width ? g.x : 0, g.ink.width ? g.y : 0,
                  g.ink.width, g.ink.height, g.xoffset, g.yoffset, g.xadvance);
    text += line;
  }
  std::vector<GeneratedFile> files(2);
  files[0].path = path;
  files[0].bytes.assign(text.begin(), text.end());
  files[1].path = path.substr(0, path.size() - 4) + ".png";
  files[1].bytes = EncodePng(page);
  return files;
}

// The kind of entry decides the result: one file for an image or an atlas, two for a font. Only
// the exact ending ".jpg" selects JPEG; other images are encoded as PNG.
std::vector<GeneratedFile> Generator::Generate(const Entry& entry) {
  if (const auto* image = std::get_if<ImageEntry>(&entry.item)) {
    const bool jpeg =
        entry.path.size() >= 4 && entry.path.compare(entry.path.size() - 4, 4, ".jpg") == 0;
    const Image picture = Draw(image->picture);
    return {{entry.path, jpeg ? EncodeJpg(picture) : EncodePng(picture)}};
  }
  if (const auto* atlas = std::get_if<AtlasEntry>(&entry.item)) {
    // Tiles lie in a single row in list order: three tiles 32 wide make a sheet of 96, with the
    // third at x = 64.
    Image sheet =
        NewImage(atlas->tileWidth * static_cast<int>(atlas->tiles.size()), atlas->tileHeight);
    for (size_t i = 0; i < atlas->tiles.size(); ++i) {
      const Image tile = Draw(atlas->tiles[i]);
      // A tile's picture must not be larger than the atlas's tile size, as CopyBox does not clip;
      // a smaller one leaves transparent space to its right and below.
      CopyBox(tile, {0, 0, tile.width, tile.height}, sheet, static_cast<int>(i) * atlas->tileWidth,
              0);
    }
    return {{entry.path, EncodePng(sheet)}};
  }
  return impl_->MakeFont(entry.path, std::get<FontEntry>(entry.item));
}

}  // namespace placeholders
