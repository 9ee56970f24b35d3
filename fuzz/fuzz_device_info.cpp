// The host's device-information string and day stamps: any text applies to the settings without
// a crash, and the logged form never shows the first two fields.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Main.h"
#include "Util.h"
#include "engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::SetLogCapture(true);
  std::string text(reinterpret_cast<const char*>(data), size);
  Globals g;
  ApplyDeviceInfo(text, g);
  std::string shown = Main_DeviceInfoForLog(text);
  if (g.g_DeviceId.size() > 8 && shown.find(g.g_DeviceId) == 0) __builtin_trap();
  // Nothing derived from the key fields either.
  if (!g.g_DeviceId.empty() && shown.rfind("(set)", 0) != 0) __builtin_trap();
  size_t half = size / 2;
  Util_ComperDate(text.substr(0, half), text.substr(half));
  Util_GetNumberBit(text);
  engine::ClearCapturedLog();
  return 0;
}
