#include "BuyUI.h"

#include <vector>

#include "Main.h"
#include "engine/Director.h"

namespace {
std::vector<std::string>& Queue() {
  static std::vector<std::string> q;
  return q;
}
engine::ScheduleId g_grantEntry = 0;

void GrantQueued() {
  std::vector<std::string> q;
  q.swap(Queue());
  g_grantEntry = 0;
  // Grants go into the save record; until it exists each reward is only logged.
  for (const auto& r : q) gamelog("ActiveCallBack: reward '%s' not granted (no record)", r.c_str());
}
}  // namespace

void ActiveCallBack(const std::string& text) {
  Queue().push_back(text);
  auto& sched = engine::Director::GetInstance().GetScheduler();
  if (g_grantEntry && sched.IsScheduled(g_grantEntry)) return;
  g_grantEntry = sched.Schedule(
      [](float) {
        engine::Director::GetInstance().GetScheduler().Unschedule(g_grantEntry);
        GrantQueued();
      },
      0.1f);
}

size_t BuyUI_PendingActiveRewards() { return Queue().size(); }

void BuyUI_Reset() {
  Queue().clear();
  g_grantEntry = 0;
}

void BuyUI_BuyTili() { gamelog("BuyUI::BuyTili: the stamina popup"); }
