// Feeds bytes to the PNG / JPEG header reader.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/ImageInfo.h"
#include "engine/Log.h"

// A refused input ends the run quietly, while an accepted one must report both sides within 1 to
// kMaxImageSide, or the run traps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::SetLogCapture(true);
  engine::ClearCapturedLog();
  auto info = engine::ReadImageInfo(std::span<const uint8_t>(data, size), "fuzz.img");
  if (info && (info->width < 1 || info->height < 1 || info->width > engine::kMaxImageSide ||
               info->height > engine::kMaxImageSide))
    __builtin_trap();
  return 0;
}
