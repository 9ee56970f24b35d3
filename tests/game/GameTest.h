// The game suites' fixture: a fresh director, log, files, clock and main module per test.
#pragma once

#include "DialogBox.h"
#include "Main.h"
#include "Native.h"
#include "Tutorial.h"
#include "Ui/BuyUI.h"
#include "anim/ArmatureDataManager.h"
#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "engine/Random.h"
#include "host/HostChannel.h"
#include "native/Callbacks.h"
#include "native/ConfigTrees.h"
#include "native/GsMgr.h"
#include "native/ObjMgr.h"
#include "native/ResPool.h"
#include "native/ScriptFunc.h"
#include "support/HeadlessApp.h"

namespace pwtest {

class GameTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Clean();
  }
  void TearDown() override {
    Clean();
    engine::SetClock(nullptr);
    engine::SetRandom(nullptr);
    engine::SetTimeZone("");
    EngineTest::TearDown();
  }
  static void Clean() {
    native::GsMgr::Shutdown();
    native::SetCallbacks({});
    native::ConfigTrees::GetInstance().Reset();
    native::ResPool::GetInstance().ClearAll();
    Main_Reset();
    engine::FileUtils::GetInstance().Reset();
    native::ClearScriptFuncs();
    native::ObjMgr::GetInstance().Clear();
    BuyUI_Reset();
    DialogBox_Clear();
    g_CurTutorial = nullptr;
    anim::ArmatureDataManager::GetInstance().Clear();
    host::ResetHost();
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
