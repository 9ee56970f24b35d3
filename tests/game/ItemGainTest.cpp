// The item-gain overlay, the HUD's hints and counters, HP bars and hero models.
#include "Enum.h"
#include "FrameTest.h"
#include "Fruit.h"
#include "GsMgr.h"
#include "RegisterUI.h"
#include "SoundConfig.h"
#include "Util.h"
#include "engine/Label.h"
#include "native/Callbacks.h"
#include "native/ConfigTrees.h"
#include "native/GameObject.h"
#include "ui/Slider.h"
#include "ui/Text.h"

namespace {

using pwtest::FrameTest;

// The fixtures below for HP bars, HUD hints and hero models derive from this one, so they share
// its GsMgr load. The load is an ASSERT because the tests' scene calls go through that module.
class ItemGainTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(Load("GsMgr"));
  }
  // Looks the overlay up afresh by tag, so a dismissed overlay and a missing scene both read as
  // null. A replacement is a different node, which is why tests call this again after each action.
  static engine::NodePtr Overlay() {
    auto scene = engine::Director::GetInstance().GetRunningScene();
    return scene ? scene->GetChildByTag(ESceneTag::AddItem) : nullptr;
  }
  // The text of a rich-text node's pieces, joined.
  static std::string TextOf(const engine::NodePtr& rich) {
    // Joins direct children that are labels, in child order, and skips other nodes. A null node
    // gives "", so a missing caption fails the comparison instead of crashing.
    std::string out;
    if (!rich) return out;
    for (const auto& c : rich->GetChildren())
      if (auto l = std::dynamic_pointer_cast<engine::Label>(c)) out += l->GetString();
    return out;
  }
};

TEST_F(ItemGainTest, OverlayReplacesTheLastAndGoesOnATouch) {
  app.Boot();
  Util_AddItemAction("popup1_pchongwan.png", 1.2f, "重玩卡 +5");
  // Holding this pointer keeps the removed node alive. Its missing parent can then be checked, and
  // its address cannot be reused by the second overlay, which would spoil the inequality test.
  auto first = Overlay();
  Util_AddItemAction("popup1_pfengmi.png", 1.2f, "蜂蜜 +3");
  auto overlay = Overlay();
  ASSERT_TRUE(overlay);
  EXPECT_NE(overlay, first);
  EXPECT_FALSE(first->GetParent());
  EXPECT_EQ(overlay->GetLocalZOrder(), ESceneTag::AddItem);
  EXPECT_EQ(overlay->GetPosition(), engine::Vec2(480, 320));
  EXPECT_EQ(audio->Calls().back(), "effect:res/sound/win32/lingjiang.wav");
  EXPECT_GT(g_StopChannelId, 0);  // the award sound is the remembered effect
  EXPECT_EQ(TextOf(overlay->GetChildByName(kItemActionCaption)), "蜂蜜 +3");
  auto item = overlay->GetChildByName(kItemActionItem);
  ASSERT_TRUE(item);
  // The item starts at scale 0 and grows to the 1.2 passed in, reached within 40 frames. The later
  // checks allow 1e-4 for rounding along the way.
  EXPECT_FLOAT_EQ(item->GetScale(), 0);
  app.StepFrames(40);
  EXPECT_NEAR(item->GetScaleX(), 1.2f, 1e-4);
  EXPECT_NEAR(item->GetScaleY(), 1.2f, 1e-4);

  app.Tap({50, 50});
  EXPECT_FALSE(Overlay());
  EXPECT_FALSE(app.LogContains("openNoviceGiftUI"));  // g_IsClick is 0
  // After the sign-in opened by itself, dismissing outside a battle offers the novice pack.
  g_IsClick = 1;
  // The first tap removed the overlay, so a new one is needed. The log had no novice line after
  // that tap, so a line found now comes from this dismissal.
  Util_AddItemAction("popup1_pfengmi.png", 1.2f, "蜂蜜 +3");
  app.Tap({50, 50});
  EXPECT_TRUE(app.LogContains("openNoviceGiftUI"));
}

TEST_F(ItemGainTest, InABattleTheOverlayPausesAndLeavesItPaused) {
  native::GameScene* battle = StartBattle();
  ASSERT_TRUE(battle);
  // This is the value that brings the novice pack outside a battle. Setting it here shows that the
  // battle, not the flag, suppresses the pack at the end of the test.
  g_IsClick = 1;
  // With no image name, the item is built from the model path and name instead, which is why it
  // has exactly one child below.
  Util_AddItemAction(std::nullopt, 1.6f, "礼包", nullptr, "res/anim/gift/gift.ExportJson", "gift");
  EXPECT_TRUE(battle->IsPause());
  EXPECT_TRUE(app.LogContains("Util_AddItemAction: model res/anim/gift/gift.ExportJson"));
  auto item = Overlay()->GetChildByName(kItemActionItem);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->GetChildrenCount(), 1u);  // the model
  app.Tap({50, 50});
  EXPECT_FALSE(Overlay());
  EXPECT_TRUE(battle->IsPause());
  EXPECT_FALSE(app.LogContains("openNoviceGiftUI"));
}

TEST_F(ItemGainTest, AnUpgradeTripleReplacesTheCaption) {
  app.Boot();
  // The caption text is passed to show that the triple wins over it. Name, old value and new value
  // become a second line: "攻击力", "15" and "20" read "攻击力:15>>20".
  Util_AddItemAction(std::nullopt, 1, "ignored", engine::Node::Create(), std::nullopt, std::nullopt,
                     ItemUpgrade{"攻击力", "15", "20"});
  auto overlay = Overlay();
  auto caption = overlay->GetChildByName(kItemActionCaption);
  EXPECT_EQ(TextOf(caption), "升级成功！");
  EXPECT_EQ(caption->GetPosition(), engine::Vec2(15, -30));
  auto line = overlay->GetChildByName(kItemActionUpgrade);
  ASSERT_TRUE(line);
  EXPECT_EQ(TextOf(line), "攻击力:15>>20");
  EXPECT_EQ(line->GetPosition(), engine::Vec2(0, -70));
  // The new value is the last piece of the line, so the last child is its label; it has a green
  // colour of its own.
  auto newDigit = std::dynamic_pointer_cast<engine::Label>(line->GetChildren().back());
  EXPECT_EQ(newDigit->GetTextColor(), engine::Color4B(0, 164, 4, 255));
}

class HpBarTest : public ItemGainTest {};

// A monster-like object with a configuration of its own.
class ConfiguredObject : public native::GameObject {
 public:
  // Wraps the bar name in a one-key configuration node. A case can then choose any HPBar value,
  // including an empty one, without an entry in a configuration file.
  ConfiguredObject(const std::string& type, const std::string& hpBar)
      : native::GameObject(native::EGameObjectType::Monster, type),
        config_(native::ConfigNode::FromJson({{"HPBar", hpBar}})) {}
  native::ConfigNodePtr GetMonsterConfig() const override { return config_; }

 private:
  native::ConfigNodePtr config_;
};

TEST_F(HpBarTest, ChoiceOfBar) {
  // The rows pin down how image, background and size go together. hpb_line.png brings hpb_bg.png
  // and 48x12, whether it comes from the type "Fort" or from a monster's configuration. Another
  // configured image, such as popup2.png, is used as the bar but keeps hpm_bg.png and 38x10. An
  // empty name falls back to hpm_line.png.
  const struct {
    const char* what;
    std::shared_ptr<native::GameObject> obj;
    const char* bar;
    const char* bg;
    engine::Size size;
  } cases[] = {
      {"plain",
       std::make_shared<native::GameObject>(native::EGameObjectType::Building, "Cage"),
       "hpm_line.png",
       "hpm_bg.png",
       {38, 10}},
      {"fort",
       std::make_shared<native::GameObject>(native::EGameObjectType::Building, "Fort"),
       "hpb_line.png",
       "hpb_bg.png",
       {48, 12}},
      {"monster with the large bar",
       std::make_shared<ConfiguredObject>("Boss", "hpb_line.png"),
       "hpb_line.png",
       "hpb_bg.png",
       {48, 12}},
      {"monster with its own bar",
       std::make_shared<ConfiguredObject>("Elite", "popup2.png"),
       "popup2.png",
       "hpm_bg.png",
       {38, 10}},
      {"monster with no bar named",
       std::make_shared<ConfiguredObject>("Mob", ""),
       "hpm_line.png",
       "hpm_bg.png",
       {38, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh parent for each row means that tag 1 can find no bar but this row's.
    auto parent = engine::Node::Create();
    Util_AddHpBar(c.obj.get(), parent.get());
    auto bar = ui::As<ui::Slider>(parent->GetChildByTag(1));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->GetLocalZOrder(), 1);
    EXPECT_EQ(bar->GetProgressImage().GetPath(), std::string("ui/UiKit/") + c.bar);
    EXPECT_EQ(bar->GetContentSize(), c.size);
    EXPECT_EQ(bar->GetPercent(), 0);
    EXPECT_FALSE(bar->IsTouchEnabled());  // display only
    auto bg = std::dynamic_pointer_cast<engine::Sprite>(bar->GetChildByTag(kHpBarBgTag));
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->GetLocalZOrder(), -100);
    EXPECT_EQ(bg->GetPosition(), engine::Vec2(-2, 0));
    // The table holds bare file names while the sprite reports a path, so this looks for the name
    // inside it.
    EXPECT_NE(bg->GetTexturePath().find(c.bg), std::string::npos);
  }
  // A null object with a null parent must be logged and survived, not dereferenced.
  Util_AddHpBar(nullptr, nullptr);
  EXPECT_TRUE(app.LogContains("CCCCCCCreate hp EEEEEEEEEErrrrror"));
  // The battle layer reaches it by name and sets the percent through its hook.
  ASSERT_TRUE(Load("Util"));
  auto parent = engine::Node::Create();
  native::GetCallbacks().Util_AddHpBar(cases[0].obj, parent.get());
  auto bar = parent->GetChildByTag(1);
  ASSERT_TRUE(bar);
  // A new bar stands at 0, as checked in the loop, so 40 can come only from the hook.
  native::GetCallbacks().SetHpBarPercent(*bar, 40);
  EXPECT_EQ(ui::As<ui::Slider>(bar)->GetPercent(), 40);
}

class HudHintTest : public ItemGainTest {
 protected:
  // A battle with its HUD, and a skill button in the HUD's skill panel.
  engine::NodePtr Hud(std::optional<int> type = std::nullopt) {
    // The order matters: the battle must be running and the scene start handled before the HUD is
    // fetched. A failed start gives null, which the tests catch with ASSERT_TRUE. The added button
    // has z-order 0 and tag 1, and the tests find it by that tag.
    if (!StartBattle(1, type)) return nullptr;
    GsMgr_OnSceneStart();
    engine::NodePtr hud = Util_GetHud();
    if (auto panel = hud ? ui::SeekNodeByName(hud, "Panel_Skill") : nullptr)
      panel->AddChild(ui::Button::Create("ui/UiKit/btn1_g1.png"), 0, 1);
    return hud;
  }
};

TEST_F(HudHintTest, HintsShowAndHideAndAreMadeOnce) {
  auto hud = Hud();
  ASSERT_TRUE(hud);
  auto prewave = ui::SeekNodeByName(hud, "Button_Prewave");
  Util_ReplayTips(true);
  auto tip = prewave->GetChildByTag(kHintTag);
  ASSERT_TRUE(tip);
  EXPECT_TRUE(tip->IsVisible());
  EXPECT_EQ(tip->GetPosition(), engine::Vec2(45, 37));
  Util_ReplayTips(false);
  // The same pointer after hiding shows that the hint is kept and made invisible, not removed and
  // rebuilt.
  EXPECT_EQ(prewave->GetChildByTag(kHintTag), tip);
  EXPECT_FALSE(tip->IsVisible());

  auto skill = ui::SeekNodeByName(hud, "Panel_Skill")->GetChildByTag(1);
  // The first call asks for hidden hints, yet both nodes must exist afterwards. The later call
  // with true only reveals them, so the child count stays at 2.
  Util_UseSkillTips(false);  // a wave change makes them hidden
  ASSERT_TRUE(skill->GetChildByTag(kHintTag));
  ASSERT_TRUE(skill->GetChildByTag(kHintTag2));
  EXPECT_FALSE(skill->GetChildByTag(kHintTag2)->IsVisible());
  Util_UseSkillTips(true);
  EXPECT_TRUE(skill->GetChildByTag(kHintTag)->IsVisible());
  EXPECT_TRUE(skill->GetChildByTag(kHintTag2)->IsVisible());
  EXPECT_EQ(skill->GetChildrenCount(), 2u);

  Util_UpdateUIReplayNumber(7);
  EXPECT_EQ(ui::As<ui::Text>(ui::SeekNodeByName(hud, "Replay_Count"))->GetString(), "7");
}

TEST_F(HudHintTest, TryOutsAndBossLevels) {
  auto hud = Hud();
  ASSERT_TRUE(hud);
  auto skill = ui::SeekNodeByName(hud, "Panel_Skill")->GetChildByTag(1);
  // The two try-outs run in this order because the tutorial line must still be absent after the
  // first. The second triggers the tutorial but, like the first, adds no hint node.
  g_TryOutInfo = TryOutInfo{"Bear1", "Equip4", 3, 0};
  Util_UseSkillTips(true);  // an equipment try-out: nothing
  EXPECT_FALSE(skill->GetChildByTag(kHintTag));
  EXPECT_FALSE(app.LogContains("Tutorial_Trigger"));
  g_TryOutInfo = TryOutInfo{"Bear1", "Bear3", 3, 2};
  Util_UseSkillTips(true);
  EXPECT_TRUE(app.LogContains("Tutorial_Trigger(TryOutUseSkill)"));
  EXPECT_FALSE(skill->GetChildByTag(kHintTag));
  // Without this reset the try-out would still be in force, and the missing hints below would say
  // nothing about boss levels.
  g_TryOutInfo.reset();

  // A new battle brings a new HUD, so the button is looked up again below; `skill` still points
  // into the old one.
  hud = Hud(ELevelType::Boss);
  ASSERT_TRUE(hud);
  Util_ReplayTips(true);
  Util_UseSkillTips(true);
  EXPECT_FALSE(ui::SeekNodeByName(hud, "Button_Prewave")->GetChildByTag(kHintTag));
  EXPECT_FALSE(ui::SeekNodeByName(hud, "Panel_Skill")->GetChildByTag(1)->GetChildByTag(kHintTag));
}

class HeroModelTest : public ItemGainTest {
 protected:
  // The search paths are replaced first, with the test data ahead of "res". The configuration
  // trees are reset last, so that nothing read through the earlier paths is kept.
  void SetUp() override {
    ItemGainTest::SetUp();
    auto& files = engine::FileUtils::GetInstance();
    files.ClearSearchPaths();
    files.AddSearchPath(PW_TEST_DATA "/game/hero");
    files.AddSearchPath("res");
    native::ConfigTrees::GetInstance().Reset();
  }
  // Names come out in the fixed order hz1 to hz5, so results compare directly with a list. A
  // missing bone, a bone with no display and an invisible display all count as not shown.
  static std::vector<std::string> Shown(const std::shared_ptr<anim::Armature>& arm) {
    std::vector<std::string> out;
    for (const char* name : {"hz1", "hz2", "hz3", "hz4", "hz5"}) {
      auto bone = arm->GetBone(name);
      auto display = bone ? bone->GetDisplayRenderNode() : nullptr;
      if (display && display->IsVisible()) out.push_back(name);
    }
    return out;
  }
};

TEST_F(HeroModelTest, CostumeBonesFromFuShiAndEquipmentInStep) {
  auto model = Uitl_GetHeroModel("run", "BearT", "EquipT");
  ASSERT_TRUE(model);
  auto arm = model->GetArmature();
  ASSERT_TRUE(arm);
  EXPECT_EQ(Shown(arm), (std::vector<std::string>{"hz2", "hz4"}));  // "hz9" is no bone
  EXPECT_EQ(arm->GetAnimation().GetCurrentMovementId(), "run");
  // The equipment is an armature of its own, hung on the hero's "feidie" bone, and must play the
  // same movement as the hero.
  auto equip = arm->GetBone("feidie")->GetChildArmature();
  ASSERT_TRUE(equip);
  EXPECT_EQ(equip->GetAnimation().GetCurrentMovementId(), "run");
  EXPECT_TRUE(app.LogContains("Uitl_GetHeroModel: BearT with EquipT"));

  // Setting a costume replaces the previous one: hz2 and hz4 were showing and must both go.
  Util_SetHeroFuShiWithType(model, "BearBare");  // no "FuShi": no costume piece
  EXPECT_TRUE(Shown(arm).empty());
  // An empty name in the list is skipped without ending it, so hz3 still shows.
  Util_SetHeroFushi(arm, {"hz1", "", "hz3"});
  EXPECT_EQ(Shown(arm), (std::vector<std::string>{"hz1", "hz3"}));
  // The animation is set on the hero's armature alone, yet the equipment must follow. The last
  // argument, 0, makes the movement play without looping.
  Util_SetHeroAnim(arm, "stop", 0);
  EXPECT_EQ(equip->GetAnimation().GetCurrentMovementId(), "stop");
  EXPECT_FALSE(equip->GetAnimation().IsLooping());
}

}  // namespace
