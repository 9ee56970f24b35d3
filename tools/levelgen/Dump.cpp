// The one JSON layout of every generated file: short objects and arrays on one line, long ones
// with one member per line, two spaces per level.
#include "levelgen/LevelGen.h"

namespace levelgen {
namespace {

std::string Scalar(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string Compact(const Json& j) {
  if (j.is_object()) {
    if (j.empty()) return "{}";
    std::string s = "{";
    bool first = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (!first) s += ", ";
      first = false;
      s += Json(it.key()).dump(-1, ' ', false, Json::error_handler_t::replace) + ": " +
           Compact(it.value());
    }
    return s + "}";
  }
  if (j.is_array()) {
    if (j.empty()) return "[]";
    std::string s = "[";
    for (size_t i = 0; i < j.size(); ++i) s += (i ? ", " : "") + Compact(j[i]);
    return s + "]";
  }
  return Scalar(j);
}

// `lead` is the text already on the line before the value (its indentation and key).
void Write(const Json& j, int indent, size_t lead, int width, bool top, std::string& out) {
  const std::string compact = Compact(j);
  const bool container = (j.is_object() || j.is_array()) && !j.empty();
  if (!container || (!top && lead + compact.size() + 1 <= static_cast<size_t>(width))) {
    out += compact;
    return;
  }
  const std::string pad(static_cast<size_t>(indent + 2), ' ');
  out += j.is_object() ? "{\n" : "[\n";
  size_t i = 0;
  for (auto it = j.begin(); it != j.end(); ++it, ++i) {
    out += pad;
    size_t here = pad.size();
    if (j.is_object()) {
      const std::string key =
          Json(it.key()).dump(-1, ' ', false, Json::error_handler_t::replace) + ": ";
      out += key;
      here += key.size();
    }
    Write(it.value(), indent + 2, here, width, false, out);
    out += i + 1 < j.size() ? ",\n" : "\n";
  }
  out += std::string(static_cast<size_t>(indent), ' ') + (j.is_object() ? "}" : "]");
}

}  // namespace

std::string DumpJson(const Json& json, int width) {
  std::string out;
  Write(json, 0, 0, width, true, out);
  out += "\n";
  return out;
}

}  // namespace levelgen
