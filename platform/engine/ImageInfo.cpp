/*
 * Finds the pixel size of an image from its leading bytes. ReadImageInfo picks the format by
 * signature, not by the file's name, and hands the bytes to ReadPng or ReadJpeg. Both check bounds
 * before they read a field and pass the size they find through Checked, which applies the shared
 * limits. A failure on the way logs one line and returns nothing.
 */
#include "engine/ImageInfo.h"

#include <algorithm>

#include "engine/Log.h"

namespace engine {
namespace {

// Big-endian, as both formats store numbers. Each byte is widened before the shift, since a plain
// int could overflow at << 24. The caller guarantees four readable bytes.
uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
uint32_t Be16(const uint8_t* p) { return (uint32_t{p[0]} << 8) | uint32_t{p[1]}; }

std::optional<ImageInfo> Checked(uint32_t w, uint32_t h, const char* kind,
                                 const std::string& name) {
  // Tested while still unsigned: a stored 0xFFFFFFFF is refused here instead of turning into a
  // negative int below.
  if (w == 0 || h == 0 || w > kMaxImageSide || h > kMaxImageSide) {
    Log("image %s: %s size %ux%u is out of range (1..%d)", name.c_str(), kind, w, h, kMaxImageSide);
    return std::nullopt;
  }
  return ImageInfo{static_cast<int>(w), static_cast<int>(h)};
}

std::optional<ImageInfo> ReadPng(std::span<const uint8_t> b, const std::string& name) {
  // 8-byte signature, then the first chunk must be IHDR: length 13, type, width, height, ...
  if (b.size() < 8 + 8 + 13) {
    Log("image %s: PNG header is truncated", name.c_str());
    return std::nullopt;
  }
  // Offsets from here: length at 0, type at 4, width at 8, height at 12. The 29-byte minimum above
  // covers them.
  const uint8_t* chunk = b.data() + 8;
  if (Be32(chunk) != 13 || chunk[4] != 'I' || chunk[5] != 'H' || chunk[6] != 'D' ||
      chunk[7] != 'R') {
    Log("image %s: PNG does not start with an IHDR chunk", name.c_str());
    return std::nullopt;
  }
  return Checked(Be32(chunk + 8), Be32(chunk + 12), "PNG", name);
}

std::optional<ImageInfo> ReadJpeg(std::span<const uint8_t> b, const std::string& name) {
  size_t pos = 2;  // after SOI
  while (true) {
    // A marker is one or more 0xFF fill bytes followed by its code.
    if (pos >= b.size() || b[pos] != 0xFF) {
      Log("image %s: JPEG marker expected at byte %zu", name.c_str(), pos);
      return std::nullopt;
    }
    while (pos < b.size() && b[pos] == 0xFF) ++pos;
    if (pos >= b.size()) break;
    const uint8_t code = b[pos++];
    // These codes stand alone, so reading a length after them would take the next marker for one.
    if (code == 0x01 || (code >= 0xD0 && code <= 0xD8)) continue;  // markers without a length
    if (code == 0xD9 || code == 0xDA) {
      Log("image %s: JPEG has no frame header before its image data", name.c_str());
      return std::nullopt;
    }
    if (pos + 2 > b.size()) break;
    const uint32_t len = Be16(b.data() + pos);
    // The length counts its own two bytes, so less than 2 is damage, and 0 would leave pos where
    // it is. The segment must also end inside the buffer.
    if (len < 2 || pos + len > b.size()) break;
    // C4, C8 and CC lie in the range of frame codes but do not start a frame, so they are skipped
    // like other segments.
    if (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC) {
      if (code > 0xC2) {
        Log("image %s: JPEG frame type 0x%02X (lossless or arithmetic) is not supported",
            name.c_str(), code);
        return std::nullopt;
      }
      // length(2) precision(1) height(2) width(2)
      if (len < 2 + 1 + 4) break;
      const uint8_t* f = b.data() + pos + 2;
      // Height is stored before width, hence the swapped offsets.
      return Checked(Be16(f + 3), Be16(f + 1), "JPEG", name);
    }
    // Lands on the next marker: with FF D8 FF E0 00 10, pos is 4 and len 16, so the walk goes on
    // at byte 20.
    pos += len;
  }
  Log("image %s: JPEG is truncated or damaged before its frame header", name.c_str());
  return std::nullopt;
}

}  // namespace

std::optional<ImageInfo> ReadImageInfo(std::span<const uint8_t> bytes, const std::string& name) {
  static constexpr uint8_t kPngSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (bytes.size() >= 8 && std::equal(kPngSig, kPngSig + 8, bytes.begin()))
    return ReadPng(bytes, name);
  // The third byte already belongs to the next marker; ReadJpeg starts at index 2 and reads it
  // again.
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
    return ReadJpeg(bytes, name);
  Log("image %s: not a PNG or JPEG file (%zu bytes)", name.c_str(), bytes.size());
  return std::nullopt;
}

}  // namespace engine
