/*
 * Converts the loosely typed values that pass between game and host, and holds the current
 * channel. The To functions answer nullopt when a value has no exact reading in the wanted type,
 * which lets Deliver refuse an argument; Describe instead renders any value for logs and recorded
 * calls. The channel is one process-wide pointer that GetChannel and SetChannel keep filled, with
 * a DesktopChannel as the fallback.
 */
#include "host/HostChannel.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>
#include <type_traits>

#include "engine/Strings.h"
#include "host/Analytics.h"
#include "host/GameCallbacks.h"
#include "host/Platform.h"

namespace host {
namespace {

using engine::Trim;

// The whole text must be a decimal int. from_chars rejects a leading plus, so it is dropped first:
// "+12" gives 12. "12.5" gives nothing because parsing stops at the point, and a number too big
// for int fails through ec.
std::optional<int> IntFromText(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int out = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return out;
}

// Accepts whole numbers only: 3.0 gives 3, 3.5 gives nothing. The range test must come before the
// cast, since casting a double that does not fit an int is undefined.
std::optional<int> IntFromDouble(double d) {
  if (!std::isfinite(d) || d != std::floor(d)) return std::nullopt;
  if (d < static_cast<double>(std::numeric_limits<int>::min()) ||
      d > static_cast<double>(std::numeric_limits<int>::max()))
    return std::nullopt;
  return static_cast<int>(d);
}

// Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3, and 3.0 prints
// as 3 without a point.
std::string NumberText(double d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15g", d);
  return buf;
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

HostChannelPtr& Current() {
  static HostChannelPtr current;
  return current;
}

std::string DescribeScalar(const HostScalar& v) {
  if (auto* s = std::get_if<std::string>(&v)) return Quote(*s);
  if (auto* i = std::get_if<int>(&v)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&v)) return NumberText(*d);
  if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  return "nil";
}

}  // namespace

std::optional<int> ToInt(const HostValue& v) {
  if (auto* i = std::get_if<int>(&v)) return *i;
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  if (auto* d = std::get_if<double>(&v)) return IntFromDouble(*d);
  if (auto* s = std::get_if<std::string>(&v)) return IntFromText(*s);
  return std::nullopt;
}

// Unlike ToInt, this gives nothing for a bool.
std::optional<double> ToDouble(const HostValue& v) {
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* i = std::get_if<int>(&v)) return static_cast<double>(*i);
  if (auto* s = std::get_if<std::string>(&v)) {
    std::string_view text = Trim(*s);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double out = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return out;
  }
  return std::nullopt;
}

// Any nonzero int is true, but text must be one of the four exact spellings, so "2" gives nothing.
// Doubles are not accepted.
std::optional<bool> ToBool(const HostValue& v) {
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* i = std::get_if<int>(&v)) return *i != 0;
  if (auto* s = std::get_if<std::string>(&v)) {
    std::string_view text = Trim(*s);
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
  }
  return std::nullopt;
}

std::optional<std::string> ToText(const HostValue& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (auto* i = std::get_if<int>(&v)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&v)) return NumberText(*d);
  if (auto* b = std::get_if<bool>(&v)) return std::string(*b ? "true" : "false");
  return std::nullopt;
}

bool IsNothing(const HostValue& v) { return std::holds_alternative<std::monostate>(v); }

std::string Describe(const HostValue& v) {
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, HostTable>) {
          std::string out = "{";
          for (const auto& [key, value] : x) {
            // The text starts with the brace, so a size above 1 means an entry is already there
            // and needs a separator, as in {a=1, b="x"}.
            if (out.size() > 1) out += ", ";
            out += key + "=" + DescribeScalar(value);
          }
          return out + "}";
        } else {
          return DescribeScalar(HostScalar(x));
        }
      },
      v);
}

HostChannelPtr GetChannel() {
  // Created on first use, so callers get a channel even when SetChannel was not called.
  HostChannelPtr& current = Current();
  if (!current) current = std::make_shared<DesktopChannel>();
  return current;
}

void SetChannel(HostChannelPtr channel) {
  Current() = channel ? std::move(channel) : std::make_shared<DesktopChannel>();
}

// Puts back the defaults of all four pieces of shared state. Calls already queued by
// CallGameFromHost are not cancelled; they look at the callback table as it is when they run.
void ResetHost() {
  SetPlatform(Platform::Other);
  SetChannel(nullptr);
  GetCallbacks() = GameCallbacks{};
  GetAnalytics().Clear();
}

}  // namespace host
