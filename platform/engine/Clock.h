// The wall clock (Unix seconds) and local-time helpers. The clock is a replaceable service:
// play uses the system clock, headless runs and tests install a VirtualClock.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  // Unix time in seconds, with fractions.
  virtual double Now() const = 0;
  // floor(Now()), clamped to the int64 range.
  int64_t UnixSeconds() const;
};

class RealClock : public Clock {
 public:
  double Now() const override;
};

// A clock that only moves when told to.
class VirtualClock : public Clock {
 public:
  explicit VirtualClock(double start = 0.0) : now_(start) {}
  double Now() const override { return now_; }
  // Non-finite values are refused with a log line.
  void Set(double unixSeconds);
  void Advance(double seconds);

 private:
  double now_;
};

// The clock in use; a RealClock unless replaced. Do not keep the reference across SetClock.
Clock& GetClock();
// Installs `clock`; nullptr puts the real clock back.
void SetClock(std::shared_ptr<Clock> clock);

// Local calendar fields of a Unix time (in the zone of TZ).
std::tm LocalTime(int64_t unixSeconds);
// The Unix time of local calendar fields. Out-of-range fields are normalised (day 32 is the
// first of the next month) and daylight saving is worked out from the date.
int64_t MakeLocalTime(std::tm t);
// strftime of the local time. "%x" is always written as "%m/%d/%y", whatever the locale.
std::string FormatLocalTime(int64_t unixSeconds, const std::string& fmt);
// Sets TZ (e.g. "UTC", "Asia/Shanghai") and re-reads it; "" puts back the TZ the process
// started with. For tests.
void SetTimeZone(const std::string& tz);
// Seconds from `now` until hour:min:sec local time of the next calendar day.
int64_t SecondsToNextLocalDay(int64_t now, int hour = 0, int min = 0, int sec = 1);

}  // namespace engine
