// Obstacles, bullets and the game objects' callbacks on the real level 1 (fixture copy): tiles
// blocked and freed, obstacles shot down through the battle layer's own damage path with their
// money and contents, the weighted draw, cages, nets, bear caves, the fort hint, the death and
// damage dispatch, the knock-back spin and the splash and sound of bullets.
#include <deque>

#include "BattleTest.h"
#include "Boss.h"
#include "Building.h"
#include "Bullet.h"
#include "Enum.h"
#include "GameObject.h"
#include "GsMgr.h"
#include "LevelSceneUI.h"
#include "Stat.h"
#include "Util.h"
#include "engine/Clock.h"
#include "engine/Random.h"
#include "native/Combat.h"
#include "native/Effect.h"
#include "native/Monster.h"
#include "ui/LoadingBar.h"

namespace {

using native::EGameObjectType;
using pwtest::BattleTest;

// Answers Int with the queued numbers (clamped into the asked range), else the low bound.
class ScriptedRandom : public engine::Random {
 public:
  std::deque<int> ints;
  std::vector<std::pair<int, int>> asked;
  int Int(int lo, int hi) override {
    asked.push_back({lo, hi});
    if (ints.empty()) return lo;
    int v = ints.front();
    ints.pop_front();
    return std::clamp(v, lo, hi);
  }
};

class ObstacleTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    ASSERT_TRUE(Load("Stat"));  // the statistics are reset at every battle set-up
    ASSERT_TRUE(Load("GsMgr"));
  }
  static std::string Id(const GameObject& o) { return std::to_string(o.GetObjectId()); }

  // The first building of that type name on the map.
  static std::shared_ptr<native::Building> Find(GameScene& scene, const std::string& typeName) {
    for (const auto& b : scene.GetObjectTable(EGameObjectType::Building))
      if (b->GetTypeName() == typeName) return std::dynamic_pointer_cast<native::Building>(b);
    return nullptr;
  }
  // A building the game makes itself, at `p`, with its creation callback.
  static std::shared_ptr<native::Building> Place(GameScene& scene, const std::string& typeName,
                                                 engine::Vec2 p) {
    auto b = std::dynamic_pointer_cast<native::Building>(
        scene.CreateObjectAt(EGameObjectType::Building, typeName, p));
    if (b) Building_OnCreate(b);
    return b;
  }
  // Shoots the object down through the battle layer's damage path.
  static bool Kill(GameScene& scene, const native::GameObjectPtr& obj) {
    return native::Combat::ApplyDamage(scene, obj, "HuoChai", 1e7);
  }
  static native::GameObjectPtr ObjectAt(GameScene& scene, EGameObjectType kind, engine::Vec2 p) {
    for (const auto& o : scene.GetObjectTable(kind))
      if (o->GetPosition() == p) return o;
    return nullptr;
  }
  size_t Played(const std::string& sound) const {
    return audio->CountCalls("effect:" + Util_GetPlatformSoundPath(sound).value_or("?"));
  }
  static int MapEffects(GameScene& scene, const std::string& name) {
    int n = 0;
    for (const auto& c : scene.GetTmxLayer()->GetChildren())
      if (auto fx = std::dynamic_pointer_cast<native::Effect>(c)) n += fx->GetEffectName() == name;
    return n;
  }

  // The boss and fort handlers a death reached, by the lines they log, since the log was cleared.
  std::vector<std::string> DeathHandlers() const {
    std::vector<std::string> out;
    for (const auto& l : Lines())
      if (l == "Fort_OnDestroy" || l == "Boss_OnDead") out.push_back(l);
    return out;
  }
  static int Kills() { return Stat::GetInstance().GetTotalKillMonsterCount(); }
  // The HUD's boss and fort bar ("Image_Up/Hp"), with the HUD built over the running battle.
  std::shared_ptr<ui::LoadingBar> HudBar() {
    if (!LevelSceneUI::Get()) GsMgr_OnSceneStart();
    return ui::As<ui::LoadingBar>(Boss_GetHudHpBar());
  }
};

// Every building of the level blocks its tiles and joins the native update; a bear cave takes
// the level's income values, or the building type's where the level gives 0; the fort is handed
// on and blocks its 2 x 2 area around its position.
TEST_F(ObstacleTest, CreationBlocksTilesAndSetsTheCaveSlots) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  auto stone2 = Find(*scene, "Stone2");
  ASSERT_TRUE(stone2);
  const auto tiles = Building_GetTilePoints(*stone2);
  ASSERT_EQ(tiles.size(), 4u);
  for (engine::Vec2 p : tiles) EXPECT_EQ(scene->GetPhyProp(p), EPhy::Block);
  for (const auto& b : scene->GetObjectTable(EGameObjectType::Building)) {
    EXPECT_TRUE(b->IsUpdateRegistered()) << b->GetTypeName();
    EXPECT_EQ(scene->GetPhyProp(b->GetPosition()), EPhy::Block) << b->GetTypeName();
  }

  struct Row {
    const char* get;
    const char* cd;
    double slot0, slot1;
  } rows[] = {{nullptr, nullptr, 10, 15}, {"0", "5", 10, 5}, {"7", "0", 7, 15}};
  const engine::Vec2 spot = scene->GetPointByTilePos({0, 0});
  for (const Row& r : rows) {
    auto cave = std::dynamic_pointer_cast<native::Building>(
        native::Building::CreateScript("BearCave", nullptr));
    ASSERT_TRUE(cave);
    if (r.get) cave->SetExtraProperty("MoneyGet", std::string(r.get));
    if (r.cd) cave->SetExtraProperty("MoneyCD", std::string(r.cd));
    cave->SetPosition(spot);
    Building_OnCreate(cave);
    EXPECT_DOUBLE_EQ(cave->GetExtraArg(0), r.slot0) << r.get;
    EXPECT_DOUBLE_EQ(cave->GetExtraArg(1), r.slot1) << r.cd;
  }

  // A fort the game puts at the corner shared by tiles (5, 1), (6, 1), (5, 2) and (6, 2).
  const engine::Size ts = scene->GetTileSize();
  const engine::Vec2 c =
      scene->GetPointByTilePos({5, 2}) + engine::Vec2(ts.width / 2, ts.height / 2);
  auto fortObj = Place(*scene, "Fort", c);
  ASSERT_TRUE(fortObj);
  EXPECT_EQ(scene->GetFortId(), fortObj->GetObjectId());  // the fort's creation callback ran
  for (native::Tile t : {native::Tile{5, 1}, {6, 1}, {5, 2}, {6, 2}})
    EXPECT_EQ(scene->GetPhyPropAt(t), EPhy::Block) << t.x << "," << t.y;
  EXPECT_EQ(GameObject_GetFort(), fortObj.get());
  EXPECT_EQ(Building_GetConfigByType("Stone2")->GetInt("Width"), 2);
  EXPECT_FALSE(Building_GetConfigByType("NoSuchBuilding"));
  EXPECT_FALSE(Building_GetConfigByType(""));
}

// The weighted draw: "MoneyBox" level 2 of weight 1 against "Honey" of weight 3 gives the tower
// for r = 1 and the pick-up for r = 2..4; incomplete entries and bad weights do not count.
TEST_F(ObstacleTest, SpawnDrawFollowsTheWeights) {
  auto rnd = std::make_shared<ScriptedRandom>();
  engine::SetRandom(rnd);
  rnd->ints = {1, 2, 3, 4};
  std::vector<std::string> drawn;
  for (int i = 0; i < 4; ++i) {
    auto e = Building_DrawSpawnList("MoneyBox,2,1#Honey,0,3");
    ASSERT_TRUE(e);
    drawn.push_back(e->Type + "/" + std::to_string(e->Level));
  }
  EXPECT_EQ(drawn, (std::vector<std::string>{"MoneyBox/2", "Honey/0", "Honey/0", "Honey/0"}));
  EXPECT_EQ(rnd->asked, (std::vector<std::pair<int, int>>(4, {1, 4})));

  struct Row {
    const char* list;
    std::vector<std::string> types;
  } rows[] = {
      {"HuoChai,1", {}},                // two fields only
      {"Honey,,3", {}},                 // the empty field drops out: two fields
      {"HuoChai,1,0#Honey,0,-2", {}},   // weights not positive
      {"HuoChai,1,x#Honey,0,2.5", {}},  // weights not whole
      {"#HuoChai,1,2##Honey,0,1#", {"HuoChai", "Honey"}},
      {"HuoChai,x,2,extra", {"HuoChai"}},  // a fourth field is ignored; the level reads 0
      {"", {}},
  };
  for (const Row& r : rows) {
    std::vector<std::string> types;
    for (const SpawnEntry& e : Building_ParseSpawnList(r.list)) types.push_back(e.Type);
    EXPECT_EQ(types, r.types) << r.list;
    EXPECT_EQ(Building_DrawSpawnList(r.list).has_value(), !r.types.empty()) << r.list;
  }
  EXPECT_EQ(Building_ParseSpawnList("HuoChai,x,2")[0].Level, 0);
}

// A 2 x 2 obstacle shot down: its sound, its money counted as earned, its tiles freed, a tower on
// its first covered tile (the bottom row's first) and a pick-up on its fourth (the top row's
// second) keeping its drop point, the effect, and the counts. The dying obstacle no longer counts
// when the statistics ask whether the map is clear.
TEST_F(ObstacleTest, LargeObstacleReleasesPerTileAndIsCounted) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  auto stone2 = Find(*scene, "Stone2");
  ASSERT_TRUE(stone2);
  // Everything else is shielded, so the stone is the last obstacle that can be shot down.
  for (const auto& b : scene->GetObjectTable(EGameObjectType::Building))
    if (b != stone2)
      b->AddBuffScript(EBuffType::CantBeAttack, 1, 10000, 0, 0, 0, "", 0, "", 0, 0, 0, 0);
  EXPECT_FALSE(Building_IsAllClear());
  const engine::Vec2 corner{static_cast<float>(stone2->GetExtraProperty("x")),
                            static_cast<float>(stone2->GetExtraProperty("y"))};
  const engine::Size ts = scene->GetTileSize();
  const engine::Vec2 first = corner + engine::Vec2(ts.width / 2, ts.height / 2);
  const engine::Vec2 fourth = first + engine::Vec2(ts.width, ts.height);
  const auto tiles = Building_GetTilePoints(*stone2);
  ASSERT_EQ(tiles.size(), 4u);
  EXPECT_EQ(tiles[0], first);
  EXPECT_EQ(tiles[1], first + engine::Vec2(ts.width, 0));
  EXPECT_EQ(tiles[3], fourth);

  const int money = scene->GetMoney();
  const int towers = scene->GetObjectCount(EGameObjectType::Tower);
  ASSERT_TRUE(Kill(*scene, stone2));
  EXPECT_EQ(Played("zhangaiwu.wav"), 1u);
  EXPECT_EQ(scene->GetMoney(), money + 80);
  EXPECT_DOUBLE_EQ(Stat::GetInstance().m_GetMoney, 80);
  auto tower = ObjectAt(*scene, EGameObjectType::Tower, first);
  ASSERT_TRUE(tower);
  EXPECT_EQ(tower->GetTower()->GetTowerType(), "HuoChai");
  EXPECT_EQ(scene->GetObjectCount(EGameObjectType::Tower), towers + 1);
  EXPECT_EQ(scene->GetPhyProp(first), EPhy::Tower);
  EXPECT_EQ(scene->GetPhyProp(tiles[1]), EPhy::Empty);
  EXPECT_EQ(scene->GetPhyProp(tiles[2]), EPhy::Empty);
  EXPECT_EQ(scene->GetPhyProp(fourth), EPhy::Empty);  // a pick-up does not hold its tile
  auto honey = ObjectAt(*scene, EGameObjectType::Fruit, fourth);
  ASSERT_TRUE(honey);
  EXPECT_EQ(honey->GetTypeName(), "Honey");
  EXPECT_DOUBLE_EQ(honey->GetHP(), fourth.x);
  EXPECT_DOUBLE_EQ(honey->GetMaxHP(), fourth.y);
  EXPECT_EQ(MapEffects(*scene, "Project_die"), 1);

  const Stat& st = Stat::GetInstance();
  EXPECT_EQ(st.m_DestroyBuildings.at("Stone2"), 1);
  EXPECT_EQ(st.m_TowerFromBuilding.at("HuoChai"), 1);
  EXPECT_TRUE(Building_IsAllClear());
  std::vector<std::string> tips;
  for (const auto& t : TakeTips())
    if (t.find("波") == std::string::npos) tips.push_back(t);  // not the wave texts
  EXPECT_EQ(tips, std::vector<std::string>{"障碍物已被清空"});
  EXPECT_FALSE(scene->GetDelTili());  // a released tower owes no stamina
}

// A cage makes the released type buildable, taking only its first hidden occurrence; a type that
// is not hidden, or a release from another obstacle, changes no list.
TEST_F(ObstacleTest, CageUnlocksTheFirstHiddenOccurrence) {
  struct Row {
    const char* name;
    const char* obstacle;
    std::vector<std::string> hidden, hiddenAfter;
    bool appended;
  } rows[] = {
      {"twice hidden", "Cage", {"LengDong", "X", "LengDong"}, {"X", "LengDong"}, true},
      {"not hidden", "Cage", {"X"}, {"X"}, false},
      {"no cage", "Stone1", {"LengDong"}, {"LengDong"}, false},
  };
  for (const Row& r : rows) {
    GameScene* scene = StartBattle();
    ASSERT_TRUE(scene) << r.name;
    auto b = Find(*scene, r.obstacle);
    ASSERT_TRUE(b) << r.name;
    b->SetExtraProperty("Tower", std::string("LengDong,1,1"));
    g_BuildTowers.HideTowers = r.hidden;
    const std::vector<std::string> towers = g_BuildTowers.Towers;
    const engine::Vec2 at = b->GetPosition();
    ASSERT_TRUE(Kill(*scene, b)) << r.name;
    auto t = ObjectAt(*scene, EGameObjectType::Tower, at);
    ASSERT_TRUE(t && t->GetTower()) << r.name;
    EXPECT_EQ(t->GetTower()->GetTowerType(), "LengDong") << r.name;
    EXPECT_EQ(g_BuildTowers.HideTowers, r.hiddenAfter) << r.name;
    std::vector<std::string> expected = towers;
    if (r.appended) expected.push_back("LengDong");
    EXPECT_EQ(g_BuildTowers.Towers, expected) << r.name;
  }
}

// A net frees its tiles and hands its tower back, and releases nothing even with a spawn list.
TEST_F(ObstacleTest, NetOnlyHandsItsTowerBack) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  const engine::Vec2 p = scene->GetPointByTilePos({0, 0});
  auto net = Place(*scene, "Net2", p);
  ASSERT_TRUE(net);
  EXPECT_EQ(scene->GetPhyProp(p), EPhy::Block);
  net->SetExtraProperty("Tower", std::string("HuoChai,1,1"));
  const int towers = scene->GetObjectCount(EGameObjectType::Tower);
  const int money = scene->GetMoney();
  ASSERT_TRUE(Kill(*scene, net));
  EXPECT_TRUE(app.LogContains("Fort_OnDestroyNet towerObjId="));
  EXPECT_EQ(scene->GetPhyProp(p), EPhy::Empty);
  EXPECT_EQ(scene->GetObjectCount(EGameObjectType::Tower), towers);
  EXPECT_EQ(scene->GetMoney(), money);  // "Net2" is worth nothing
  EXPECT_EQ(Played("zhangaiwu.wav"), 1u);
}

// An "AddTime" released by an obstacle stores its seconds and takes itself after 1 s unless a tap
// cleared its waiting slot first; an unknown type releases nothing and the obstacle goes anyway.
TEST_F(ObstacleTest, AddTimePicksItselfUpUnlessTapped) {
  for (bool tapped : {false, true}) {
    SCOPED_TRACE(tapped);
    GameScene* scene = StartBattle();
    ASSERT_TRUE(scene);
    auto stone = Find(*scene, "Stone1");
    ASSERT_TRUE(stone);
    stone->SetExtraProperty("Tower", std::string("AddTime,15,1"));
    ASSERT_TRUE(Kill(*scene, stone));
    EXPECT_EQ(g_AddTime, 15);
    auto t = ObjectAt(*scene, EGameObjectType::Fruit, stone->GetPosition());
    ASSERT_TRUE(t);
    EXPECT_DOUBLE_EQ(t->GetExtraArg(kAddTimeWaitSlot), 1);
    if (tapped) t->SetExtraArg(kAddTimeWaitSlot, 0);
    app.Advance(0.8f);
    EXPECT_EQ(t->GetExtraArg(0), 0);  // not taken yet
    app.Advance(0.4f);
    EXPECT_EQ(t->GetExtraArg(0), tapped ? 0 : 1);
  }
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  auto stone = Find(*scene, "Stone1");
  ASSERT_TRUE(stone);
  stone->SetExtraProperty("Tower", std::string("NoSuchThing,1,1"));
  const int fruits = scene->GetObjectCount(EGameObjectType::Fruit);
  ASSERT_TRUE(Kill(*scene, stone));
  EXPECT_EQ(scene->GetObjectCount(EGameObjectType::Fruit), fruits);
  EXPECT_EQ(scene->GetPhyProp(stone->GetPosition()), EPhy::Empty);
  EXPECT_EQ(Stat::GetInstance().m_DestroyBuildings.at("Stone1"), 1);
}

// Deaths go to the right handler while the result is open and to none once it is decided; the
// effects play either way.
TEST_F(ObstacleTest, DeathDispatchByKindAndResult) {
  struct Row {
    const char* type;
    bool building;
    int result;
    std::vector<std::string> handlers;
    int kills;
    int monsterEffects;  // "monster_disappear" on the map (the fort's fall adds its own)
  } rows[] = {
      {"Mushroom", false, 0, {}, 1, 1},
      {"FlyRastok", false, 0, {"Fort_OnDestroy"}, 0, 2},
      {"BossRastok", false, 0, {"Boss_OnDead"}, 0, 1},
      {"Mushroom", false, EResult::Lose, {}, 0, 1},
      {"Fort", true, 0, {"Fort_OnDestroy"}, 0, 1},
      {"Stone1", true, EResult::Win, {}, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    GameScene* scene = StartBattle();
    ASSERT_TRUE(scene);
    native::GameObjectPtr obj;
    if (r.building)
      obj = Place(*scene, r.type, scene->GetPointByTilePos({0, 0}));
    else if ((obj = native::Monster::ScriptCreate(nullptr, r.type, 0)))
      scene->AddObject(obj);
    ASSERT_TRUE(obj);
    engine::ClearCapturedLog();
    scene->SetResult(r.result);
    const int money = scene->GetMoney();
    const int kills = Kills();
    scene->RemoveObject(obj);
    GameObject_OnDead(obj, 0, "HuoChai");
    EXPECT_EQ(DeathHandlers(), r.handlers);
    EXPECT_EQ(Kills(), kills + r.kills);
    EXPECT_EQ(MapEffects(*scene, "monster_disappear"), r.monsterEffects);
    if (r.building) {
      EXPECT_EQ(MapEffects(*scene, "Project_die"), 1);
      EXPECT_EQ(scene->GetMoney(), money);  // the fort and a late death pay nothing
      EXPECT_TRUE(Stat::GetInstance().m_DestroyBuildings.empty());
    }
  }
}

// Damage is counted while the result is open; Rastok pulls his face once at half HP; the fort's
// hint is cleared; fort and boss levels pass their boss's damage on.
TEST_F(ObstacleTest, DamageCountsFacesAndBossBars) {
  struct Row {
    const char* type;
    int level;
    double before, after;
    bool face;
    std::optional<float> bar;  // the HUD bar's percent after the hit; nothing: untouched
  } rows[] = {
      {"Rastok", ELevelType::Normal, 60, 50, true, {}},
      {"Rastok", ELevelType::Normal, 50, 40, false, {}},  // already at half
      {"Rastok", ELevelType::Normal, 80, 60, false, {}},
      {"Mushroom", ELevelType::Normal, 60, 40, false, {}},
      {"FlyRastok", ELevelType::Fort, 60, 40, true, 40},
      {"BossRastok", ELevelType::Boss, 100, 90, false, 90},
      {"BossRastok", ELevelType::Fort, 100, 90, false, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.type) + " " + std::to_string(r.before));
    GameScene* scene = StartBattle(1, r.level);
    ASSERT_TRUE(scene);
    auto bar = HudBar();
    ASSERT_TRUE(bar);
    bar->SetPercent(7);
    auto m = native::Monster::ScriptCreate(nullptr, r.type, 0);
    ASSERT_TRUE(m && scene->AddObject(m));
    m->SetMaxHP(100);
    m->SetHP(r.after);
    if (std::string(r.type) == "FlyRastok") scene->SetFlyBossId(m->GetObjectId());
    GameObject_OnDamage(m, "HuoChai", r.before - r.after, 100, r.before);
    EXPECT_EQ(m->GetModel()->GetAnimName() == "3bq", r.face);
    EXPECT_FLOAT_EQ(bar->GetPercent(), r.bar.value_or(7));
    const auto& waves = Stat::GetInstance().m_TowerDamages;
    ASSERT_EQ(waves.size(), 1u);
    EXPECT_DOUBLE_EQ(waves.begin()->second.at("HuoChai").TotalDamage, r.before - r.after);
  }

  // A decided battle counts nothing; a hit on the fort clears its hint and stamps the clock.
  auto clock = std::make_shared<engine::VirtualClock>(5000);
  engine::SetClock(clock);
  GameScene* scene = StartBattle(1, ELevelType::Fort);
  ASSERT_TRUE(scene);
  auto f = Place(*scene, "Fort", scene->GetPointByTilePos({0, 0}));
  ASSERT_TRUE(f);
  auto bar = HudBar();
  ASSERT_TRUE(bar);
  f->SetMaxHP(2000);
  f->SetHP(1000);
  scene->GetTmxLayer()->AddChild(engine::Node::Create(), 1, EGameLayerTag::HitMe);
  scene->SetResult(EResult::Win);
  GameObject_OnDamage(f, "HuoChai", 10, 2000, 2000);
  EXPECT_TRUE(Stat::GetInstance().m_TowerDamages.empty());
  EXPECT_FALSE(scene->GetTmxLayer()->GetChildByTag(EGameLayerTag::HitMe));
  EXPECT_DOUBLE_EQ(g_LastAttTime, 5000);
  EXPECT_FLOAT_EQ(bar->GetPercent(), 50);  // the fort's bar on the HUD
}

// The fort hint through the battle's periodic update: shown over the fort from the first update
// of a "HitMe" level, gone with a hit, back after more than 30 s without one; never without
// "HitMe" 1 or without a fort.
TEST_F(ObstacleTest, FortHintAfterThirtySecondsWithoutAHit) {
  auto clock = std::make_shared<engine::VirtualClock>(10000);
  engine::SetClock(clock);
  GameScene* scene = StartBattleWith([](native::ConfigNode::Json& d) {
    d["HitMe"] = 1;
    d["HitMeOffY"] = 40;
  });
  ASSERT_TRUE(scene);
  auto map = scene->GetTmxLayer();
  GameScene_OnUpdate(0.1f);
  EXPECT_FALSE(map->GetChildByTag(EGameLayerTag::HitMe));  // no fort yet
  auto f = Place(*scene, "Fort", scene->GetPointByTilePos({0, 0}));
  ASSERT_TRUE(f);
  GameScene_OnUpdate(0.1f);
  auto hint = std::dynamic_pointer_cast<native::Effect>(map->GetChildByTag(EGameLayerTag::HitMe));
  ASSERT_TRUE(hint);
  EXPECT_EQ(hint->GetEffectName(), "HitMe");
  EXPECT_EQ(hint->GetLocalZOrder(), kHitMeZOrder);
  EXPECT_EQ(hint->GetPosition(), f->GetPosition() + engine::Vec2(0, 40));
  GameScene_OnUpdate(0.1f);
  EXPECT_EQ(map->GetChildByTag(EGameLayerTag::HitMe), hint);  // one at a time

  GameObject_ClearFortHitMeTip();
  EXPECT_FALSE(map->GetChildByTag(EGameLayerTag::HitMe));
  clock->Advance(30);
  GameScene_OnUpdate(0.1f);
  EXPECT_FALSE(map->GetChildByTag(EGameLayerTag::HitMe));
  clock->Advance(0.5);
  GameScene_OnUpdate(0.1f);
  EXPECT_TRUE(map->GetChildByTag(EGameLayerTag::HitMe));

  scene = StartBattle();  // "HitMe" 0
  ASSERT_TRUE(scene);
  ASSERT_TRUE(Place(*scene, "Fort", scene->GetPointByTilePos({0, 0})));
  clock->Advance(100);
  GameScene_OnUpdate(0.1f);
  EXPECT_FALSE(scene->GetTmxLayer()->GetChildByTag(EGameLayerTag::HitMe));
}

// The knock-back spins the monster's body once over the battle equipment level's buff life,
// halved at double speed, and lifts it by "BackOffsetY"; a second hit restarts the spin upright;
// without the equipment's data nothing moves.
TEST_F(ObstacleTest, KnockBackSpinsOverTheBuffLife) {
  struct Row {
    const char* equip;
    int level;
    bool speedUp;
    float seconds;  // 0: no spin
  } rows[] = {{"Equip3", 2, false, 0.9f},
              {"Equip3", 1, true, 0.4f},
              {"Equip3", 99, false, 0},
              {"", 1, false, 0},
              {"NoSuchEquip", 1, false, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.equip) + " " + std::to_string(r.level));
    GameScene* scene = StartBattle();
    ASSERT_TRUE(scene);
    scene->SetUseEquip(r.equip);
    scene->SetUseEquipLevel(r.level);
    scene->SetSpeedUp(r.speedUp);
    auto m = native::Monster::ScriptCreate(nullptr, "Mushroom", 0);
    ASSERT_TRUE(m && scene->AddObject(m));
    auto body = m->GetModel()->GetSprite();
    ASSERT_TRUE(body);
    GameObject_AttackBackAction(m);
    auto spin = body->GetActionByTag(kKnockBackSpinTag);
    EXPECT_EQ(spin != nullptr, r.seconds > 0);
    EXPECT_EQ(body->GetActionByTag(kKnockBackRiseTag) != nullptr, r.seconds > 0);
    if (!spin) continue;
    EXPECT_FLOAT_EQ(std::dynamic_pointer_cast<engine::ActionInterval>(spin)->GetDuration(),
                    r.seconds);
    const engine::Vec2 rest = body->GetPosition();
    body->SetRotation(0);
    app.Advance(r.seconds / 2);
    EXPECT_NEAR(body->GetRotation(), 180, 30);
    EXPECT_NEAR(body->GetPosition().y, rest.y + 20, 4);  // Mushroom's "BackOffsetY"
    GameObject_AttackBackAction(m);                      // mid-spin: starts again from upright
    EXPECT_FLOAT_EQ(body->GetRotation(), 0);
    app.Advance(r.seconds + 0.1f);
    EXPECT_FALSE(body->GetActionByTag(kKnockBackSpinTag));
    EXPECT_NEAR(std::fmod(body->GetRotation(), 360.f), 0, 0.01);
    EXPECT_NEAR(body->GetPosition().y, rest.y, 0.01);
  }
}

// A splash plays its effect at the target, scaled when a scale is given; a bullet's sound plays;
// names reaching outside the sound folder do not.
TEST_F(ObstacleTest, BulletSplashAndSound) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  auto m = native::Monster::ScriptCreate(nullptr, "Mushroom", 0);
  ASSERT_TRUE(m && scene->AddObject(m));
  Bullet_OnAttackJianshe(nullptr, m, "Splash", 1.5f);
  Bullet_OnAttackJianshe(nullptr, m, "Splash", 0);
  Bullet_OnAttackJianshe(nullptr, nullptr, "Splash", 1);
  Bullet_OnAttackJianshe(nullptr, m, "", 1);
  std::vector<float> scales;
  for (const auto& c : scene->GetTmxLayer()->GetChildren())
    if (auto fx = std::dynamic_pointer_cast<native::Effect>(c))
      if (fx->GetEffectName() == "Splash") {
        EXPECT_EQ(fx->GetPosition(), m->GetPosition());
        scales.push_back(fx->GetScaleX());
      }
  EXPECT_EQ(scales, (std::vector<float>{1.5f, 1.f}));

  Bullet_PlaySound("huochai_hit.wav");
  Bullet_PlaySound("../secret.wav");
  Bullet_PlaySound("");
  EXPECT_EQ(Played("huochai_hit.wav"), 1u);
  EXPECT_EQ(audio->CountCalls("effect:"), 1u);
  EXPECT_GE(IndexOf("Bullet_PlaySound: sound name ../secret.wav refused"), 0);
}

}  // namespace
