// The app frame's fixture: the game's own res/ as the resource folder (the way start-up sets it),
// the save record in memory, the recording audio, and a battle on demand from level 1 (a fixture
// copy, tests/data/game/level1/, so that the suites do not follow the campaign's content).
#pragma once

#include <memory>

#include "Enum.h"
#include "GameTest.h"
#include "Record.h"
#include "audio/AudioEngine.h"
#include "audio/RecordingAudio.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "native/GameScene.h"
#include "native/GsMgr.h"
#include "native/KeyedFileStore.h"
#include "native/Level.h"

namespace pwtest {

class FrameTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // Level 1 as these suites know it (its layout, tiles and rewards) comes from a fixture; the
    // campaign's own level 1 is the content's and its tests' (tests/content/).
    engine::FileUtils::GetInstance().AddSearchPath(PW_TEST_DATA "/game/level1");
    engine::FileUtils::GetInstance().AddSearchPath("res");
    native::Util::ClearMemoryStore();
    native::Util::UseMemoryStore(true);
    audio = std::make_shared<audio::RecordingAudio>();
    audio::SetAudio(audio);
    Main_OnLoad();
    Record::GetInstance().Init();
    if (!WithScreenTutorials()) FinishScreenTutorials();
  }

  // The suites play a save past the level-choice screen's tutorials unless they say otherwise.
  virtual bool WithScreenTutorials() const { return false; }
  void TearDown() override {
    GameTest::TearDown();
    audio::SetAudio(nullptr);
    native::Util::UseMemoryStore(false);
    native::Util::ClearMemoryStore();
  }

  // Starts the battle of level 1 (under the id `levelId`, with level type `type` when given) and
  // steps the frame in which it enters.
  native::GameScene* StartBattle(int levelId = 1, std::optional<int> type = std::nullopt) {
    if (!app.Scene()) app.Boot();
    auto level = native::LoadLevel(1);
    if (!level) return nullptr;
    level->levelId = levelId;
    if (type) {
      native::ConfigNode::Json data = level->data->GetJson();
      data["Type"] = *type;
      level->data = native::ConfigNode::FromJson(std::move(data));
    }
    if (!native::GsMgr::CreateLevelWith(1, 1, std::move(*level))) return nullptr;
    app.StepFrames(1);
    return native::GsMgr::GetGameScene().get();
  }

  // The texts of the floating tips on the running scene, oldest first; the tips are taken off.
  std::vector<std::string> TakeTips() {
    std::vector<std::string> out;
    auto running = engine::Director::GetInstance().GetRunningScene();
    if (!running) return out;
    std::vector<engine::NodePtr> pools;
    for (const auto& child : running->GetChildren())
      if (child->GetTag() >= ESceneTag::MsgPool && child->GetTag() <= ESceneTag::MsgPoolEnd)
        pools.push_back(child);
    for (const auto& pool : pools) {
      for (const auto& tip : pool->GetChildren())
        for (const auto& part : tip->GetChildren())
          if (auto label = std::dynamic_pointer_cast<engine::Label>(part))
            out.push_back(label->GetString());
      running->RemoveChild(pool);
    }
    return out;
  }

  std::shared_ptr<audio::RecordingAudio> audio;
};

}  // namespace pwtest
