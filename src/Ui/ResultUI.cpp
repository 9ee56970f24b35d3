#include "ResultUI.h"

#include "Main.h"
#include "Native.h"

std::optional<bool> g_isResultUI;

namespace ResultUI {

void Create(bool win, int chapterId, int levelId, int goal) {
  (void)win;
  if (!GsMgr::GetGameScene()) {
    gamelog("ResultUI::Create(%d, %d, %d): levelData is nil", chapterId, levelId, goal);
    return;
  }
}

}  // namespace ResultUI
