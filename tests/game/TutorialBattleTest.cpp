// The battle tutorials on the fixture's level 1: their conditions, their step machines answered
// through the overlay's touches, and the money hint's bubble on the HUD.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleTest.h"
#include "DialogBox_Gift.h"
#include "Fruit.h"
#include "GameInterface.h"
#include "GsMgr.h"
#include "Hud.h"
#include "Main.h"
#include "Model.h"
#include "Record.h"
#include "Tower.h"
#include "TryOut.h"
#include "Tutorial.h"
#include "TutorialBattle.h"
#include "TutorialConfig.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "native/Fruit.h"
#include "native/Monster.h"
#include "native/MonsterCreater.h"
#include "ui/Widget.h"

namespace {

using engine::Vec2;
using pwtest::BattleTest;
using ObjKind = native::EGameObjectType;

class TutorialBattleTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    ASSERT_TRUE(Load("GsMgr"));
    ASSERT_TRUE(Load("Tutorial"));
  }

  // The fixture's level 1 listing `tutorials`, played through its intro, its first wave due at
  // once; `star` is the goal, `type` the level type, `edit` changes the rest.
  GameScene* Battle(const std::vector<std::string>& tutorials, int star = 1,
                    int type = ELevelType::Normal,
                    const std::function<void(native::ConfigNode::Json&)>& edit = nullptr) {
    if (!app.Scene()) app.Boot();
    auto level = native::LoadLevel(1);
    if (!level) return nullptr;
    native::ConfigNode::Json data = level->data->GetJson();
    data["Tutorial"] = tutorials;
    data["Story"] = native::ConfigNode::Json::array();
    data["FirstDelay"] = 0.5;
    data["Type"] = type;
    if (edit) edit(data);
    level->data = native::ConfigNode::FromJson(std::move(data));
    if (!native::GsMgr::CreateLevelWith(1, star, std::move(*level))) return nullptr;
    app.StepFrames(1);
    GameScene* scene = native::GsMgr::GetGameScene().get();
    if (!scene || !PlayThroughIntro()) return nullptr;
    return scene;
  }
  // The wave counter reads `wave` from now until the next wave begins.
  static void SetWave(GameScene& scene, int wave) {
    native::MonsterCreater* c = scene.GetMonsterCreater();
    c->OnTimeBack(wave + 1, 0, c->GetHPBase2());
  }
  // The centre of the first Empty tile of the map.
  static Vec2 FreeSpot(GameScene& scene) {
    const engine::Size ms = scene.GetMapSize();
    for (int y = 0; y < static_cast<int>(ms.height); ++y)
      for (int x = 0; x < static_cast<int>(ms.width); ++x)
        if (scene.GetPhyPropAt({x, y}) == EPhy::Empty) return scene.GetPointByTilePos({x, y});
    return {};
  }
  GameObject* Obj(int id) const { return ObjMgr::GetInstance().GetObject(id).get(); }
  int Drop(GameScene& scene, const std::string& type, Vec2 at) {
    auto fruit = native::Fruit::Create(type);
    if (!fruit) return 0;
    fruit->SetPosition(at);
    fruit->SetHP(at.x);
    fruit->SetMaxHP(at.y);
    return scene.AddObject(fruit) ? fruit->GetObjectId() : 0;
  }
  engine::NodePtr Layer() const { return SceneChild(ESceneTag::Tutorial); }
  engine::NodePtr Shown(const char* name) const {
    auto layer = Layer();
    auto n = layer ? ui::SeekNodeByName(layer, name) : nullptr;
    return n && n->IsVisibleInTree() ? n : nullptr;
  }
  // Steps until `name` is the current tutorial (at most `seconds`).
  bool WaitFor(const std::string& name, float seconds = 5) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      if (g_CurTutorial && g_CurTutorialName == name) return true;
      app.StepFrames(1);
    }
    return g_CurTutorial && g_CurTutorialName == name;
  }
  // One touch on the overlay the way a player answers it: the bubble's continue label, else a
  // press at the finger that slides 40 px up, else the screen's centre. False while there is
  // nothing to touch (no overlay, or a bubble that is still growing).
  bool Touch() {
    auto layer = Layer();
    if (!layer) return false;
    if (layer->GetChildByTag(TutoTag::Hero)) {
      auto next = Shown(kTutorialContinueName);
      if (!next) return false;
      app.Tap(ui::WorldCentre(*next));
      return true;
    }
    if (auto finger = Shown(kTutorialFingerName)) {
      const Vec2 at = finger->GetParent()->ConvertToWorldSpace(finger->GetPosition());
      app.TouchDown(at);
      app.TouchMove(at + Vec2(0, 20));
      app.TouchUp(at + Vec2(0, 40));
      return true;
    }
    app.Tap({g_vSize.width / 2, g_vSize.height / 2});
    return true;
  }
  // Answers the current tutorial to its end by touches; the battle stays paused while it waits
  // for them. The number of touches it took, or -1 when it did not end.
  int AnswerToTheEnd(GameScene& scene, int maxTouches = 12) {
    const std::string name = g_CurTutorialName;
    auto current = [&] { return g_CurTutorial && g_CurTutorialName == name; };
    int touches = 0;
    for (int frame = 0; frame < 1200 && current(); ++frame) {
      if (g_Step == 0) {
        EXPECT_TRUE(scene.IsPause()) << name;
        if (Touch() && ++touches > maxTouches) return -1;
      }
      if (current()) app.StepFrames(1);
    }
    return current() ? -1 : touches;
  }
  static std::string TextOf(const engine::NodePtr& node) {
    std::string out;
    if (!node) return out;
    if (auto label = std::dynamic_pointer_cast<engine::Label>(node)) out += label->GetString();
    for (const auto& c : node->GetChildren()) out += TextOf(c);
    return out;
  }
  static engine::NodePtr Bubble() {
    auto hud = LevelSceneUI::Get();
    return hud ? hud->GetChildByTag(1000) : nullptr;
  }
  // The colours of the HUD's money digits.
  static std::vector<engine::Color3B> DigitColours() {
    std::vector<engine::Color3B> out;
    auto hud = LevelSceneUI::Get();
    auto up = hud ? hud->GetChildByName("Image_Up") : nullptr;
    auto counter = up ? up->GetChildByTag(3) : nullptr;
    auto strip = counter ? counter->GetChildByTag(3) : nullptr;
    if (strip)
      for (const auto& place : strip->GetChildren())
        for (const auto& glyph : place->GetChildren()) out.push_back(glyph->GetColor());
    return out;
  }
  static bool AllWhite(const std::vector<engine::Color3B>& colours) {
    for (const auto& c : colours)
      if (c.r != 255 || c.g != 255 || c.b != 255) return false;
    return !colours.empty();
  }
};

// The first build and the first upgrade, each answered through the overlay: the machine pauses
// the battle from its first step to its finish, builds and upgrades through the menus' own
// operations at their prices, and records its name in the level list.
TEST_F(TutorialBattleTest, BuildThenLvUpAnsweredByTouches) {
  GameScene* scene = Battle({"Build", "LvUp"});
  ASSERT_TRUE(scene);
  const Vec2 spot = FreeSpot(*scene);
  Tutorials_Get("Build")->m_PosInMap = spot;
  Tutorials_Get("LvUp")->m_PosInMap = spot;
  ASSERT_TRUE(WaitFor("Build"));
  const int money = scene->GetMoney();
  EXPECT_EQ(AnswerToTheEnd(*scene), 3);  // the speech, the spot, the build button
  GameObject* tower = GameScene_GetObjByPos(ObjKind::Tower, spot);
  ASSERT_TRUE(tower && tower->GetTower());
  EXPECT_EQ(tower->GetTower()->GetTowerType(), "HuoChai");
  EXPECT_EQ(tower->GetTower()->GetLevel(), 1);
  EXPECT_EQ(scene->GetMoney(), money - Tower_GetMoney("HuoChai", 1));
  EXPECT_TRUE(Record::GetInstance().TutorialHasFinished("Build", false));

  ASSERT_TRUE(WaitFor("LvUp"));
  const int before = scene->GetMoney();
  EXPECT_EQ(AnswerToTheEnd(*scene), 2);  // the speech, the slide up
  EXPECT_EQ(tower->GetTower()->GetLevel(), 2);
  EXPECT_EQ(scene->GetMoney(), before - Tower_GetMoney("HuoChai", 2));
  EXPECT_TRUE(Record::GetInstance().TutorialHasFinished("LvUp", false));
  EXPECT_FALSE(scene->IsPause());
  EXPECT_FALSE(Layer());
}

// Money that no longer covers the build at its last step builds nothing, and LvUp then finds no
// tower to start on.
TEST_F(TutorialBattleTest, BuildShortOfMoneyBuildsNothing) {
  GameScene* scene = Battle({"Build", "LvUp"});
  ASSERT_TRUE(scene);
  const Vec2 spot = FreeSpot(*scene);
  Tutorials_Get("Build")->m_PosInMap = spot;
  Tutorials_Get("LvUp")->m_PosInMap = spot;
  ASSERT_TRUE(WaitFor("Build"));
  // The money goes while the build menu is open, before its button is answered.
  for (int i = 0; i < 600 && g_CurTutorial; ++i) {
    if (SceneChild(ESceneTag::InterfaceUi)) scene->SetMoney(10);
    if (g_Step == 0) Touch();
    app.StepFrames(1);
  }
  EXPECT_FALSE(g_CurTutorial);
  EXPECT_FALSE(GameScene_GetObjByPos(ObjKind::Tower, spot));
  EXPECT_EQ(scene->GetMoney(), 10);
  EXPECT_FALSE(scene->IsPause());
  app.Advance(1);
  EXPECT_FALSE(g_CurTutorial);
}

// A tower already at level 3: LvUp starts (its price reads 0) and levels nothing.
TEST_F(TutorialBattleTest, LvUpOnATopTowerChangesNothing) {
  GameScene* scene = Battle({"LvUp"});
  ASSERT_TRUE(scene);
  const Vec2 spot = FreeSpot(*scene);
  Tutorials_Get("LvUp")->m_PosInMap = spot;
  GameObject* tower = Obj(Tower_Create("HuoChai", 3, spot));
  ASSERT_TRUE(tower);
  Record::GetInstance().TutorialOnFinish("Build", false);
  ASSERT_TRUE(WaitFor("LvUp"));
  const int money = scene->GetMoney();
  EXPECT_EQ(AnswerToTheEnd(*scene), 2);
  EXPECT_EQ(tower->GetTower()->GetLevel(), 3);
  EXPECT_EQ(scene->GetMoney(), money);
}

// Of two honey jars the first in the scene's order is pointed at and taken; the tutorial does
// not start again in the same attempt.
TEST_F(TutorialBattleTest, PickUpHoneyTakesTheFirstJar) {
  GameScene* scene = Battle({"PickUpHoney"});
  ASSERT_TRUE(scene);
  for (const auto& f : scene->GetObjectTable(ObjKind::Fruit)) scene->RemoveObject(f);
  const int first = Drop(*scene, "Honey", {300, 300});
  const int second = Drop(*scene, "Honey", {600, 300});
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(WaitFor("PickUpHoney"));
  EXPECT_EQ(AnswerToTheEnd(*scene), 3);  // two speeches, the jar
  EXPECT_EQ(Obj(first) ? Obj(first)->GetExtraArg(0) : 1, 1);
  ASSERT_TRUE(Obj(second));
  EXPECT_EQ(Obj(second)->GetExtraArg(0), 0);
  app.Advance(1);
  EXPECT_FALSE(g_CurTutorial);
}

// A machine whose target is gone when its step comes finishes, and the battle runs on.
TEST_F(TutorialBattleTest, GoneTargetsFinishAndResume) {
  struct Case {
    const char* name;
    std::function<void(GameScene&)> arrange;   // before the start
    std::function<void(GameScene&)> takeAway;  // once the first speech shows
    bool finger;                               // a finger shows before the finish
  };
  const std::vector<Case> cases = {
      {"PickUpHoney",
       [this](GameScene& s) {
         Drop(s, "Honey", {300, 300});
       },
       [](GameScene& s) {
         for (const auto& f : s.GetObjectTable(ObjKind::Fruit)) s.RemoveObject(f);
       },
       false},
      {"PickUpGift",
       [this](GameScene& s) {
         Drop(s, "Gift", {300, 300});
         Gift_Time = 1;
       },
       nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameScene* scene = Battle({c.name});
    ASSERT_TRUE(scene);
    c.arrange(*scene);
    ASSERT_TRUE(WaitFor(c.name));
    bool sawFinger = false;
    for (int i = 0; i < 600 && g_CurTutorial; ++i) {
      if (Shown(kTutorialContinueName) && c.takeAway) {
        c.takeAway(*scene);
        Touch();
      }
      sawFinger = sawFinger || Shown(kTutorialFingerName);
      app.StepFrames(1);
    }
    EXPECT_FALSE(g_CurTutorial);
    EXPECT_EQ(sawFinger, c.finger);
    EXPECT_FALSE(scene->IsPause());
    EXPECT_TRUE(Record::GetInstance().TutorialHasFinished(c.name, false));
    Gift_Time = 0;
  }
}

// The hero move, answered by touches: the hero on the spot goes to the destination and the move
// is paid; money that no longer covers it when the lesson starts moves nothing, and the steps go
// on all the same.
TEST_F(TutorialBattleTest, MoveTowerMovesTheHeroWhenPaid) {
  for (bool paid : {true, false}) {
    SCOPED_TRACE(paid ? "paid" : "short");
    GameScene* scene = Battle({"MoveTower"});
    ASSERT_TRUE(scene);
    const Vec2 from = FreeSpot(*scene);
    GameObject* hero = Obj(Tower_Create(scene->GetUseTower(), 1, from));
    ASSERT_TRUE(hero && hero->GetTower() && hero->GetTower()->IsAnimal());
    const Vec2 to = FreeSpot(*scene);
    TutorialRow* row = Tutorials_Get("MoveTower");
    row->m_PosInMap = from;
    row->m_DestPosInMap = to;
    const int cost = Tower_GetMoveCost(*hero->GetTower());
    scene->SetMoney(cost + 50);
    SetWave(*scene, 2);
    ASSERT_TRUE(WaitFor("MoveTower"));
    if (!paid) scene->SetMoney(cost - 1);
    const int money = scene->GetMoney();
    // Two speeches, the hero, its move button, the destination.
    EXPECT_EQ(AnswerToTheEnd(*scene), 5);
    EXPECT_EQ(GameScene_GetObjByPos(ObjKind::Tower, paid ? to : from), hero);
    EXPECT_EQ(scene->GetMoney(), paid ? money - cost : money);
    EXPECT_EQ(g_MovingTower, 0);
  }
}

// The slide-up skill lesson uses the skill of the hero it pointed at, once, charged.
TEST_F(TutorialBattleTest, SlideUpUsesTheSkillOfTheHeroPointedAt) {
  // Ten waves, so that the seventh can come.
  GameScene* scene = Battle({"AnimSkillSlideUp"}, 1, ELevelType::Normal, [](auto& data) {
    auto waves = data["Monsters"];
    while (data["Monsters"].size() < 10) data["Monsters"].push_back(waves[0]);
  });
  ASSERT_TRUE(scene);
  ASSERT_TRUE(Tower_Create(scene->GetUseTower(), 1, FreeSpot(*scene)));
  scene->SetHoney(3);
  for (int i = 0; i < 10; ++i) {
    auto m = native::Monster::ScriptCreate(nullptr, "Rastok", 0);
    ASSERT_TRUE(m);
    m->SetFixPosition({100.f + 20 * i, 100});
    scene->AddObject(m);
  }
  SetWave(*scene, 7);
  ASSERT_TRUE(WaitFor("AnimSkillSlideUp"));
  EXPECT_EQ(AnswerToTheEnd(*scene), 2);  // the speech, the slide up on the hero
  EXPECT_EQ(CountLog("Tower_UseSkill "), 1);
}

// The too-much-money hint: shown from the second wave of goal 1 once the money reaches 1000, with
// the upgrade text while an ordinary tower below level 3 stands and the build text otherwise;
// gone below 1000 and back only with a change of kind. The first occasion also starts the speech
// and records "Coin" before it is answered.
TEST_F(TutorialBattleTest, MoneyBubbleFollowsTheThresholdAndTheKind) {
  GameScene* scene = Battle({});
  ASSERT_TRUE(scene);
  ASSERT_TRUE(Tower_Create("HuoChai", 1, FreeSpot(*scene)));
  Record& record = Record::GetInstance();
  struct Step {
    int wave, money, level;  // level: of every ordinary tower
    bool answer;
    const char* text;  // nullptr: no bubble
  };
  const Step steps[] = {
      {1, 5000, 1, false, nullptr},           // the first wave: nothing
      {2, 999, 1, false, nullptr},            // below the threshold
      {2, 1000, 1, true, "炮塔升级！"},       // first occasion: bubble and speech
      {2, 1200, 1, false, "炮塔升级！"},      // "Coin" is recorded: the bubble only
      {2, 999, 1, false, nullptr},            // the dip removes it
      {2, 1000, 1, false, nullptr},           // the same kind does not come back
      {2, 1000, 3, false, "建造更多炮塔！"},  // a new kind does
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(std::to_string(st.wave) + "/" + std::to_string(st.money) + "/" +
                 std::to_string(st.level));
    SetWave(*scene, st.wave);
    scene->SetMoney(st.money);
    for (const auto& o : scene->GetObjectTable(ObjKind::Tower)) {
      for (int k = 0; k < 3 && !o->GetTower()->IsAnimal() && o->GetTower()->GetLevel() < st.level;
           ++k)
        Tower_LevelUp(*o);
    }
    EXPECT_EQ(TutorialTooMuchMoney_Condition(), st.answer);
    if (st.answer) {
      EXPECT_TRUE(record.TutorialHasFinished("Coin", true));
    }
    g_Step = 0;
    auto bubble = Bubble();
    ASSERT_EQ(bubble != nullptr, st.text != nullptr);
    if (st.text) {
      EXPECT_NE(TextOf(bubble).find(st.text), std::string::npos) << TextOf(bubble);
    }
  }
  // The normal place, and the digits recoloured by the pulse.
  auto bubble = Bubble();
  EXPECT_FLOAT_EQ(bubble->GetPosition().x, g_vSize.width / 2 - 450);
  EXPECT_FLOAT_EQ(bubble->GetPosition().y, g_vSize.height - 60);
  app.Advance(1.2f);
  EXPECT_FALSE(AllWhite(DigitColours()));
  // A countdown hint over it only swaps the text; the removal takes all and whitens the digits.
  RichText hint = RichTextOfSegment(RichTextSegment("倒计时结束前", 20, {255, 0, 0}));
  TutorialTooMuchMoney_Create(hint, true);
  ASSERT_EQ(Bubble(), bubble);
  EXPECT_NE(TextOf(bubble).find("倒计时结束前"), std::string::npos);
  EXPECT_FLOAT_EQ(bubble->GetPosition().x, g_vSize.width / 2 - 450);
  TutorialTooMuchMoney_Del();
  EXPECT_FALSE(Bubble());
  EXPECT_TRUE(AllWhite(DigitColours()));
  // Alone, the countdown hint stands at the alternative place and leaves the digits white.
  TutorialTooMuchMoney_Create(hint, true);
  ASSERT_TRUE(Bubble());
  EXPECT_FLOAT_EQ(Bubble()->GetPosition().x, g_vSize.width / 2 - 210);
  app.Advance(1.2f);
  EXPECT_TRUE(AllWhite(DigitColours()));
}

// Goal 2 shows no bubble and starts no speech, whatever the money.
TEST_F(TutorialBattleTest, MoneyBubbleOnlyAtGoalOne) {
  GameScene* scene = Battle({}, 2);
  ASSERT_TRUE(scene);
  SetWave(*scene, 3);
  scene->SetMoney(5000);
  EXPECT_FALSE(TutorialTooMuchMoney_Condition());
  EXPECT_FALSE(Bubble());
  EXPECT_FALSE(Record::GetInstance().TutorialHasFinished("Coin", true));
}

// The speech of the first occasion runs through the battle tick with no skip label.
TEST_F(TutorialBattleTest, TooMuchMoneySpeechHasNoSkip) {
  GameScene* scene = Battle({"TooMuchMoney"});
  ASSERT_TRUE(scene);
  SetWave(*scene, 2);
  scene->SetMoney(1000);
  ASSERT_TRUE(WaitFor("TooMuchMoney"));
  app.Advance(0.8f);
  EXPECT_TRUE(Shown(kTutorialContinueName));
  EXPECT_FALSE(Shown(kTutorialSkipName));
  EXPECT_EQ(AnswerToTheEnd(*scene), 1);
  EXPECT_TRUE(Record::GetInstance().TutorialHasFinished("TooMuchMoney", true));
  EXPECT_TRUE(Bubble());
}

// The obstacle tutorials: the building at the row's spot becomes the towers' target; the release
// tutorial gives it up again once a monster walks in a tower's range; neither starts on what is
// not (or no longer) their building.
TEST_F(TutorialBattleTest, ChooseAndReleaseTheTarget) {
  GameScene* scene = Battle({"AtkObj", "StopAtkObj"});
  ASSERT_TRUE(scene);
  native::GameObjectPtr building;
  for (const auto& b : scene->GetObjectTable(ObjKind::Building)) building = b;
  ASSERT_TRUE(building) << "the fixture has an obstacle";
  Tutorials_Get("AtkObj")->m_PosInMap = building->GetPosition();
  // Already the target: AtkObj does not start.
  scene->SetSelectTargetId(building->GetObjectId());
  SetWave(*scene, 3);
  EXPECT_FALSE(TutorialAtkObj_Condition());
  scene->SetSelectTargetId(0);
  ASSERT_TRUE(WaitFor("AtkObj"));
  EXPECT_EQ(AnswerToTheEnd(*scene), 2);
  EXPECT_EQ(scene->GetSelectTargetId(), building->GetObjectId());
  EXPECT_TRUE(Model_GetSelTip());

  // No monster in range yet: the release waits.
  app.StepFrames(2);
  EXPECT_FALSE(g_CurTutorial);
  auto monster = native::Monster::ScriptCreate(nullptr, "Rastok", 0);
  ASSERT_TRUE(monster);
  const Vec2 spot = FreeSpot(*scene);
  GameObject* tower = Obj(Tower_Create("HuoChai", 1, spot));
  ASSERT_TRUE(tower);
  monster->SetFixPosition(spot + Vec2(10, 0));
  scene->AddObject(monster);
  ASSERT_TRUE(WaitFor("StopAtkObj"));
  EXPECT_EQ(AnswerToTheEnd(*scene), 2);
  EXPECT_EQ(scene->GetSelectTargetId(), 0);
  EXPECT_FALSE(Model_GetSelTip());
}

// The release tutorial whose target stopped being a building before its first step finishes at
// once without showing anything.
TEST_F(TutorialBattleTest, ReleaseWithoutBuildingFinishesSilently) {
  GameScene* scene = Battle({});
  ASSERT_TRUE(scene);
  native::GameObjectPtr building;
  for (const auto& b : scene->GetObjectTable(ObjKind::Building)) building = b;
  ASSERT_TRUE(building);
  const Vec2 spot = FreeSpot(*scene);
  ASSERT_TRUE(Tower_Create("HuoChai", 1, spot));
  auto monster = native::Monster::ScriptCreate(nullptr, "Rastok", 0);
  ASSERT_TRUE(monster);
  monster->SetFixPosition(spot + Vec2(10, 0));
  scene->AddObject(monster);
  scene->SetSelectTargetId(building->GetObjectId());
  ASSERT_TRUE(Tutorial_Trigger("StopAtkObj"));
  scene->SetSelectTargetId(monster->GetObjectId());
  app.StepFrames(2);
  EXPECT_FALSE(g_CurTutorial);
  EXPECT_FALSE(Layer());
  EXPECT_FALSE(scene->IsPause());
}

// The try-out box taken before its finger shows: with the offer open the next tick accepts it;
// with another popup open nothing is accepted.
TEST_F(TutorialBattleTest, TryOutAcceptsOnlyTheOpenOffer) {
  for (bool offerOpen : {true, false}) {
    SCOPED_TRACE(offerOpen ? "offer open" : "no offer");
    GameScene* scene = Battle({});
    ASSERT_TRUE(scene);
    const std::string hero = scene->GetUseTower();
    ASSERT_TRUE(Tower_Create(hero, 1, FreeSpot(*scene)));
    const int box = Drop(*scene, "Bear3TryOut", {300, 300});
    ASSERT_TRUE(box);
    ASSERT_TRUE(Tutorial_Trigger("TryOut"));
    for (int i = 0; i < 600 && g_CurTutorial && !Shown(kTutorialFingerName); ++i) {
      if (g_Step == 0) Touch();
      app.StepFrames(1);
    }
    ASSERT_TRUE(Shown(kTutorialFingerName));
    // The player's own tap beat the tutorial to the box.
    Fruit_OnSelected(box);
    if (!offerOpen) GsMgr_CloseTipUI();
    Touch();
    for (int i = 0; i < 120 && g_CurTutorial; ++i) app.StepFrames(1);
    EXPECT_FALSE(g_CurTutorial);
    EXPECT_EQ(g_TryOutInfo.has_value(), offerOpen);
    EXPECT_EQ(GameScene_GetAnimalTower() ? GameScene_GetAnimalTower()->GetTowerType() : "",
              offerOpen ? "Bear3" : hero);
  }
}

// The shield tutorial: the boss's shield is broken as by the player's tap and the other monsters'
// hints show again; a shield gone before the finger ends it without one.
TEST_F(TutorialBattleTest, TapShieldBreaksTheShield) {
  for (bool shieldStays : {true, false}) {
    SCOPED_TRACE(shieldStays ? "shield stays" : "shield ends");
    GameScene* scene = Battle({"TapShield"}, 1, ELevelType::Boss);
    ASSERT_TRUE(scene);
    for (int i = 0; i < 600 && scene->IsPause(); ++i) app.StepFrames(1);
    auto boss = native::Monster::ScriptCreate(nullptr, "BossRastok", 0);
    ASSERT_TRUE(boss);
    boss->SetFixPosition({480, 320});
    scene->AddObject(boss);
    boss->AddBuffScript(EBuffType::CantBeAttack, 1, 10000, 0, 0, 0, "", 0, "", 0, 0, 0, 0);
    ASSERT_TRUE(WaitFor("TapShield"));
    bool sawFinger = false;
    int speeches = 0;
    for (int i = 0; i < 1200 && g_CurTutorial; ++i) {
      sawFinger = sawFinger || Shown(kTutorialFingerName);
      if (g_Step == 0 && Shown(kTutorialContinueName)) {
        // The shield ends while the second speech shows.
        if (!shieldStays && ++speeches == 2) boss->ClearBuffs();
      }
      if (g_Step == 0) Touch();
      app.StepFrames(1);
    }
    EXPECT_FALSE(g_CurTutorial);
    EXPECT_EQ(sawFinger, shieldStays);
    EXPECT_FALSE(boss->HasBuff(EBuffType::CantBeAttack));
    EXPECT_TRUE(Record::GetInstance().TutorialHasFinished("TapShield", false));
  }
}

}  // namespace
