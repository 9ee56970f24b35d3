// The analytics event reporter: an event id and a label per event, with no visible effect. This
// build keeps the events in a record that tests read; the oldest half is dropped when the record
// reaches kCapacity, so a long run does not grow it without bound. Main loop only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace host {

class Analytics {
 public:
  static constexpr size_t kCapacity = 8192;

  struct Event {
    std::string eventId;
    std::string label;
    bool operator==(const Event&) const = default;
  };

  void Report(const std::string& eventId, const std::string& label);
  const std::vector<Event>& Events() const { return events_; }
  // How many events with `eventId` were reported (any label).
  size_t Count(const std::string& eventId) const;
  void Clear() { events_.clear(); }

 private:
  std::vector<Event> events_;
};

Analytics& GetAnalytics();

}  // namespace host
