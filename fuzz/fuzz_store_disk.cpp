// The keyed file store on a real file system: the input's first byte says what stands where the
// store looks ("record.dat", its ".bak" and ".tmp": a file of the input's bytes, a sealed copy of
// them, a folder, a link to a file outside the data folder, or nothing), then a load, a save and
// a load again. A save that succeeds must read back; no file outside the data folder may change;
// at most a few copies are kept aside.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "native/KeyedFileStore.h"

namespace fs = std::filesystem;
namespace Util = native::Util;

namespace {

const std::string kKey = "fuzz-device";
const std::string kName = "record.dat";

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What stands at `path`: 0 nothing, 1 the bytes, 2 the bytes sealed, 3 a folder, 4 a link out.
void Place(const fs::path& path, int what, const std::string& bytes, const fs::path& outside) {
  std::error_code ec;
  switch (what) {
    case 1:
      std::ofstream(path, std::ios::binary) << bytes;
      break;
    case 2:
      std::ofstream(path, std::ios::binary) << native::SealStoredText(kKey, kName, bytes);
      break;
    case 3:
      fs::create_directories(path / "inner", ec);
      break;
    case 4:
      fs::create_symlink(outside, path, ec);
      break;
    default:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path root =
      fs::temp_directory_path() / ("pw_fuzz_store_" + std::to_string(::getpid()));
  static const bool once = [] {
    engine::SetLogCapture(true);
    engine::SetClock(std::make_shared<engine::VirtualClock>(1700000000.0));
    return true;
  }();
  (void)once;
  engine::ClearCapturedLog();
  std::error_code ec;
  fs::remove_all(root, ec);
  const fs::path dir = root / "data";
  const fs::path outside = root / "outside.txt";
  fs::create_directories(dir, ec);
  std::ofstream(outside, std::ios::binary) << "not the store's";
  engine::FileUtils::GetInstance().SetWritablePath(dir.string());
  Util::UseMemoryStore(false);

  const uint16_t flags = size >= 2 ? static_cast<uint16_t>(data[0] | data[1] << 8) : 0;
  const std::string bytes =
      size >= 2 ? std::string(reinterpret_cast<const char*>(data) + 2, size - 2) : std::string();
  Place(dir / kName, flags % 5, bytes, outside);
  Place(dir / (kName + ".bak"), flags / 5 % 5, bytes, outside);
  Place(dir / (kName + ".tmp"), flags / 25 % 5, bytes, outside);

  Util::LoadResult first = Util::LoadContentFromFileEx(kKey, kName);
  if (first.mainDamaged && (flags & 0x100)) Util::MoveAside(kName);
  const std::string text = first.text + "+";
  if (Util::SaveContentToFile(kKey, kName, text)) {
    if (Util::LoadContentFromFile(kKey, kName) != text) __builtin_trap();
  }
  // A fault that lasts: the file reads back damaged before every save (written afresh here, so
  // that this harness never writes through a link it placed).
  for (int i = 0; i < 6; ++i) {
    if (!fs::is_directory(fs::symlink_status(dir / kName, ec))) {
      fs::remove(dir / kName, ec);
      std::ofstream(dir / kName, std::ios::binary) << "damaged " << i;
    }
    Util::SaveContentToFile(kKey, kName, text);
  }
  if (Slurp(outside.string()) != "not the store's") __builtin_trap();
  int aside = 0;
  for (const auto& e : fs::directory_iterator(dir, ec))
    aside += e.path().filename().string().rfind(kName + ".bad-", 0) == 0;
  if (aside > Util::kMaxAsideCopies) __builtin_trap();

  engine::FileUtils::GetInstance().SetWritablePath("");
  fs::remove_all(root, ec);
  return 0;
}
