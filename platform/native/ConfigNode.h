// Read-only configuration trees over JSON (level data; tower, monster, building, home, fruit and
// effect configuration). A ConfigNode is a shared handle onto one object or array of a parsed
// document; every node of a document keeps the whole document alive, so a node read once stays
// valid for as long as someone holds it.
//
// Reads are tolerant and never throw:
//   - an absent key, or a value of the wrong kind, reads as "", 0, false or nothing;
//   - numbers read as strings give their decimal text; strings that hold a number read as
//     numbers; true/false read as 1/0;
//   - arrays are read by 0-based index; an index outside the array reads as "", 0 or nothing.
// Objects keep the order of their keys in the file, so the i-th child of an object is the i-th
// key as written.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace native {

class ConfigNode;
using ConfigNodePtr = std::shared_ptr<const ConfigNode>;

class ConfigNode {
 public:
  using Json = nlohmann::ordered_json;

  // A node over a whole document (the value is moved in).
  static ConfigNodePtr FromJson(Json value);
  // Parses JSON text; broken text gives a log line naming `nameForLog` and nothing.
  static ConfigNodePtr FromText(std::string_view text, const std::string& nameForLog);
  // Reads a resource file through engine::FileUtils; a missing or broken file gives a log line
  // and nothing.
  static ConfigNodePtr Load(const std::string& fileName);
  // An empty object: every read gives "", 0 or nothing.
  static ConfigNodePtr Empty();

  ConfigNode(std::shared_ptr<const Json> doc, const Json* node);

  bool IsObject() const { return node_->is_object(); }
  bool IsArray() const { return node_->is_array(); }
  bool HasKey(const std::string& key) const;

  std::string GetString(const std::string& key) const;
  int GetInt(const std::string& key) const;
  float GetFloat(const std::string& key) const;
  double GetDouble(const std::string& key) const;
  bool GetBool(const std::string& key) const;

  // The length of the array under `key`; 0 when the key is absent or holds no array.
  int GetArrayCount(const std::string& key) const;
  std::string GetStringFromArray(const std::string& key, int index) const;
  int GetIntFromArray(const std::string& key, int index) const;
  float GetFloatFromArray(const std::string& key, int index) const;

  // The object or array under `key`; nothing for an absent key or a plain value.
  ConfigNodePtr GetChildByName(const std::string& key) const;
  // The index-th element of this array, or the index-th member of this object, when that is an
  // object or an array; nothing otherwise.
  ConfigNodePtr GetChildByIndex(int index) const;
  // GetChildByName(key), then GetChildByIndex(index) on it.
  ConfigNodePtr GetChildByIndex(const std::string& key, int index) const;

  // Members of an object or elements of an array.
  int GetChildCount() const;
  // The member names of an object in file order (empty for an array).
  std::vector<std::string> GetKeys() const;

  // The same reads on the elements of an array node (0-based).
  std::string GetStringAt(int index) const;
  int GetIntAt(int index) const;
  float GetFloatAt(int index) const;

  const Json& GetJson() const { return *node_; }

 private:
  const Json* Find(const std::string& key) const;
  ConfigNodePtr Wrap(const Json* value) const;

  std::shared_ptr<const Json> doc_;
  const Json* node_;
};

// The same tolerant conversions on a bare value, for readers of other JSON.
std::string JsonToString(const ConfigNode::Json* value);
double JsonToDouble(const ConfigNode::Json* value);
int JsonToInt(const ConfigNode::Json* value);

}  // namespace native
