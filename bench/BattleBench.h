// Set-up shared by the battle benchmarks: a clean director, file search and battle layer on the
// simulation fixture of tests/data/native/sim, with the start animation timed by the frames.
#pragma once

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "native/Callbacks.h"
#include "native/ConfigTrees.h"
#include "native/GameScene.h"
#include "native/GsMgr.h"
#include "native/ObjMgr.h"
#include "native/ResPool.h"

namespace benchsupport {

inline void ResetBattleWorld() {
  engine::Director::GetInstance().Reset();
  engine::FileUtils::GetInstance().Reset();
  engine::FileUtils::GetInstance().SetResourceRoot(PW_SOURCE_ROOT "/tests/data/native/sim");
  native::SetCallTrace(false);
  native::SetCallbacks({});
  native::ConfigTrees::GetInstance().Reset();
  native::ObjMgr::GetInstance().Clear();
  native::ResPool::GetInstance().ClearAll();
  native::GetCallbacks().GameScene_OnStartAnimUpdate = [](float dt) {
    auto s = native::GsMgr::GetGameScene();
    s->SetStartAnimTimer(s->GetStartAnimTimer() + dt);
  };
}

}  // namespace benchsupport
