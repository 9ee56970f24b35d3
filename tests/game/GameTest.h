// The game suites' fixture: a fresh director, log, files and game (the game's one reset,
// Main_Reset) per test, and the clock, random generator and time zone of the platform.
#pragma once

#include "Main.h"
#include "Record.h"
#include "engine/Clock.h"
#include "engine/Random.h"
#include "support/HeadlessApp.h"

namespace pwtest {

// Marks the level-choice screen's tutorials finished in the save record (saved), for suites that
// play a save past them.
inline void FinishScreenTutorials() {
  for (const char* name : {"ChapOpen", "ChapOpenedAll", "WelCome", "HeroLvlUp", "EquipLvlUp"})
    Record::GetInstance().TutorialOnFinish(name, true);
}

class GameTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Main_Reset();
  }
  void TearDown() override {
    Main_Reset();
    engine::SetClock(nullptr);
    engine::SetRandom(nullptr);
    engine::SetTimeZone("");
    EngineTest::TearDown();
  }
  // Lines of the captured log, for order checks.
  static const std::vector<std::string>& Lines() { return engine::CapturedLog(); }
  static int IndexOf(const std::string& needle) {
    const auto& l = Lines();
    for (size_t i = 0; i < l.size(); ++i)
      if (l[i].find(needle) != std::string::npos) return static_cast<int>(i);
    return -1;
  }
};

}  // namespace pwtest
