// The hero skill on the real level 1 with its HUD: paying a use with honey or free try-out uses,
// the hits of Bear1 and Bear4, the swirl show of Bear3, the time stop of Bear5, the cool-down
// number and ready tip, the skill lookups, and the swap of the hero or its equipment.
#include "BattleTest.h"
#include "Enum.h"
#include "Fruit.h"
#include "GsMgr.h"
#include "LevelSceneUI.h"
#include "Record.h"
#include "Tower.h"
#include "engine/Director.h"
#include "engine/LayerColor.h"
#include "native/Effect.h"
#include "native/Model.h"
#include "ui/Widget.h"

namespace {

using native::EGameObjectType;
using pwtest::BattleTest;

// Each test first calls Battle() for a running level and its three map spots, then places a hero
// with Hero() and, where needed, a target with Monster(). Skills start in one of two ways:
// GameScene_UseAnimSkill() is the player's tap and pays for the use, while Tower_UseSkill() starts
// the skill directly and leaves payment out of the test. Time moves only through app.Advance(), so
// the seconds in the tests add up exactly.
class HeroSkillTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    // Battle() calls GsMgr_OnSceneStart(), so the module has to be loaded before a test body runs.
    ASSERT_TRUE(Load("GsMgr"));
  }
  // Level 1 past its intro with its HUD, and the spots of the map the tests use: a path tile, an
  // Empty tile next to it for the hero and another Empty tile in the hero's aura.
  bool Battle() {
    // Returns false when the battle, the HUD, the path or a fitting spot is lacking. Callers must
    // assert the result, because the helpers below use scene, hud and the points without checking
    // them.
    scene = StartBattle();
    if (!scene) return false;
    app.Advance(2.f);
    scene->SetCountDown(false);
    GsMgr_OnSceneStart();
    app.Advance(0.6f);
    hud = LevelSceneUI::Get();
    const native::WayPath* path = scene->GetWayPath(0);
    if (!hud || !path) return false;
    const engine::Size ms = scene->GetMapSize();
    // The bounds are tested before the tile's property is read, since the neighbours of a tile on
    // the map's edge can lie outside it.
    auto empty = [&](native::Tile t) {
      return t.x >= 0 && t.y >= 0 && t.x < ms.width && t.y < ms.height &&
             scene->GetPhyPropAt(t) == EPhy::Empty;
    };
    // The first match in path order wins. For path tile p, the Empty tiles in the 3x3 block around
    // it are candidates for the hero. A candidate h is taken only if it has an Empty neighbour of
    // its own, which becomes the tower's spot. The hero is thus one step from both the monster and
    // the tower, diagonals included.
    for (native::Tile p : path->GetTiles()) {
      std::vector<native::Tile> free;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (empty({p.x + dx, p.y + dy})) free.push_back({p.x + dx, p.y + dy});
      for (native::Tile h : free)
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if ((dx || dy) && empty({h.x + dx, h.y + dy})) {
              wayPoint = scene->GetPointByTilePos(p);
              heroPoint = scene->GetPointByTilePos(h);
              towerPoint = scene->GetPointByTilePos({h.x + dx, h.y + dy});
              return true;
            }
    }
    return false;
  }
  // Needs heroPoint from Battle(). Returns null when no object was created. The pointer does not
  // own the tower, so it must not be used after a swap or removal of the hero.
  native::Tower* Hero(const std::string& type) {
    int id = Tower_Create(type, 1, heroPoint);
    GameObject* obj = ObjMgr::GetInstance().GetObject(id).get();
    return obj ? obj->GetTower() : nullptr;
  }
  // A monster on the path next to the hero; a standing one does not walk away.
  native::GameObjectPtr Monster(const std::string& type = "Turtle", bool standing = true) {
    auto m = scene->CreateObjectAt(EGameObjectType::Monster, type, wayPoint, 0);
    if (!m || !standing) return m;
    // The CantMove buff keeps the monster at wayPoint, so a later hit does not depend on how far
    // it has walked.
    m->AddBuffScript(static_cast<int>(native::EBuffType::CantMove), 0, 10000, 0, 0, 0, "", 0, "", 0,
                     0, 0, 0);
    return m;
  }
  static void SetHoney(int64_t n) {
    Record& rec = Record::GetInstance();
    // A negative balance is first replaced by a stored one, and the balance is then read again.
    // Taking the difference from -1 would give 6 instead of 5 for a target of 5.
    if (rec.GetData(ESaveNumType::Honey) < 0)
      rec.AddData(ESaveNumType::Honey, 0, EDataGetType::Free);
    int64_t have = rec.GetData(ESaveNumType::Honey);
    if (n > have) rec.AddData(ESaveNumType::Honey, n - have, EDataGetType::Free);
    if (n < have) rec.DelData(ESaveNumType::Honey, have - n);
    // Comes after the record has changed, so that the battle's side works from the new amount.
    LevelSceneUI::SetHoney();
  }
  static int64_t Honey() { return Record::GetInstance().GetData(ESaveNumType::Honey); }
  engine::NodePtr SkillButton() const {
    return ui::FindNodeByPath(hud, "Image_Down/Panel_Skill")
        ->GetChildByTag(LevelSceneUI::kSkillButtonTag);
  }
  bool SkillButtonEnabled() const {
    auto w = ui::As<ui::Widget>(SkillButton());
    return w && w->IsEnabled();
  }
  // Plays of a sound effect by its base name (the fake host is an Android phone).
  size_t SoundsOf(const std::string& base) const {
    return audio->CountCalls("effect:res/sound/android/" + base + ".ogg");
  }
  // Looks at direct children only, so the caller must pass the exact parent: the hero's model for
  // effects on the hero, the scene for effects on the map.
  int EffectsNamed(const engine::Node& parent, const std::string& name) const {
    int n = 0;
    for (const auto& c : parent.GetChildren())
      if (auto fx = std::dynamic_pointer_cast<native::Effect>(c)) n += fx->GetEffectName() == name;
    return n;
  }
  // Both halves must be stopped: the scheduler's battle time and the object manager. A
  // half-released time stop therefore reads as not held.
  bool TimeHeld() const {
    return engine::Director::GetInstance().GetScheduler().IsBattlePaused() &&
           ObjMgr::GetInstance().IsPaused();
  }

  native::GameScene* scene = nullptr;
  engine::NodePtr hud;
  engine::Vec2 wayPoint, heroPoint, towerPoint;
};

TEST_F(HeroSkillTest, UsesArePaidWithFreeTryOutUsesThenHoney) {
  ASSERT_TRUE(Battle());
  native::Tower* hero = Hero("Bear2");
  ASSERT_TRUE(hero);
  SetHoney(5);
  g_TryOutInfo = TryOutInfo{"Bear1", "Bear2", 3, 2};
  const int64_t expected[] = {5, 5, 4};
  // Two free uses stand against three rounds. Rounds one and two consume them and honey stays at
  // 5; round three finds none left and pays one, giving 4.
  for (int64_t honey : expected) {
    GameScene_UseAnimSkill();
    EXPECT_EQ(Honey(), honey);
    EXPECT_EQ(scene->GetHoney(), honey);
    EXPECT_TRUE(hero->IsUsingSkill());
    // A tap while the skill movement plays is refused before anything is paid.
    engine::ClearCapturedLog();
    GameScene_UseAnimSkill();
    EXPECT_TRUE(app.LogContains("Tower_UseSkill still using"));
    EXPECT_EQ(Honey(), honey);
    app.Advance(1.f);  // the movement is over; the skill time is not
  }
  EXPECT_EQ(g_TryOutInfo->freeUses, 0);
  EXPECT_TRUE(scene->GetDelTili());
  EXPECT_EQ(Record::GetInstance().GetDelTiliFlag(), 1);
  // Three accepted uses make three sounds, so the three refused taps played none.
  EXPECT_EQ(SoundsOf("bear2_skill"), 3u);
}

TEST_F(HeroSkillTest, TheLastHoneyIsSpentOnceAndNothingIsUsedWithout) {
  ASSERT_TRUE(Battle());
  native::Tower* hero = Hero("Bear2");
  ASSERT_TRUE(hero);
  SetHoney(1);
  GameScene_UseAnimSkill();
  EXPECT_EQ(Honey(), 0);
  EXPECT_EQ(scene->GetHoney(), 0);
  EXPECT_FALSE(Tower_IsCanUseSkill());
  // Lets the first use run out, so that the next refusal can only come from the missing honey and
  // not from a skill still in use.
  app.Advance(3.f);
  ASSERT_FALSE(hero->IsUsingSkill());
  GameScene_UseAnimSkill();
  EXPECT_FALSE(hero->IsUsingSkill());
  EXPECT_EQ(Honey(), 0);
  // A netted hero uses nothing either.
  SetHoney(2);
  // Honey is 2 here, which leaves the disabled hero as the reason for the refusal.
  hero->SetEnable(false);
  GameScene_UseAnimSkill();
  EXPECT_EQ(Honey(), 2);
  EXPECT_FALSE(hero->IsUsingSkill());
}

TEST_F(HeroSkillTest, Bear1HitsTheAreaWithARippleAndHoldsItsNextAttack) {
  ASSERT_TRUE(Battle());
  native::Tower* hero = Hero("Bear1");
  auto monster = Monster();
  ASSERT_TRUE(hero && monster);
  const double hp = monster->GetHP();
  // Starts from zero, so the value read after the use must have been set by the skill.
  hero->SetAttackCounter(0);
  Tower_UseSkill(*hero, false);
  EXPECT_TRUE(hero->IsUsingSkill());
  EXPECT_FLOAT_EQ(hero->GetSkillCounter(), hero->GetSkillLevelPropertyFloat("Time"));
  EXPECT_FLOAT_EQ(hero->GetAttackCounter(), hero->GetSkillLevelPropertyFloat("AttackCD"));
  EXPECT_EQ(SoundsOf("bear1_skill"), 1u);
  EXPECT_EQ(EffectsNamed(*hero->GetGameObject().GetModel(), "Skill_General"), 1);
  // The hit is triggered by hand and no time passes after the use. The counters above therefore
  // still hold their full configured values, and the monster's loss is exactly one Damage.
  Tower_OnSkillExecute(*hero);
  EXPECT_DOUBLE_EQ(monster->GetHP(), hp - hero->GetSkillLevelPropertyFloat("Damage"));
  EXPECT_EQ(EffectsNamed(*app.Scene(), "grumbo"), 1);
  EXPECT_EQ(EffectsNamed(*app.Scene(), "Bear1_skill"), 1);
  EXPECT_EQ(SoundsOf("bear1_skill"), 1u);  // the use's callback plays no second one
}

TEST_F(HeroSkillTest, Bear4MarksItsFirstHitAndSnowsForTheSkillTime) {
  struct Case {
    bool speedUp;
    float snowEnds;  // seconds after the use: 1 + SpeedUpTime(5) - 1
  } cases[] = {{false, 5.f}, {true, 2.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speedUp);
    ASSERT_TRUE(Battle());
    native::Tower* hero = Hero("Bear4");
    ASSERT_TRUE(hero && Monster());
    ASSERT_FLOAT_EQ(hero->GetSkillLevelPropertyFloat("Time"), 5.f);
    scene->SetSpeedUp(c.speedUp);
    GameObject& obj = hero->GetGameObject();
    // Preset to 1 so that the 0 after the use proves a reset. Two executions then leave 1, not 2:
    // the value is a mark and not a count of hits.
    obj.SetExtraArg(0, 1);
    Tower_UseSkill(*hero, false);
    EXPECT_EQ(obj.GetExtraArg(0), 0);
    Tower_OnSkillExecute(*hero);
    Tower_OnSkillExecute(*hero);
    EXPECT_EQ(obj.GetExtraArg(0), 1);

    // The snow appears under the IntroUi tag, so the tag must be free now for the later find to
    // mean anything.
    EXPECT_FALSE(SceneChild(ESceneTag::IntroUi));
    app.Advance(1.1f);
    auto snow = SceneChild(ESceneTag::IntroUi);
    ASSERT_TRUE(snow);
    EXPECT_EQ(snow->GetLocalZOrder(), ESceneTag::Mask);
    EXPECT_EQ(snow->GetOpacity(), 50);
    // Brackets the end by 0.2 s on each side. At normal speed the checks fall at 1.1 + 3.7 = 4.8 s
    // and at 5.2 s around the end at 5 s; with speed-up they fall at 2.3 s and 2.7 s around 2.5 s.
    app.Advance(c.snowEnds - 1.3f);
    EXPECT_TRUE(SceneChild(ESceneTag::IntroUi));
    app.Advance(0.4f);
    EXPECT_FALSE(SceneChild(ESceneTag::IntroUi));
    // Both cases run in one test body, with no SetUp between them, so the first battle is shut
    // down before Battle() starts the next.
    native::GsMgr::Shutdown();
  }
}

TEST_F(HeroSkillTest, Bear3SwirlsIntoThePathWithoutAMonsterAndStrikesNothing) {
  ASSERT_TRUE(Battle());
  native::Tower* hero = Hero("Bear3");
  ASSERT_TRUE(hero);
  ASSERT_EQ(scene->GetObjectCount(EGameObjectType::Monster), 0);
  SetHoney(3);
  app.Advance(1.5f);  // the build effect
  GameScene_UseAnimSkill();
  // The honey is taken at the tap, although the skill itself starts only after the swirls' show:
  // at 0.3 s the hero is still not using it.
  EXPECT_EQ(Honey(), 2);
  EXPECT_TRUE(scene->IsPause());
  EXPECT_FALSE(SkillButtonEnabled());
  auto layer = std::dynamic_pointer_cast<engine::LayerColor>(SceneChild(ESceneTag::Mask));
  ASSERT_TRUE(layer);
  std::vector<engine::NodePtr> swirls;
  for (const auto& c : layer->GetChildren())
    if (std::dynamic_pointer_cast<native::Model>(c)) swirls.push_back(c);
  ASSERT_EQ(swirls.size(), 4u);

  // The show advances while the scene is paused, so it does not depend on the battle's own time.
  app.Advance(0.3f);
  EXPECT_EQ(layer->GetOpacity(), 130);
  EXPECT_FALSE(hero->IsUsingSkill());
  app.Advance(0.25f);  // 0.55 s: the skill played, the swirls arrived, the button is back
  EXPECT_TRUE(hero->IsUsingSkill());
  EXPECT_TRUE(hero->GetSkillTargetIds().empty());
  EXPECT_TRUE(SkillButtonEnabled());
  // Index 2 is the third tile of the path, the swirls' goal when there is no monster to aim at.
  // Its map point is converted to world space for comparison with the swirls, which are children
  // of the mask layer and not of the map.
  native::Tile third = *scene->GetWayPath(0)->GetTile(2);
  engine::Vec2 target = scene->GetTmxLayer()->ConvertToWorldSpace(scene->GetPointByTilePos(third));
  for (const auto& s : swirls) {
    EXPECT_NEAR(s->GetPosition().x, target.x, 0.5f);
    EXPECT_NEAR(s->GetPosition().y, target.y, 0.5f);
    EXPECT_NEAR(s->GetScaleX(), 0.4f, 1e-3f);
  }
  // The button returns before the battle does: at 0.55 s it is enabled while the pause still
  // holds, and by 0.75 s the layer and the pause are both gone.
  EXPECT_TRUE(scene->IsPause());
  app.Advance(0.2f);  // 0.75 s
  EXPECT_FALSE(SceneChild(ESceneTag::Mask));
  EXPECT_FALSE(scene->IsPause());
}

TEST_F(HeroSkillTest, Bear5StopsTimeThroughAPlayerPauseUntilTheSkillTimeIsOver) {
  ASSERT_TRUE(Battle());
  native::Tower* hero = Hero("Bear5");
  // This monster is free to walk, so if it stands still, the time stop is the cause and not a
  // CantMove buff.
  auto monster = Monster("Turtle", false);
  ASSERT_TRUE(hero && monster);
  SetHoney(3);
  GameScene_UseAnimSkill();
  EXPECT_TRUE(scene->IsPause());
  EXPECT_FALSE(SkillButtonEnabled());
  auto dark = SceneChild(ESceneTag::Mask);
  ASSERT_TRUE(dark);
  EXPECT_EQ(EffectsNamed(*dark, "tx_gmdz1"), 9);

  app.Advance(1.7f);
  EXPECT_FALSE(scene->IsPause());
  EXPECT_TRUE(SkillButtonEnabled());
  auto tint = SceneChild(ESceneTag::Mask);
  // The opening's dark layer and the tint of the time stop share one tag, so the nodes are
  // compared to prove the replacement. Holding dark keeps the old node alive, and its address
  // cannot be reused.
  ASSERT_TRUE(tint && tint != dark);
  EXPECT_EQ(tint->GetColor(), (engine::Color3B{60, 160, 200}));
  EXPECT_EQ(tint->GetOpacity(), 50);
  EXPECT_TRUE(hero->IsUsingSkill());
  EXPECT_TRUE(TimeHeld());

  const engine::Vec2 at = monster->GetPosition();
  const double t0 = scene->GetRunningTime();
  app.Advance(1.f);
  // One second runs freely and one passes under the player's pause. Ending that pause must not end
  // the time stop as well, and the running time grows by 1.0 and not 2.0.
  GameScene_SetPause(true);
  app.Advance(1.f);
  GameScene_SetPause(false);
  EXPECT_TRUE(TimeHeld());
  EXPECT_EQ(monster->GetPosition(), at);
  EXPECT_NEAR(scene->GetRunningTime() - t0, 1.0, 0.05);  // the battle's own time runs on

  // Since the time stop was first seen, 1 + 2.2 = 3.2 s have passed outside the player's pause,
  // just more than the skill time of 3 s.
  app.Advance(2.2f);  // the skill time (3 s) is over
  EXPECT_FALSE(hero->IsUsingSkill());
  EXPECT_FALSE(TimeHeld());
  EXPECT_FALSE(SceneChild(ESceneTag::Mask));
  app.Advance(0.5f);
  EXPECT_NE(monster->GetPosition(), at);
}

TEST_F(HeroSkillTest, ASwapDuringTheTimeStopReleasesTime) {
  ASSERT_TRUE(Battle());
  native::Tower* hero = Hero("Bear5");
  ASSERT_TRUE(hero);
  // The direct use holds time at once, without the opening show of a tap.
  Tower_UseSkill(*hero, false);
  ASSERT_TRUE(TimeHeld());
  // The swap takes away the hero whose skill was holding time, so it has to release the hold
  // itself; otherwise the battle would stay frozen.
  EXPECT_TRUE(Tower_ChangeBear("Bear1", 1));
  EXPECT_FALSE(TimeHeld());
}

TEST_F(HeroSkillTest, CoolDownNumberAndReadyTip) {
  ASSERT_TRUE(Battle());
  native::Tower* hero = Hero("Bear2");
  ASSERT_TRUE(hero);
  auto model = hero->GetGameObject().GetModel();
  Tower_UseSkill(*hero, false);  // the battle layer starts the cool-down
  EXPECT_TRUE(model->GetChildByTag(kSkillCountDownTag));
  // A cool-down of 0 removes the number and a positive one such as 4.7 brings it back.
  Tower_ResetCD(*hero, 0.f);
  EXPECT_FALSE(model->GetChildByTag(kSkillCountDownTag));
  Tower_ResetCD(*hero, 4.7f);
  EXPECT_TRUE(model->GetChildByTag(kSkillCountDownTag));

  // Drops the sounds made so far, so the counts below begin at zero.
  audio->ClearCalls();
  Tower_ClearCD(hero->GetGameObject().shared_from_this());
  EXPECT_EQ(SoundsOf("bear2_pre"), 1u);
  Tower_OnSkillIsReady("Bear2");
  EXPECT_EQ(SoundsOf("bear2_pre"), 2u);
  // Bear1 is not the hero on the map, so its ready call leaves the count of Bear2's sound at 2.
  Tower_OnSkillIsReady("Bear1");
  EXPECT_EQ(SoundsOf("bear2_pre"), 2u);
}

TEST_F(HeroSkillTest, SkillLookups) {
  ASSERT_TRUE(Battle());
  // With no hero placed yet, both lookups come back empty; the same calls are repeated below once
  // Bear3 stands.
  EXPECT_FALSE(GameScene_GetAnimalTower());
  EXPECT_FALSE(GameScene_GetAnimalTowerSkillIcon());
  EXPECT_EQ(Tower_GetSkillMaxLvl("NoSuchTower"), 0);
  EXPECT_FALSE(Tower_GetSkillIcon("NoSuchTower"));
  EXPECT_EQ(Tower_GetSkillIcon("HuoChai"), "");
  EXPECT_GT(Tower_GetSkillMaxLvl("Bear1"), 1);
  native::Tower* hero = Hero("Bear3");
  ASSERT_TRUE(hero);
  EXPECT_EQ(GameScene_GetAnimalTower(), hero);
  EXPECT_EQ(GameScene_GetAnimalTowerSkillIcon(), "res/ui/Icon/skill_bear3.png");
  EXPECT_EQ(Tower_GetAnimBuffEftName(hero), "Ptgj");
}

TEST_F(HeroSkillTest, SwapsOfHeroAndEquipment) {
  ASSERT_TRUE(Battle());
  native::Tower* hero = Hero("Bear1");
  int towerId = Tower_Create("HuoChai", 1, towerPoint);
  GameObject* tower = ObjMgr::GetInstance().GetObject(towerId).get();
  ASSERT_TRUE(hero && tower);
  const int oldId = hero->GetObjectId();
  // The tower stands next to the hero and carries one buff. Its casterId ties it to that hero,
  // which later shows whose aura is acting.
  ASSERT_EQ(tower->GetBuffCount(), 1);
  ASSERT_EQ(tower->GetBuffByIndex(0)->casterId, oldId);

  // Two refusals: the hero already in use, and a tower type that is not a hero. The hero on the
  // map stays the same object.
  EXPECT_FALSE(Tower_ChangeBear("Bear1", 1));
  EXPECT_FALSE(Tower_ChangeBear("HuoChai", 1));
  EXPECT_EQ(GameScene_GetAnimalTower(), hero);
  // Cleared here so that the true value after the swap can only come from the swap.
  scene->SetDelTili(false);
  const int towers = scene->GetObjectCount(EGameObjectType::Tower);
  EXPECT_TRUE(Tower_ChangeBear("Bear2", 1));
  // The swap replaces the tower object, so the hero is fetched again and the old pointer is not
  // used any more.
  native::Tower* bear2 = GameScene_GetAnimalTower();
  ASSERT_TRUE(bear2);
  EXPECT_EQ(bear2->GetTowerType(), "Bear2");
  EXPECT_EQ(bear2->GetGameObject().GetPosition(), heroPoint);
  EXPECT_TRUE(bear2->GetGameObject().GetModel()->GetChildByTag(kTowerBuildEffectTag));
  EXPECT_EQ(scene->GetUseTower(), "Bear2");
  EXPECT_TRUE(scene->GetDelTili());
  ASSERT_EQ(tower->GetBuffCount(), 1);  // the old hero's aura left, the new one's came
  EXPECT_EQ(tower->GetBuffByIndex(0)->casterId, bear2->GetObjectId());
  // An unchanged count shows that the old hero was removed as the new one was placed.
  EXPECT_EQ(scene->GetObjectCount(EGameObjectType::Tower), towers);

  const std::string equip = scene->GetUseEquip();
  EXPECT_FALSE(Tower_ChangeEquip(equip, 1));
  // Changing the equipment also rebuilds the hero: another tower object, with the same type and
  // position. Equipment already in use is refused, like the same hero above.
  EXPECT_TRUE(Tower_ChangeEquip("Equip3", 2));
  native::Tower* ridden = GameScene_GetAnimalTower();
  ASSERT_TRUE(ridden);
  EXPECT_NE(ridden, bear2);
  EXPECT_EQ(ridden->GetTowerType(), "Bear2");
  EXPECT_EQ(ridden->GetGameObject().GetPosition(), heroPoint);
  EXPECT_EQ(scene->GetUseEquip(), "Equip3");
  EXPECT_EQ(scene->GetUseEquipLevel(), 2);
  EXPECT_TRUE(app.LogContains("towerType = Bear2"));

  // With no hero on the map both swaps are refused. Bear3 and Equip1 differ from the current Bear2
  // and Equip3, so sameness is not the reason.
  Tower_Remove(*ridden);
  EXPECT_FALSE(Tower_ChangeBear("Bear3", 1));
  EXPECT_FALSE(Tower_ChangeEquip("Equip1", 1));
}

}  // namespace
