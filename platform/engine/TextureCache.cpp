/*
 * Keeps one shared entry per resolved image file. AddImage tries the path as asked, then the
 * resolved path, and reads the file only when both miss, so different spellings of one file share
 * an entry. Failures are not stored, so a later call tries again.
 */
#include "engine/TextureCache.h"

#include <algorithm>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/ImageInfo.h"
#include "engine/Log.h"

namespace engine {

TextureCache& TextureCache::GetInstance() {
  // Never deleted, so it stays usable while static objects are destroyed at exit.
  static TextureCache* instance = new TextureCache();
  return *instance;
}

TexturePtr TextureCache::Find(const std::string& path) const {
  auto it = byPath_.find(path);
  return it == byPath_.end() ? nullptr : it->second;
}

TexturePtr TextureCache::AddImage(const std::string& path) {
  if (path.empty()) return nullptr;
  if (TexturePtr hit = Find(path)) return hit;
  FileUtils& files = FileUtils::GetInstance();
  std::string full = files.FullPathForFilename(path);
  if (full.empty()) {
    Log("TextureCache: image '%s' not found", path.c_str());
    return nullptr;
  }
  if (auto it = byFull_.find(full); it != byFull_.end()) {
    // Remembers this spelling, so the next request ends in Find.
    byPath_[path] = it->second;
    return it->second;
  }
  auto bytes = files.ReadBytes(full);
  if (!bytes) return nullptr;
  auto info = ReadImageInfo(*bytes, path);
  if (!info) {
    Log("TextureCache: image '%s' could not be read", path.c_str());
    return nullptr;
  }
  auto tex = std::make_shared<const TextureInfo>(TextureInfo{full, info->width, info->height});
  byPath_[path] = tex;
  byFull_[full] = tex;
  return tex;
}

void TextureCache::RemoveAllTextures() {
  byPath_.clear();
  byFull_.clear();
}

void TextureCache::RemoveUnusedTextures() {
  // An entry is unused when the cache's own maps hold every reference to it.
  std::unordered_map<const TextureInfo*, long> cacheRefs;
  // An image cached under two paths has three references here; a use count of 4 means someone
  // outside holds it.
  for (const auto& kv : byPath_) ++cacheRefs[kv.second.get()];
  for (const auto& kv : byFull_) ++cacheRefs[kv.second.get()];
  std::vector<const TextureInfo*> unused;
  for (const auto& kv : byFull_)
    if (kv.second.use_count() <= cacheRefs[kv.second.get()]) unused.push_back(kv.second.get());
  auto isUnused = [&](const auto& kv) {
    return std::find(unused.begin(), unused.end(), kv.second.get()) != unused.end();
  };
  // Erasing lowers use counts, so the unused list is complete before this starts.
  std::erase_if(byPath_, isUnused);
  std::erase_if(byFull_, isUnused);
}

}  // namespace engine
