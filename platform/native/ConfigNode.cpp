/*
 * Reads JSON configuration through lenient getters that fall back to empty text, 0, false or null
 * when a value is absent or of the wrong kind. Load reads a file, FromText parses it, and FromJson
 * moves the result into a shared constant document. Each node is a pointer into that document plus
 * a share in its ownership, so a child stays usable after its parent node is gone. Getters locate
 * a value with Find or Element, then convert it with the JsonTo functions.
 */
#include "native/ConfigNode.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Strings.h"

namespace native {

using Json = ConfigNode::Json;

namespace {

// The whole text must be one finite number: "1e3" passes, while "12px", "inf" and empty text fail
// and leave out untouched.
bool ParseNumber(const std::string& text, double& out) {
  std::string_view s = engine::Trim(text);
  if (s.empty()) return false;
  // from_chars accepts a leading minus but no plus, so a plus is dropped first.
  if (s.front() == '+') s.remove_prefix(1);
  double v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace

std::string JsonToString(const Json* value) {
  if (!value) return "";
  if (value->is_string()) return value->get_ref<const std::string&>();
  // Gives 5 as "5" and true as "true". Strings are handled above, because dump would put quotes
  // and escapes around them.
  if (value->is_number() || value->is_boolean()) return value->dump();
  return "";
}

// Numeric text counts as a number, so "2.5" and 2.5 read alike. JSON null, objects, arrays and
// other text give 0.
double JsonToDouble(const Json* value) {
  if (!value) return 0;
  if (value->is_number_integer()) return static_cast<double>(value->get<int64_t>());
  if (value->is_number_unsigned()) return static_cast<double>(value->get<uint64_t>());
  if (value->is_number_float()) {
    const double v = value->get<double>();
    return std::isfinite(v) ? v : 0;
  }
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  if (value->is_string()) {
    double v = 0;
    if (ParseNumber(value->get_ref<const std::string&>(), v)) return v;
  }
  return 0;
}

int JsonToInt(const Json* value) {
  if (value && value->is_number_integer()) {
    const int64_t v = value->get<int64_t>();
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
  }
  // Cuts towards zero: 2.9 gives 2 and -2.9 gives -2. The limits are tested before the cast, since
  // casting a double outside the int range is undefined; 3e9 therefore gives 2147483647.
  const double d = std::trunc(JsonToDouble(value));
  if (d >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (d <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(d);
}

namespace {

// A double beyond the float range must not be cast as it is, so 1e40 becomes the largest float and
// the result stays finite.
float ToFloat(double d) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (d > kMax) return std::numeric_limits<float>::max();
  if (d < -kMax) return -std::numeric_limits<float>::max();
  return static_cast<float>(d);
}

}  // namespace

// The node must be non-null and lie inside doc: the getters dereference it without a test, and doc
// is what keeps it alive.
ConfigNode::ConfigNode(std::shared_ptr<const Json> doc, const Json* node)
    : doc_(std::move(doc)), node_(node) {}

ConfigNodePtr ConfigNode::FromJson(Json value) {
  // The value is moved into the shared document before its address is taken; a pointer to the
  // parameter would dangle after the return.
  auto doc = std::make_shared<const Json>(std::move(value));
  return std::make_shared<const ConfigNode>(doc, doc.get());
}

ConfigNodePtr ConfigNode::FromText(std::string_view text, const std::string& nameForLog) {
  auto json = engine::FileUtils::DecodeOrderedJson(text, nameForLog);
  if (!json) return nullptr;
  return FromJson(std::move(*json));
}

ConfigNodePtr ConfigNode::Load(const std::string& fileName) {
  auto text = engine::FileUtils::GetInstance().ReadText(fileName);
  if (!text) {
    engine::Log("ConfigNode: cannot read %s", fileName.c_str());
    return nullptr;
  }
  return FromText(*text, fileName);
}

// An object without members rather than a null pointer, so callers can use the getters at once and
// get their fallbacks.
ConfigNodePtr ConfigNode::Empty() { return FromJson(Json::object()); }

const Json* ConfigNode::Find(const std::string& key) const {
  if (!node_->is_object()) return nullptr;
  auto it = node_->find(key);
  return it == node_->end() ? nullptr : &*it;
}

// Only objects and arrays become nodes. A plain value gives null here and has to be read through
// the typed getters of its parent.
ConfigNodePtr ConfigNode::Wrap(const Json* value) const {
  if (!value || !(value->is_object() || value->is_array())) return nullptr;
  return std::make_shared<const ConfigNode>(doc_, value);
}

// A member set to JSON null counts as present, although the getters give the same fallback for it
// as for an absent key.
bool ConfigNode::HasKey(const std::string& key) const { return Find(key) != nullptr; }

std::string ConfigNode::GetString(const std::string& key) const { return JsonToString(Find(key)); }
int ConfigNode::GetInt(const std::string& key) const { return JsonToInt(Find(key)); }
float ConfigNode::GetFloat(const std::string& key) const {
  return ToFloat(JsonToDouble(Find(key)));
}
double ConfigNode::GetDouble(const std::string& key) const { return JsonToDouble(Find(key)); }
// Goes through the number conversion: true, 1 and "1" are true, but the text "true" is no number
// and gives false.
bool ConfigNode::GetBool(const std::string& key) const { return JsonToDouble(Find(key)) != 0; }

namespace {

const Json* Element(const Json* array, int index) {
  // The bounds are checked here because the constant operator[] of the JSON library doesn't do it.
  if (!array || !array->is_array() || index < 0 || static_cast<size_t>(index) >= array->size())
    return nullptr;
  return &(*array)[static_cast<size_t>(index)];
}

}  // namespace

int ConfigNode::GetArrayCount(const std::string& key) const {
  const Json* v = Find(key);
  return v && v->is_array() ? static_cast<int>(std::min<size_t>(v->size(), 0x7fffffff)) : 0;
}

std::string ConfigNode::GetStringFromArray(const std::string& key, int index) const {
  return JsonToString(Element(Find(key), index));
}
int ConfigNode::GetIntFromArray(const std::string& key, int index) const {
  return JsonToInt(Element(Find(key), index));
}
float ConfigNode::GetFloatFromArray(const std::string& key, int index) const {
  return ToFloat(JsonToDouble(Element(Find(key), index)));
}

ConfigNodePtr ConfigNode::GetChildByName(const std::string& key) const { return Wrap(Find(key)); }

// For {"A": {}, "B": 5}, index 0 gives the node of A, index 1 gives null because 5 is a plain
// value, and index 2 is out of range. On objects the index follows the order of GetKeys.
ConfigNodePtr ConfigNode::GetChildByIndex(int index) const {
  if (index < 0) return nullptr;
  if (node_->is_array()) return Wrap(Element(node_, index));
  if (node_->is_object() && static_cast<size_t>(index) < node_->size()) {
    auto it = node_->begin();
    std::advance(it, index);
    return Wrap(&*it);
  }
  return nullptr;
}

ConfigNodePtr ConfigNode::GetChildByIndex(const std::string& key, int index) const {
  ConfigNodePtr child = GetChildByName(key);
  return child ? child->GetChildByIndex(index) : nullptr;
}

// Counts plain values too, so a loop up to this count must expect null from GetChildByIndex.
int ConfigNode::GetChildCount() const {
  return (node_->is_object() || node_->is_array())
             ? static_cast<int>(std::min<size_t>(node_->size(), 0x7fffffff))
             : 0;
}

std::vector<std::string> ConfigNode::GetKeys() const {
  std::vector<std::string> keys;
  if (!node_->is_object()) return keys;
  keys.reserve(node_->size());
  for (auto it = node_->begin(); it != node_->end(); ++it) keys.push_back(it.key());
  return keys;
}

// Works on array nodes only: on an object node Element gives null and the result is the fallback,
// unlike GetChildByIndex, which takes both.
std::string ConfigNode::GetStringAt(int index) const { return JsonToString(Element(node_, index)); }
int ConfigNode::GetIntAt(int index) const { return JsonToInt(Element(node_, index)); }
float ConfigNode::GetFloatAt(int index) const {
  return ToFloat(JsonToDouble(Element(node_, index)));
}

}  // namespace native
