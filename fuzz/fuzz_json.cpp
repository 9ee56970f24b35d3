// Any bytes through the JSON decoders; decoded values go back through the encoder, whose text
// must decode again to an equal value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/FileUtils.h"
#include "engine/Log.h"

using engine::FileUtils;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::SetLogCapture(true);
  engine::ClearCapturedLog();
  std::string_view text(reinterpret_cast<const char*>(data), size);

  if (auto value = FileUtils::DecodeJson(text, "fuzz")) {
    std::string out = FileUtils::EncodeJson(*value);
    auto again = FileUtils::DecodeJson(out);
    if (!again || *again != *value) __builtin_trap();
  }
  if (auto ordered = FileUtils::DecodeOrderedJson(text, "fuzz")) {
    std::string out = FileUtils::EncodeJson(*ordered);
    auto again = FileUtils::DecodeOrderedJson(out);
    if (!again || *again != *ordered) __builtin_trap();
  }
  return 0;
}
