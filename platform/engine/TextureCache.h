// Images known to the engine, by path. The engine never decodes pixels: an entry holds the file's
// full path and its size read from the header; the renderer decodes by full path when it draws.
// Entries are shared: sprites hold theirs, and RemoveUnusedTextures drops the ones nobody holds.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

namespace engine {

struct TextureInfo {
  std::string fullPath;
  int width = 0;
  int height = 0;
};
using TexturePtr = std::shared_ptr<const TextureInfo>;

class TextureCache {
 public:
  static TextureCache& GetInstance();

  // Resolves `path` through the search paths. A missing or unreadable image gives nothing and a
  // log line.
  TexturePtr AddImage(const std::string& path);
  // The entry when it is cached, without touching the file system.
  TexturePtr Find(const std::string& path) const;
  void RemoveAllTextures();
  void RemoveUnusedTextures();
  size_t Count() const { return byPath_.size(); }

 private:
  std::unordered_map<std::string, TexturePtr> byPath_;  // as asked for
  std::unordered_map<std::string, TexturePtr> byFull_;  // by resolved full path
};

}  // namespace engine
