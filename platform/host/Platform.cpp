/*
 * Keeps the current platform in one static value and converts platforms to and from their
 * lower-case names.
 */
#include "host/Platform.h"

#include <cctype>
#include <string>

namespace host {
namespace {

Platform& Current() {
  static Platform current = Platform::Other;
  return current;
}

// ParsePlatform searches this list, so a new enumerator must be added here as well as to
// PlatformName, or its name will not parse.
constexpr Platform kAll[] = {Platform::Android, Platform::IPhone, Platform::IPad, Platform::Mac,
                             Platform::Other};

}  // namespace

void SetPlatform(Platform platform) { Current() = platform; }
Platform GetPlatform() { return Current(); }

bool IsApple(Platform platform) {
  return platform == Platform::IPhone || platform == Platform::IPad || platform == Platform::Mac;
}

const char* PlatformName(Platform platform) {
  switch (platform) {
    case Platform::Android:
      return "android";
    case Platform::IPhone:
      return "iphone";
    case Platform::IPad:
      return "ipad";
    case Platform::Mac:
      return "mac";
    case Platform::Other:
      return "other";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "other";
}

// Lowers the whole name and needs an exact match: "iPad" gives IPad, while "ipad " with a trailing
// space gives nothing.
std::optional<Platform> ParsePlatform(std::string_view name) {
  std::string lower;
  lower.reserve(name.size());
  for (char c : name)
    lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  for (Platform p : kAll)
    if (lower == PlatformName(p)) return p;
  return std::nullopt;
}

}  // namespace host
