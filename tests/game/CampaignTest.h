// The campaign screens' fixture: the app frame's fixture with a virtual clock in UTC, so that the
// stamina clock and the day stamps move only when a test says so.
#pragma once

#include <memory>

#include "ChooseLevelUI.h"
#include "FrameTest.h"
#include "Tili.h"
#include "engine/Clock.h"

namespace pwtest {

inline constexpr int64_t kCampaignNow = 1700000000;

class CampaignTest : public FrameTest {
 protected:
  void SetUp() override {
    clock = std::make_shared<engine::VirtualClock>(static_cast<double>(kCampaignNow));
    engine::SetClock(clock);
    engine::SetTimeZone("UTC");
    FrameTest::SetUp();
    g_ChangeTili = true;
  }
  std::shared_ptr<engine::VirtualClock> clock;
};

}  // namespace pwtest
