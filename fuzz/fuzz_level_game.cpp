// Any text as a level's data, as the game reads it beside the battle layer: the preview's read of
// the goals, then, for data the level reader accepts (on level 1's map), the battle with its
// story, its quests and their texts, the HUD, a few seconds of play and the result screen that
// reads the star goals.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ChapterConfig.h"
#include "ChooseLevelUI.h"
#include "GameHarness.h"
#include "GsMgr.h"
#include "GsMgrIntro.h"
#include "Quest.h"
#include "Ui/ResultUI.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzgame::Boot();
  static const std::string map =
      engine::FileUtils::GetInstance().ReadText(native::LevelMapFileName(1)).value_or("");
  const std::string text(reinterpret_cast<const char*>(data), size);

  const LevelPreviewData preview = ChooseLevelUI_ParseLevelData(text, "fuzz.json");
  (void)ChooseLevelUI_GoalIntro(1, preview);
  for (const auto& goal : preview.quests)
    for (const auto& q : goal) (void)ChooseLevelUI_QuestText(q);

  auto level = native::ParseLevel(text, map, "fuzz");
  const ChapterRow* chapter = g_Chapters.Get(1);
  if (level && chapter && !chapter->Levels.empty()) {
    level->levelId = chapter->Levels.front().Id;
    level->mapFolder = "Level";
    g_Progress = {chapter, &chapter->Levels.front(), 1};
    if (native::GsMgr::CreateLevelWith(chapter->Id, 1, std::move(*level))) {
      fuzzgame::Step(2);
      GsMgr_OnSceneIntro();
      fuzzgame::Step(2);
      GsMgr_OnSceneStart();
      (void)Quest::GetInstance().GetResultNode();
      fuzzgame::Step(120);
      ResultUI::Create(size % 2 == 0, chapter->Id, chapter->Levels.front().Id, 1);
      fuzzgame::Step(3);
    }
    g_Progress = {};
  }
  fuzzgame::EndInput();
  return 0;
}
