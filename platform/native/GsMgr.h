// The battle manager: creates the battle scene of a level and answers the running battle.
#pragma once

#include <memory>

namespace native {

class GameScene;
struct LevelData;

class GsMgr {
 public:
  // The battle scene from CreateLevel until it is shut down (or leaves the screen); else null.
  static std::shared_ptr<GameScene> GetGameScene();
  // Builds the battle of `levelId` (a global level id) at goal `star`: reads the configuration
  // trees and the level, shuts the battle before it down, and makes the new scene the running
  // scene (at once when no scene runs, else at the end of the frame); the set-up callbacks run as
  // it enters. A level that cannot be read gives a log line and false, and changes nothing.
  static bool CreateLevel(int chapterId, int levelId, int star);
  // The same with a level already read (tests, tools): no file is read but the configuration.
  static bool CreateLevelWith(int chapterId, int star, LevelData level);
  // Shuts the current battle scene down (GameScene::Shutdown); nothing without one.
  static void Shutdown();

  // Internal: the scene forgets itself when it shuts down.
  static void Forget(const GameScene* scene);
};

}  // namespace native
