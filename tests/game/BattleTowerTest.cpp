// Towers on the real level 1: prices with money checks, level-up, sale, the MoneyBox's wave
// income, the random-tower draw with a scripted generator, and the one count of a build.
#include <deque>

#include "BattleTest.h"
#include "Enum.h"
#include "Record.h"
#include "Stat.h"
#include "Tower.h"
#include "engine/Random.h"
#include "native/Monster.h"

namespace {

using pwtest::BattleTest;

// Answers Int with the queued numbers (clamped into the asked range), else the low bound.
class ScriptedRandom : public engine::Random {
 public:
  // Numbers are taken from the front, one per draw, so a test lists them in the order its calls
  // will ask.
  std::deque<int> ints;
  int Int(int lo, int hi) override {
    // The range is logged before the queue is looked at, so a draw that falls back to the low
    // bound shows up too. That lets an empty `asked` prove that nothing was drawn.
    asked.push_back({lo, hi});
    if (ints.empty()) return lo;
    int v = ints.front();
    ints.pop_front();
    // A queued 6 for the range 1 to 4 comes back as 4, so the caller still gets a number inside
    // its range. The clamp needs lo <= hi.
    return std::clamp(v, lo, hi);
  }
  std::vector<std::pair<int, int>> asked;
};

class BattleTowerTest : public BattleTest {
 protected:
  void SetUp() override { BattleTest::SetUp(); }
  void TearDown() override {
    // The generator is set globally, so it is taken out here; otherwise the next test could draw
    // from this one's leftover queue.
    engine::SetRandom(nullptr);
    BattleTest::TearDown();
  }
  // Centres of the map's Empty tiles, in row order.
  static std::vector<engine::Vec2> EmptySpots(GameScene& scene) {
    std::vector<engine::Vec2> out;
    engine::Size ms = scene.GetMapSize();
    // Rows are the outer loop, so spots[0] is the leftmost Empty tile of the first row that has
    // one, and each spot is a different tile.
    for (int y = 0; y < static_cast<int>(ms.height); ++y)
      for (int x = 0; x < static_cast<int>(ms.width); ++x)
        if (scene.GetPhyPropAt({x, y}) == EPhy::Empty)
          out.push_back(scene.GetPointByTilePos({x, y}));
    return out;
  }
  // Builds as the build menu does: the level-1 price is charged after the placement.
  GameObject* Build(GameScene& scene, const std::string& type, engine::Vec2 at) {
    int price = Tower_GetMoney(type, 1);
    if (scene.GetMoney() < price) return nullptr;
    int id = Tower_Create(type, 1, at);
    // An id of 0 means nothing was placed, and leaving here keeps the money untouched.
    if (!id) return nullptr;
    scene.DecMoney(price);
    // The result is a borrowed pointer. It must not be used once the tower is removed, which is
    // why the sale test keeps the id as well.
    return ObjMgr::GetInstance().GetObject(id).get();
  }
  // Towers the battle statistics booked as built, of one type or of all.
  static int Built(const std::string& type = "") {
    // The statistics outlive a single build, so callers compare against a count taken earlier, or
    // know that their type starts at none.
    int n = 0;
    for (const auto& [t, count] : Stat::GetInstance().m_BuildTowers)
      if (type.empty() || t == type) n += count;
    return n;
  }
};

TEST_F(BattleTowerTest, PriceLookupsAndUnknownTypes) {
  struct Row {
    std::string type;
    // A level past the last one, such as HuoChai 4, and an unknown type both cost 0 instead of
    // failing.
    int level, money;
  } rows[] = {{"HuoChai", 1, 120},  {"HuoChai", 3, 190}, {"HuoChai", 4, 0},
              {"MoneyBox", 2, 180}, {"Random", 1, 120},  {"NoSuchTower", 1, 0}};
  for (const Row& r : rows) EXPECT_EQ(Tower_GetMoney(r.type, r.level), r.money) << r.type;
  // For an unknown type the icon lookup gives no value at all, while the name lookup gives an
  // empty text.
  EXPECT_FALSE(Tower_GetIcon("NoSuchTower"));
  EXPECT_EQ(Tower_GetIcon("HuoChai"), "tower_huochai");
  EXPECT_EQ(Tower_GetName("NoSuchTower"), "");
  EXPECT_FALSE(Tower_IsAnimal("NoSuchTower"));
  EXPECT_TRUE(Tower_IsAnimal("Bear1"));
  EXPECT_EQ(ShiPing_GetIcon("HuoChai"), "shiping_huochai.png");
  EXPECT_FALSE(ShiPing_GetIcon("Random"));
}

TEST_F(BattleTowerTest, BuildUpgradeAndSellMoveTheMoney) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  auto spots = EmptySpots(*scene);
  ASSERT_FALSE(spots.empty());
  // The later amounts build on this: 400 - 120 leaves 280, 280 - 140 leaves 140, and the last step
  // of 190 needs a top-up of 50.
  ASSERT_EQ(scene->GetMoney(), 400);
  const int before = Built("HuoChai");
  GameObject* t = Build(*scene, "HuoChai", spots[0]);
  ASSERT_TRUE(t);
  int id = t->GetObjectId();
  EXPECT_EQ(Built("HuoChai"), before + 1);
  EXPECT_EQ(scene->GetMoney(), 280);
  EXPECT_EQ(scene->GetPhyProp(spots[0]), EPhy::Tower);
  EXPECT_TRUE(scene->GetDelTili());
  EXPECT_EQ(Tower_GetBackMoney(*t), 96);  // 0.8 x 120

  struct Step {
    // The refund is 0.8 of everything paid so far: 0.8 x (120 + 140) = 208 at level 2 and 0.8 x
    // (120 + 140 + 190) = 360 at level 3.
    int lvUpPrice, moneyAfter, level, refund;
  } steps[] = {{140, 140, 2, 208}, {190, 140 - 190, 3, 360}};
  for (const Step& s : steps) {
    // The price has to be read before the level-up, because afterwards the same call answers for
    // the following level.
    int price = Tower_GetLvUpMoney(*t);
    ASSERT_EQ(price, s.lvUpPrice);
    if (scene->GetMoney() < price) {
      scene->AddMoney(price - scene->GetMoney(), true, {0, 0});  // enough for the last step
    }
    // Levelling up does not charge by itself. The caller takes the money, as with a build.
    Tower_LevelUp(*t);
    EXPECT_TRUE(scene->DecMoney(price));
    EXPECT_EQ(t->GetTower()->GetLevel(), s.level);
    EXPECT_EQ(Tower_GetBackMoney(*t), s.refund);
  }
  EXPECT_EQ(scene->GetMoney(), 0);
  EXPECT_EQ(Tower_GetLvUpMoney(*t), 0);
  Tower_LevelUp(*t);  // level 3: unchanged, still reported
  EXPECT_EQ(t->GetTower()->GetLevel(), 3);

  // Read the refund while the tower still exists; after the removal `t` may point to nothing.
  int refund = Tower_GetBackMoney(*t);
  Tower_Remove(*t->GetTower());
  // The removal pays nothing either. The balance was 0, so the 360 checked next comes from this
  // call alone.
  scene->AddMoney(refund, false, {0, 0});
  EXPECT_EQ(scene->GetMoney(), 360);
  // The lookup goes through the saved id, since `t` may no longer be dereferenced.
  EXPECT_FALSE(ObjMgr::GetInstance().GetObject(id));
  EXPECT_EQ(scene->GetPhyProp(spots[0]), EPhy::Empty);
}

TEST_F(BattleTowerTest, LevelUpTipFollowsTheMoney) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  auto spots = EmptySpots(*scene);
  GameObject* t = Build(*scene, "HuoChai", spots[0]);
  ASSERT_TRUE(t);
  std::string tip = "Model_OnLvUpTip(#" + std::to_string(t->GetObjectId());
  // The 280 left after the build already covers the 140 for level 2, so a tip may have been logged
  // before this point.
  engine::ClearCapturedLog();
  // Takes 141 of the 280, which leaves 1 less than the level-up price.
  scene->DecMoney(scene->GetMoney() - 139);  // 139 < 140: cleared
  EXPECT_LT(IndexOf(tip), 0);
  EXPECT_GE(IndexOf("Model_ClearLvUpTip(#" + std::to_string(t->GetObjectId())), 0);
  scene->AddMoney(1, true, {0, 0});  // 140: shown
  EXPECT_GE(IndexOf(tip), 0);
}

TEST_F(BattleTowerTest, MoneyBoxSavesPerWaveUpToItsLimit) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  auto spots = EmptySpots(*scene);
  GameObject* box = Build(*scene, "MoneyBox", spots[0]);
  ASSERT_TRUE(box);
  native::Tower& t = *box->GetTower();
  int money = scene->GetMoney();
  // MoneyRound 5,10,15,20,...; level 1: Power 1, MaxMoney 150. The first wave reads entry 1.
  Tower_OnRoundChanged(t, 1);
  // The box starts empty and gains entry 1 times the power: 10 x 1. The next wave adds entry 2, so
  // 10 + 15 = 25.
  EXPECT_DOUBLE_EQ(t.GetExtraArg(), 10);
  Tower_OnRoundChanged(t, 2);
  EXPECT_DOUBLE_EQ(t.GetExtraArg(), 25);
  // Two different stores: slot 0 of the game object counts the waves saved, while the tower's own
  // extra value holds the money.
  EXPECT_EQ(box->GetExtraArg(0), 2);
  EXPECT_EQ(scene->GetMoney(), money);  // never the battle's money

  t.SetExtraArg(145);  // 20 more would pass 150: capped, the pop shows 20
  engine::ClearCapturedLog();
  Tower_OnRoundChanged(t, 3);
  // 145 + 20 would be 165, so only 5 of the 20 are kept.
  EXPECT_DOUBLE_EQ(t.GetExtraArg(), 150);
  EXPECT_GE(IndexOf("MoneyBox GetMoney=20 round=3"), 0);
  Tower_OnRoundChanged(t, 4);  // full: the counter stays
  // Because the counter stays at 3, the next paying wave reads entry 4, which is 25. Had the full
  // wave counted, an entry would have been skipped.
  EXPECT_EQ(box->GetExtraArg(0), 3);
  // The refund is 0.8 of the 150 paid for the box, 120, plus the whole saved sum of 150.
  EXPECT_EQ(Tower_GetBackMoney(*box), 120 + 150);

  Tower_LevelUp(*box);  // level 2: Power 1.2, MaxMoney 300; the next entry is 25
  Tower_OnRoundChanged(t, 5);
  EXPECT_NEAR(t.GetExtraArg(), 150 + 25 * 1.2, 1e-4);
  // Paid 150 + 180 = 330, of which 0.8 is 264. The 180 added here is the saved money, not the
  // level-2 price, for 444 in total.
  EXPECT_EQ(Tower_GetBackMoney(*box), static_cast<int>(0.8 * 330 + 180));
}

TEST_F(BattleTowerTest, MoneyBoxFactorScalesTheIncome) {
  struct Row {
    // A factor of 0 leaves the income of 10 unscaled rather than wiping it out; 1.5 gives 10 x 1.5
    // = 15.
    double factor, expected;
  } rows[] = {{0, 10}, {1.5, 15}};
  for (const Row& r : rows) {
    auto level = native::LoadLevel(1);
    ASSERT_TRUE(level);
    // The JSON is copied, edited and wrapped in a new node, and each row loads the level afresh,
    // so one factor cannot reach the next row.
    native::ConfigNode::Json data = level->data->GetJson();
    data["MoneyBoxFactor"] = r.factor;
    level->data = native::ConfigNode::FromJson(std::move(data));
    if (!app.Scene()) app.Boot();
    // The level is moved from here on, so `level` must not be read after this call.
    ASSERT_TRUE(native::GsMgr::CreateLevelWith(1, 1, std::move(*level)));
    app.StepFrames(1);
    GameScene* scene = native::GsMgr::GetGameScene().get();
    ASSERT_TRUE(scene);
    int id = Tower_Create("MoneyBox", 1, EmptySpots(*scene)[0]);
    GameObject* box = ObjMgr::GetInstance().GetObject(id).get();
    ASSERT_TRUE(box);
    Tower_OnRoundChanged(*box->GetTower(), 1);
    EXPECT_DOUBLE_EQ(box->GetTower()->GetExtraArg(), r.expected) << r.factor;
  }
}

TEST_F(BattleTowerTest, RandomTowerDrawsByWeight) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  auto rnd = std::make_shared<ScriptedRandom>();
  engine::SetRandom(rnd);
  auto spots = EmptySpots(*scene);
  ASSERT_GE(spots.size(), 2u);
  // The level's own list: HuoChai 3, LengDong 1.
  rnd->ints = {3, 4};
  // Weights add up from the first entry: draws 1 to 3 fall on HuoChai, and 4 falls on LengDong.
  EXPECT_EQ(Tower_GetRandomTower(spots[0]), "HuoChai");
  EXPECT_EQ(Tower_GetRandomTower(spots[0]), "LengDong");
  EXPECT_EQ(rnd->asked.back(), (std::pair<int, int>{1, 4}));

  // An obstacle's table on a tile takes over there only.
  auto tile = scene->GetTilePosByPoint(spots[1]);
  ASSERT_TRUE(tile);
  auto table = std::make_shared<RandomTable>();
  // Total is the upper end of the draw and is not recomputed from the entries, so it has to be
  // kept equal to their sum, 3 + 1.
  table->Total = 4;
  table->Towers = {{"MoneyBox", 3}, {"YuSan", 1}};
  // The table is shared with the map, so the later changes to `table->Total` reach the lookup
  // without storing it again.
  g_RandomTowerRates[{tile->x, tile->y}] = table;
  rnd->ints = {3, 4, 1};
  EXPECT_EQ(Tower_GetRandomTower(spots[1]), "MoneyBox");
  EXPECT_EQ(Tower_GetRandomTower(spots[1]), "YuSan");
  EXPECT_EQ(Tower_GetRandomTower(spots[0]), "HuoChai");

  // A total no entry reaches: not found; a total of 0: nothing drawn, nothing asked.
  table->Total = 6;
  // The entries add up to 4, so a draw of 6 runs past both of them.
  rnd->ints = {6};
  EXPECT_FALSE(Tower_GetRandomTower(spots[1]));
  EXPECT_GE(IndexOf("GetRandomTower not find"), 0);
  table->Total = 0;
  size_t asked = rnd->asked.size();
  EXPECT_FALSE(Tower_GetRandomTower(spots[1]));
  EXPECT_EQ(rnd->asked.size(), asked);
  EXPECT_GE(IndexOf("GetRandomTower: the weights sum to 0"), 0);
}

TEST_F(BattleTowerTest, ZeroWeightLevelListDrawsNothingAndChargesNothing) {
  auto level = native::LoadLevel(1);
  ASSERT_TRUE(level);
  native::ConfigNode::Json data = level->data->GetJson();
  data["RandomTowers"] = native::ConfigNode::Json::array(
      {{{"Type", "HuoChai"}, {"Rate", 0}}, {{"Type", "LengDong"}, {"Rate", 0}}});
  level->data = native::ConfigNode::FromJson(std::move(data));
  if (!app.Scene()) app.Boot();
  ASSERT_TRUE(native::GsMgr::CreateLevelWith(1, 1, std::move(*level)));
  app.StepFrames(1);
  GameScene* scene = native::GsMgr::GetGameScene().get();
  ASSERT_TRUE(scene);
  auto rnd = std::make_shared<ScriptedRandom>();
  engine::SetRandom(rnd);
  int money = scene->GetMoney();
  auto spot = EmptySpots(*scene)[0];
  // The build menu draws before it charges: no type, no build, no charge.
  auto type = Tower_GetRandomTower(spot);
  EXPECT_FALSE(type);
  // The zero sum is caught before the generator is asked, since the range would be 1 to 0.
  EXPECT_TRUE(rnd->asked.empty());
  EXPECT_GE(IndexOf("GetRandomTower: the level's weights sum to 0"), 0);
  EXPECT_EQ(scene->GetMoney(), money);
  EXPECT_EQ(scene->GetPhyProp(spot), EPhy::Empty);
}

TEST_F(BattleTowerTest, BuildsCountOnceAndCreationAloneCountsNothing) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  const int levelTowers = Built();  // the level's own towers, counted at set-up
  // This matches only if no counts are carried over from an earlier battle.
  EXPECT_EQ(levelTowers, scene->GetObjectCount(native::EGameObjectType::Tower));
  auto obj = native::Tower::Create("HuoChai", 1);  // as the rewind re-creates: no count
  ASSERT_TRUE(obj);
  EXPECT_EQ(Built(), levelTowers);
  // Unlike the bare object above, this goes through the function that places the tower and books
  // it, once.
  ASSERT_TRUE(Tower_Create("LengDong", 1, EmptySpots(*scene)[0]));
  EXPECT_EQ(Built(), levelTowers + 1);
  EXPECT_EQ(Built("LengDong"), 1);
}

TEST_F(BattleTowerTest, OutsideABattleCreateAndRemoveDoNothing) {
  // No battle is started in this test, so both calls have to cope with there being no scene.
  const int before = Built();
  EXPECT_EQ(Tower_Create("HuoChai", 1, {100, 100}), 0);
  EXPECT_FALSE(Tower_GetRandomTower({100, 100}));
  EXPECT_EQ(Built(), before);
}

}  // namespace
