/*
 * Brings monsters into view and turns their deaths into pick-ups. A death is counted, then its
 * drop table passes the once-key, the choice of a landing point, the weighted roll and the rules
 * of the rolled kind before a pick-up joins the scene. Gift bags and try-outs also start a timer
 * that opens them. There is one shared record of a pending opening, so a new one cancels the one
 * before.
 */
#include "Monster.h"

#include <cstdlib>

#include "Enum.h"
#include "Fruit.h"
#include "GameScene.h"
#include "Main.h"
#include "Record.h"
#include "SoundConfig.h"
#include "Stat.h"
#include "Tower.h"
#include "Tutorial.h"
#include "Util.h"
#include "engine/Actions.h"
#include "engine/Random.h"
#include "native/Fruit.h"
#include "native/GsMgr.h"
#include "native/Model.h"
#include "native/Monster.h"

namespace {

void PlaySoundKey(const std::string& key) {
  auto it = gSoundTable.find(key);
  if (it != gSoundTable.end()) Util_PlayRandomSound(it->second);
}

bool IsGiftBag(const std::string& t) { return t == "Gift" || t == "Gift2" || t == "Gift3"; }

// The hero or equipment a try-out kind names, or "" for other kinds.
std::string TryOutSubject(const std::string& t) {
  static const char* kinds[] = {"Bear3", "Bear5", "Equip4", "Equip5"};
  for (const char* k : kinds)
    if (t == std::string(k) + "TryOut") return k;
  return "";
}

// The kind rules, in order; false when the rolled type may not drop.
bool MayDrop(const std::string& type) {
  GameScene* scene = GsMgr::GetGameScene().get();
  Record& rec = Record::GetInstance();
  // The third bag kind is not bound by this record check, only by the level switches below.
  if ((type == "Gift" || type == "Gift2") && !rec.IsDropGift()) return false;
  if (IsGiftBag(type)) {
    // Early means the first chapter up to level 2. Without a scene the later switch applies.
    bool early = scene && scene->GetChapterId() == 1 && scene->GetLevel() <= 2;
    if (!(early ? g_ShowAGift : g_ShowBGift)) return false;
  }
  if (type == "Gift2" && rec.HasGetGift()) return false;
  std::string subject = TryOutSubject(type);
  if (!subject.empty()) {
    if (!Tower_GetAnimalTower()) return false;
    // The prefix picks the ownership list: "Bear3TryOut" asks for the hero "Bear3", "Equip4TryOut"
    // for the equipment "Equip4". Trying out something already owned is refused.
    bool owned = subject.starts_with("Bear") ? rec.IsBuyHero(subject) : rec.IsBuyEquip(subject);
    if (owned) return false;
  }
  return true;
}

// The pending automatic opening of the newest gift bag or try-out: its pick-up id and timer.
struct AutoOpen {
  int fruitId = 0;
  engine::ScheduleId timer = 0;
};
AutoOpen g_AutoOpen;

void CancelAutoOpen() {
  if (g_AutoOpen.timer && g_Scheduler) g_Scheduler->Unschedule(g_AutoOpen.timer);
  g_AutoOpen = {};
}

// Opens the pick-up after 3 s of running battle time (not while paused or held).
void RegisterAutoOpen(int fruitId) {
  CancelAutoOpen();
  if (!g_Scheduler) return;
  // Kept on the heap so that the count lasts from call to call and is shared by copies of the
  // callback.
  auto elapsed = std::make_shared<float>(0.f);
  g_AutoOpen.fruitId = fruitId;
  g_AutoOpen.timer = g_Scheduler->Schedule(
      [elapsed, fruitId](float dt) {
        GameScene* scene = GsMgr::GetGameScene().get();
        if (!scene) {
          CancelAutoOpen();
          return;
        }
        // Leaves before the step is added, so paused time does not count towards the 3 s.
        if (scene->IsPause()) return;
        *elapsed += dt;
        if (*elapsed < 3.f) return;
        CancelAutoOpen();
        // The pick-up may have been taken during the wait, so it is looked up again by id.
        if (ObjMgr::GetInstance().GetObject(fruitId)) Fruit_OnSelected(fruitId);
      },
      0, true, native::GsMgr::GetGameScene());
}

}  // namespace

void Monster_CancelAutoOpen() { CancelAutoOpen(); }
void Monster_Reset() { g_AutoOpen = {}; }

void Monster_OnCreate(const native::MonsterPtr& monster) {
  GameScene* scene = GsMgr::GetGameScene().get();
  auto model = monster ? monster->GetModel() : nullptr;
  if (!model) return;
  auto cfg = monster->GetMonsterConfig();
  // The final scale is read before the model is shrunk. At scale 1 on a boss level with "Damage" 2
  // the model starts at about 0.23 and grows to 0.7 in 0.7 s.
  float sx = model->GetScaleX(), sy = model->GetScaleY();
  if (scene && scene->GetLevelType() == ELevelType::Boss && cfg && cfg->GetInt("Damage") == 2) {
    sx *= 0.7f;
    sy *= 0.7f;
  }
  model->SetScale(sx / 3, sy / 3);
  model->RunAction(engine::ScaleTo::Create(0.7f, sx, sy));
  if (auto bar = model->GetChildByTag(native::Model::kHpTag)) {
    // Half the collision height plus the configured extra: height 80 and "HPBarY" 10 put the bar
    // at 50. Its x stays.
    float y = monster->GetCollideSize().height / 2 + (cfg ? cfg->GetFloat("HPBarY") : 0.f);
    bar->SetPosition({bar->GetPosition().x, y});
  }
}

void Monster_OnDead(GameObject& monster, int unused, const std::string& killerTowerType) {
  (void)unused;
  Stat::GetInstance().OnKillMonster(killerTowerType, monster.GetObjectId());
  PlaySoundKey("MonstorDie");
  auto extra = monster.GetExtraConfig();
  std::string drop = extra ? extra->GetString("Drop") : "";
  if (drop.empty()) return;
  std::string key = extra->GetString("DropOnceKey");
  if (!key.empty()) {
    Record& rec = Record::GetInstance();
    if (rec.HasDropRecord(key)) return;
    // Recorded before the roll, so the key limits rolls rather than pick-ups: a roll that yields
    // nothing, or a kind that may not drop, still uses it up.
    rec.AddDropRecord(key);
  }
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return;
  auto tile = scene->GetTilePosByPoint(monster.GetFixPosition());
  // A death at a point with no tile drops at that very point.
  engine::Vec2 point = tile ? scene->GetPointByTilePos(*tile) : monster.GetFixPosition();
  Monster_CreateFruit(monster, drop, point);
}

void Monster_CreateFruit(GameObject& monster, const std::string& drop, engine::Vec2 point) {
  (void)monster;
  // Shares are added up in table order until the sum reaches the number. With
  // "Gift,0.2#Bear3TryOut,0.3", 0.4 passes 0.2 and stops at 0.5, the try-out; 0.7 is never
  // reached, so nothing drops.
  double r = engine::GetRandom().Uniform01();
  double sum = 0;
  std::string type;
  for (const std::string& entry : Util::SplitString(drop, "#")) {
    auto fields = Util::SplitString(entry, ",");
    // An entry without a readable share is skipped and adds nothing to the sum.
    if (fields.size() < 2) continue;
    char* end = nullptr;
    double share = std::strtod(fields[1].c_str(), &end);
    if (end == fields[1].c_str()) continue;
    sum += share;
    if (sum >= r) {
      type = fields[0];
      break;
    }
  }
  // A refused kind is not rolled again; the drop is simply lost.
  if (type.empty() || !MayDrop(type)) return;
  if (type == "Bear3TryOut") Tutorial_Trigger("TryOut");
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return;
  auto fruit = native::Fruit::Create(type);
  if (!fruit) {
    gamelog("Monster_CreateFruit fruitType error:%s", type.c_str());
    return;
  }
  fruit->SetPosition(point);
  // The hit-point setters receive the coordinates of the landing point here, so these values are
  // not health.
  fruit->SetHP(point.x);
  fruit->SetMaxHP(point.y);
  if (!scene->AddObject(fruit)) return;
  // Comes after the scene has accepted the pick-up, since the timer will look it up among the
  // battle's objects by id.
  if (IsGiftBag(type) || !TryOutSubject(type).empty()) RegisterAutoOpen(fruit->GetObjectId());
}
