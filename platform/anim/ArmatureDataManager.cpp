/*
 * Keeps parsed armatures in two linked maps: one from armature name to its data and owning file
 * key, the other from file key to the names that file owns. AddArmatureFileInfo resolves, reads
 * and parses a file, then hands the result to AddArmatureData, which updates both maps. A name
 * must stand in the list of the file its entry points to and in no other, so adding, replacing and
 * removing have to touch both sides.
 */
#include "anim/ArmatureDataManager.h"

#include <algorithm>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace anim {

// Created on first use and never deleted, so it stays usable while other static objects are
// destroyed at exit.
ArmatureDataManager& ArmatureDataManager::GetInstance() {
  static ArmatureDataManager* instance = new ArmatureDataManager();
  return *instance;
}

// Falls back to the path itself so that made-up keys, which resolve to no file, can still be
// looked up.
std::string ArmatureDataManager::FileKey(const std::string& path) const {
  std::string full = engine::FileUtils::GetInstance().FullPathForFilename(path);
  return full.empty() ? path : full;
}

bool ArmatureDataManager::AddArmatureFileInfo(const std::string& path) {
  if (path.empty()) {
    engine::Log("ArmatureDataManager: no armature file given");
    return false;
  }
  auto& files = engine::FileUtils::GetInstance();
  std::string full = files.FullPathForFilename(path);
  if (full.empty()) {
    engine::Log("ArmatureDataManager: armature file '%s' not found", path.c_str());
    return false;
  }
  // Keyed by the resolved path, so two spellings of one file count as one registration.
  if (files_.count(full)) return true;
  auto text = files.ReadText(full);
  if (!text) return false;
  // Image names are resolved against the folder of the name as given, so that they go through
  // the same search paths as the file itself.
  auto armatures = ParseArmatureFile(*text, path);
  if (!armatures) {
    engine::Log("ArmatureDataManager: '%s' registers nothing", path.c_str());
    return false;
  }
  AddArmatureData(full, std::move(*armatures));
  return true;
}

void ArmatureDataManager::AddArmatureData(const std::string& fileKey,
                                          std::vector<ArmatureData> armatures) {
  // This reference survives the other lookups in `files_` below, because an unordered_map does not
  // move its elements when it grows. An empty list of armatures still registers the key.
  std::vector<std::string>& names = files_[fileKey];
  for (ArmatureData& a : armatures) {
    auto it = byName_.find(a.name);
    if (it != byName_.end() && it->second.fileKey != fileKey) {
      engine::Log("ArmatureDataManager: armature '%s' of '%s' replaces the one of '%s'",
                  a.name.c_str(), fileKey.c_str(), it->second.fileKey.c_str());
      // The older file gives up the name but stays registered, even if its list is now empty.
      std::erase(files_[it->second.fileKey], a.name);
    }
    // Copied first, because the next line moves `a` away, name included.
    std::string name = a.name;
    byName_[name] = Entry{std::make_shared<const ArmatureData>(std::move(a)), fileKey};
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
}

bool ArmatureDataManager::RemoveArmatureFileInfo(const std::string& path) {
  auto it = files_.find(FileKey(path));
  // A made-up key may happen to resolve to a real file; the second look finds it as it was stored.
  if (it == files_.end()) it = files_.find(path);
  if (it == files_.end()) return false;
  for (const std::string& name : it->second) {
    auto a = byName_.find(name);
    if (a != byName_.end() && a->second.fileKey == it->first) byName_.erase(a);
  }
  // Comes last, since the loop reads both the key and the names through `it`.
  files_.erase(it);
  return true;
}

bool ArmatureDataManager::IsFileRegistered(const std::string& path) const {
  return files_.count(FileKey(path)) > 0 || files_.count(path) > 0;
}

bool ArmatureDataManager::HasArmature(const std::string& name) const {
  return byName_.count(name) > 0;
}

ArmatureDataPtr ArmatureDataManager::GetArmatureData(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.data;
}

void ArmatureDataManager::Clear() {
  byName_.clear();
  files_.clear();
}

}  // namespace anim
