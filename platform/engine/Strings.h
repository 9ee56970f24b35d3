// Small text helpers shared by the readers of the platform and by the game.
#pragma once

#include <string_view>

namespace engine {

// ASCII white space: space, tab, line feed, vertical tab, form feed, carriage return.
constexpr bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// `s` without its leading and trailing ASCII white space (a view into `s`).
std::string_view Trim(std::string_view s);

}  // namespace engine
