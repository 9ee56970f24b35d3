/*
 * Shows the tree's present and next level in a popup and sells the next level for cookies. Create
 * loads the layout, pauses the game, fills the panel through InitData and starts the repeating
 * face effect; closing resumes the game. A tap on the buy button leads to ClickShopCookies, which
 * checks, spends and stores the level, then calls InitData, LevelUpEffect and ShowTips in turn.
 * These three read the save record again instead of taking values from the caller, so the new
 * level must be stored before they run.
 */
#include "TreeUI.h"

#include <memory>
#include <optional>
#include <string>

#include "BuyUI.h"
#include "CompLabel.h"
#include "Enum.h"
#include "GameInterface.h"
#include "GameScene.h"
#include "GsMgr.h"
#include "Main.h"
#include "Native.h"
#include "Record.h"
#include "TimeBack.h"
#include "TreeConfig.h"
#include "Util.h"
#include "engine/Actions.h"
#include "engine/LabelBMFont.h"
#include "engine/Sprite.h"
#include "native/Effect.h"
#include "native/Model.h"
#include "ui/Button.h"
#include "ui/LayoutReader.h"
#include "ui/Text.h"

namespace TreeUI {

namespace {

const engine::Color3B kWhite = engine::Color3B::White();
constexpr const char* kNumberFont = "ui/font/num1.fnt";

// The table's one row, or nothing (logged) when the table is empty.
const TreeConfigRow* Tree() {
  const auto& table = TreeConfig();
  if (table.empty()) {
    gamelog("TreeUI: the tree table is empty");
    return nullptr;
  }
  return &table[0];
}

// The row of tree level `level` (1-based), or nothing past the table.
const TreeLevelRow* LevelRow(const TreeConfigRow& tree, int level) {
  // Level 1 is index 0. With five rows, level 5 gives index 4, while levels 0 and 6 give nothing.
  // Callers rely on that: no row above means the highest level is reached, no row below means
  // there is nothing to compare with.
  if (level < 1 || level > static_cast<int>(tree.protectValue.size())) return nullptr;
  return &tree.protectValue[static_cast<size_t>(level - 1)];
}

// Passes a null root on as a null result. Show, SetText and PutCaption accept null as well, so a
// node absent from the layout is skipped without a check at each call.
ui::WidgetPtr Seek(const engine::NodePtr& root, const char* name) {
  return root ? ui::SeekByName(root, name) : nullptr;
}

void Show(const engine::NodePtr& node, bool on) {
  if (node) node->SetVisible(on);
}

void SetText(const engine::NodePtr& node, const std::string& text) {
  if (auto t = ui::As<ui::Text>(node)) t->SetString(text);
}

// An outlined white caption on `holder` (replacing an earlier one).
void PutCaption(const engine::NodePtr& holder, const std::string& text, float size) {
  if (!holder) return;
  // Removes every child, so a holder must be reserved for its caption.
  holder->RemoveAllChildren();
  if (auto label = CompLabel::CreateStrokeFont(text, size, kWhite, true, 2))
    holder->AddChild(label);
}

// A mirrored tree model playing its loop.
native::ModelPtr TreeModel(const TreeConfigRow& tree, bool pooled) {
  native::ModelPtr model = native::Model::Create(tree.protecticon, kArmature, pooled);
  if (!model) return nullptr;
  model->RunAnim(kMovement, -1, -1);
  model->SetFlip(true);
  return model;
}

// The model on "Node_tree" with the life badge over it and the level below it.
void PutModel(const engine::NodePtr& holder, const TreeConfigRow& tree, const Record::Tree& rec) {
  if (!holder) return;
  // Removes by tag because the face effect lives on the same holder under kFaceTag. The badge and
  // the level plate are children of the model and go away with it, so a refill cannot leave old
  // numbers behind.
  holder->RemoveChildByTag(kModelTag);
  native::ModelPtr model = TreeModel(tree, true);
  if (!model) return;
  model->SetScale(kModelScale);
  if (auto badge = engine::Sprite::Create(g_UiKitPath + "hpt_bg.png")) {
    badge->SetPosition(0, 80);
    const engine::Size s = badge->GetContentSize();
    if (auto life = engine::LabelBMFont::Create(std::to_string(rec.life), kNumberFont)) {
      life->SetPosition(s.width / 2, s.height / 2);
      badge->AddChild(life, 1, 1);
    }
    model->AddChild(badge, 10, 1);
  }
  if (auto plate = engine::Sprite::Create(g_UiKitPath + "text_lv.png")) {
    plate->SetPosition(-10, -70);
    const engine::Size s = plate->GetContentSize();
    if (auto lvl = engine::LabelBMFont::Create(std::to_string(rec.lvl), kNumberFont)) {
      // Anchored at its left middle, so a longer number grows to the right, away from the plate.
      // With a plate 40 wide the number starts at x 44.
      lvl->SetAnchorPoint({0, 0.5f});
      lvl->SetPosition(s.width + 4, s.height / 2);
      lvl->SetColor({91, 56, 7});  // beside the plate it stands on the light panel: brown
      plate->AddChild(lvl, 1, 1);
    }
    model->AddChild(plate, 10, 2);
  }
  holder->AddChild(model, 0, kModelTag);
}

// One face effect on "Node_tree" (replacing the previous one).
void PutFace(const engine::NodePtr& center) {
  engine::NodePtr holder = Seek(center, "Node_tree");
  if (!holder) return;
  holder->RemoveChildByTag(kFaceTag);
  auto face = native::Effect::Create("home_face");
  if (!face) return;
  // The negative x scale mirrors the face to match the flipped tree model.
  face->SetScaleX(-kModelScale);
  face->SetScaleY(kModelScale);
  holder->AddChild(face, 1, kFaceTag);
}

void StartFace(const engine::NodePtr& center) {
  // The action belongs to `center`, so a strong pointer in its callback would make `center` keep
  // itself alive. The delay comes first in the sequence, so the first face appears one interval
  // after the start.
  std::weak_ptr<engine::Node> weak = center;
  auto repeat = engine::RepeatForever::Create(engine::Sequence::Create(
      engine::DelayTime::Create(kFaceInterval), engine::CallFunc::Create([weak] {
        if (auto c = weak.lock()) PutFace(c);
      })));
  repeat->SetTag(kFaceActionTag);
  center->RunAction(repeat);
}

// Undoes the pause set in Create; any other way of closing the popup would have to resume the game
// too.
void OnClose(ui::Widget*, ui::TouchEventType t) {
  if (t != ui::TouchEventType::Ended) return;
  GsMgr_CloseTipUI();
  GameScene_SetPause(false);
}

}  // namespace

// For a price of 50 this gives "50  升级".
std::string UpgradeCaption(int levelMoney) { return std::to_string(levelMoney) + "  升级"; }

void OpenTreeUI() {
  ui::WidgetPtr root = Create();
  if (!root) {
    gamelog("TreeUI::OpenTreeUI: the tree popup cannot be built");
    return;
  }
  // Opened under kPopupName because LevelUpEffect looks for that name and adds no lives without
  // it.
  GsMgr_CreateTipUI(root, std::string(kPopupName), nullptr, TipUIConfig(kPopupName));
}

ui::WidgetPtr Create() {
  if (!Tree()) return nullptr;
  ui::WidgetPtr root = ui::LoadLayout(kLayoutFile);
  engine::NodePtr center = root ? root->GetChildByName("Center") : nullptr;
  if (!center) {
    gamelog("TreeUI::Create: '%s' %s; no tree popup", kLayoutFile,
            root ? "has no \"Center\"" : "cannot be read");
    return nullptr;
  }
  // Comes after every early return, so a popup that could not be built never leaves the game
  // paused. Once Create succeeds, the caller has to open the root, as its close button is what
  // resumes the game.
  GameScene_SetPause(true);
  if (auto close = ui::As<ui::Widget>(center->GetChildByName("Button_Close")))
    close->AddTouchEventListener(OnClose);
  InitData(center);
  // Started here and not in InitData, which runs again after each upgrade and would add another
  // repeating action every time.
  StartFace(center);
  return root;
}

void InitData(const engine::NodePtr& center) {
  const TreeConfigRow* tree = Tree();
  if (!center || !tree) return;
  const Record::Tree rec = Record::GetInstance().getTree();
  // Null at the highest level: with five rows and a stored level of 5, level 6 has no row, and the
  // branch below swaps the panels and hides the purchase.
  const TreeLevelRow* next = LevelRow(*tree, rec.lvl + 1);

  PutModel(Seek(center, "Node_tree"), *tree, rec);
  PutCaption(center->GetChildByName("Node1"), tree->protectName, 40);
  SetText(Seek(center, "Label_22"), tree->Descp);
  SetText(Seek(center, "Now_Lv"), std::to_string(rec.lvl));
  SetText(Seek(center, "Now_Hp"), std::to_string(rec.life));

  ui::WidgetPtr buy = ui::As<ui::Widget>(center->GetChildByName("buy_first"));
  Show(center->GetChildByName("buy_cookies"), false);
  Show(center->GetChildByName("buy_money"), false);
  if (!next) {
    Show(Seek(center, "Panel_Later"), false);
    Show(buy, false);
    Show(center->GetChildByName("BingGan_Icon"), false);
    Show(Seek(center, "Panel_Highest"), true);
    // The same button may have carried a purchase handler before the last upgrade, so an empty one
    // is set for the highest level.
    if (buy) buy->AddTouchEventListener([](ui::Widget*, ui::TouchEventType) {});
    return;
  }
  Show(Seek(center, "Panel_Later"), true);
  Show(Seek(center, "Panel_Highest"), false);
  SetText(Seek(center, "Later_Lv"), std::to_string(rec.lvl + 1));
  SetText(Seek(center, "Later_Hp"), std::to_string(next->life));
  PutCaption(center->GetChildByName("Node2"), "当前属性", 20);
  PutCaption(Seek(center, "Node3"), "升级后属性", 20);
  Show(center->GetChildByName("BingGan_Icon"), true);
  if (!buy) return;
  Show(buy, true);
  createTreeButtonLabel(buy, UpgradeCaption(next->levelMoney));
  std::weak_ptr<engine::Node> weak = center;
  // Fixed when the panel is drawn, so the tap asks for exactly the level whose price the button
  // shows. The button sits under `center`, hence the weak pointer.
  const int level = rec.lvl + 1;
  buy->AddTouchEventListener([weak, level](ui::Widget*, ui::TouchEventType t) {
    if (t != ui::TouchEventType::Ended) return;
    if (auto c = weak.lock()) ClickShopCookies(level, c);
  });
}

bool ClickShopCookies(int level, const engine::NodePtr& center) {
  const TreeConfigRow* tree = Tree();
  if (!tree) return false;
  Record& record = Record::GetInstance();
  const Record::Tree rec = record.getTree();
  const TreeLevelRow* row = LevelRow(*tree, level);
  // Only the level right after the stored one can be bought. After level 3 is stored, a late tap
  // still asking for 3 stops here before anything is spent.
  if (!row || level != rec.lvl + 1) {
    gamelog("TreeUI::ClickShopCookies: level %d is not the next one (stored %d)", level, rec.lvl);
    return false;
  }
  // ESaveNumType::Diamond is the balance the log lines call cookies. When it is too low, the
  // purchase ends here and the cookie popup is opened; closing that one builds the tree popup
  // anew, so it shows the balance and level of that moment.
  if (record.GetData(ESaveNumType::Diamond) < row->levelMoney) {
    gamelog("TreeUI::ClickShopCookies: %d cookies needed; the cookie popup", row->levelMoney);
    PopupOptions back;
    back.closeFun = [](const std::string&, const std::string&) { OpenTreeUI(); };
    BuyUI::BuyDiamond(std::move(back));
    return false;
  }
  // The spend comes before the level is stored, so a refused spend leaves the tree as it was.
  if (!record.DelData(ESaveNumType::Diamond, row->levelMoney)) {
    gamelog("TreeUI::ClickShopCookies: the spend of %d cookies was refused", row->levelMoney);
    return false;
  }
  record.AddTreeLvl(level, row->life);
  gamelog("TreeUI::ClickShopCookies: tree level %d, life %d", level, row->life);
  InitData(center);
  LevelUpEffect();
  ShowTips();
  return true;
}

void LevelUpEffect() {
  GameScene* scene = GsMgr::GetGameScene().get();
  const TreeConfigRow* tree = Tree();
  if (!scene || !tree || !GsMgr_IsExistUI(kPopupName)) return;
  const int level = Record::GetInstance().getTree().lvl;
  const TreeLevelRow* now = LevelRow(*tree, level);
  const TreeLevelRow* below = LevelRow(*tree, level - 1);
  if (!now || !below) return;
  // The rows hold total lives, so the gain is the difference between the new level's row and the
  // one below. Going from 5 to 7 gives 2, and a scene down to 3 lives rises to 5: lives already
  // lost stay lost. At level 1 there is no row below and nothing is added.
  const int extra = now->life - below->life;
  if (extra <= 0) return;
  scene->SetLife(scene->GetLife() + extra, false);
  TimeBack::GetInstance().AddTreeLift(extra);
  GameInterface::UpdateHomeLife();
  gamelog("TreeUI::LevelUpEffect: +%d lives, now %d", extra, scene->GetLife());
}

void ShowTips() {
  const TreeConfigRow* tree = Tree();
  if (!tree) return;
  const Record::Tree rec = Record::GetInstance().getTree();
  const TreeLevelRow* below = LevelRow(*tree, rec.lvl - 1);
  // The stored level is already the new one, so the old figure comes from the row below it.
  // Without such a row both figures of the tip are the same.
  const int oldLife = below ? below->life : rec.life;
  auto holder = engine::Node::Create();
  // The tip is shown even when the model cannot be created; its holder is then empty.
  if (native::ModelPtr model = TreeModel(*tree, false)) holder->AddChild(model);
  Util_AddItemAction(std::nullopt, kTipScale, "", holder, std::nullopt, std::nullopt,
                     ItemUpgrade{"生命", std::to_string(oldLife), std::to_string(rec.life)});
}

void createTreeButtonLabel(const engine::NodePtr& button, const std::string& text) {
  if (!button) return;
  // Clears the label of an earlier fill, and the button's own title is blanked next, so that the
  // two texts do not overlap.
  button->RemoveAllChildren();
  if (auto b = ui::As<ui::Button>(button)) b->SetTitleText("");
  CompLabelPtr label = CompLabel::CreateWithTable(RichTextOf(text, 31, 680));
  const engine::Size s = button->GetContentSize();
  // Child positions count from the button's lower left corner, so half its size centres the label:
  // (100, 30) on a button of 200 by 60.
  label->SetPosition(s.width / 2, s.height / 2);
  button->AddChild(label, 1, kButtonLabelTag);
}

}  // namespace TreeUI

void TreeUI_OnLoad() {}
