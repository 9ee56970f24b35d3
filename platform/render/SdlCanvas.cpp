#include "render/SdlCanvas.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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

// ---- drawing straight into a software target ----

// An image's pixels (ARGB8888, rows top to bottom) and, row by row, its runs of pixels that are
// not fully transparent, each opaque or not: transparent pixels are skipped, opaque runs of a
// plain draw are copied, only the rest is blended.
uint64_t NextSoftSerial() {
  static std::atomic<uint64_t> next{0};
  return ++next;
}

struct SoftImage {
  struct Run {
    uint32_t x, len;
    bool opaque;
  };
  // Tells this image from any other made before or after, even at the same address.
  const uint64_t serial = NextSoftSerial();
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  std::vector<uint32_t> rowStart;  // h + 1 offsets into runs
  std::vector<Run> runs;
  // Per row, the columns from its first pixel not fully transparent to just past its last
  // (0, 0 for a transparent row).
  std::vector<uint32_t> shownFrom, shownTo;

  void BuildRuns() {
    rowStart.assign(static_cast<size_t>(h) + 1, 0);
    runs.clear();
    for (int y = 0; y < h; ++y) {
      rowStart[static_cast<size_t>(y)] = static_cast<uint32_t>(runs.size());
      const uint32_t* row = px.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
      int x = 0;
      while (x < w) {
        const uint32_t a = row[x] >> 24;
        if (a == 0) {
          ++x;
          continue;
        }
        const bool opaque = a == 255;
        const int start = x;
        while (x < w && (row[x] >> 24) != 0 && ((row[x] >> 24) == 255) == opaque) ++x;
        runs.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(x - start), opaque});
      }
    }
    rowStart[static_cast<size_t>(h)] = static_cast<uint32_t>(runs.size());
    shownFrom.assign(static_cast<size_t>(h), 0);
    shownTo.assign(static_cast<size_t>(h), 0);
    for (size_t y = 0; y < static_cast<size_t>(h); ++y)
      if (rowStart[y] < rowStart[y + 1]) {
        shownFrom[y] = runs[rowStart[y]].x;
        shownTo[y] = runs[rowStart[y + 1] - 1].x + runs[rowStart[y + 1] - 1].len;
      }
  }

  size_t Bytes() const {
    return px.size() * 4 + runs.size() * sizeof(Run) + (rowStart.size() + 2 * shownFrom.size()) * 4;
  }

  // The pixels of an ARGB8888 surface (another format is converted); empty when it fails.
  static std::unique_ptr<SoftImage> FromSurface(SDL_Surface* s) {
    SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? s
                            : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return nullptr;
    auto img = std::make_unique<SoftImage>();
    img->w = argb->w;
    img->h = argb->h;
    img->px.resize(static_cast<size_t>(img->w) * static_cast<size_t>(img->h));
    if (SDL_LockSurface(argb) == 0) {
      for (int y = 0; y < img->h; ++y)
        std::memcpy(
            img->px.data() + static_cast<size_t>(y) * static_cast<size_t>(img->w),
            static_cast<const uint8_t*>(argb->pixels) + static_cast<ptrdiff_t>(y) * argb->pitch,
            static_cast<size_t>(img->w) * 4);
      SDL_UnlockSurface(argb);
    }
    if (argb != s) SDL_FreeSurface(argb);
    img->BuildRuns();
    return img;
  }
};

enum class SoftMode { Copy, Blend, Add };

// a * b / 255 rounded down, for bytes a and b: one table look-up.
struct MulTable {
  uint8_t v[256][256];
};
constexpr MulTable MakeMulTable() {
  MulTable t{};
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) t.v[a][b] = static_cast<uint8_t>(a * b / 255);
  return t;
}
constexpr MulTable kMul255 = MakeMulTable();

// One source pixel onto one target pixel, after tint and fade, the way SDL's blitters do it.
inline uint32_t ComposePixel(uint32_t s, uint32_t d, Color3B tint, bool tinted, uint32_t fade,
                             SoftMode mode) {
  const auto& m = kMul255.v;
  uint32_t sa = s >> 24, sr = (s >> 16) & 0xFF, sg = (s >> 8) & 0xFF, sb = s & 0xFF;
  if (tinted) {
    sr = m[sr][tint.r];
    sg = m[sg][tint.g];
    sb = m[sb][tint.b];
  }
  if (fade != 255) sa = m[sa][fade];
  if (mode == SoftMode::Copy) return sa << 24 | sr << 16 | sg << 8 | sb;
  if (sa == 0) return d;
  const uint32_t da = d >> 24, dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
  if (mode == SoftMode::Add) {
    return da << 24 | std::min(255u, dr + m[sr][sa]) << 16 | std::min(255u, dg + m[sg][sa]) << 8 |
           std::min(255u, db + m[sb][sa]);
  }
  if (sa == 255) return 0xFF000000u | sr << 16 | sg << 8 | sb;
  const uint32_t keep = 255 - sa;
  return static_cast<uint32_t>(sa + m[keep][da]) << 24 |
         static_cast<uint32_t>(m[sr][sa] + m[keep][dr]) << 16 |
         static_cast<uint32_t>(m[sg][sa] + m[keep][dg]) << 8 |
         static_cast<uint32_t>(m[sb][sa] + m[keep][db]);
}

// A plain source pixel (no tint, no fade) blended over a target pixel: each colour channel
// (d * (256 - a) + s * a) / 256 rounded down, the alpha a + da * (255 - a) / 256, as SDL's own
// blitter for this case gives them (up to one in red).
inline uint32_t BlendPlain(uint32_t s, uint32_t d) {
  const uint32_t a = s >> 24;
  if (a == 0) return d;
  if (a == 255) return s;
  const uint32_t keep = 256 - a;
  const uint32_t rb = ((d & 0xFF00FF) * keep + (s & 0xFF00FF) * a) >> 8 & 0xFF00FF;
  const uint32_t g = ((d & 0xFF00) * keep + (s & 0xFF00) * a) >> 8 & 0xFF00;
  const uint32_t da = d >> 24;
  return rb | g | (a + (da * (255 - a) >> 8)) << 24;
}

// BlendPlain over `n` pixels, four at a time where the processor has SSE2.
#if defined(__x86_64__) && defined(__GNUC__)
#define PW_HAVE_AVX2_PATH 1
// The same, eight pixels at a time, for processors with AVX2 (chosen when the program runs).
__attribute__((target("avx2"))) inline void BlendPlainRunAvx2(const uint32_t* src, uint32_t* dst,
                                                              uint32_t n) {
  uint32_t x = 0;
  const __m256i zero = _mm256_setzero_si256();
  const __m256i colourLanes =
      _mm256_set_epi16(0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1);
  const __m256i alpha256 = _mm256_set_epi16(256, 0, 0, 0, 256, 0, 0, 0, 256, 0, 0, 0, 256, 0, 0, 0);
  const __m256i keepBase = _mm256_set_epi16(255, 256, 256, 256, 255, 256, 256, 256, 255, 256, 256,
                                            256, 255, 256, 256, 256);
  const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  for (; x + 8 <= n; x += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
    const __m256i sa = _mm256_and_si256(s, alphaBits);
    const __m256i opaque = _mm256_cmpeq_epi32(sa, alphaBits);
    const __m256i clear = _mm256_cmpeq_epi32(sa, zero);
    if (_mm256_movemask_epi8(clear) == -1) continue;
    if (_mm256_movemask_epi8(opaque) == -1) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), s);
      continue;
    }
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + x));
    __m256i half[2];
    for (int h = 0; h < 2; ++h) {
      const __m256i s16 = h == 0 ? _mm256_unpacklo_epi8(s, zero) : _mm256_unpackhi_epi8(s, zero);
      const __m256i d16 = h == 0 ? _mm256_unpacklo_epi8(d, zero) : _mm256_unpackhi_epi8(d, zero);
      const __m256i a16 = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xFF), 0xFF);
      const __m256i take = _mm256_or_si256(_mm256_and_si256(a16, colourLanes), alpha256);
      const __m256i keep = _mm256_sub_epi16(keepBase, a16);
      half[h] = _mm256_srli_epi16(
          _mm256_add_epi16(_mm256_mullo_epi16(s16, take), _mm256_mullo_epi16(d16, keep)), 8);
    }
    // Unpacking and packing both work within each 128-bit half: the order comes back.
    const __m256i blended = _mm256_packus_epi16(half[0], half[1]);
    const __m256i out =
        _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(opaque, s), _mm256_and_si256(clear, d)),
                        _mm256_andnot_si256(_mm256_or_si256(opaque, clear), blended));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), out);
  }
  for (; x < n; ++x) dst[x] = BlendPlain(src[x], dst[x]);
}

// Rows `sy0` on of `img`, columns sxa to sxb, blended onto target rows from `trow`, source
// column x landing on target column x + shift.
struct PlainRows {
  const SoftImage* img;
  int sy0, rows;
  uint32_t sxa, sxb;
  uint32_t* trow;
  ptrdiff_t pitch, shift;
};

__attribute__((target("avx2"))) void BlendPlainRowsAvx2(const PlainRows& j) {
  uint32_t* trow = j.trow;
  for (int i = 0; i < j.rows; ++i, trow += j.pitch) {
    const size_t sy = static_cast<size_t>(j.sy0 + i);
    const uint32_t a = std::max(j.img->shownFrom[sy], j.sxa),
                   b = std::min(j.img->shownTo[sy], j.sxb);
    if (a < b)
      BlendPlainRunAvx2(j.img->px.data() + sy * static_cast<size_t>(j.img->w) + a,
                        trow + (static_cast<ptrdiff_t>(a) + j.shift), b - a);
  }
}

const bool kHasAvx2 = [] {
  __builtin_cpu_init();  // this runs before main
  return __builtin_cpu_supports("avx2") != 0;
}();
#endif

inline void BlendPlainRun(const uint32_t* src, uint32_t* dst, uint32_t n) {
  uint32_t x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
  const __m128i alpha256 = _mm_set_epi16(256, 0, 0, 0, 256, 0, 0, 0);
  const __m128i keepBase = _mm_set_epi16(255, 256, 256, 256, 255, 256, 256, 256);
  const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; x + 4 <= n; x += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
    const __m128i sa = _mm_and_si128(s, alphaBits);
    const __m128i opaque = _mm_cmpeq_epi32(sa, alphaBits);
    const __m128i clear = _mm_cmpeq_epi32(sa, zero);
    if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
    if (_mm_movemask_epi8(opaque) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), s);
      continue;
    }
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
    __m128i half[2];
    for (int h = 0; h < 2; ++h) {
      const __m128i s16 = h == 0 ? _mm_unpacklo_epi8(s, zero) : _mm_unpackhi_epi8(s, zero);
      const __m128i d16 = h == 0 ? _mm_unpacklo_epi8(d, zero) : _mm_unpackhi_epi8(d, zero);
      // Each pixel's alpha in its four lanes.
      const __m128i a16 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
      const __m128i take = _mm_or_si128(_mm_and_si128(a16, colourLanes), alpha256);
      const __m128i keep = _mm_sub_epi16(keepBase, a16);
      half[h] =
          _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(s16, take), _mm_mullo_epi16(d16, keep)), 8);
    }
    const __m128i blended = _mm_packus_epi16(half[0], half[1]);
    const __m128i out =
        _mm_or_si128(_mm_or_si128(_mm_and_si128(opaque, s), _mm_and_si128(clear, d)),
                     _mm_andnot_si128(_mm_or_si128(opaque, clear), blended));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), out);
  }
#endif
  for (; x < n; ++x) dst[x] = BlendPlain(src[x], dst[x]);
}

// Draws the region `src` of `img` with its top-left corner at (dx, dy) of the target, inside
// `clip` (target pixels). A plain copy copies every pixel of the region, transparent ones too,
// unless `coveredOnly` (a turned image, whose box is transparent around it).
void ComposeImage(SDL_Surface* target, const SoftImage& img, const SDL_Rect& src, int dx, int dy,
                  const SDL_Rect& clip, Color3B tint, uint8_t fade, SoftMode mode,
                  bool coveredOnly = false) {
  const int x0 = std::max(dx, clip.x), x1 = std::min(dx + src.w, clip.x + clip.w);
  const int y0 = std::max(dy, clip.y), y1 = std::min(dy + src.h, clip.y + clip.h);
  if (x0 >= x1 || y0 >= y1) return;
  const bool tinted = tint.r != 255 || tint.g != 255 || tint.b != 255;
  const bool plain = !tinted && fade == 255;
  const int pitch = target->pitch / 4;
  auto* pixels = static_cast<uint32_t*>(target->pixels);
  const uint32_t sxa = static_cast<uint32_t>(src.x + (x0 - dx));
  const uint32_t sxb = static_cast<uint32_t>(src.x + (x1 - dx));
  if (plain && mode == SoftMode::Blend) {
    // Each row in one pass from its first shown pixel to its last: blending takes transparent
    // and opaque pixels as they are, and runs several at a time where runs would be a few.
    const PlainRows rows{
        &img,  src.y + (y0 - dy), y1 - y0, sxa, sxb, pixels + static_cast<ptrdiff_t>(y0) * pitch,
        pitch, dx - src.x};
#if defined(PW_HAVE_AVX2_PATH)
    if (kHasAvx2) return BlendPlainRowsAvx2(rows);
#endif
    uint32_t* trow = rows.trow;
    for (int i = 0; i < rows.rows; ++i, trow += pitch) {
      const size_t sy = static_cast<size_t>(rows.sy0 + i);
      const uint32_t a = std::max(img.shownFrom[sy], sxa), b = std::min(img.shownTo[sy], sxb);
      if (a < b)
        BlendPlainRun(img.px.data() + sy * static_cast<size_t>(img.w) + a,
                      trow + (static_cast<ptrdiff_t>(a) + rows.shift), b - a);
    }
    return;
  }
  for (int ty = y0; ty < y1; ++ty) {
    const int sy = src.y + (ty - dy);
    // Source column x lands on target column x + shift.
    const ptrdiff_t shift = dx - src.x;
    uint32_t* trow = pixels + static_cast<ptrdiff_t>(ty) * pitch;
    const uint32_t* srow = img.px.data() + static_cast<size_t>(sy) * static_cast<size_t>(img.w);
    if (mode == SoftMode::Copy && !coveredOnly) {
      if (plain) {
        std::memcpy(trow + (static_cast<ptrdiff_t>(sxa) + shift), srow + sxa, (sxb - sxa) * 4);
      } else {
        for (uint32_t x = sxa; x < sxb; ++x)
          trow[x + shift] = ComposePixel(srow[x], trow[x + shift], tint, tinted, fade, mode);
      }
      continue;
    }
    const uint32_t r0 = img.rowStart[static_cast<size_t>(sy)];
    const uint32_t r1 = img.rowStart[static_cast<size_t>(sy) + 1];
    if (r0 == r1) continue;
    for (uint32_t r = r0; r < r1; ++r) {
      const SoftImage::Run& run = img.runs[r];
      const uint32_t a = std::max(run.x, sxa), b = std::min(run.x + run.len, sxb);
      if (a >= b) continue;
      if (plain && (mode == SoftMode::Copy || (run.opaque && mode == SoftMode::Blend))) {
        std::memcpy(trow + (static_cast<ptrdiff_t>(a) + shift), srow + a, (b - a) * 4);
        continue;
      }
      if (plain && mode == SoftMode::Blend) {
        BlendPlainRun(srow + a, trow + (static_cast<ptrdiff_t>(a) + shift), b - a);
        continue;
      }
      for (uint32_t x = a; x < b; ++x)
        trow[x + shift] = ComposePixel(srow[x], trow[x + shift], tint, tinted, fade, mode);
    }
  }
}

// Fills `r` of the target with the ARGB colour `color`, blended (as SDL fills) or copied.
void FillRect(SDL_Surface* target, const SDL_Rect& r, uint32_t color, SoftMode mode) {
  const int pitch = target->pitch / 4;
  auto* pixels = static_cast<uint32_t*>(target->pixels);
  for (int y = r.y; y < r.y + r.h; ++y) {
    uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
    if (mode == SoftMode::Copy) {
      std::fill(row + r.x, row + r.x + r.w, color);
      continue;
    }
    for (int x = r.x; x < r.x + r.w; ++x)
      row[x] = ComposePixel(color, row[x], Color3B::White(), false, 255, SoftMode::Blend);
  }
}

// The region `src` of `img` made `w` x `h` pixels (nearest pixel), mirrored as asked, and turned
// clockwise by `degrees` about its centre into the box around it.
std::unique_ptr<SoftImage> PrepareImage(const SoftImage& img, const SDL_Rect& src, int w, int h,
                                        bool mirrorX, bool mirrorY, double degrees) {
  auto out = std::make_unique<SoftImage>();
  auto sample = [&](double u, double v, uint32_t& pixel) {
    // (u, v): a point of the w x h rectangle, from its top-left corner.
    if (!(u >= 0 && u < w && v >= 0 && v < h)) return false;
    int sx = static_cast<int>(u * src.w / w), sy = static_cast<int>(v * src.h / h);
    sx = std::clamp(sx, 0, src.w - 1);
    sy = std::clamp(sy, 0, src.h - 1);
    if (mirrorX) sx = src.w - 1 - sx;
    if (mirrorY) sy = src.h - 1 - sy;
    pixel = img.px[static_cast<size_t>(src.y + sy) * static_cast<size_t>(img.w) +
                   static_cast<size_t>(src.x + sx)];
    return true;
  };
  if (degrees == 0) {
    out->w = w;
    out->h = h;
    out->px.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        sample(x + 0.5, y + 0.5,
               out->px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]);
  } else {
    const double rad = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(rad), sn = std::sin(rad);
    out->w = static_cast<int>(std::ceil(std::fabs(w * c) + std::fabs(h * sn) - 1e-6));
    out->h = static_cast<int>(std::ceil(std::fabs(w * sn) + std::fabs(h * c) - 1e-6));
    out->px.assign(static_cast<size_t>(out->w) * static_cast<size_t>(out->h), 0);
    for (int y = 0; y < out->h; ++y)
      for (int x = 0; x < out->w; ++x) {
        // From the box's centre, turned back (y down: a clockwise turn is +degrees).
        const double px = x + 0.5 - out->w / 2.0, py = y + 0.5 - out->h / 2.0;
        const double u = c * px + sn * py + w / 2.0, v = -sn * px + c * py + h / 2.0;
        sample(
            u, v,
            out->px[static_cast<size_t>(y) * static_cast<size_t>(out->w) + static_cast<size_t>(x)]);
      }
  }
  out->BuildRuns();
  return out;
}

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
  std::array<std::pair<std::string, ImageEntry*>, 8> recentImages;
  size_t recentNext = 0;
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

  // ---- a software target drawn into straight ----
  SDL_Surface* target = nullptr;
  bool sdlPending = false;  // SDL has draws queued that are not on the target yet
  // The pixels of every texture made while there is a target.
  std::unordered_map<SDL_Texture*, std::unique_ptr<SoftImage>> soft;
  // Scaled, mirrored and turned copies of image regions, made once and drawn as they are.
  struct PreparedKey {
    const SoftImage* image;
    int sx, sy, sw, sh, w, h, turn;  // turn in quarter degrees
    int mirror;
    bool operator==(const PreparedKey&) const = default;
  };
  struct PreparedHash {
    size_t operator()(const PreparedKey& k) const {
      size_t hash = std::hash<const void*>()(k.image);
      for (int v : {k.sx, k.sy, k.sw, k.sh, k.w, k.h, k.turn, k.mirror})
        hash = hash * 1000003u ^ static_cast<size_t>(v);
      return hash;
    }
  };
  struct Prepared {
    std::unique_ptr<SoftImage> image;
    uint64_t lastUsed = 0;
  };
  std::unordered_map<PreparedKey, Prepared, PreparedHash> prepared;
  size_t preparedBytes = 0;
  // Draws into the target wait here until the frame ends (or SDL must draw, or a copy they use
  // is freed), then run cell by cell (a cell of the target stays in the cache while it is
  // drawn). Each cell starts at the last draw that covers all of it (the clear, or an opaque
  // background).
  static constexpr int kCellW = 120, kCellH = 48;
  struct SoftOp {
    enum class Kind : uint8_t { Image, Fill, Clear } kind = Kind::Image;
    SoftMode mode = SoftMode::Blend;
    bool coveredOnly = false;
    uint8_t fade = 255;
    Color3B tint;
    uint32_t color = 0;  // Fill, Clear: ARGB
    const SoftImage* image = nullptr;
    uint64_t serial = 0;  // the image's
    SDL_Rect src{};
    int dx = 0, dy = 0;
    SDL_Rect rect{};  // what the draw may change: its box inside its clip

    // The same draw (of the same image, wherever it lives now).
    bool Same(const SoftOp& o) const {
      auto same = [](const SDL_Rect& a, const SDL_Rect& b) {
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
      };
      return kind == o.kind && mode == o.mode && coveredOnly == o.coveredOnly && fade == o.fade &&
             tint == o.tint && color == o.color && serial == o.serial && same(src, o.src) &&
             dx == o.dx && dy == o.dy && same(rect, o.rect);
    }
  };
  std::vector<SoftOp> ops;
  std::vector<std::vector<uint32_t>> cellOps;  // per cell, the ops that touch it
  // A cell whose draws are those of the frame before shows their pixels already: it is left as
  // it is. Known only for whole frames (from BeginFrame's clear to EndFrame, nothing drawn by
  // SDL between), so that nothing else has touched the target.
  bool frameWhole = false;
  std::vector<std::vector<SoftOp>> cellDrawn;
  std::vector<bool> cellKnown;

  ~Impl() {
    ops.clear();  // the target may be gone already
    FreeTextures();
    FreeFonts();
    if (ttfInited) TTF_Quit();
  }

  void FreeTextures() {
    FlushSoft();
    for (auto& [path, e] : images) {
      DestroyTexture(e.tex);
      DestroyTexture(e.gray);
    }
    images.clear();
    recentImages.fill({});
    for (auto& [key, e] : texts) DestroyTexture(e.tex);
    texts.clear();
    prepared.clear();
    preparedBytes = 0;
    soft.clear();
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
            bool flipY, Color3B color, uint8_t alpha) {
    if (src.w <= 0 || src.h <= 0 || texW <= 0 || texH <= 0) return;
    if (DirectCopy(tex, src, q, flipX, flipY, color, alpha)) return;
    BeforeSdlDraw();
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
    if (tex && target)
      if (auto pixels = SoftImage::FromSurface(s)) soft[tex] = std::move(pixels);
    return tex;
  }

  void DestroyTexture(SDL_Texture* tex) {
    if (!tex) return;
    if (auto it = soft.find(tex); it != soft.end()) {
      FlushSoft();  // the queued draws may use its pixels
      DropPrepared(it->second.get());
      soft.erase(it);
    }
    SDL_DestroyTexture(tex);
  }

  void DropPrepared(const SoftImage* image) {
    for (auto it = prepared.begin(); it != prepared.end();) {
      if (it->first.image == image) {
        preparedBytes -= it->second.image->Bytes();
        it = prepared.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Before queueing a draw into the target: what SDL still has queued lands first.
  void SyncTarget() {
    if (!sdlPending) return;
    SDL_RenderFlush(renderer);
    sdlPending = false;
  }

  // Before SDL draws onto the target: the draws queued here land first.
  void BeforeSdlDraw() {
    if (!target) return;
    FlushSoft();
    cellKnown.assign(cellKnown.size(), false);
    sdlPending = true;
  }

  void Queue(const SoftOp& op) {
    if (op.rect.w <= 0 || op.rect.h <= 0) return;
    SyncTarget();
    ops.push_back(op);
  }

  // Whether `op` sets every pixel of `r` whatever was there.
  static bool Covers(const SoftOp& op, const SDL_Rect& r) {
    const bool overwrites =
        op.kind == SoftOp::Kind::Clear ||
        (op.kind == SoftOp::Kind::Fill && (op.color >> 24) == 255) ||
        (op.kind == SoftOp::Kind::Image && op.mode == SoftMode::Copy && !op.coveredOnly);
    return overwrites && op.rect.x <= r.x && op.rect.y <= r.y &&
           op.rect.x + op.rect.w >= r.x + r.w && op.rect.y + op.rect.h >= r.y + r.h;
  }

  void RunOp(const SoftOp& op, const SDL_Rect& cell) {
    SDL_Rect r{};
    if (!SDL_IntersectRect(&op.rect, &cell, &r)) return;
    switch (op.kind) {
      case SoftOp::Kind::Image:
        ComposeImage(target, *op.image, op.src, op.dx, op.dy, r, op.tint, op.fade, op.mode,
                     op.coveredOnly);
        return;
      case SoftOp::Kind::Fill:
        FillRect(target, r, op.color, SoftMode::Blend);
        return;
      case SoftOp::Kind::Clear:
        FillRect(target, r, op.color, SoftMode::Copy);
        return;
    }
  }

  // Runs the queued draws into the target, cell by cell; at the end of a whole frame, only
  // the cells whose draws differ from the frame before.
  void FlushSoft(bool frameEnd = false) {
    const bool reuse = frameEnd && frameWhole;
    frameWhole = false;
    if (ops.empty() || !target) {
      ops.clear();
      return;
    }
    const int cols = (target->w + kCellW - 1) / kCellW;
    const int rows = (target->h + kCellH - 1) / kCellH;
    const size_t cells = static_cast<size_t>(cols) * static_cast<size_t>(rows);
    if (cellOps.size() != cells) {
      cellOps.assign(cells, {});
      cellKnown.assign(cells, false);
      cellDrawn.assign(cells, {});
    }
    for (auto& list : cellOps) list.clear();
    for (uint32_t i = 0; i < ops.size(); ++i) {
      const SDL_Rect& r = ops[i].rect;
      const int c0 = std::max(0, r.x / kCellW), c1 = std::min(cols - 1, (r.x + r.w - 1) / kCellW);
      const int r0 = std::max(0, r.y / kCellH), r1 = std::min(rows - 1, (r.y + r.h - 1) / kCellH);
      for (int y = r0; y <= r1; ++y)
        for (int x = c0; x <= c1; ++x)
          cellOps[static_cast<size_t>(y) * static_cast<size_t>(cols) + static_cast<size_t>(x)]
              .push_back(i);
    }
    for (size_t c = 0; c < cells; ++c) {
      const int cx = static_cast<int>(c % static_cast<size_t>(cols)) * kCellW;
      const int cy = static_cast<int>(c / static_cast<size_t>(cols)) * kCellH;
      const SDL_Rect cell{cx, cy, std::min(kCellW, target->w - cx),
                          std::min(kCellH, target->h - cy)};
      const std::vector<uint32_t>& list = cellOps[c];
      size_t first = 0;
      for (size_t k = list.size(); k-- > 0;)
        if (Covers(ops[list[k]], cell)) {
          first = k;
          break;
        }
      SDL_Rect redraw = cell;
      if (reuse) {
        std::vector<SoftOp>& drawn = cellDrawn[c];
        const size_t now = list.size() - first;
        if (cellKnown[c]) {
          // The draws the two frames share at the start and at the end leave every pixel that
          // none of the others (of either frame) touches as it was: only the box around those
          // others is drawn again.
          size_t head = 0, tail = 0;
          while (head < now && head < drawn.size() && ops[list[first + head]].Same(drawn[head]))
            ++head;
          while (tail < now - head && tail < drawn.size() - head &&
                 ops[list[list.size() - 1 - tail]].Same(drawn[drawn.size() - 1 - tail]))
            ++tail;
          if (head == now && head == drawn.size()) continue;
          SDL_Rect box{0, 0, 0, 0};
          auto grow = [&box](const SDL_Rect& r) {
            if (box.w <= 0 || box.h <= 0) {
              box = r;
            } else {
              SDL_UnionRect(&box, &r, &box);
            }
          };
          for (size_t k = head; k < now - tail; ++k) grow(ops[list[first + k]].rect);
          for (size_t k = head; k < drawn.size() - tail; ++k) grow(drawn[k].rect);
          if (!SDL_IntersectRect(&box, &cell, &redraw)) redraw = SDL_Rect{0, 0, 0, 0};
        }
        drawn.clear();
        for (size_t k = first; k < list.size(); ++k) drawn.push_back(ops[list[k]]);
        cellKnown[c] = true;
      }
      if (redraw.w <= 0 || redraw.h <= 0) continue;
      for (size_t k = first; k < list.size(); ++k) RunOp(ops[list[k]], redraw);
    }
    if (!reuse) cellKnown.assign(cellKnown.size(), false);
    ops.clear();
  }

  // The target rectangle drawing is clipped to now.
  SDL_Rect TargetClip() const {
    SDL_Rect all{0, 0, target->w, target->h};
    if (clips.empty() || !clips.back().active) return all;
    SDL_Rect both{0, 0, 0, 0};
    if (!SDL_IntersectRect(&all, &clips.back().rect, &both)) return SDL_Rect{0, 0, 0, 0};
    return both;
  }

  // Draws what Copy draws straight into the target, the way SDL's software renderer would
  // (rectangles truncated as it truncates them; scaling by the nearest pixel). Upright images
  // at their own size are drawn from their pixels; scaled, mirrored and turned ones from a copy
  // prepared once (turns in quarter degrees). False when this draw is left to SDL.
  bool DirectCopy(SDL_Texture* tex, const SDL_Rect& src, const Quad& q, bool flipX, bool flipY,
                  Color3B color, uint8_t alpha) {
    if (!target || q.kind == Quad::Kind::Skewed) return false;
    auto found = soft.find(tex);
    if (found == soft.end()) return false;
    const SoftImage& img = *found->second;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(tex, &blend);
    SoftMode mode;
    if (blend == SDL_BLENDMODE_NONE)
      mode = SoftMode::Copy;
    else if (blend == SDL_BLENDMODE_BLEND)
      mode = SoftMode::Blend;
    else if (blend == SDL_BLENDMODE_ADD)
      mode = SoftMode::Add;
    else
      return false;
    if (src.x < 0 || src.y < 0 || src.x + src.w > img.w || src.y + src.h > img.h) return false;
    int mirror = (flipX != q.mirrorX ? 1 : 0) | (flipY != q.mirrorY ? 2 : 0);
    double angle = q.angle;
    if (std::fabs(std::fabs(angle) - 180.0) < 1e-3) {
      angle = 0;
      mirror ^= 3;
    }
    const SDL_Rect clip = TargetClip();
    if (clip.w <= 0 || clip.h <= 0) return true;
    int turn = 0;
    if (std::fabs(angle) >= 1e-3) {
      turn = static_cast<int>(std::lround(angle * 4)) % 1440;
      if (turn < 0) turn += 1440;
    }
    if (turn == 0) {
      const SDL_Rect dst{static_cast<int>(q.dst.x), static_cast<int>(q.dst.y),
                         static_cast<int>(q.dst.w), static_cast<int>(q.dst.h)};
      if (dst.w <= 0 || dst.h <= 0 || dst.x >= clip.x + clip.w || dst.y >= clip.y + clip.h ||
          dst.x + dst.w <= clip.x || dst.y + dst.h <= clip.y)
        return true;
      if (dst.w == src.w && dst.h == src.h && mirror == 0) {
        QueueImage(img, src, dst.x, dst.y, clip, color, alpha, mode, false);
        return true;
      }
      const SoftImage* ready = Prepare(img, src, dst.w, dst.h, 0, mirror);
      if (!ready) return false;
      QueueImage(*ready, SDL_Rect{0, 0, ready->w, ready->h}, dst.x, dst.y, clip, color, alpha, mode,
                 false);
      return true;
    }
    const int w = static_cast<int>(std::lround(q.dst.w)),
              h = static_cast<int>(std::lround(q.dst.h));
    if (w <= 0 || h <= 0) return true;
    const SoftImage* ready = Prepare(img, src, w, h, turn, mirror);
    if (!ready) return false;
    const double cx = q.dst.x + q.dst.w / 2.0, cy = q.dst.y + q.dst.h / 2.0;
    const int x = static_cast<int>(std::lround(cx - ready->w / 2.0));
    const int y = static_cast<int>(std::lround(cy - ready->h / 2.0));
    QueueImage(*ready, SDL_Rect{0, 0, ready->w, ready->h}, x, y, clip, color, alpha, mode, true);
    return true;
  }

  // Queues the region `src` of `img` with its top-left corner at (dx, dy), inside `clip`.
  void QueueImage(const SoftImage& img, const SDL_Rect& src, int dx, int dy, const SDL_Rect& clip,
                  Color3B tint, uint8_t fade, SoftMode mode, bool coveredOnly) {
    SoftOp op;
    op.kind = SoftOp::Kind::Image;
    op.image = &img;
    op.src = src;
    op.dx = dx;
    op.dy = dy;
    op.tint = tint;
    op.fade = fade;
    op.mode = mode;
    op.coveredOnly = coveredOnly;
    op.serial = img.serial;
    const SDL_Rect box{dx, dy, src.w, src.h};
    if (!SDL_IntersectRect(&box, &clip, &op.rect)) return;
    Queue(op);
  }

  // The prepared copy for a draw, made when first asked; null when the cache is full.
  const SoftImage* Prepare(const SoftImage& img, const SDL_Rect& src, int w, int h, int turn,
                           int mirror) {
    constexpr size_t kMaxPreparedBytes = 96u << 20;
    const PreparedKey key{&img, src.x, src.y, src.w, src.h, w, h, turn, mirror};
    auto it = prepared.find(key);
    if (it == prepared.end()) {
      if (preparedBytes > kMaxPreparedBytes || static_cast<int64_t>(w) * h > (1 << 22))
        return nullptr;
      Prepared p;
      p.image = PrepareImage(img, src, w, h, (mirror & 1) != 0, (mirror & 2) != 0, turn / 4.0);
      preparedBytes += p.image->Bytes();
      it = prepared.emplace(key, std::move(p)).first;
    }
    it->second.lastUsed = frame;
    return it->second.image.get();
  }

  // A filled upright rectangle straight into the target, blended as SDL fills.
  bool DirectFill(const SDL_FRect& r, Color4B color) {
    if (!target) return false;
    const SDL_Rect clip = TargetClip();
    const int x0 = std::max(static_cast<int>(r.x), clip.x);
    const int y0 = std::max(static_cast<int>(r.y), clip.y);
    const int x1 =
        std::min(static_cast<int>(r.x) + std::max(static_cast<int>(r.w), 1), clip.x + clip.w);
    const int y1 =
        std::min(static_cast<int>(r.y) + std::max(static_cast<int>(r.h), 1), clip.y + clip.h);
    if (x0 >= x1 || y0 >= y1) return true;
    SoftOp op;
    op.kind = SoftOp::Kind::Fill;
    op.color = static_cast<uint32_t>(color.a) << 24 | static_cast<uint32_t>(color.r) << 16 |
               static_cast<uint32_t>(color.g) << 8 | color.b;
    op.rect = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    Queue(op);
    return true;
  }

  // Frees prepared copies not drawn for a while.
  void ForgetIdlePrepared() {
    for (auto it = prepared.begin(); it != prepared.end();) {
      if (frame - it->second.lastUsed > kTextIdleFrames) {
        preparedBytes -= it->second.image->Bytes();
        it = prepared.erase(it);
      } else {
        ++it;
      }
    }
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
    // The images drawn last are looked at first: most draws repeat one of a few images, and
    // comparing a path is cheaper than hashing it.
    for (const auto& [p, e] : recentImages)
      if (e && p == path) return e->tex ? e : nullptr;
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
    recentImages[recentNext] = {path, &it->second};
    recentNext = (recentNext + 1) % recentImages.size();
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
  m.FlushSoft();  // a frame left unfinished
  ++m.frame;
  // What has not been drawn lately goes first, before this frame's draws wait on its pixels.
  if (m.frame % 60 == 0) {
    for (auto it = m.texts.begin(); it != m.texts.end();) {
      if (m.frame - it->second.lastUsed > kTextIdleFrames) {
        m.DestroyTexture(it->second.tex);
        it = m.texts.erase(it);
      } else {
        ++it;
      }
    }
    m.ForgetIdlePrepared();
  }
  m.clips.clear();
  m.ApplyClip();
  if (m.target) {
    Impl::SoftOp op;
    op.kind = Impl::SoftOp::Kind::Clear;
    op.color = static_cast<uint32_t>(clear.a) << 24 | static_cast<uint32_t>(clear.r) << 16 |
               static_cast<uint32_t>(clear.g) << 8 | clear.b;
    op.rect = SDL_Rect{0, 0, m.target->w, m.target->h};
    m.Queue(op);
    m.frameWhole = true;
  } else {
    SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m.renderer, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(m.renderer);
  }
}

void SdlCanvas::EndFrame() { impl_->FlushSoft(true); }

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
  const Vec2 corners[4] = {offset, offset + Vec2(size.width, 0),
                           offset + Vec2(size.width, size.height), offset + Vec2(0, size.height)};
  if (world.b == 0 && world.c == 0) {
    const SDL_FPoint p0 = m.ToTarget(world.Apply(corners[0]));
    const SDL_FPoint p1 = m.ToTarget(world.Apply(corners[2]));
    SDL_FRect r{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x),
                std::fabs(p1.y - p0.y)};
    if (!Finite(r.x) || !Finite(r.y) || !Finite(r.w) || !Finite(r.h)) return;
    if (std::fabs(r.x) < 1e6f && std::fabs(r.y) < 1e6f && std::fabs(r.w) < 1e6f &&
        std::fabs(r.h) < 1e6f && m.DirectFill(r, color))
      return;
    m.BeforeSdlDraw();
    SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(m.renderer, color.r, color.g, color.b, color.a);
    SDL_RenderFillRectF(m.renderer, &r);
    return;
  }
  m.BeforeSdlDraw();
  SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(m.renderer, color.r, color.g, color.b, color.a);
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
  for (auto& [key, e] : impl_->texts) impl_->DestroyTexture(e.tex);
  impl_->texts.clear();
  impl_->fontFile = path;
  impl_->fontFailed = false;
}

const std::string& SdlCanvas::GetFontFile() const { return impl_->fontFile; }

void SdlCanvas::SetSoftwareTarget(SDL_Surface* surface) {
  if (surface && surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
    Log("render: a software target must be ARGB8888; drawing through SDL instead");
    surface = nullptr;
  }
  if (surface == impl_->target) return;
  // The textures carry their pixels only when made for a target: start them afresh.
  PurgeCaches();
  impl_->target = surface;
  impl_->cellOps.clear();
  impl_->cellKnown.clear();
  impl_->cellDrawn.clear();
}

void SdlCanvas::PurgeCaches() {
  impl_->FreeTextures();
  impl_->FreeFonts();
  impl_->bmFonts.clear();
  impl_->customBlendWorks.clear();
}

size_t SdlCanvas::CachedImageCount() const { return impl_->images.size(); }
size_t SdlCanvas::CachedTextCount() const { return impl_->texts.size(); }

}  // namespace render
