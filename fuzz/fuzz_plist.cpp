// Feeds bytes to the property list reader and the particle emitter reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/Log.h"
#include "engine/ParticleData.h"
#include "engine/PlistData.h"

// The tree from the first reader is the input of the second, and either may refuse without a trap.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::SetLogCapture(true);
  engine::ClearCapturedLog();
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  auto plist = engine::ParsePlist(xml, "fuzz.plist");
  if (!plist) return 0;
  if (!plist->is_object() && !plist->is_array()) __builtin_trap();
  // An array root gets this far too, so the emitter reader has to cope with one as well as a
  // dictionary.
  auto config = engine::ParticleConfigFromJson(*plist, "fuzz.plist");
  if (config && (config->maxParticles <= 0 || config->maxParticles > engine::kMaxParticlesLimit))
    __builtin_trap();
  return 0;
}
