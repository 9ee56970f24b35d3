// The quest panel on the real level 1: its stars, slots and texts, the strip's bar that opens it,
// and the pause it leaves behind when it closes.
#include <filesystem>
#include <fstream>
#include <string>

#include "BattleTest.h"
#include "Enum.h"
#include "GsMgr.h"
#include "Quest.h"
#include "Stat.h"
#include "Ui/QuestUI.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "native/Level.h"

namespace {

using Json = native::ConfigNode::Json;

class QuestUITest : public pwtest::BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    for (const char* m : {"GsMgr", "GameInterface", "Model", "Stat", "Quest"})
      ASSERT_TRUE(Load(m)) << m;
  }
  // Level 1 at `star` with `quests` as that goal's array.
  GameScene* Start(const Json& quests, int star) {
    if (!app.Scene()) app.Boot();
    auto level = native::LoadLevel(1);
    if (!level) return nullptr;
    Json data = level->data->GetJson();
    data["Quest" + std::to_string(star)] = quests;
    level->data = native::ConfigNode::FromJson(std::move(data));
    if (!native::GsMgr::CreateLevelWith(1, star, std::move(*level))) return nullptr;
    app.StepFrames(1);
    return native::GsMgr::GetGameScene().get();
  }
  static Json Row(int type, const std::string& args = "", double time = 0) {
    return Json{{"Type", type}, {"Args", args}, {"Time", time}};
  }
  static Quest& Q() { return Quest::GetInstance(); }
  static engine::NodePtr At(const engine::NodePtr& root, const std::string& name) {
    auto center = root ? root->GetChildByName("Center") : nullptr;
    return center ? center->GetChildByName(name) : nullptr;
  }
  static std::string LabelText(const engine::NodePtr& panel, int tag) {
    auto l = std::dynamic_pointer_cast<engine::Label>(panel->GetChildByTag(tag));
    return l ? l->GetString() : "<none>";
  }
  static bool Visible(const engine::NodePtr& root, const std::string& name) {
    auto n = At(root, name);
    return n && n->IsVisible();
  }
  // Plays the intro so that the HUD and its strip stand, then lets the HUD slide in.
  bool ToBattle() {
    if (!PlayThroughIntro()) return false;
    app.StepFrames(45);
    return Q().GetNode() != nullptr;
  }
  void TapBar() {
    auto bar = Q().GetNode()->GetChildByTag(Quest::kTouchBarTag);
    ASSERT_TRUE(bar);
    app.Tap(ui::WorldCentre(*bar));
  }
  void TapClose() {
    auto close = At(GsMgr_GetTipUI(), "Button_close");
    ASSERT_TRUE(close);
    app.Tap(ui::WorldCentre(*close));
  }
};

TEST_F(QuestUITest, StarsSlotsAndTextsOfTheFirstThreeQuests) {
  Json rows = Json::array({Row(EQuest::KillMonsterInTime, "5", 90), Row(EQuest::FullHP),
                           Row(EQuest::GetMoney, "100"), Row(EQuest::NoUseSkill, "1")});
  GameScene* scene = Start(rows, 2);
  ASSERT_TRUE(scene);
  ASSERT_EQ(Q().m_Data.size(), 4u);
  scene->AddMoney(100, false, {0, 0});
  ASSERT_EQ(Q().m_Data[2].State, EQuestState::Achieved);
  Q().m_Data[1].State = EQuestState::Failed;

  auto root = QuestUI::Create();
  ASSERT_TRUE(root);
  // Goal 2: two stars, the second beating.
  auto star = [&](int i) { return At(root, "Panel_Star" + std::to_string(i))->GetChildren(); };
  ASSERT_EQ(star(1).size(), 1u);
  ASSERT_EQ(star(2).size(), 1u);
  EXPECT_TRUE(star(3).empty());
  EXPECT_EQ(star(2)[0]->GetLocalZOrder(), QuestUI::kStarZ);
  EXPECT_EQ(star(1)[0]->GetNumberOfRunningActions(), 0u);
  EXPECT_GT(star(2)[0]->GetNumberOfRunningActions(), 0u);
  EXPECT_GT(At(root, "Image_Note")->GetNumberOfRunningActions(), 0u);

  // The state marks follow each record.
  EXPECT_TRUE(Visible(root, "Image_un1"));
  EXPECT_FALSE(Visible(root, "Image_ful1") || Visible(root, "Image_unful1"));
  EXPECT_TRUE(Visible(root, "Image_unful2"));
  EXPECT_FALSE(Visible(root, "Image_un2") || Visible(root, "Image_ful2"));
  EXPECT_TRUE(Visible(root, "Image_ful3"));

  // Slot 1, timed with progress: the clock and the full limit, then the small icon and count.
  auto p1 = At(root, "Panel_1");
  EXPECT_EQ(LabelText(p1, QuestUI::kDescTag), "90秒内消灭5个怪物");
  EXPECT_EQ(p1->GetChildByTag(QuestUI::kDescTag)->GetPosition(), engine::Vec2(83, 78));
  ASSERT_TRUE(p1->GetChildByTag(QuestUI::kIconTag));
  ASSERT_TRUE(p1->GetChildByTag(QuestUI::kClockTag));
  EXPECT_EQ(LabelText(p1, QuestUI::kTimeTag), "01:30");
  auto limit = p1->GetChildByTag(QuestUI::kTimeTag);
  auto small = p1->GetChildByTag(QuestUI::kSmallIconTag);
  ASSERT_TRUE(small);
  EXPECT_FLOAT_EQ(small->GetPosition().x, 110 + limit->GetContentSize().width + 10);
  EXPECT_EQ(LabelText(p1, QuestUI::kProgressTag), "0/5");
  EXPECT_FLOAT_EQ(p1->GetChildByTag(QuestUI::kProgressTag)->GetPosition().x,
                  small->GetPosition().x + small->GetContentSize().width * 0.6f);
  // Slot 2, neither time nor progress: the description moves down.
  auto p2 = At(root, "Panel_2");
  EXPECT_EQ(p2->GetChildByTag(QuestUI::kDescTag)->GetPosition(), engine::Vec2(83, 38));
  EXPECT_FALSE(p2->GetChildByTag(QuestUI::kTimeTag) || p2->GetChildByTag(QuestUI::kProgressTag));
  // Slot 3, progress without time: it starts at x 110.
  auto p3 = At(root, "Panel_3");
  EXPECT_EQ(LabelText(p3, QuestUI::kProgressTag), "100/100");
  EXPECT_EQ(p3->GetChildByTag(QuestUI::kSmallIconTag)->GetPosition().x, 110);
  // The fourth record has no slot.
  EXPECT_FALSE(At(root, "Panel_4"));
}

TEST_F(QuestUITest, SlotsWithoutARecordShowNoMark) {
  ASSERT_TRUE(Start(Json::array({Row(EQuest::FullHP)}), 1));
  auto root = QuestUI::Create();
  ASSERT_TRUE(root);
  for (const char* name : {"Image_ful2", "Image_unful2", "Image_ful3", "Image_unful3"})
    EXPECT_FALSE(Visible(root, name)) << name;
  EXPECT_TRUE(At(root, "Panel_2")->GetChildren().empty());
  EXPECT_EQ(At(root, "Panel_Star1")->GetChildren().size(), 1u);
  EXPECT_TRUE(At(root, "Panel_Star2")->GetChildren().empty());
}

TEST_F(QuestUITest, TheBarOpensThePanelAndClosingPutsThePauseBack) {
  GameScene* scene = Start(Json::array({Row(EQuest::GetMoney, "100", 60)}), 1);
  ASSERT_TRUE(scene);
  ASSERT_TRUE(ToBattle());
  ASSERT_FALSE(scene->IsPause());

  TapBar();
  ASSERT_TRUE(GsMgr_GetTipUI());
  EXPECT_TRUE(At(GsMgr_GetTipUI(), "Panel_1"));
  EXPECT_TRUE(scene->IsPause());
  app.StepFrames(30);  // the entrance animation ends
  TapClose();
  EXPECT_FALSE(GsMgr_GetTipUI());
  EXPECT_FALSE(scene->IsPause());

  // A battle paused before the panel opened stays paused after it closes.
  GameScene_SetPause(true);
  TapBar();
  ASSERT_TRUE(GsMgr_GetTipUI());
  app.StepFrames(30);
  TapClose();
  EXPECT_FALSE(GsMgr_GetTipUI());
  EXPECT_TRUE(scene->IsPause());
  GameScene_SetPause(false);

  // A panel opened over an open one keeps the first one's note.
  ASSERT_TRUE(QuestUI::Open());
  ASSERT_TRUE(QuestUI::Open());
  app.StepFrames(30);
  TapClose();
  EXPECT_FALSE(scene->IsPause());
}

TEST_F(QuestUITest, AnEmptyStripDoesNotOpenAndABrokenLayoutLeavesTheBattleAlone) {
  GameScene* scene = Start(Json::array(), 1);
  ASSERT_TRUE(scene);
  ASSERT_TRUE(ToBattle());
  TapBar();
  EXPECT_FALSE(GsMgr_GetTipUI());
  EXPECT_FALSE(scene->IsPause());

  // A layout that is no JSON: no panel, no pause.
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "questui_bad";
  std::filesystem::create_directories(dir / "ui");
  std::ofstream(dir / "ui" / "Task.json") << "{ not json";
  auto& files = engine::FileUtils::GetInstance();
  const std::vector<std::string> paths = files.GetSearchPaths();
  files.ClearSearchPaths();
  files.AddSearchPath(dir.string());
  for (const auto& p : paths) files.AddSearchPath(p);
  EXPECT_FALSE(QuestUI::Create());
  EXPECT_FALSE(QuestUI::Open());
  EXPECT_FALSE(scene->IsPause());
  EXPECT_TRUE(app.LogContains("QuestUI::Create: 'ui/Task.json' cannot be read"));
  files.ClearSearchPaths();
  for (const auto& p : paths) files.AddSearchPath(p);
}

}  // namespace
