/*
 * Turns the fields of one JSON object into checked C++ values and takes a document from path to
 * text to JSON root. Typed readers go through Get, which records the key, then check the type and
 * give either a value or nothing, so a caller can keep its default. The recorded keys are what
 * ReportUnknown compares with the object, so it has to run after the last read. The object is held
 * by reference and must outlive the reader.
 */
#include "ui/JsonFields.h"

#include <climits>
#include <cmath>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace ui::detail {

const nlohmann::json* JsonFields::Get(const char* key) {
  // The key is recorded before the lookup, so asking for an absent or wrongly typed key still
  // counts as knowing it.
  used_.insert(key);
  if (!obj_.is_object()) return nullptr;
  auto it = obj_.find(key);
  return it == obj_.end() ? nullptr : &*it;
}

void JsonFields::WrongType(const char* key, const char* want) const {
  engine::Log("%s: key '%s' wants %s; ignored", where_.c_str(), key, want);
}

// Limits a double before it is narrowed to float, so the cast stays in range; infinities end at
// the nearer limit. NaN compares false with everything and needs its own test.
float JsonFields::Clamp(const char* key, double v, float lo, float hi) const {
  if (std::isnan(v) || v < lo || v > hi) {
    engine::Log("%s: key '%s' is out of range [%g, %g]; clamped", where_.c_str(), key, lo, hi);
    // NaN becomes the value of the range nearest to zero: [-5, 5] gives 0, [2, 8] gives 2 and [-8,
    // -2] gives -2.
    if (std::isnan(v)) return lo > 0 ? lo : (hi < 0 ? hi : 0);
    return v < lo ? lo : hi;
  }
  return static_cast<float>(v);
}

std::optional<std::string> JsonFields::String(const char* key) {
  const nlohmann::json* v = Get(key);
  if (!v) return std::nullopt;
  if (!v->is_string()) {
    WrongType(key, "a string");
    return std::nullopt;
  }
  return v->get<std::string>();
}

std::optional<bool> JsonFields::Bool(const char* key) {
  const nlohmann::json* v = Get(key);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) {
    WrongType(key, "true or false");
    return std::nullopt;
  }
  return v->get<bool>();
}

std::optional<float> JsonFields::Number(const char* key, float lo, float hi) {
  const nlohmann::json* v = Get(key);
  if (!v) return std::nullopt;
  if (!v->is_number()) {
    WrongType(key, "a number");
    return std::nullopt;
  }
  return Clamp(key, v->get<double>(), lo, hi);
}

// Accepts whole numbers only: 3 is read, while 3.0 is stored as a floating-point value and
// refused. Unlike Number, a value that does not fit is dropped rather than clamped, so 3000000000
// gives nothing.
std::optional<int> JsonFields::Int(const char* key) {
  const nlohmann::json* v = Get(key);
  if (!v) return std::nullopt;
  // The unsigned test comes first because is_number_integer is also true for unsigned values, and
  // a huge one read as int64_t could turn negative.
  if (v->is_number_unsigned()) {
    uint64_t u = v->get<uint64_t>();
    if (u <= static_cast<uint64_t>(INT_MAX)) return static_cast<int>(u);
  } else if (v->is_number_integer()) {
    int64_t i = v->get<int64_t>();
    if (i >= INT_MIN && i <= INT_MAX) return static_cast<int>(i);
  } else {
    WrongType(key, "an integer");
    return std::nullopt;
  }
  WrongType(key, "an integer that fits in 32 bits");
  return std::nullopt;
}

std::optional<engine::Vec2> JsonFields::Vec2(const char* key, float lo, float hi) {
  const nlohmann::json* v = Get(key);
  if (!v) return std::nullopt;
  // The size test guards the indexing after it. One bad element rejects the pair, while an element
  // out of range is clamped by itself.
  if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number()) {
    WrongType(key, "[x, y]");
    return std::nullopt;
  }
  return engine::Vec2(Clamp(key, (*v)[0].get<double>(), lo, hi),
                      Clamp(key, (*v)[1].get<double>(), lo, hi));
}

std::optional<engine::Size> JsonFields::Size(const char* key) {
  const nlohmann::json* v = Get(key);
  if (!v) return std::nullopt;
  if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number()) {
    WrongType(key, "[width, height]");
    return std::nullopt;
  }
  return engine::Size(Clamp(key, (*v)[0].get<double>(), 0, 1e6f),
                      Clamp(key, (*v)[1].get<double>(), 0, 1e6f));
}

// Both forms are all or nothing: one bad digit or part rejects the whole colour. Hex digits may be
// in either case, but the length must be exactly seven, so "#FFF" is refused.
std::optional<engine::Color3B> JsonFields::Colour(const char* key) {
  const nlohmann::json* v = Get(key);
  if (!v) return std::nullopt;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (v->is_string()) {
    const std::string& s = v->get_ref<const std::string&>();
    if (s.size() == 7 && s[0] == '#') {
      int parts[3];
      bool ok = true;
      for (int i = 0; i < 3; ++i) {
        // Each part takes two digits after the '#'. In "#FF8000" part 1 reads s[3] and s[4], '8'
        // and '0', giving 8 * 16 + 0 = 128.
        int hi = hex(s[1 + 2 * i]), lo = hex(s[2 + 2 * i]);
        ok = ok && hi >= 0 && lo >= 0;
        parts[i] = hi * 16 + lo;
      }
      if (ok)
        return engine::Color3B(static_cast<uint8_t>(parts[0]), static_cast<uint8_t>(parts[1]),
                               static_cast<uint8_t>(parts[2]));
    }
  } else if (v->is_array() && v->size() == 3) {
    int parts[3];
    bool ok = true;
    for (size_t i = 0; i < 3; ++i) {
      const auto& p = (*v)[i];
      ok = ok && p.is_number_integer() && p.get<int64_t>() >= 0 && p.get<int64_t>() <= 255;
      // Once a part has failed, get is no longer called, since it would throw on a string or an
      // object.
      parts[i] = ok ? static_cast<int>(p.get<int64_t>()) : 0;
    }
    if (ok)
      return engine::Color3B(static_cast<uint8_t>(parts[0]), static_cast<uint8_t>(parts[1]),
                             static_cast<uint8_t>(parts[2]));
  }
  WrongType(key, "\"#RRGGBB\" or [r, g, b] with parts 0..255");
  return std::nullopt;
}

std::optional<Insets> JsonFields::InsetsOf(const char* key) {
  const nlohmann::json* v = Get(key);
  if (!v) return std::nullopt;
  bool ok = v->is_array() && v->size() == 4;
  // The loop runs only while ok holds, so a value that is not a four-element array is never
  // indexed.
  for (size_t i = 0; ok && i < 4; ++i) ok = (*v)[i].is_number();
  if (!ok) {
    WrongType(key, "[left, top, right, bottom]");
    return std::nullopt;
  }
  Insets in;
  in.left = Clamp(key, (*v)[0].get<double>(), 0, 1e6f);
  in.top = Clamp(key, (*v)[1].get<double>(), 0, 1e6f);
  in.right = Clamp(key, (*v)[2].get<double>(), 0, 1e6f);
  in.bottom = Clamp(key, (*v)[3].get<double>(), 0, 1e6f);
  return in;
}

// Builds a new object, so the result does not depend on the source staying alive. A bad entry
// costs only itself, and an empty object gives an empty map rather than nothing.
std::optional<nlohmann::json> JsonFields::StringMap(const char* key) {
  const nlohmann::json* v = Get(key);
  if (!v) return std::nullopt;
  if (!v->is_object()) {
    WrongType(key, "an object of image paths");
    return std::nullopt;
  }
  nlohmann::json out = nlohmann::json::object();
  for (auto it = v->begin(); it != v->end(); ++it) {
    if (it.value().is_string())
      out[it.key()] = it.value();
    else
      engine::Log("%s: '%s.%s' wants a string; ignored", where_.c_str(), key, it.key().c_str());
  }
  return out;
}

void JsonFields::ReportUnknown() const {
  if (!obj_.is_object()) return;
  for (auto it = obj_.begin(); it != obj_.end(); ++it)
    if (!used_.count(it.key()))
      engine::Log("%s: unknown key '%s' ignored", where_.c_str(), it.key().c_str());
}

// An empty file that was read still counts as text and goes on to decoding; only a failed read
// stops here.
std::optional<std::string> ReadDocument(const std::string& path, const char* kind) {
  auto text = engine::FileUtils::GetInstance().ReadText(path);
  if (!text) engine::Log("%s '%s': file not found or unreadable; no %s", kind, path.c_str(), kind);
  return text;
}

std::optional<nlohmann::json> DecodeDocument(std::string_view text, const std::string& nameForLog,
                                             const char* kind) {
  auto root = engine::FileUtils::DecodeJson(text, nameForLog);
  if (!root) engine::Log("%s '%s': not readable JSON; no %s", kind, nameForLog.c_str(), kind);
  return root;
}

bool RootIsObject(const nlohmann::json& root, const std::string& nameForLog, const char* kind) {
  if (root.is_object()) return true;
  engine::Log("%s '%s': the root must be a JSON object; no %s", kind, nameForLog.c_str(), kind);
  return false;
}

}  // namespace ui::detail
