// Reading the fields of one JSON object of a layout or scene file, tolerantly: a field of the
// wrong type or out of range is logged (naming the file and the object) and read as absent or
// clamped; after reading, every key that was never asked for is logged as unknown.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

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

}  // namespace ui::detail
