// Any text as the stored save record, as the screens use it: the record is loaded the way the
// title screen loads it, then the level choice opens, the preview of the first level opens and a
// battle of it ends on the result screen (a win or a loss by the input's first byte). Nothing a
// record holds may make a screen build nodes in proportion to a stored number, nor show stamina
// beyond its cap.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ChapterConfig.h"
#include "ChooseLevelUI.h"
#include "GameHarness.h"
#include "GsMgr.h"
#include "Tili.h"
#include "Ui/ResultUI.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzgame::Boot();
  const bool win = size > 0 && (data[0] & 1);
  const std::string text(reinterpret_cast<const char*>(data), size);
  Record& record = Record::GetInstance();
  if (!native::Util::SaveContentToFile(record.GetKey(), Record::kFileName, text)) return 0;
  record.Init();
  record.Load();
  if (!record.m_Data.is_object()) __builtin_trap();

  auto& director = engine::Director::GetInstance();
  GsMgr_RunScene(ChooseLevelUI::Create());
  fuzzgame::Step(3);
  const int64_t tili = record.GetTili();
  if (tili > g_MaxTili) __builtin_trap();
  if (fuzzgame::CountNodes(director.GetRunningScene().get()) > 20000) __builtin_trap();

  const ChapterRow* chapter = g_Chapters.Get(1);
  if (chapter && !chapter->Levels.empty()) {
    const LevelRow& level = chapter->Levels.front();
    ChooseLevelUI_ShowLevelPreView(level);
    fuzzgame::Step(3);
    if (fuzzgame::CountNodes(director.GetRunningScene().get()) > 20000) __builtin_trap();

    g_Progress = {chapter, &level, 1};
    if (auto battle = native::LoadLevel(level.Id)) {
      battle->levelId = level.Id;
      if (native::GsMgr::CreateLevelWith(chapter->Id, 1, std::move(*battle))) {
        fuzzgame::Step(2);
        ResultUI::Create(win, chapter->Id, level.Id, 1);
        fuzzgame::Step(5);
        if (fuzzgame::CountNodes(director.GetRunningScene().get()) > 20000) __builtin_trap();
      }
    }
  }
  g_Progress = {};
  g_ChooseLvUiWidget = nullptr;
  fuzzgame::EndInput();
  return 0;
}
