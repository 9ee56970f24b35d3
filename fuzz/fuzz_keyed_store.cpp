// Any bytes as a stored keyed file (as the main file or its backup, beside a stray temporary
// file), then loaded and saved over through the in-memory store. An accepted file must be exactly
// the envelope the store itself would write, and a save must always read back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Log.h"
#include "native/KeyedFileStore.h"

namespace Util = native::Util;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::SetLogCapture(true);
  engine::ClearCapturedLog();
  Util::UseMemoryStore(true);
  Util::ClearMemoryStore();

  const std::string key = "fuzz-key";
  const std::string name = "record.dat";
  const uint8_t flags = size ? data[0] : 0;
  const std::string bytes =
      size ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : std::string();

  if (auto text = native::OpenStoredText(key, name, bytes)) {
    if (native::SealStoredText(key, name, *text) != bytes) __builtin_trap();
  }

  if (flags & 1) {
    Util::WriteFile(name, bytes, false);
  } else {
    Util::WriteFile(name, "junk", false);
    Util::WriteFile(name + ".bak", bytes, false);
  }
  if (flags & 2) Util::WriteFile(name + ".tmp", bytes, false);

  Util::LoadResult r = Util::LoadContentFromFileEx(key, name);
  const bool read = r.status == Util::LoadStatus::Ok || r.status == Util::LoadStatus::FromBackup;
  if (!read && !r.text.empty()) __builtin_trap();
  if (r.mainDamaged) Util::MoveAside(name);

  if (!Util::SaveContentToFile(key, name, r.text + "!")) __builtin_trap();
  Util::LoadResult again = Util::LoadContentFromFileEx(key, name);
  if (again.status != Util::LoadStatus::Ok || again.text != r.text + "!") __builtin_trap();

  // The same bytes as a file name: refused or stored, never anything else.
  if (flags & 4) {
    const std::string odd = bytes.substr(0, 40);
    if (Util::SaveContentToFile(key, odd, "x") && Util::LoadContentFromFile(key, odd) != "x")
      __builtin_trap();
  }

  Util::ClearMemoryStore();
  Util::UseMemoryStore(false);
  engine::ClearCapturedLog();
  return 0;
}
