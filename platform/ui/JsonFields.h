// Reading layout and scene files: the one way in from a file, a text or a JSON value, and the
// fields of one JSON object, read tolerantly: a field of the wrong type or out of range is logged
// (naming the file and the object) and read as absent or clamped; after reading, every key that
// was never asked for is logged as unknown.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/Geometry.h"
#include "ui/Widget.h"

namespace ui::detail {

class JsonFields {
 public:
  // `where` names the object in log lines ("layout 'ui/a.json': widget 'Center'").
  JsonFields(const nlohmann::json& object, std::string where)
      : obj_(object), where_(std::move(where)) {}

  // The raw value, or nullptr when absent; marks the key as known.
  const nlohmann::json* Get(const char* key);
  // Marks a key as known without reading it.
  void Known(const char* key) { used_.insert(key); }

  std::optional<std::string> String(const char* key);
  std::optional<bool> Bool(const char* key);
  // Numbers outside [lo, hi] are clamped, with a log line.
  std::optional<float> Number(const char* key, float lo = -1e7f, float hi = 1e7f);
  std::optional<int> Int(const char* key);
  // [x, y]
  std::optional<engine::Vec2> Vec2(const char* key, float lo = -1e7f, float hi = 1e7f);
  // [width, height], never negative
  std::optional<engine::Size> Size(const char* key);
  // "#RRGGBB" or [r, g, b] with 0..255 parts
  std::optional<engine::Color3B> Colour(const char* key);
  // [left, top, right, bottom], never negative
  std::optional<Insets> InsetsOf(const char* key);
  // An object whose values are all strings (image sets); other values are logged and skipped.
  std::optional<nlohmann::json> StringMap(const char* key);

  // Logs each key never asked for.
  void ReportUnknown() const;
  const std::string& Where() const { return where_; }

 private:
  void WrongType(const char* key, const char* want) const;
  float Clamp(const char* key, double v, float lo, float hi) const;

  const nlohmann::json& obj_;
  std::string where_;
  std::set<std::string> used_;
};

// The steps a reader of one kind of file ("layout", "scene") shares; each logs
// "<kind> '<name>': <what went wrong>; no <kind>" when it fails.
// The text of a file found through the search paths, or nothing.
std::optional<std::string> ReadDocument(const std::string& path, const char* kind);
// The JSON value of a text, or nothing.
std::optional<nlohmann::json> DecodeDocument(std::string_view text, const std::string& nameForLog,
                                             const char* kind);
// Whether the root is a JSON object.
bool RootIsObject(const nlohmann::json& root, const std::string& nameForLog, const char* kind);

// A reader's three ways in: a file, a text, a JSON value. A missing file, a text that is not
// JSON or a root that is not an object gives nullptr (logged); otherwise `build` makes the result
// from the root object.
template <class T>
struct DocumentReader {
  const char* kind;
  std::shared_ptr<T> (*build)(const nlohmann::json& root, const std::string& nameForLog);

  std::shared_ptr<T> FromJson(const nlohmann::json& root, const std::string& nameForLog) const {
    return RootIsObject(root, nameForLog, kind) ? build(root, nameForLog) : nullptr;
  }
  std::shared_ptr<T> FromText(std::string_view text, const std::string& nameForLog) const {
    auto root = DecodeDocument(text, nameForLog, kind);
    return root ? FromJson(*root, nameForLog) : nullptr;
  }
  std::shared_ptr<T> Load(const std::string& path) const {
    auto text = ReadDocument(path, kind);
    return text ? FromText(*text, path) : nullptr;
  }
};

}  // namespace ui::detail
