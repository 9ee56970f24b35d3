// PNG and JPEG bytes in memory through SDL_image: written from an RGBA surface into a growing
// buffer; PNG read back through a constant-memory stream.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

#include "engine/Log.h"
#include "placeholders/Placeholders.h"

namespace placeholders {
namespace {

// An SDL stream that appends what is written to a vector.
struct VectorSink {
  static size_t Write(SDL_RWops* ops, const void* data, size_t size, size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(ops->hidden.unknown.data1);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size * count);
    return count;
  }
  static size_t Read(SDL_RWops*, void*, size_t, size_t) { return 0; }
  static Sint64 Size(SDL_RWops* ops) {
    return static_cast<Sint64>(
        static_cast<std::vector<uint8_t>*>(ops->hidden.unknown.data1)->size());
  }
  static Sint64 Seek(SDL_RWops* ops, Sint64 offset, int whence) {
    // Only telling the position is supported: the encoder writes front to back.
    if (offset == 0 && (whence == RW_SEEK_CUR || whence == RW_SEEK_END)) return Size(ops);
    return -1;
  }
  static int Close(SDL_RWops* ops) {
    SDL_FreeRW(ops);
    return 0;
  }
};

}  // namespace

namespace {

// Writes `image` through one of SDL_image's savers into a byte vector. `flatten` composes the
// picture over white first, for formats without alpha.
template <typename Save>
std::vector<uint8_t> Encode(const Image& image, bool flatten, const char* kind, Save save) {
  std::vector<uint8_t> out;
  if (image.width <= 0 || image.height <= 0) return out;
  std::vector<uint8_t> pixels = image.pixels;  // SDL wants a mutable buffer
  if (flatten) {
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
      const unsigned a = pixels[i + 3];
      for (size_t c = 0; c < 3; ++c)
        pixels[i + c] = static_cast<uint8_t>((pixels[i + c] * a + 255 * (255 - a) + 127) / 255);
      pixels[i + 3] = 255;
    }
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      pixels.data(), image.width, image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    engine::Log("cannot make a %dx%d surface: %s", image.width, image.height, SDL_GetError());
    return out;
  }
  SDL_RWops* sink = SDL_AllocRW();
  if (!sink) {
    SDL_FreeSurface(surface);
    return out;
  }
  sink->type = SDL_RWOPS_UNKNOWN;
  sink->size = VectorSink::Size;
  sink->seek = VectorSink::Seek;
  sink->read = VectorSink::Read;
  sink->write = VectorSink::Write;
  sink->close = VectorSink::Close;
  sink->hidden.unknown.data1 = &out;
  const int rc = save(surface, sink);
  SDL_FreeSurface(surface);
  if (rc != 0) {
    engine::Log("cannot encode a %dx%d %s: %s", image.width, image.height, kind, IMG_GetError());
    out.clear();
  }
  return out;
}

}  // namespace

std::vector<uint8_t> EncodePng(const Image& image) {
  return Encode(image, false, "PNG",
                [](SDL_Surface* s, SDL_RWops* sink) { return IMG_SavePNG_RW(s, sink, 1); });
}

std::vector<uint8_t> EncodeJpg(const Image& image) {
  return Encode(image, true, "JPEG", [](SDL_Surface* s, SDL_RWops* sink) {
    return IMG_SaveJPG_RW(s, sink, 1, kJpegQuality);
  });
}

std::optional<Image> DecodePng(const std::vector<uint8_t>& bytes) {
  SDL_RWops* in = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!in) return std::nullopt;
  SDL_Surface* loaded = IMG_LoadTyped_RW(in, 1, "PNG");
  if (!loaded) {
    engine::Log("cannot decode a PNG: %s", IMG_GetError());
    return std::nullopt;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return std::nullopt;
  Image image;
  image.width = rgba->w;
  image.height = rgba->h;
  image.pixels.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
  if (SDL_LockSurface(rgba) == 0) {
    for (int y = 0; y < rgba->h; ++y)
      std::memcpy(image.pixels.data() + static_cast<size_t>(y) * rgba->w * 4,
                  static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                  static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
  }
  SDL_FreeSurface(rgba);
  return image;
}

}  // namespace placeholders
