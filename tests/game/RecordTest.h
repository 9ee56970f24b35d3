// The save record's fixture: the in-memory file store, a virtual clock in UTC, a scripted split
// percentage, a clean analytics record and a record fresh from Init.
#pragma once

#include <memory>
#include <string>

#include "ChooseLevelUI.h"
#include "Enum.h"
#include "GameTest.h"
#include "Record.h"
#include "engine/Clock.h"
#include "engine/Random.h"
#include "host/Analytics.h"
#include "native/KeyedFileStore.h"

namespace pwtest {

// 2023-11-14 22:13:20 UTC.
inline constexpr int64_t kRecordNow = 1700000000;
inline constexpr int64_t kDaySeconds = 86400;

// Answers every Int draw with `percent` and counts the draws.
class ScriptedPercent : public engine::Random {
 public:
  int percent = 50;
  int draws = 0;
  int lastLo = 0, lastHi = 0;
  int Int(int lo, int hi) override {
    ++draws;
    lastLo = lo;
    lastHi = hi;
    return percent;
  }
};

class RecordTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    engine::SetTimeZone("UTC");
    clock = std::make_shared<engine::VirtualClock>(static_cast<double>(kRecordNow));
    engine::SetClock(clock);
    random = std::make_shared<ScriptedPercent>();
    engine::SetRandom(random);
    native::Util::ClearMemoryStore();
    native::Util::UseMemoryStore(true);
    R().Init();
  }
  void TearDown() override {
    GameTest::TearDown();
    native::Util::UseMemoryStore(false);
    native::Util::ClearMemoryStore();
  }

  static Record& R() { return Record::GetInstance(); }
  int64_t Now() const { return clock->UnixSeconds(); }
  // The text stored as "record.dat" under the record's key ("" when none).
  static std::string Stored() {
    return native::Util::LoadContentFromFile(R().GetKey(), Record::kFileName);
  }
  // What the title screen does at every build: what is not written yet goes first.
  static void Reload() {
    R().Flush();
    R().Init();
    R().Load();
  }
  static const std::vector<host::Analytics::Event>& Events() {
    return host::GetAnalytics().Events();
  }
  // Puts a currency's stored balance in place without splitting or reporting.
  static void SetBalance(int kind, int64_t amount) {
    auto& parts = R().m_Data["m_NumData"];
    parts["data" + std::to_string(2 * kind - 1)] = 0;
    parts["data" + std::to_string(2 * kind)] = amount * g_MoneyScale;
  }

  std::shared_ptr<engine::VirtualClock> clock;
  std::shared_ptr<ScriptedPercent> random;
};

}  // namespace pwtest
