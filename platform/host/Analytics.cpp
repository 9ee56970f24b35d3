/*
 * Appends each event to one process-wide list and counts matches by scanning it.
 */
#include "host/Analytics.h"

namespace host {

void Analytics::Report(const std::string& eventId, const std::string& label) {
  // Trimming precedes the append, so a full list of 8192 ends up with 4097.
  if (events_.size() >= kCapacity)
    events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(kCapacity / 2));
  events_.push_back({eventId, label});
}

size_t Analytics::Count(const std::string& eventId) const {
  size_t n = 0;
  for (const auto& e : events_)
    if (e.eventId == eventId) ++n;
  return n;
}

Analytics& GetAnalytics() {
  static Analytics analytics;
  return analytics;
}

}  // namespace host
