/*
 * Reacts to the steps of a wave through callbacks that the load function installs. The entrance's
 * model is fetched anew for each movement, and the name of its current movement decides whether
 * another may replace it: once "A2" plays, the other handlers leave it alone. A new monster's body
 * stays hidden until its birth effect ends, and on a boss level the boss also waits for its plane.
 * Callbacks that run later keep object ids and look the objects up again.
 */
#include "MonsterCreater.h"

#include "Enum.h"
#include "Fort.h"
#include "GameScene.h"
#include "GsMgrIntro.h"
#include "Hud.h"
#include "Main.h"
#include "Monster.h"
#include "SoundConfig.h"
#include "TimeBack.h"
#include "Tower.h"
#include "TryOut.h"
#include "Util.h"
#include "engine/Actions.h"
#include "native/Effect.h"
#include "native/GsMgr.h"
#include "native/Model.h"
#include "native/Monster.h"
#include "native/ObjMgr.h"
#include "native/ScriptFunc.h"

namespace {

// Null when there is no battle scene or no entrance, so callers test only the result.
native::ModelPtr BornModel() {
  GameScene* scene = GsMgr::GetGameScene().get();
  auto born = scene ? scene->GetBorn() : nullptr;
  return born ? born->GetModel() : nullptr;
}

// Plays `movement` on the entrance unless its current movement is one of `unless`.
void PlayBorn(const std::string& movement, std::initializer_list<const char*> unless) {
  auto model = BornModel();
  if (!model) return;
  for (const char* u : unless)
    if (model->GetAnimName() == u) return;
  model->RunAnim(movement, -1, -1);
}

void PlaySoundKey(const std::string& key) {
  auto it = gSoundTable.find(key);
  if (it != gSoundTable.end()) Util_PlayRandomSound(it->second);
}

// The boss of a boss level arrives by plane at the entrance and starts walking 0.5 s later.
void BossArrival(GameScene& scene, native::Monster& boss) {
  auto map = scene.GetTmxLayer();
  auto born = scene.GetBorn();
  // Leaving here, or below when no plane can be made, keeps the boss visible and free to walk.
  if (!map || !born) return;
  // -1 means there is nothing to remove; setting it back keeps a later arrival from removing by a
  // stale tag.
  if (g_bossTypePXTag != -1) {
    map->RemoveChildByTag(g_bossTypePXTag);
    g_bossTypePXTag = -1;
  }
  // A plane already on the map is used again from where it is; only a new one is put at the start
  // point.
  auto plane = std::dynamic_pointer_cast<native::Model>(map->GetChildByTag(EPhy::Boss));
  if (!plane) {
    auto anim = CreatePlaneAnim();
    if (!anim) return;
    plane = anim->plane;
    plane->SetPosition(anim->start);
  }
  // The boss is held and hidden only once a plane exists, because the plane's arrival is what
  // undoes both. The huge delay is merely a hold, replaced by 0.5 s on landing.
  if (auto* move = boss.GetMove()) move->SetDelayTime(999999);
  if (auto model = boss.GetModel()) model->SetVisible(false);
  int id = boss.GetObjectId();
  // The scene's selection and the towers let go of the boss, so that none keeps a target that
  // cannot be seen.
  if (scene.GetSelectTargetId() == id) scene.SetSelectTargetId(0);
  for (const auto& obj : scene.GetObjectTable(native::EGameObjectType::Tower))
    if (native::Tower* t = obj->GetTower(); t && t->GetAttackTargetId() == id)
      t->SetAttackTargetId(0);
  plane->SetFlip(GameScene_IsOnlyBoss() ? g_bossTypeFlip : !g_bossTypeFlip);
  // A plane used again may still be moving, and its old actions would compete with the new flight.
  plane->StopAllActions();
  float secs = scene.IsSpeedUp() ? 1.0f : 1.5f;
  // The boss can be gone by the time the plane lands, so the callback carries its id. The plane is
  // removed in either case.
  plane->RunAction(engine::Sequence::Create(
      engine::MoveTo::Create(secs, born->GetPosition()), engine::CallFunc::Create([id] {
        if (GameObject* b = ObjMgr::GetInstance().GetObject(id).get()) {
          if (auto* move = b->GetMove()) move->SetDelayTime(0.5f);
          if (auto model = b->GetModel()) model->SetVisible(true);
        }
        GameScene* sc = GsMgr::GetGameScene().get();
        if (auto m = sc ? sc->GetTmxLayer() : nullptr) m->RemoveChildByTag(EPhy::Boss);
      })));
}

}  // namespace

void MonsterCreater_BeginCreateMonster(int unused) {
  (void)unused;
  PlayBorn("A", {"A2"});
}

void MonsterCreater_OnCreateMonster(const native::MonsterPtr& monster) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene || !monster) return;
  auto model = monster->GetModel();
  // Tile 1 is the second of the path and shows the first direction of travel. If its centre lies
  // at x 120 and the monster stands at 200, the way leads left and the model is flipped.
  const native::WayPath* path = scene->GetWayPath(0);
  if (auto tile = path ? path->GetTile(1) : std::nullopt; tile && model)
    if (scene->GetPointByTilePos(*tile).x < monster->GetPosition().x) model->SetFlip(true);
  const std::string& type = monster->GetTypeName();
  if (type == "FlyRastok") Fort_OnCreateFlyBoss(monster->GetObjectId());
  if (type == "BossRastok") {
    if (auto born = BornModel()) born->SetVisible(false);
    // This hides the boss's whole model while the code below hides only its sprite. The two are
    // separate, so the body appears only after both the landing and the end of the birth effect.
    if (scene->GetLevelType() == ELevelType::Boss) BossArrival(*scene, *monster);
  }
  if (!model) return;
  // Only the sprite is hidden, because the effect becomes a child of the same model and has to
  // stay visible.
  if (auto body = model->GetSprite()) body->SetVisible(false);
  int id = monster->GetObjectId();
  // The effect takes the callback's id when it is made, so registration comes first.
  int cb = native::GetScriptFuncId([id] {
    GameObject* m = ObjMgr::GetInstance().GetObject(id).get();
    auto md = m ? m->GetModel() : nullptr;
    if (auto body = md ? md->GetSprite() : nullptr) body->SetVisible(true);
  });
  // Keeps at most one birth effect on a model.
  model->RemoveChildByTag(kMonsterBornEffectTag);
  if (auto e = native::Effect::Create("monstorBorn", 0, 0, cb, false)) {
    model->AddChild(e, 0, kMonsterBornEffectTag);
  } else {
    // With no effect nothing would ever run the callback, so its registration is given back and
    // the body shown at once.
    native::ReleaseScriptFunc(cb);
    if (auto body = model->GetSprite()) body->SetVisible(true);
  }
  Util_PlaySoundEffect("shuaguai.wav");
}

// Unlike the other movements, this one replaces whatever the entrance is playing.
void MonsterCreater_OnCreateBoss() {
  if (auto model = BornModel()) model->RunAnim("A2", -1, -1);
}

void MonsterCreater_OnNewTypeMonster(const std::string& monsterType, const std::string& soundKey) {
  (void)monsterType;
  PlaySoundKey(soundKey);
}

void MonsterCreater_OnOnRoundMonsterFinish() { PlayBorn("I", {"A2"}); }

void MonsterCreater_OnOneRoundFinish(float secondsToNext, int unused) {
  (void)unused;
  GameScene* scene = GsMgr::GetGameScene().get();
  // A gap under one second skips the whole step: text, count-down, cheering and sound.
  if (!scene || secondsToNext < 1) return;
  const native::MonsterCreater* gen = scene->GetMonsterCreater();
  int cur = gen->GetCurRound(), total = gen->GetTotalRoundCount();
  bool fort = scene->GetLevelType() == ELevelType::Fort;
  // Rounds count from 0, so total - 1 is the last. Fort levels take the other branch even then,
  // and without a snapshot the last round gets neither action nor text.
  if (cur == total - 1 && !fort) {
    if (TimeBack::GetInstance().HasSnapshot()) {
      if (scene->GetLevelType() == ELevelType::Boss)
        GameScene_DoAction();
      else
        GsMgr_ShowTipWithText("最后一波了！坚持住！");
    }
  } else {
    // The number runs on through loops: 10 rounds, 2 loops done and current round 3 give 10 * 2 +
    // 3 + 1 = 24.
    int n = total * gen->GetLoopCount() + cur + 1;
    GsMgr_ShowTipWithText("第" + std::to_string(n) + "波开始");
    if (auto born = BornModel()) {
      // The count-down sits under the entrance's HP-bar tag, so whatever holds that tag goes
      // first.
      born->RemoveChildByTag(native::Model::kHpTag);
      if (auto count = Util_CreateCountDownNode(secondsToNext, 0.7f))
        born->AddChild(count, 100, native::Model::kHpTag);
    }
  }
  // Before the first round there is nothing to celebrate, so the towers' and entrance's movements
  // are left out.
  if (cur <= 0) return;
  for (const auto& obj : scene->GetObjectTable(native::EGameObjectType::Tower))
    if (const native::Tower* t = obj->GetTower(); t && t->IsAnimal())
      if (auto model = obj->GetModel()) model->RunAnim("win", -1, -1);
  auto born = BornModel();
  if (!born) return;
  const std::string& now = born->GetAnimName();
  // The sound is tied to the movement: when the entrance keeps its present one, neither is played.
  if (now == "R" || now == "L" || now == "A2") return;
  born->RunAnim("R", -1, -1);
  PlaySoundKey(gen->GetCurMonsterSadSound());
}

void MonsterCreater_OnRoundChanged(int wave) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return;
  const native::MonsterCreater* gen = scene->GetMonsterCreater();
  LevelSceneUI::SetRound(gen->GetCurRound(), gen->GetTotalRoundCount());
  // Recording starts ahead of the towers' step below, so what that step changes comes after the
  // start. Boss levels start no recording here.
  if (scene->GetLevelType() != ELevelType::Boss) TimeBack::GetInstance().StartRecord();
  for (const auto& obj : scene->GetObjectTable(native::EGameObjectType::Tower))
    if (native::Tower* t = obj->GetTower()) Tower_OnRoundChanged(*t, wave);
  Util_ReplayTips(false);
  Util_UseSkillTips(false);
  TryOut_CountDown();
}

void MonsterCreater_OnLoad() {
  // If this load fails, none of the callbacks is installed.
  if (!Load("Enum")) return;
  native::Callbacks& cb = native::GetCallbacks();
  cb.Monster_OnCreate = Monster_OnCreate;
  cb.MonsterCreater_BeginCreateMonster = MonsterCreater_BeginCreateMonster;
  cb.MonsterCreater_OnCreateMonster = MonsterCreater_OnCreateMonster;
  cb.MonsterCreater_OnCreateBoss = MonsterCreater_OnCreateBoss;
  cb.MonsterCreater_OnNewTypeMonster = MonsterCreater_OnNewTypeMonster;
  cb.MonsterCreater_OnOnRoundMonsterFinish = MonsterCreater_OnOnRoundMonsterFinish;
  cb.MonsterCreater_OnOneRoundFinish = MonsterCreater_OnOneRoundFinish;
  cb.MonsterCreater_OnRoundChanged = MonsterCreater_OnRoundChanged;
}
