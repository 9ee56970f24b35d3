// Pieces of the screens that the legibility check does not look at (pictures, bars, badges, the
// tutorial's portrait), reached as a player reaches them: the game started as the app starts it,
// then the screens' own buttons tapped by a script. Each piece must lie inside the 960 x 640
// screen (or its popup's panel) and clear of its neighbours.
//
// PW_SHOTS_DIR = a folder: the scripts also write their screenshots there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "GameScene.h"
#include "PlayerTest.h"
#include "Record.h"
#include "Tili.h"
#include "Tutorial.h"
#include "automation/ScriptRunner.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "native/GameScene.h"
#include "native/GsMgr.h"
#include "ui/Ui.h"

namespace {

using automation::FindInRunningScene;
using engine::Rect;

// The world box of a node's content, at its current scale.
Rect Box(const engine::Node& n) {
  const engine::Size s = n.GetContentSize();
  const engine::Vec2 a = n.ConvertToWorldSpace({0, 0});
  const engine::Vec2 b = n.ConvertToWorldSpace({s.width, s.height});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// How far two boxes overlap in the direction they overlap least; 0 or less when they do not.
float Overlap(const Rect& a, const Rect& b) {
  const float x = std::min(a.MaxX(), b.MaxX()) - std::max(a.MinX(), b.MinX());
  const float y = std::min(a.MaxY(), b.MaxY()) - std::max(a.MinY(), b.MinY());
  return std::min(x, y);
}

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.MinX() >= outer.MinX() && inner.MaxX() <= outer.MaxX() &&
         inner.MinY() >= outer.MinY() && inner.MaxY() <= outer.MaxY();
}

const Rect kScreen{0, 0, 960, 640};

std::string Str(const Rect& r) {
  return "(" + std::to_string(static_cast<int>(r.MinX())) + ", " +
         std::to_string(static_cast<int>(r.MinY())) + ")-(" +
         std::to_string(static_cast<int>(r.MaxX())) + ", " +
         std::to_string(static_cast<int>(r.MaxY())) + ")";
}

// A named piece and its world box.
struct Piece {
  std::string name;
  Rect box;
};

// Every pair of `pieces` overlapping by more than 2 px.
void ExpectApart(const std::vector<Piece>& pieces) {
  for (size_t i = 0; i < pieces.size(); ++i)
    for (size_t j = i + 1; j < pieces.size(); ++j)
      EXPECT_LE(Overlap(pieces[i].box, pieces[j].box), 2)
          << pieces[i].name << " " << Str(pieces[i].box) << " over " << pieces[j].name << " "
          << Str(pieces[j].box);
}

void ExpectInside(const std::vector<Piece>& pieces, const Rect& area, const char* what) {
  for (const Piece& p : pieces)
    EXPECT_TRUE(Inside(p.box, area))
        << p.name << " " << Str(p.box) << " leaves " << what << " " << Str(area);
}

// The sprite child of `parent` showing the image `file` (a path ending), or null.
engine::NodePtr SpriteOf(const engine::Node* parent, const std::string& file) {
  if (!parent) return nullptr;
  for (const auto& c : parent->GetChildren())
    if (auto s = std::dynamic_pointer_cast<engine::Sprite>(c)) {
      const std::string& path = s->GetTexturePath();
      if (path.size() >= file.size() &&
          path.compare(path.size() - file.size(), file.size(), file) == 0)
        return s;
    }
  return nullptr;
}

class ScreenPiecesTest : public contenttest::PlayerTest {
 protected:
  // Runs `script` on the running game; its failure message fails the test.
  void Run(const std::string& script, const std::string& name) {
    std::string text = script;
    if (const char* dir = std::getenv("PW_SHOTS_DIR")) {
      runner.SetOutputDir(dir);
      text += "screenshot " + name + ".png\n";
    }
    ASSERT_TRUE(runner.LoadText(text, name + ".txt")) << runner.GetError();
    ASSERT_EQ(runner.Run(frontend), 0) << runner.GetError();
  }
  engine::NodePtr Need(const std::string& path) {
    engine::NodePtr n = FindInRunningScene(path);
    EXPECT_TRUE(n) << path;
    return n;
  }
  automation::ScriptRunner runner;
};

// The title, past the level choice's tutorials, to the level choice.
const char* const kToLevelChoice = R"(wait 1.8
tap Button_Login
wait 2
tap-if Tutorial_Skip
wait 0.5
tap-if Center/Button_Close
wait 0.5
)";

// Level 1 from the level choice through its story and new tower's card into the battle.
const char* const kIntoLevel1 = R"(tap Level1
wait 1
tap Button_Start
wait 2.5
tap Panel_Touch
wait 0.5
tap Panel_Touch
wait 0.5
tap Panel_Touch
wait 2
tap Button_Know
wait 2
expect Button_Pause
)";

// The level preview's honey pack, offered from level 3 on: its title, lines, pictures and
// buttons inside the panel, apart from each other and from the preview's other pieces; each
// picture on its own line.
TEST_F(ScreenPiecesTest, LevelPreviewHoneyPack) {
  ASSERT_TRUE(Boot(1));
  pwtest::FinishScreenTutorials();
  Record& record = Record::GetInstance();
  record.OnLevelWin(1, 1, 1);
  record.OnLevelWin(1, 2, 1);
  record.Save();
  Run(std::string(kToLevelChoice) +
          "tap Level3\nwait 1\nexpect Honey/Button_LingQu\ncheck-screen\n",
      "level-3-preview");
  engine::NodePtr honey = Need("Honey"), tips1 = Need("Honey/Panel_Tips1"),
                  tips2 = Need("Honey/Panel_Tips2"), panel = Need("Center/Image_Bg");
  ASSERT_TRUE(honey && tips1 && tips2 && panel);
  std::vector<Piece> labels;
  for (const auto& c : tips1->GetChildren())
    if (dynamic_cast<engine::Label*>(c.get())) labels.push_back({"title", Box(*c)});
  for (const auto& c : tips2->GetChildren())
    if (dynamic_cast<engine::Label*>(c.get()))
      labels.push_back({"line " + std::to_string(labels.size()), Box(*c)});
  ASSERT_EQ(labels.size(), 3u);
  engine::NodePtr jar = SpriteOf(tips1.get(), "miguan_icon.png"),
                  card = SpriteOf(tips1.get(), "popup1_pchongwan.png");
  ASSERT_TRUE(jar && card);
  std::vector<Piece> pack = labels;
  pack.push_back({"Button_LingQu", Box(*Need("Honey/Button_LingQu"))});
  ExpectApart(pack);
  // A picture stands in its line, apart from the title, the other picture and the buy button;
  // its honey button lies under it.
  const Piece pictures[] = {{"jar", Box(*jar)}, {"card", Box(*card)}};
  for (int i = 0; i < 2; ++i) {
    const Rect line = labels[1 + i].box, pic = pictures[i].box;
    EXPECT_NEAR(pic.MidY(), line.MidY(), 2) << pictures[i].name;
    EXPECT_GT(pic.MinX(), line.MinX()) << pictures[i].name;
    EXPECT_LT(pic.MaxX(), line.MaxX()) << pictures[i].name;
    const Rect button = Box(*Need(i == 0 ? "Honey/Button_honey" : "Honey/Button_honey2"));
    EXPECT_NEAR(button.MidX(), pic.MidX(), 1);
    EXPECT_NEAR(button.MidY(), pic.MidY(), 1);
    pack.push_back(pictures[i]);
  }
  ExpectApart({labels[0], pack.back(), pack[pack.size() - 2], pack[3]});
  ExpectInside(pack, Box(*panel), "the panel");
  // Clear of the tower row, the hero and the start button.
  std::vector<Piece> others = {{"Button_Start", Box(*Need("Center/Button_Start"))}};
  for (const char* holder : {"Center/Label_Tbg", "Center/Panel_Bear", "Center/Panel_Name"})
    if (engine::NodePtr n = Need(holder))
      for (const auto& c : n->GetChildren())
        if (c->IsVisible()) others.push_back({std::string(holder) + "/" + c->TypeName(), Box(*c)});
  for (const Piece& p : pack)
    for (const Piece& o : others) ExpectApart({p, o});
}

// The honey popup over the battle: its picture is clear of the buy button and the texts beside
// it, and inside the screen.
TEST_F(ScreenPiecesTest, HoneyPopupPicture) {
  ASSERT_TRUE(Boot(1));
  Run(std::string(kToLevelChoice) + kIntoLevel1 +
          "tap Panel_Skill\nwait 4\ntap Panel_Skill\nwait 0.6\nexpect Center/Button_Get\n",
      "honey-popup");
  engine::NodePtr honey = Need("Center/Honey");
  ASSERT_TRUE(honey);
  engine::NodePtr picture = SpriteOf(honey->GetParent(), "popup1_pfengmi.png");
  ASSERT_TRUE(picture);
  std::vector<Piece> pieces = {{"picture", Box(*picture)},
                               {"Button_Get", Box(*Need("Center/Button_Get"))},
                               {"Button_LingQu", Box(*Need("Center/Honey/Button_LingQu"))}};
  for (const char* holder :
       {"Center/Buy_note", "Center/Honey/Panel_Tips1", "Center/Honey/Panel_Tips2"})
    if (engine::NodePtr n = Need(holder))
      for (const auto& c : n->GetChildren()) pieces.push_back({holder, Box(*c)});
  ExpectApart(pieces);
  ExpectInside({pieces[0]}, kScreen, "the screen");
}

// The battle of level 1: the home's life number inside the screen and clear of the HUD's buttons.
TEST_F(ScreenPiecesTest, HomeLifeNumberOnScreen) {
  ASSERT_TRUE(Boot(1));
  Run(std::string(kToLevelChoice) + kIntoLevel1, "battle");
  auto scene = native::GsMgr::GetGameScene();
  ASSERT_TRUE(scene && scene->GetHome());
  engine::NodePtr life = scene->GetHome()->GetModel()->GetChildByTag(33);
  ASSERT_TRUE(life);
  const Piece number{"home life", Box(*life)};
  ExpectInside({number}, kScreen, "the screen");
  std::vector<Piece> buttons;
  std::function<void(const engine::NodePtr&)> walk = [&](const engine::NodePtr& n) {
    if (!n->IsVisible()) return;
    if (dynamic_cast<ui::Button*>(n.get())) buttons.push_back({n->GetName(), Box(*n)});
    for (const auto& c : n->GetChildren()) walk(c);
  };
  walk(Need("LevelSceneUI"));
  ASSERT_FALSE(buttons.empty());
  for (const Piece& b : buttons) ExpectApart({number, b});
}

// The level choice at full stamina: the max mark is clear of the stamina icons and of the
// screen's buttons, and inside the screen.
TEST_F(ScreenPiecesTest, StaminaMaxMarkBesideTheIcons) {
  ASSERT_TRUE(Boot(1));
  Run(std::string(kToLevelChoice) + "expect Image_power\n", "full-stamina");
  engine::NodePtr power = Need("Image_power");
  ASSERT_TRUE(power);
  engine::NodePtr mark = power->GetChildByTag(kTiliBadgeTag);
  ASSERT_TRUE(mark);
  std::vector<Piece> pieces = {{"max mark", Box(*mark)}};
  for (int tag = kTiliIconFirstTag; tag < kTiliBadgeTag; ++tag)
    if (engine::NodePtr icon = power->GetChildByTag(tag))
      pieces.push_back({"icon " + std::to_string(tag), Box(*icon)});
  ASSERT_EQ(pieces.size(), 6u);
  ExpectApart(pieces);
  ExpectInside({pieces[0]}, kScreen, "the screen");
  for (const auto& c : power->GetParent()->GetChildren())
    if (c->IsVisible() && dynamic_cast<ui::Button*>(c.get()))
      ExpectApart({pieces[0], {c->GetName(), Box(*c)}});
}

// The tutorial's portrait and its bubble, grown to full size, stay inside the screen: on the
// level choice's welcome and in the battle's first lesson.
TEST_F(ScreenPiecesTest, TutorialBubbleOnScreen) {
  ASSERT_TRUE(Boot(1));
  auto expectOnScreen = [&](const char* where) {
    SCOPED_TRACE(where);
    engine::NodePtr layer = Tutorial_GetTutorialNode();
    ASSERT_TRUE(layer);
    engine::NodePtr hero = layer->GetChildByTag(TutoTag::Hero);
    ASSERT_TRUE(hero);
    engine::NodePtr bubble = hero->GetChildByTag(TutoTag::Bubble);
    ASSERT_TRUE(bubble);
    EXPECT_FLOAT_EQ(bubble->GetScale(), 1);
    ExpectInside({{"portrait", Box(*hero)}, {"bubble", Box(*bubble)}}, kScreen, "the screen");
  };
  Run("wait 1.8\ntap Button_Login\nwait 2\nexpect Tutorial_Skip\n", "welcome-tutorial");
  expectOnScreen("the welcome");
  Run(std::string("tap Tutorial_Skip\nwait 0.5\ntap-if Center/Button_Close\nwait 0.5\n") +
          kIntoLevel1 + "wait 10\nexpect Tutorial_Skip\n",
      "battle-tutorial");
  expectOnScreen("the battle's first lesson");
}

}  // namespace
