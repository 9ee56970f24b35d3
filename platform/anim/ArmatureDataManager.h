// The registry of armature data. Registering a file reads and checks it once and keeps its
// armatures by name; nothing is created until an Armature is made from a registered name.
// Armature names are global: a file that brings a name already known replaces the older entry
// (with a log line). Armatures already made keep the data they were made from.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "anim/ArmatureData.h"

namespace anim {

class ArmatureDataManager {
 public:
  static ArmatureDataManager& GetInstance();

  // Reads, checks and registers every armature of the file. A file already registered is not
  // read again (true). A missing or broken file registers nothing and gives a log line and
  // false.
  bool AddArmatureFileInfo(const std::string& path);
  // Forgets the armatures the file brought (those since replaced by another file stay). False
  // when the file was not registered.
  bool RemoveArmatureFileInfo(const std::string& path);
  bool IsFileRegistered(const std::string& path) const;

  bool HasArmature(const std::string& name) const;
  // The data of a registered armature, or nullptr.
  ArmatureDataPtr GetArmatureData(const std::string& name) const;
  // Registers armatures read elsewhere under a made-up file key (tools, tests, fuzzing).
  void AddArmatureData(const std::string& fileKey, std::vector<ArmatureData> armatures);

  // Forgets every file and armature.
  void Clear();

 private:
  ArmatureDataManager() = default;
  std::string FileKey(const std::string& path) const;

  struct Entry {
    ArmatureDataPtr data;
    std::string fileKey;
  };
  std::unordered_map<std::string, Entry> byName_;
  std::unordered_map<std::string, std::vector<std::string>> files_;  // file key -> names
};

}  // namespace anim
