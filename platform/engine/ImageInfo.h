// Size of a PNG or JPEG image read from its header, without decoding any pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace engine {

struct ImageInfo {
  int width = 0;
  int height = 0;
};

// Largest width or height accepted; anything larger is treated as a damaged or hostile file.
inline constexpr int kMaxImageSide = 16384;

// Reads the size from a PNG (signature + IHDR chunk) or a JPEG (markers walked up to the
// baseline, extended or progressive frame header). Other formats, other JPEG frame kinds, a
// truncated header and a zero or absurd size are logged with `name` and give nothing.
std::optional<ImageInfo> ReadImageInfo(std::span<const uint8_t> bytes, const std::string& name);

}  // namespace engine
