/*
 * Drives the timed boss battle: each update redraws the time left and, on set whole seconds, makes
 * the boss throw nets at towers or shield itself and other monsters. A skill picks its targets at
 * once, then plays out as a chain of timed actions on a net or on the boss's model. The callbacks
 * in that chain run seconds later, so they carry object ids and look the scene and objects up
 * again. Extra argument 3 of a tower marks it as netted, extra argument 0 of the home holds added
 * seconds, and global tags track the effects in flight so that they can be removed later.
 */
#include "Boss.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Enum.h"
#include "Fort.h"
#include "GameInterface.h"
#include "GameScene.h"
#include "Main.h"
#include "Model.h"
#include "ModelAnimation.h"
#include "Record.h"
#include "SoundConfig.h"
#include "Util.h"
#include "engine/Actions.h"
#include "engine/LabelBMFont.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "native/Building.h"
#include "native/Effect.h"
#include "native/GsMgr.h"
#include "native/Model.h"
#include "native/Monster.h"
#include "native/ObjMgr.h"
#include "native/Tower.h"
#include "ui/LoadingBar.h"
#include "ui/Widget.h"

namespace {

// FindBoss compares this with GetTypeName, while ShieldSkill and Boss_ShieldMonster compare it
// with GetMonsterType, so both must give this text for a boss.
constexpr const char* kBossType = "BossRastok";
constexpr int kCountdownTag = 105;  // child of the HUD bar "Hp"

// The cast test runs at most once per whole running second of a battle.
struct SkillClock {
  // Only compared with the current scene to notice a new battle; it is not dereferenced.
  const void* scene = nullptr;
  double lastTime = -1;
  // The second of the last cast; -1 matches no second a cast can fall on.
  int lastSecond = -1;
};
SkillClock g_SkillClock;

// Gives a borrowed pointer to the first boss that is not removed, or null. Delayed callbacks must
// keep the object id instead, because the boss may be gone when they run.
GameObject* FindBoss(GameScene& scene) {
  for (const auto& m : scene.GetObjectTable(native::EGameObjectType::Monster))
    if (!m->IsRemoved() && m->GetTypeName() == kBossType) return m.get();
  return nullptr;
}

bool LevelHasTutorial(const native::ConfigNode& data, const std::string& name) {
  for (int i = 0, n = data.GetArrayCount("Tutorial"); i < n; ++i)
    if (data.GetStringFromArray("Tutorial", i) == name) return true;
  return false;
}

void Halt(GameObject& monster, float seconds) {
  if (auto* move = monster.GetMove()) move->SetDelayTime(seconds);
}

bool Shielded(const GameObject& monster) { return monster.HasBuff(EBuffType::CantBeAttack); }

// Does nothing when the tower no longer exists. A mark of 0 lets Boss_GetSkillTower pick the tower
// again.
void SetTowerMark(int towerId, double mark) {
  if (GameObject* t = ObjMgr::GetInstance().GetObject(towerId).get()) t->SetExtraArg(3, mark);
}

// The index is the net's number within one cast. The table grows on demand, and -1 stands for a
// slot without a tip.
void SetAimTip(size_t index, std::optional<int> tag) {
  if (g_BossAimTipEffectTag.size() <= index) g_BossAimTipEffectTag.resize(index + 1, -1);
  g_BossAimTipEffectTag[index] = tag.value_or(-1);
}

void RemoveAimTip(size_t index) {
  if (index >= g_BossAimTipEffectTag.size()) return;
  GameInterface::RemoveSceneEffect(g_BossAimTipEffectTag[index]);
  g_BossAimTipEffectTag[index] = -1;
}

// ---- countdown ----

void UpdateCountdown(int left) {
  // The whole countdown is rebuilt on each call, so the old node has to go first or the numbers
  // would pile up on the bar.
  engine::NodePtr bar = Boss_GetHudHpBar();
  if (!bar) return;
  bar->RemoveChildByTag(kCountdownTag);
  auto node = engine::Node::Create();
  auto image = engine::Sprite::Create("ui/UiKit/text_daojishi.png");
  auto number = engine::LabelBMFont::Create(std::to_string(left), "ui/font/num1.fnt");
  if (image) node->AddChild(image, 100);
  if (number) {
    number->SetAnchorPoint({0, 0.5f});
    number->SetPosition({53, 0});
    number->SetScale(1);
    node->AddChild(number);
  }
  // Above 30 the fresh nodes keep their own colours; 30 down to 11 is purple, and 10 and below is
  // red.
  if (left <= 30) {
    const engine::Color3B tint =
        left > 10 ? engine::Color3B(200, 0, 255) : engine::Color3B(255, 0, 0);
    if (image) image->SetColor(tint);
    if (number) number->SetColor(tint);
  }
  if (left <= 10) {
    const float f = SpeedUpTime(1);
    node->RunAction(engine::Sequence::Create(engine::ScaleTo::Create(0.1f * f, 1.6f),
                                             engine::ScaleTo::Create(0.3f * f, 1.0f)));
  }
  node->SetPosition({130, 25});
  // The constant serves as both draw order and tag; the tag is what the next call removes.
  bar->AddChild(node, kCountdownTag, kCountdownTag);
}

// ---- nets ----

// The net flies from the boss to the tower's position and holds what stands there on landing.
void ThrowNet(GameScene& scene, const GameObject& boss, int towerId, size_t index) {
  GameObject* tower = ObjMgr::GetInstance().GetObject(towerId).get();
  auto map = scene.GetTmxLayer();
  if (!tower || !map) return;
  // Marked at the throw, not at the landing, so that further nets of the same cast and later casts
  // pass over this tower while the net is in the air.
  tower->SetExtraArg(3, kBossNetMark);
  const engine::Vec2 p = tower->GetPosition();
  const engine::Vec2 b = boss.GetPosition();
  const float lead = SpeedUpTime(2.5f), flight = SpeedUpTime(1.5f);
  const int tag = GameInterface::GetEffectId(&scene);
  auto net = native::Model::Create("res/anim/net/net.ExportJson", "net", true);
  net->RunAnim("net", 0, -1);
  net->SetPosition(b + engine::Vec2(10, 25));
  net->SetScale(0);
  map->AddChild(net, 10002, tag);
  g_bossNetTag = tag;
  // The path is relative to the net's start. For a boss at (100,100) and a tower at (400,200), dx
  // is 300 and dy 101, giving control points (100,150) and (200,200). An offset of exactly 0 is
  // replaced by 2.
  float dx = p.x - b.x, dy = p.y + 1 - b.y;
  if (dx == 0) dx = 2;
  if (dy == 0) dy = 2;
  engine::BezierConfig path{{dx / 3, 150}, {2 * dx / 3, 150}, {dx, dy}};
  // The control point on the side of the higher end is raised to 200: the second when the tower
  // lies above the boss, otherwise the first.
  if (dy > 0)
    path.control2.y = 200;
  else
    path.control1.y = 200;
  // The net owns its action and the action owns the callback, so a strong pointer captured there
  // would make the net keep itself alive.
  std::weak_ptr<native::Model> flying = net;
  auto land = [p, towerId, index, flying, tag] {
    GameScene* sc = GsMgr::GetGameScene().get();
    if (!sc) return;
    if (auto building = native::Building::CreateScript("Net2", nullptr)) {
      building->SetPosition(p);
      if (auto model = building->GetModel()) model->SetScale(1);
      Fort_AddBuildingToBattle(building);
      Fort_SetBuildingPhy(*building, EPhy::Block);
      // Looks up what stands at the spot now, as the tower aimed at may have gone during the
      // flight. The net building keeps the held tower's id in extra argument 0, or 0 when it
      // caught nothing.
      GameObject* held = GameScene_GetTowerByPos(p);
      building->SetExtraArg(0, held ? held->GetObjectId() : 0);
      if (held) {
        if (native::Tower* t = held->GetTower()) t->SetEnable(false);
        Model_ClearLvUpTip(held->GetObjectId());
      }
      // A held tower keeps its mark and so stays out of later picks. When nothing was caught, the
      // mark is taken off the tower aimed at, if it still exists.
      if (!held) SetTowerMark(towerId, 0);
    } else {
      gamelog("Boss net: no \"Net2\" building");
      SetTowerMark(towerId, 0);
    }
    RemoveAimTip(index);
    if (auto model = flying.lock()) model->RemoveFromParent(true);
    // With several nets in the air the global holds the tag of the last one thrown. If nets 7 and
    // 8 fly and 7 lands first, the global must stay at 8.
    if (g_bossNetTag == tag) g_bossNetTag = -1;
  };
  // Four tracks run side by side. At normal speed the net waits 2.5 seconds and flies for 1.5,
  // landing at 4. It grows to 0.8 in the first third of the wait and to full size in the first
  // half of the flight, and spins four turns during the wait and four more in that half.
  net->RunAction(
      engine::Spawn::Create(engine::Sequence::Create(engine::DelayTime::Create(lead),
                                                     engine::BezierBy::Create(flight, path),
                                                     engine::CallFunc::Create(land)),
                            engine::Sequence::Create(engine::DelayTime::Create(lead),
                                                     engine::ScaleTo::Create(flight / 2, 1)),
                            engine::ScaleTo::Create(lead / 3, 0.8f),
                            engine::Sequence::Create(engine::RotateBy::Create(lead, 1440),
                                                     engine::RotateBy::Create(flight / 2, 1440))));
}

// True when at least one net was thrown.
bool NetSkill(GameScene& scene, GameObject& boss, const native::ConfigNode& data) {
  const int n = Boss_GetRandomData(data.GetInt("NetMinCount"), data.GetInt("NetMaxCount"));
  int thrown = 0;
  for (int i = 0; i < n; ++i) {
    // Each throw marks its tower, which shrinks the next draw, and a draw needs at least four
    // candidates. With five towers in range the first net draws from five, the second from four,
    // and a third finds no target.
    std::optional<int> target = Boss_GetSkillTower(boss);
    if (!target) continue;
    GameObject* tower = ObjMgr::GetInstance().GetObject(*target).get();
    if (!tower) continue;
    const size_t index = static_cast<size_t>(i);
    // The tip left from an earlier cast must go before its tag is overwritten, or nothing could
    // remove it any more.
    RemoveAimTip(index);
    SetAimTip(index, GameInterface::AddSceneEffect(&scene, "AimTip", tower->GetPosition()));
    ThrowNet(scene, boss, *target, index);
    ++thrown;
  }
  if (thrown > 0) Halt(boss, 3);
  // False makes CastSkill fall back to the shield skill.
  return thrown > 0;
}

// ---- shields ----

void RemoveProjectiles() {
  // The slots stay in place holding -1; the next launch sizes the list anew.
  for (int& tag : g_bossWudiEffectTag) {
    GameInterface::RemoveSceneEffect(tag);
    tag = -1;
  }
}

// Replaces any shield effect under the same tag. This is only the look; the buff comes from
// Boss_ShieldMonster when the skill settles.
void AddGrowingShield(GameObject& monster, float to) {
  auto model = monster.GetModel();
  if (!model) return;
  model->RemoveChildByTag(kBossShieldTag);
  auto fx = native::Effect::Create("Skill_shield");
  if (!fx) return;
  fx->SetScale(0.5f);
  model->AddChild(fx, 1000, kBossShieldTag);
  fx->RunAction(engine::ScaleTo::Create(SpeedUpTime(0.5f), to));
}

// Three callbacks run in order: launch at 2.5 seconds, grow at 3 and settle at 3.5, at normal
// speed. Without targets there is no flight to wait for, so grow follows launch at once and settle
// comes at 3.
void ShieldSkill(GameScene& scene, GameObject& boss, const native::ConfigNode& data) {
  const int n = Boss_GetRandomData(data.GetInt("ShieldMinCount"), data.GetInt("ShieldMaxCount"));
  std::vector<int> targets;
  if (n > 0)
    for (const auto& m : scene.GetObjectTable(native::EGameObjectType::Monster)) {
      // Targets are taken in table order until n are found, not at random, and fewer may be found.
      // The boss is left out because it is handled separately.
      if (static_cast<int>(targets.size()) >= n) break;
      if (m->IsRemoved() || Shielded(*m) || m->GetMonsterType() == kBossType) continue;
      targets.push_back(m->GetObjectId());
    }
  const bool bossOpen = !Shielded(boss);
  // Nothing to shield: no monster qualifies and the boss already has the buff.
  if (targets.empty() && !bossOpen) return;
  auto model = boss.GetModel();
  if (!model) return;
  Halt(boss, 3);
  model->RemoveChildByTag(kBossShieldTag);
  if (auto fx = native::Effect::Create("Skill_shield")) {
    fx->SetPosition({10, 25});
    fx->SetScale(0);
    model->AddChild(fx, 2000, kBossShieldTag);
    if (bossOpen) Anim_Flash(fx, 0.2f, 0.5f, scene.IsSpeedUp() ? 10 : 20);
  }
  const int bossId = boss.GetObjectId();
  const float lead = SpeedUpTime(2.5f), step = SpeedUpTime(0.5f);
  // The projectiles fly from the boss to the targets.
  auto launch = [bossId, targets, step] {
    GameScene* sc = GsMgr::GetGameScene().get();
    GameObject* b = ObjMgr::GetInstance().GetObject(bossId).get();
    auto map = sc ? sc->GetTmxLayer() : nullptr;
    if (!b || !map) return;
    if (auto m = b->GetModel()) m->RemoveChildByTag(kBossShieldTag);
    // Slot i belongs to target i; targets skipped below keep -1.
    g_bossWudiEffectTag.assign(targets.size(), -1);
    for (size_t i = 0; i < targets.size(); ++i) {
      GameObject* t = ObjMgr::GetInstance().GetObject(targets[i]).get();
      // The target may have died or gained a shield during the wait.
      if (!t || Shielded(*t)) continue;
      if (auto m = t->GetModel()) m->RemoveChildByTag(kBossShieldTag);
      auto fx = native::Effect::Create("Skill_shield");
      if (!fx) continue;
      const int tag = GameInterface::GetEffectId(sc);
      fx->SetScale(0.5f);
      fx->SetPosition(b->GetFixPosition());
      map->AddChild(fx, 10003, tag);
      g_bossWudiEffectTag[i] = tag;
      // The end point is fixed at launch, so the projectile does not follow a target that walks
      // on.
      fx->RunAction(engine::MoveTo::Create(step, t->GetFixPosition()));
    }
  };
  // The shields grow on the targets and on the boss.
  auto grow = [bossId, targets] {
    RemoveProjectiles();
    for (int id : targets)
      if (GameObject* t = ObjMgr::GetInstance().GetObject(id).get(); t && !Shielded(*t)) {
        auto cfg = t->GetMonsterConfig();
        // The shield size follows the monster's configured scale: a Scale of 1.5 grows it to 1.35,
        // and a monster without a config gets 0.9.
        AddGrowingShield(*t, 0.9f * static_cast<float>(cfg ? cfg->GetDouble("Scale") : 1.0));
      }
    if (GameObject* b = ObjMgr::GetInstance().GetObject(bossId).get(); b && !Shielded(*b))
      AddGrowingShield(*b, 2);
  };
  // The grown shields turn into the buff.
  auto settle = [bossId, targets] {
    GameObject* b = ObjMgr::GetInstance().GetObject(bossId).get();
    RemoveProjectiles();
    if (b) {
      if (auto m = b->GetModel()) m->RemoveChildByTag(kBossShieldTag);
      // The buff is tested again so that one gained since the cast is not added twice.
      if (!Shielded(*b)) Boss_ShieldMonster(*b);
    }
    for (int id : targets) {
      GameObject* t = ObjMgr::GetInstance().GetObject(id).get();
      if (!t) continue;
      if (auto m = t->GetModel()) m->RemoveChildByTag(kBossShieldTag);
      // If the boss is gone by now, the targets lose the grown effect but get no buff.
      if (b && !Shielded(*t)) Boss_ShieldMonster(*t);
    }
  };
  std::vector<engine::FiniteActionPtr> steps{engine::DelayTime::Create(lead),
                                             engine::CallFunc::Create(launch)};
  if (!targets.empty()) steps.push_back(engine::DelayTime::Create(step));
  steps.push_back(engine::CallFunc::Create(grow));
  steps.push_back(engine::DelayTime::Create(step));
  steps.push_back(engine::CallFunc::Create(settle));
  model->RunAction(engine::Sequence::Create(std::move(steps)));
}

void CastSkill(GameScene& scene, const native::ConfigNode& data) {
  GameObject* boss = FindBoss(scene);
  auto model = boss ? boss->GetModel() : nullptr;
  // A hidden boss does not cast. The second is already used up, so the next try comes at the next
  // due second.
  if (!boss || (model && !model->IsVisible())) {
    gamelog("Boss skill: no boss in sight");
    return;
  }
  auto sounds = gSoundTable.find("RastokBoss");
  if (sounds != gSoundTable.end()) Util_PlayRandomSound(sounds->second);
  int roll = engine::GetRandom().Int(1, 10000);
  Record& record = Record::GetInstance();
  // In a level with the TapShield tutorial, a first skill is forced to the shield, since 10000 is
  // above the net's limit. Levels without that tutorial leave the record untouched.
  if (record.IsFirstSkill() && LevelHasTutorial(data, "TapShield")) {
    roll = 10000;
    record.SetFirstSkill();
  }
  gamelog("Boss skill roll %d", roll);
  // Rolls of 1 to 5000 try the net, half of them. A net that finds no tower turns into a shield,
  // so shields come up at least as often as nets outside the tutorial.
  if (roll <= 5000 && NetSkill(scene, *boss, data)) return;
  ShieldSkill(scene, *boss, data);
}

}  // namespace

// The limit is the level's GameTime plus the seconds stored on the home: 180 with two additions of
// 30 gives 240. Without level data it is 0, which also keeps the countdown from being drawn.
double Boss_GetGameTime() {
  GameScene* scene = GsMgr::GetGameScene().get();
  auto data = scene ? scene->GetLevelData() : nullptr;
  if (!data) {
    gamelog("levelData is nil");
    return 0;
  }
  auto home = scene->GetHome();
  return data->GetInt("GameTime") + (home ? home->GetExtraArg(0) : 0.0);
}

// Additions accumulate, and a negative value shortens the battle. Without a home the call is
// logged and dropped.
void Boss_AddTime(double seconds) {
  GameScene* scene = GsMgr::GetGameScene().get();
  auto home = scene ? scene->GetHome() : nullptr;
  if (!home) {
    gamelog("Boss_AddTime: no home");
    return;
  }
  const double before = home->GetExtraArg(0);
  gamelog("mtime..%g", before);
  home->SetExtraArg(0, before + seconds);
}

void Boss_TimeUpdate() {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene || !scene->IsBattleRunning() || scene->IsPause()) return;
  const double limit = Boss_GetGameTime();
  const double t = scene->GetRunningTime();
  // The fraction is cut off, so 10.6 seconds left shows 10 and the last second shows 0.
  if (t < limit) UpdateCountdown(static_cast<int>(limit - t));
  auto data = scene->GetLevelData();
  if (!data) return;
  // A new battle (or time that went back) starts the once-per-second test afresh.
  if (g_SkillClock.scene != scene || t < g_SkillClock.lastTime) g_SkillClock = {scene, t, -1};
  g_SkillClock.lastTime = t;
  const int s = static_cast<int>(t);
  const int each = data->GetInt("EachSkillTime");
  // With EachSkillTime 20, the first update in second 20 casts, and later updates in that second
  // are stopped by lastSecond. Second 0 is ruled out explicitly because 0 is divisible by
  // everything, and the test for each being positive must precede the modulo to avoid dividing by
  // zero.
  if (each <= 0 || s <= 0 || s % each != 0 || s == g_SkillClock.lastSecond) return;
  g_SkillClock.lastSecond = s;
  CastSkill(*scene, *data);
}

void Boss_OnDead() {
  gamelog("Boss_OnDead");
  // Shield projectiles of a skill the boss did not finish.
  RemoveProjectiles();
}

void Boss_OnDamage(const GameObject& boss) { Boss_SetHudHp(boss.GetHP(), boss.GetMaxHP()); }

// Gives the id of a tower drawn evenly from those within kBossNetRange, skipping removed and
// marked towers and the types "Random" and "Bomb". With fewer than four candidates it gives
// nothing.
std::optional<int> Boss_GetSkillTower(const GameObject& boss) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return std::nullopt;
  std::vector<int> candidates;
  const engine::Vec2 b = boss.GetPosition();
  for (const auto& obj : scene->GetObjectTable(native::EGameObjectType::Tower)) {
    const native::Tower* t = obj->GetTower();
    if (!t || obj->IsRemoved()) continue;
    if (obj->GetExtraArg(3) == kBossNetMark) continue;
    if (t->GetTowerType() == "Random" || t->GetTowerType() == "Bomb") continue;
    if (obj->GetPosition().Distance(b) > kBossNetRange) continue;
    candidates.push_back(obj->GetObjectId());
  }
  if (candidates.size() < 4) return std::nullopt;
  const int i = engine::GetRandom().Int(0, static_cast<int>(candidates.size()) - 1);
  return candidates[static_cast<size_t>(i)];
}

// Draws from min to max, both given in either order, favouring low values. For 1 to 3 the total is
// 6 and the weights are 3, 2 and 1, so a roll of 3.5 passes 3, stays below 5 and gives 2.
int Boss_GetRandomData(int min, int max) {
  if (max < min) std::swap(min, max);
  long long total = 0;
  for (int i = min; i <= max; ++i) total += i;
  // Covers 0 to 0, where there is no weight to share out.
  if (total <= 0) return min;
  // One roll, visited from min upward: value i takes (max + min - i) of the total.
  const double roll = engine::GetRandom().Uniform01() * static_cast<double>(total);
  double acc = 0;
  for (int i = min; i <= max; ++i) {
    acc += max + min - i;
    if (roll < acc) return i;
  }
  return min;
}

// Null when a step of the path is missing, so callers have to check.
engine::NodePtr Boss_GetHudHpBar() {
  engine::NodePtr hud = Util_GetHud();
  engine::NodePtr up = hud ? hud->GetChildByName("Image_Up") : nullptr;
  return up ? up->GetChildByName("Hp") : nullptr;
}

void Boss_SetHudHp(double hp, double maxHp) {
  auto bar = ui::As<ui::LoadingBar>(Boss_GetHudHpBar());
  if (!bar) return;
  // A maximum of 0 or less gives an empty bar instead of a division by zero. The clamp keeps
  // health below 0 or above the maximum within the bar's range.
  const double percent = maxHp > 0 ? hp * 100 / maxHp : 0;
  bar->SetPercent(static_cast<float>(std::clamp(percent, 0.0, 100.0)));
}

// Adds the buff first, then makes the player's selection and the towers let go of the monster.
// Without a scene only the buff is applied.
void Boss_ShieldMonster(GameObject& monster) {
  GameScene* scene = GsMgr::GetGameScene().get();
  monster.AddBuffScript(EBuffType::CantBeAttack, 0, 10000, 0, 0, 0, "", 0, "Skill_shield", 0, 0, 0,
                        0);
  const int id = monster.GetObjectId();
  if (!scene) return;
  if (scene->GetSelectTargetId() == id) {
    scene->SetSelectTargetId(0);
    Model_DisSelected();
  }
  for (const auto& obj : scene->GetObjectTable(native::EGameObjectType::Tower))
    if (native::Tower* t = obj->GetTower(); t && t->GetAttackTargetId() == id)
      t->SetAttackTargetId(0);
  auto model = monster.GetModel();
  if (!model) return;
  if (monster.GetMonsterType() != kBossType) {
    // The buff call above has to come first, as the effect is looked up on the model by the name
    // given there. Only monsters other than the boss get the smaller, shifted effect.
    if (auto shield = model->GetChildByTag(monster.GetEffectTagByName("Skill_shield"))) {
      auto cfg = monster.GetMonsterConfig();
      shield->SetScale(shield->GetScaleX() * 0.9f);
      shield->SetPositionY(shield->GetPosition().y +
                           static_cast<float>(cfg ? cfg->GetInt("BossEffectOffsetY") : 0));
    }
  }
  auto data = scene->GetLevelData();
  if (data && data->GetInt("ShowTouch") == 1) {
    // A monster shielded again would otherwise collect a second hint.
    model->RemoveChildByTag(kBossTapHintTag);
    if (auto hint = native::Effect::Create("tutorial_touch", 0, 0, 0, true)) {
      hint->SetPosition({0, 0});
      model->AddChild(hint, 1001, kBossTapHintTag);
    }
  }
}

// Forgets the scene and the last second, so the next update starts the clock afresh even if the
// new scene sits at the same address.
void Boss_Reset() { g_SkillClock = {}; }

// The clock is cleared only when the load call reports success.
void Boss_OnLoad() {
  if (!Load("Enum")) return;
  g_SkillClock = {};
}
