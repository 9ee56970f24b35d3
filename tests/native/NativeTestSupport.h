// Shared set-up of the battle layer suites: resources from tests/data/native, fresh singletons,
// an empty callback table and the call trace on.
#pragma once

#include <gtest/gtest.h>

#include "engine/FileUtils.h"
#include "native/Callbacks.h"
#include "native/ConfigTrees.h"
#include "native/GsMgr.h"
#include "native/ObjMgr.h"
#include "native/ResPool.h"
#include "native/ScriptFunc.h"
#include "support/HeadlessApp.h"

namespace nativetest {

class NativeTest : public pwtest::EngineTest {
 protected:
  void SetUp() override {
    pwtest::EngineTest::SetUp();
    engine::FileUtils::GetInstance().Reset();
    engine::FileUtils::GetInstance().SetResourceRoot(PW_TEST_DATA "/native");
    ResetNative();
    native::SetCallTrace(true);
  }
  void TearDown() override {
    native::GsMgr::Shutdown();
    pwtest::EngineTest::TearDown();
    ResetNative();
    native::SetCallTrace(false);
    engine::FileUtils::GetInstance().Reset();
  }
  static void ResetNative() {
    native::GsMgr::Shutdown();
    native::SetCallbacks({});
    native::ClearCallTrace();
    native::ConfigTrees::GetInstance().Reset();
    native::ObjMgr::GetInstance().Clear();
    native::ResPool::GetInstance().ClearAll();
    native::ClearScriptFuncs();
  }
};

}  // namespace nativetest
