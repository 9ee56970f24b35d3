// Apple XML property lists read into JSON: dict -> object, array -> array, string/date/data ->
// string (data keeps its base64 text, whitespace removed), integer -> integer, real -> float,
// true/false -> boolean.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Deepest nesting of dicts and arrays accepted.
inline constexpr int kMaxPlistDepth = 64;

// Parses `xml`, whose root (inside <plist>, or bare) must be a dict or an array. Broken XML,
// a key without a value, an unknown element, a number that does not parse or is not finite and
// nesting deeper than kMaxPlistDepth are logged with `name` and give nothing.
std::optional<nlohmann::json> ParsePlist(std::string_view xml, const std::string& name);

}  // namespace engine
