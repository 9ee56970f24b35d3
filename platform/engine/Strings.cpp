/*
 * Trims ASCII white space by narrowing a view, so nothing is copied.
 */
#include "engine/Strings.h"

namespace engine {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace engine
