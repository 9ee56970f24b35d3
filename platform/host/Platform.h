// Which device the game runs on. Set once at start-up (the app's flags, or a test pretending to
// be a phone); everything that differs per platform asks GetPlatform(). Main loop only.
#pragma once

#include <optional>
#include <string_view>

namespace host {

enum class Platform { Android, IPhone, IPad, Mac, Other };

void SetPlatform(Platform platform);
// Other until SetPlatform is called.
Platform GetPlatform();

// True on iPhone, iPad and Mac.
bool IsApple(Platform platform);

// "android", "iphone", "ipad", "mac", "other".
const char* PlatformName(Platform platform);
// The platform named by `name` (as PlatformName writes it, any letter case), or nothing.
std::optional<Platform> ParsePlatform(std::string_view name);

}  // namespace host
