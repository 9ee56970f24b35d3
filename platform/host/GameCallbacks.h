// The way back from the host: the globals the host calls by name. The game fills the table at
// start-up; the host side (a phone's bridge, or FakeHost in tests) calls CallGameFromHost, from
// any thread, and the named member runs on the main loop at the start of the next frame.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/HostChannel.h"

namespace host {

struct GameCallbacks {
  // A text the host wants in the game's log.
  std::function<void(const std::string& text)> LangBridge_CallBack;
  // The notice text.
  std::function<void(const std::string& text)> showAnmt;
  // An activity reward: reward type, "^", value.
  std::function<void(const std::string& reward)> ActiveCallBack;
  // The host's progress queries; each answers by calling the host's matching Set... method.
  std::function<void(int heroType)> GameScene_GetHeroLvl;
  std::function<void(int equipType)> GameScene_GetEquipLvl;
  std::function<void()> GameScene_GetPassCount;
  std::function<void()> GameScene_GetTotalStar;
  std::function<void(const std::string& chapterId)> GameScene_GetChapterType;
};

// The table the game fills; main loop only.
GameCallbacks& GetCallbacks();

// The names CallGameFromHost knows, in the table's order.
const std::vector<std::string>& CallbackNames();

// Safe from any thread. Queues a call of the global `name` with `args` for the start of the next
// frame; answers false (and does nothing) for a name that is not in the table. On the main loop
// an argument that is missing or of the wrong kind, or a member the game left empty, gives a log
// line and no call. Text arguments also take numbers; integer arguments take decimal text.
bool CallGameFromHost(const std::string& name, std::vector<HostValue> args = {});

}  // namespace host
