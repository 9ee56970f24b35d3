// The battle suites' fixture: the app frame with the battle modules loaded and a fake host, and
// the real level 1 on the real battle layer.
#pragma once

#include "FrameTest.h"
#include "GameScene.h"
#include "LangBridge.h"
#include "host/FakeHost.h"
#include "native/Callbacks.h"

namespace pwtest {

class BattleTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    host = host::InstallFakeHost();
    LangBridge_OnLoad();
    GameScene_ResetSeams();
    for (const char* m : {"GameObject", "GameScene", "Tower", "MonsterCreater", "Bullet", "Fruit"})
      ASSERT_TRUE(Load(m)) << m;
    engine::SetLogCapture(true);
  }
  void TearDown() override {
    GameScene_ResetSeams();
    FrameTest::TearDown();
  }
  int CountLog(const std::string& needle) const {
    int n = 0;
    for (const auto& l : Lines()) n += l.find(needle) != std::string::npos;
    return n;
  }
  std::shared_ptr<host::FakeHost> host;
};

}  // namespace pwtest
