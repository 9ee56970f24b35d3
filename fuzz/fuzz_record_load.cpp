// Any text as the stored save record: Load must keep or replace m_Data by an object, never
// throw, and every accessor must then work on whatever tree it holds. A saved record must read
// back as the same text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Enum.h"
#include "Record.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "native/KeyedFileStore.h"

namespace store = native::Util;

namespace {

void Exercise(Record& r) {
  for (int kind = ESaveNumType::Diamond; kind <= ESaveNumType::RestartNumber; ++kind)
    r.GetData(kind);
  r.GetTotalStars();
  r.IsChapterPass(1);
  r.GetNextLevel(1, 107);
  r.IsFullLife(1, 1, 2);
  r.GetOpenStateOfChapter(2);
  r.TutorialHasFinished("Coin", true);
  r.HasDropRecord("Gift");
  r.GetEggsNum();
  r.IsNoDelTili();
  r.GetNoDelLeftTime();
  r.GetUseTower();
  r.GetUseEquip();
  r.getTree();
  r.GetAuthorityRestart();
  r.getRigster();
  r.GetNumberData();
  r.IsGetDayAward();
  r.GetMonthGiftMonth();
  r.IsMonthGift();
  r.IsClickOutPass();
  r.GetEnableMusic();
  r.GetTili();
  r.OnLevelWin(1, 1, 2);
  r.AddFullLife(1, 1, 2);
  r.AddData(ESaveNumType::Honey, 2, EDataGetType::Free);
  r.DelData(ESaveNumType::Honey, 1);
  r.AddEquipLvl("Equip1", 1);
  r.AddSkillLvl("Bear1", 1);
  r.SetEggsID(3);
  r.AddNoDelTili(1);
  r.SetAuthorityRestart(1, 1, 86400);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    engine::SetClock(std::make_shared<engine::VirtualClock>(1700000000.0));
    return true;
  }();
  (void)once;
  engine::SetLogCapture(true);
  engine::ClearCapturedLog();
  store::UseMemoryStore(true);
  store::ClearMemoryStore();

  Record& r = Record::GetInstance();
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!store::SaveContentToFile(r.GetKey(), Record::kFileName, text)) return 0;
  r.Init();
  r.Load();
  if (!r.m_Data.is_object()) __builtin_trap();

  Exercise(r);
  if (!r.Save()) __builtin_trap();
  const std::string saved = r.m_Data.dump();
  r.Init();
  r.Load();
  if (r.m_Data.dump() != saved) __builtin_trap();
  return 0;
}
