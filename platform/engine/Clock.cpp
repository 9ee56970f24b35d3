/*
 * Supplies the process-wide time source and converts between Unix seconds and local calendar
 * fields. GetClock and SetClock share one slot that holds a real clock until another is installed.
 * The calendar helpers take the time as an argument instead of reading that clock, but they depend
 * on the process's time zone, which SetTimeZone changes for all of them.
 */
#include "engine/Clock.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "engine/Log.h"

namespace engine {

int64_t Clock::UnixSeconds() const {
  // floor rounds down before 1970 too: -0.5 becomes -1, where a plain cast would give 0.
  double t = std::floor(Now());
  // 2^63 is exactly representable; anything at or past it (or NaN) would overflow the cast.
  constexpr double kLimit = 9223372036854775808.0;
  if (std::isnan(t)) return 0;
  if (t >= kLimit) return std::numeric_limits<int64_t>::max();
  if (t < -kLimit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(t);
}

double RealClock::Now() const {
  using namespace std::chrono;
  auto since = system_clock::now().time_since_epoch();
  return duration_cast<duration<double>>(since).count();
}

void VirtualClock::Set(double unixSeconds) {
  if (!std::isfinite(unixSeconds)) {
    Log("VirtualClock: refusing non-finite time");
    return;
  }
  now_ = unixSeconds;
}

// Going through Set means a step that makes the sum non-finite is refused and the time stays as it
// was. A negative step moves the clock back.
void VirtualClock::Advance(double seconds) { Set(now_ + seconds); }

namespace {
std::shared_ptr<Clock>& ClockSlot() {
  // Built on first use, so the slot is ready even for callers that run during static
  // initialisation.
  static std::shared_ptr<Clock> slot = std::make_shared<RealClock>();
  return slot;
}
}  // namespace

Clock& GetClock() { return *ClockSlot(); }

void SetClock(std::shared_ptr<Clock> clock) {
  ClockSlot() = clock ? std::move(clock) : std::make_shared<RealClock>();
}

std::tm LocalTime(int64_t unixSeconds) {
  std::tm out{};
  time_t t = static_cast<time_t>(unixSeconds);
  if (!localtime_r(&t, &out)) {
    Log("LocalTime: time %lld is out of range", static_cast<long long>(unixSeconds));
    out = std::tm{};
    // A zeroed tm has day 0, which is no calendar day; with 1 the fallback reads as midnight on 1
    // January 1900.
    out.tm_mday = 1;
  }
  return out;
}

int64_t MakeLocalTime(std::tm t) {
  t.tm_isdst = -1;
  // -1 is also the valid result for one second before 1970, so errno is cleared here and decides
  // whether the call failed.
  errno = 0;
  time_t r = std::mktime(&t);
  if (r == static_cast<time_t>(-1) && errno == EOVERFLOW) {
    Log("MakeLocalTime: date out of range");
    return -1;
  }
  return static_cast<int64_t>(r);
}

namespace {
// Rewrites the locale's date conversions to the fixed month/day/year form.
std::string FixDateConversions(const std::string& fmt) {
  std::string out;
  out.reserve(fmt.size() + 8);
  for (size_t i = 0; i < fmt.size(); ++i) {
    // A lone '%' at the end has nothing to pair with and is copied as it is.
    if (fmt[i] != '%' || i + 1 == fmt.size()) {
      out.push_back(fmt[i]);
      continue;
    }
    char next = fmt[i + 1];
    if (next == 'x') {
      out += "%m/%d/%y";
      ++i;
    } else if (next == 'E' && i + 2 < fmt.size() && fmt[i + 2] == 'x') {
      out += "%m/%d/%y";
      i += 2;
    } else {
      out.push_back('%');
      out.push_back(next);  // keeps "%%" whole so its second '%' starts nothing
      ++i;
    }
  }
  return out;
}
}  // namespace

std::string FormatLocalTime(int64_t unixSeconds, const std::string& fmt) {
  if (fmt.empty()) return std::string();
  std::string f = FixDateConversions(fmt);
  std::tm tm = LocalTime(unixSeconds);
  // strftime gives 0 both for a too-small buffer and for an empty result; grow a few times.
  for (size_t size = 64 + f.size() * 4; size <= 65536; size *= 4) {
    std::string buf(size, '\0');
    size_t n = std::strftime(buf.data(), buf.size(), f.c_str(), &tm);
    if (n > 0) {
      buf.resize(n);
      return buf;
    }
  }
  // Reached when the text is still empty at the largest size tried, as for a format that expands
  // to nothing.
  return std::string();
}

void SetTimeZone(const std::string& tz) {
  // What TZ was before the first change; nullopt when it was unset.
  static const std::optional<std::string> original = []() -> std::optional<std::string> {
    const char* v = std::getenv("TZ");
    if (!v) return std::nullopt;
    return std::string(v);
  }();
  // The static above is filled on the first call, before TZ is touched, so later calls cannot
  // replace the saved value.
  if (!tz.empty()) {
    setenv("TZ", tz.c_str(), 1);
  } else if (original) {
    setenv("TZ", original->c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

int64_t SecondsToNextLocalDay(int64_t now, int hour, int min, int sec) {
  std::tm t = LocalTime(now);
  // Day overflow is left to MakeLocalTime. At 22:00 on 31 January the day becomes 32, read as 1
  // February, and the default 00:00:01 is 7201 seconds away if the zone's offset does not change.
  t.tm_mday += 1;
  t.tm_hour = hour;
  t.tm_min = min;
  t.tm_sec = sec;
  return MakeLocalTime(t) - now;
}

}  // namespace engine
