/*
 * Builds the pop-up menus over the battle map and carries out their buttons: building, upgrading,
 * selling and moving towers. It also shows the home's life number, map effects and the move arrow.
 * A menu is a root on the running scene under one shared tag, holding a button node whose tag
 * tells the build menu from the others. Buttons keep ids and prices, so a tap looks the tower up
 * again and repeats the checks before money changes hands. Moving takes two steps: the move button
 * stores g_MovingTower, and MoveTower later reads it, charges the price and clears it.
 */
#include "GameInterface.h"

#include <algorithm>
#include <any>
#include <bitset>
#include <cmath>
#include <vector>

#include "ButtonExten.h"
#include "Enum.h"
#include "Fruit.h"
#include "GameScene.h"
#include "GsMgr.h"
#include "HeroConfig.h"
#include "Hud.h"
#include "Main.h"
#include "Model.h"
#include "Record.h"
#include "Stat.h"
#include "Tower.h"
#include "TreeConfig.h"
#include "Util.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LabelBMFont.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "native/Effect.h"
#include "native/ScriptFunc.h"
#include "native/TileMap.h"
#include "native/Tower.h"
#include "ui/Button.h"

namespace {

// Kept in one struct so that GameInterface_Reset restores it with a single assignment. The
// references bound to its fields stay valid, since the assignment writes into the same object.
struct GameInterfaceState {
  // Object id of the hero MoveTower moved last, 0 for none yet; the end of the slide looks the
  // hero up by it.
  int g_PreMovingTower = 0;
  // The colour the move arrow was painted in last (green: the move is possible), none at first.
  std::optional<bool> g_PreMovingArrowVal;
};
GameInterfaceState g_State;
std::optional<bool>& g_PreMovingArrowVal = g_State.g_PreMovingArrowVal;

}  // namespace

int& g_PreMovingTower = g_State.g_PreMovingTower;

namespace {

constexpr float kCell = 90;

// The given scene, or the current one when the caller passed null. The result can still be null,
// so callers check it.
GameScene* SceneOr(GameScene* scene) { return scene ? scene : GsMgr::GetGameScene().get(); }

engine::NodePtr RunningScene() { return engine::Director::GetInstance().GetRunningScene(); }

// Finds the menu by its tag. A menu that is fading out has had its tag set to -1 by RemoveMenuTips
// and no longer counts as open.
engine::NodePtr OpenMenu() {
  auto running = RunningScene();
  return running ? running->GetChildByTag(ESceneTag::InterfaceUi) : nullptr;
}

// The open menu's button node, or null.
engine::NodePtr OpenMenuButtons() {
  auto menu = OpenMenu();
  if (!menu) return nullptr;
  if (auto n = menu->GetChildByTag(EMenuTag::CretTower)) return n;
  return menu->GetChildByTag(EMenuTag::OptTower);
}

// Drops the open menu without a fade. Unlike RemoveMenuTips it leaves the selected tower as it is.
void RemoveMenuAtOnce() {
  if (auto running = RunningScene()) running->RemoveChildByTag(ESceneTag::InterfaceUi);
}

void MarkStamina(GameScene& scene) {
  scene.SetDelTili(true);
  Record::GetInstance().SetRecordDelTiliFlag(1);
}

// Null for a node that is no ButtonExten or whose property holds no record, such as the sell
// button. The pointer leads into the button's own property, so copy the record before anything
// that may remove the button.
const MenuButtonRecord* RecordOf(const engine::Node* node) {
  auto* b = dynamic_cast<const ButtonExten*>(node);
  return b ? std::any_cast<MenuButtonRecord>(&b->GetProp()) : nullptr;
}

// Removing the old node first makes a repeated call replace the price instead of stacking a second
// one on it.
void PutPriceNode(engine::Node& button, int price, int tag = EMenuTag::MoneyTag) {
  button.RemoveChildByTag(tag);
  if (auto money = Util::GetMoneyNode(ESaveNumType::Normal, price)) button.AddChild(money, 0, tag);
}

// A greyed button made bright and usable again.
void MakeBright(ui::Button& button) {
  button.SetEnabled(true);
  button.SetBright(true);
  button.SetColor(engine::Color3B(255, 255, 255));
}

void AddRoot(const engine::NodePtr& root, int z) {
  auto running = RunningScene();
  if (!running) return;
  RemoveMenuAtOnce();
  running->AddChild(root, z, ESceneTag::InterfaceUi);
}

// A menu's root at the world point of the tile centre `point`, named for scripts and tests
// ("BuildMenu", "OperateMenu", "HomeMenu").
engine::NodePtr NewRoot(GameScene& scene, engine::Vec2 point, const char* name) {
  auto root = engine::Node::Create();
  root->SetName(name);
  auto map = scene.GetTmxLayer();
  // The root hangs on the running scene, not on the map, so the tile centre is converted to world
  // coordinates, once, when the menu opens.
  root->SetPosition(map ? map->ConvertToWorldSpace(point) : point);
  return root;
}

// The tower whose position lies within 2 px of `point`, or null.
GameObject* TowerAt(GameScene& scene, engine::Vec2 point) {
  // A tower returned from here has a non-null GetTower(), which the callers rely on when they
  // dereference it at once.
  for (const auto& obj : scene.GetObjectTable(native::EGameObjectType::Tower))
    if (obj && obj->GetTower() && obj->GetPosition().Distance(point) <= 2) return obj.get();
  return nullptr;
}

bool Decided(GameScene& scene) { return scene.GetResult() != 0; }

// ---- build menu ----

void OnBuildButton(ui::Widget* sender, ui::TouchEventType type, int buildable) {
  if (type != ui::TouchEventType::Ended || !sender) return;
  const MenuButtonRecord* rec = RecordOf(sender);
  if (!rec) return;
  MenuButtonRecord r = *rec;
  int tag = sender->GetTag();
  GameInterface::RemoveMenuTips();
  // Tags count from 1 through the buildable types and go on through the locked ones: with 4
  // buildable types, tags 1 to 4 build and tag 5 stops here.
  if (tag > buildable) return;  // a locked type
  GameInterface::CreateTower(r.TowerType, r.Pos);
}

// ---- operate menu ----

void OnUpgrade(int towerId, int price) {
  GameInterface::RemoveMenuTips();
  GameScene* scene = GsMgr::GetGameScene().get();
  GameObject* obj = ObjMgr::GetInstance().GetObject(towerId).get();
  if (!scene || !obj || !obj->GetTower()) return;
  native::Tower& t = *obj->GetTower();
  // The price was fixed when the menu was built, and the menu may have stood open for a while, so
  // level, money, result and the enabled state are checked now. With a price of 180, 179 in hand
  // does nothing and 180 is enough.
  if (t.GetLevel() >= 3 || scene->GetMoney() < price || Decided(*scene) || !t.IsEnable()) return;
  Tower_LevelUp(*obj);
  scene->DecMoney(price);
}

// Pays money back, takes the tower off the map and sets its tile. A money box leaves a blocked
// tile with a MoneyBox_SP object on it; another tower leaves an empty tile that can be built on
// again.
void OnSell(int towerId, engine::Vec2 point) {
  GameInterface::RemoveMenuTips();
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return;
  // Comes after RemoveMenuTips, which needs this id to unselect the tower.
  scene->SetSelectTowerId(0);
  GameObject* found = ObjMgr::GetInstance().GetObject(towerId).get();
  if (!found || !found->GetTower() || Decided(*scene) || !found->GetTower()->IsEnable()) return;
  // The removed object stays readable for the rest of this step.
  native::GameObjectPtr obj = found->shared_from_this();
  native::Tower& tower = *obj->GetTower();
  const std::string type = tower.GetTowerType();
  const bool box = type == "MoneyBox";
  scene->AddMoney(Tower_GetBackMoney(*obj), !box, obj->GetPosition());
  Model_ClearLvUpTip(obj->GetObjectId());
  scene->RemoveObject(obj);
  Tower_OnRemove(tower);
  if (box) {
    if (auto spot =
            GameObject::Create(native::EGameObjectType::Object, "res/images/sp.png", "", false)) {
      spot->SetPosition(point);
      spot->SetTypeName("MoneyBox_SP");
      scene->AddObject(spot);
    }
    scene->SetPhyProp(EPhy::Block, point);
    Util_PlaySoundEffect("chuxuguan.wav");
  } else {
    Util_PlaySoundEffect("chaichu.wav");
    scene->SetPhyProp(EPhy::Empty, point);
    GameInterface::AddSceneEffect(scene, "Demolition", point);
  }
  Stat::GetInstance().OnDeleteTower(type);
}

// Begins a move without paying: it stores the hero in g_MovingTower and shows the space tips.
// MoveTower checks the money again and charges it.
void OnMove(int heroId) {
  GameInterface::RemoveMenuTips();
  GameScene* scene = GsMgr::GetGameScene().get();
  GameObject* obj = ObjMgr::GetInstance().GetObject(heroId).get();
  if (!scene || !obj || !obj->GetTower() || Decided(*scene) || !obj->GetTower()->IsEnable()) return;
  if (scene->GetMoney() < Tower_GetMoveCost(*obj->GetTower())) return;
  g_MovingTower = heroId;
  GameScene_ShowSpaceTips();
}

// The tag matters to UpdateMenuStatus, which looks at tags 0 and 2 in an operate menu; buttons
// that merely close the menu carry 1. Returns null when the button could not be created.
ButtonExtenPtr MenuButton(const std::string& image, int tag, engine::Vec2 pos,
                          std::function<void()> onTap) {
  auto b = Util::CreateButton(
      [onTap](ui::Widget*, ui::TouchEventType t) {
        if (t == ui::TouchEventType::Ended && onTap) onTap();
      },
      g_UiKitPath + image, g_UiKitPath + image, g_UiKitPath + image, true);
  if (!b) return nullptr;
  b->SetTag(tag);
  b->SetName(image.substr(0, image.rfind('.')));  // "btn_lvup" for "btn_lvup.png"
  b->SetPosition(pos);
  return b;
}

// A price button: record, price node and grey when the money is short.
void PriceButton(ButtonExten& b, GameScene& scene, int price) {
  MenuButtonRecord rec;
  rec.Money = price;
  rec.Gray = scene.GetMoney() < price;
  if (rec.Gray) Util::SetUIButtonDiableWithGray(&b);
  b.SetProp(rec);
  PutPriceNode(b, price);
}

}  // namespace

// The scene-independent state goes back to its defaults and the touch hook is taken out, so click
// sounds stop until GameInterface_OnLoad runs again.
void GameInterface_Reset() {
  g_State = {};
  ui::SetGlobalTouchEndedHook(nullptr);
}

namespace GameInterface {

bool CheckMenuTips(GameScene* scene) {
  // Must be read before the close, because RemoveMenuTips retags the menu and OpenMenu would then
  // miss it.
  bool open = OpenMenu() != nullptr;
  RemoveMenuTips(scene);
  return open;
}

// Fades the menu out over 0.15 s and unselects the selected tower, even when no menu is open. The
// scene's selected id stays set; OnSell, OperateTower and MoveTower clear it themselves.
void RemoveMenuTips(GameScene* scene) {
  scene = SceneOr(scene);
  if (auto menu = OpenMenu()) {
    menu->SetTag(-1);  // a new menu may open while this one vanishes
    Util::NodeRunDisappear(menu, 0.15f);
  }
  if (!scene || scene->GetSelectTowerId() <= 0) return;
  if (GameObject* obj = ObjMgr::GetInstance().GetObject(scene->GetSelectTowerId()).get())
    if (obj->GetTower()) Tower_UnSelected(obj->GetTower());
}

bool IsHideTower(const std::string& type) {
  const auto& hide = g_BuildTowers.HideTowers;
  return std::find(hide.begin(), hide.end(), type) != hide.end();
}

// Lays the buttons out in one row of up to five, or in two rows with the first five above, then
// shifts the whole node so that it stays on the map near an edge. Positions are relative to the
// menu root at the tile centre.
void AlignTowerMenuInScene(GameScene* scene, engine::Node& node, float /*spacing*/,
                           engine::Vec2 point) {
  scene = SceneOr(scene);
  auto children = node.GetChildren();
  const int n = static_cast<int>(children.size());
  const bool twoRows = n > 5;
  const float w = twoRows ? 5 * kCell : n * kCell;
  const float h = twoRows ? 2 * kCell : kCell;
  for (int i = 0; i < n; ++i) {
    const bool lower = twoRows && i >= 5;
    const int col = lower ? i - 5 : i;
    // With 7 buttons, number 0 sits at (0, 90), number 4 at (360, 90), and numbers 5 and 6 at (0,
    // 0) and (90, 0).
    children[i]->SetPosition({col * kCell, twoRows && !lower ? kCell : 0.f});
  }
  // Centres the block over the tile, one cell up: 3 buttons give w = 270 and x = 45 - 135 = -90,
  // so their centres lie at -90, 0 and 90.
  engine::Vec2 offset{kCell / 2 - w / 2, kCell};
  if (scene) {
    engine::Size map = scene->GetSizePix();
    // Within 200 px of the top the menu goes below the tile: one row moves from y = 90 to -90, two
    // rows to -180, which puts the upper row at -90.
    if (point.y > map.height - 200) offset.y -= h + kCell;
    // Near the right edge the last column lines up with the tile: 3 buttons start at -270 + 90 =
    // -180 and end at 0.
    if (point.x > map.width - 200) offset.x = -w + kCell;
  }
  // Tested last, so the left edge wins on a map narrower than 400 px; the menu then starts at the
  // tile and grows to the right.
  if (point.x < 200) offset.x = 0;
  node.SetPosition(offset);
}

// Opens the build menu for the tile at `point`: the buildable types first, then the hidden ones
// with a lock. It does not look at the tile's state; CreateTower does that on the tap.
void BuildMenus(GameScene* scene, engine::Vec2 point) {
  gamelog("GameInterface_BuildMenus(%.0f,%.0f)", point.x, point.y);
  scene = SceneOr(scene);
  if (!scene) return;
  GameScene_RemoveSpaceTip(scene, point);
  RemoveMenuAtOnce();

  struct Entry {
    std::string type;
    std::optional<int> left;
  };
  std::vector<Entry> types;
  for (const auto& t : g_BuildTowers.Towers) types.push_back({t, std::nullopt});
  // Runs backwards so that erasing an entry does not shift the ones still to be visited. With a
  // limit of 3 and 1 built, 2 are left and shown on the button; with 3 built the type drops out of
  // the menu.
  for (int i = static_cast<int>(types.size()) - 1; i >= 0; --i) {
    auto lim = g_BuildTowers.TowerLimit.find(types[i].type);
    if (lim == g_BuildTowers.TowerLimit.end()) continue;
    int left = lim->second - Stat::GetInstance().GetBuildTowerCount(types[i].type);
    if (left <= 0)
      types.erase(types.begin() + i);
    else
      types[i].left = left;
  }
  if (Tower_GetAnimalTower())
    std::erase_if(types, [](const Entry& e) { return Tower_IsAnimal(e.type); });

  auto buttons = engine::Node::Create();
  // Counted after both removals, because the loop below indexes `types` up to it and would
  // otherwise run past the end.
  const int buildable = static_cast<int>(types.size());
  auto addButton = [&](const std::string& type, int tag, bool locked) -> ButtonExtenPtr {
    std::string image = g_UiIconPath + Tower_GetIcon(type).value_or("") + ".png";
    auto b = Util::CreateButton(
        [buildable](ui::Widget* w, ui::TouchEventType t) { OnBuildButton(w, t, buildable); }, image,
        image, image, true);
    if (!b) return nullptr;
    b->SetTag(tag);
    b->SetName("Build_" + type);
    MenuButtonRecord rec{tag, point, type, Tower_GetMoney(type, 1), false};
    rec.Gray = locked || scene->GetMoney() < rec.Money;
    if (rec.Gray) Util::SetUIButtonDiableWithGray(b.get());
    b->SetProp(rec);
    PutPriceNode(*b, rec.Money);
    buttons->AddChild(b, 0, tag);
    return b;
  };
  for (int i = 0; i < buildable; ++i) {
    auto b = addButton(types[i].type, i + 1, false);
    if (!b || !types[i].left) continue;
    if (auto label =
            engine::Label::Create(std::to_string(*types[i].left), Util::kDefaultFont, 20)) {
      label->SetTextColor(engine::Color4B(255, 0, 0, 255));
      label->SetAnchorPoint({1, 0});
      label->SetPosition({60, 15});
      b->AddChild(label, 0, EMenuTag::LeftCountTag);
    }
  }
  const auto& hidden = g_BuildTowers.HideTowers;
  for (size_t j = 0; j < hidden.size(); ++j) {
    auto b = addButton(hidden[j], static_cast<int>(j) + 1 + buildable, true);
    if (!b) continue;
    if (auto lock = Util_GetLockedIcon()) {
      lock->SetPosition({45, 45});
      b->AddChild(lock, 100, 100);
    }
  }
  AlignTowerMenuInScene(scene, *buttons, kCell, point);
  buttons->SetTag(EMenuTag::CretTower);
  auto root = NewRoot(*scene, point, "BuildMenu");
  root->AddChild(buttons);
  if (auto tip = native::Effect::Create("buildTip")) root->AddChild(tip);
  if (auto running = RunningScene()) running->AddChild(root, 1, ESceneTag::InterfaceUi);
  Util_PlaySoundEffect("xuanzeweizhi.wav");
}

// Builds a level-1 tower on an empty tile. Payment comes after the scene has accepted the object,
// so a failed creation or a refused object costs nothing.
void CreateTower(const std::string& typeIn, engine::Vec2 point) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (typeIn.empty() || !scene) return;
  // For "Random" this is the price of the Random entry itself; the type drawn below does not
  // change what is paid.
  const int price = Tower_GetMoney(typeIn, 1);
  if (scene->GetMoney() < price) {
    RemoveMenuTips(scene);
    return;
  }
  if (scene->GetPhyProp(point) != EPhy::Empty) return;
  std::string type = typeIn;
  const bool drawn = type == "Random";
  if (drawn) {
    auto t = Tower_GetRandomTower(point);
    if (!t) return;
    type = *t;
  }
  auto obj = native::Tower::Create(type, 1);
  if (!obj || !obj->GetTower()) {
    engine::Log("CreateTower: no tower of type %s", type.c_str());
    return;
  }
  obj->SetPosition(point);
  if (!scene->AddObject(obj)) return;
  MarkStamina(*scene);
  scene->SetPhyProp(EPhy::Tower, point);
  scene->DecMoney(price);
  Tower_OnBuild(*obj->GetTower(), true, drawn);
  Util_PlaySoundEffect("xiujian.wav");
}

// Brightens buttons that have become affordable while the menu is open. It works one way: nothing
// is greyed again when the money falls, and the tap handlers check the money themselves.
void UpdateMenuStatus() {
  GameScene* scene = GsMgr::GetGameScene().get();
  auto node = OpenMenuButtons();
  if (!scene || !node) return;
  const bool build = node->GetTag() == EMenuTag::CretTower;
  for (const auto& child : node->GetChildren()) {
    // In an operate menu the priced buttons are the level-up (2) and the hero's move (0). The sell
    // button also has tag 0, but it carries no record and is passed over just below.
    if (!build && child->GetTag() != 2 && child->GetTag() != 0) continue;
    const MenuButtonRecord* rec = RecordOf(child.get());
    if (!rec || !rec->Gray || rec->Money > scene->GetMoney()) continue;
    // Hidden types stay locked however much money there is.
    if (build && IsHideTower(rec->TowerType)) continue;
    if (auto* b = dynamic_cast<ui::Button*>(child.get())) MakeBright(*b);
    PutPriceNode(*child, rec->Money);
  }
}

// Selects the tower at `point` and opens its menu. The former tower is unselected through the
// scene's old id before that id is replaced. An ordinary tower gets level-up and sell; a hero gets
// move and, outside a try-out, the level-ups of the hero and of the equipment.
void OperateTower(GameScene* scene, engine::Vec2 point) {
  gamelog("GameInterface_OperateTower(%.0f,%.0f)", point.x, point.y);
  scene = SceneOr(scene);
  if (!scene || Decided(*scene)) return;
  // Opening a menu gives up a move that was begun but not finished.
  g_MovingTower = 0;
  if (GameObject* old = ObjMgr::GetInstance().GetObject(scene->GetSelectTowerId()).get())
    Tower_UnSelected(old->GetTower());
  scene->SetSelectTowerId(0);
  GameObject* obj = TowerAt(*scene, point);
  if (!obj) {
    engine::Log("OperateTower: no tower at (%.0f, %.0f)", point.x, point.y);
    return;
  }
  native::Tower& tower = *obj->GetTower();
  // A Bomb gets no menu, though the former selection has been cleared by now.
  if (tower.GetTowerType() == "Bomb") return;
  // The button callbacks capture this id and not the pointer, so they can cope with a tower that
  // is gone by the time of the tap.
  const int id = obj->GetObjectId();
  scene->SetSelectTowerId(id);
  Tower_Selected(tower);

  const engine::Vec2 top{0, 80}, left{-80, 0}, bottom{0, -70};
  auto buttons = engine::Node::Create();
  auto add = [&](const ButtonExtenPtr& b) {
    if (b) buttons->AddChild(b, 0, b->GetTag());
  };
  auto closeOnly = [] { GameInterface::RemoveMenuTips(); };
  if (!tower.IsAnimal()) {
    if (tower.GetLevel() >= 3) {
      add(MenuButton("btn_lvmax.png", 1, top, closeOnly));
    } else {
      const int price = Tower_GetLvUpMoney(*obj);
      auto b = MenuButton("btn_lvup.png", 2, top, [id, price] { OnUpgrade(id, price); });
      if (b) PriceButton(*b, *scene, price);
      add(b);
    }
    const bool box = tower.GetTowerType() == "MoneyBox";
    auto del = MenuButton(box ? "btn_break.png" : "btn_del.png", 0, bottom,
                          [id, point] { OnSell(id, point); });
    // Shows the refund as it stands on opening; OnSell works the amount out afresh on the tap.
    if (del) PutPriceNode(*del, Tower_GetBackMoney(*obj), -1);
    add(del);
  } else {
    auto move = MenuButton("btn_move.png", 0, bottom, [id] { OnMove(id); });
    if (move) PriceButton(*move, *scene, Tower_GetMoveCost(tower));
    add(move);
    if (!g_TryOutInfo) {
      const std::string heroType = tower.GetTowerType();
      const std::optional<int> heroRow = HeroConfig_IndexOf(heroType);
      // Rows count from 1, hence the - 1: row 1 is element 0. A hero without a row is treated as
      // being at its top level. HeroUI::InfoUI is given the row still counted from 1.
      if (!heroRow || Record::GetInstance().GetSkillLvl(heroType) >=
                          HeroConfig[static_cast<size_t>(*heroRow - 1)].TopLevel()) {
        add(MenuButton("btn_lvmax.png", 1, top, closeOnly));
      } else {
        const int row = *heroRow;
        add(MenuButton("btn_lvxup.png", 2, top, [id, row] {
          GameInterface::RemoveMenuTips();
          if (ui::WidgetPtr panel = HeroUI::InfoUI(row, false))
            GsMgr_CreateTipUI(panel, std::nullopt, nullptr, TipUIConfig("heroInfoUI"));
          Model_ClearLvUpTip(id);
        }));
      }
      // The battle's equipment: its row of EquipConfig and its level in the record.
      const std::string equipType = scene->GetUseEquip();
      const std::optional<int> equipRow = EquipConfig_IndexOf(equipType);
      if (!equipRow || Record::GetInstance().GetEquipLvl(equipType) >=
                           EquipConfig[static_cast<size_t>(*equipRow - 1)].TopLevel()) {
        add(MenuButton("btn_lvmax.png", 1, left, closeOnly));
      } else {
        const int row = *equipRow;
        add(MenuButton("btn_lvfup.png", 2, left, [row] {
          // The menu stays open under the panel, which pauses the battle once it is built.
          if (ui::WidgetPtr panel = EquipUI::InfoUI(row, false))
            GsMgr_CreateTipUI(panel, std::nullopt, nullptr, TipUIConfig("equipInfoUI"));
          else
            gamelog("GameInterface: no equipment panel; the battle goes on");
        }));
      }
    }
  }
  buttons->SetTag(EMenuTag::OptTower);
  auto root = NewRoot(*scene, point, "OperateMenu");
  root->AddChild(buttons);
  AddRoot(root, 5);
}

void OperateHome(GameScene* scene, engine::Vec2 point) {
  gamelog("GameInterface_OperateHome(%.0f,%.0f)", point.x, point.y);
  scene = SceneOr(scene);
  if (!scene || Decided(*scene)) return;
  auto buttons = engine::Node::Create();
  if (auto ring = Util::CreateCircleNode(140)) buttons->AddChild(ring, -1, 888);
  const auto& trees = TreeConfig();
  // The number of protectValue entries in the first row serves as the top level: with 5 entries,
  // level 4 can still rise and level 5 shows the maximum. An empty table gives 0, so the maximum
  // button appears.
  const int top = trees.empty() ? 0 : static_cast<int>(trees[0].protectValue.size());
  ButtonExtenPtr b;
  if (Record::GetInstance().getTree().lvl >= top) {
    b = MenuButton("btn_lvmax.png", 1, {0, 80}, [] { GameInterface::RemoveMenuTips(); });
  } else {
    b = MenuButton("btn_lvup.png", 2, {0, 80}, [] {
      GameInterface::RemoveMenuTips();
      GameScene_SetPause(true);
      TreeUI::OpenTreeUI();
      if (GameScene* sc = GsMgr::GetGameScene().get())
        if (auto home = sc->GetHome()) Model_ClearLvUpTip(home->GetObjectId());
    });
  }
  if (b) buttons->AddChild(b, 0, b->GetTag());
  // Sharing this tag with the tower menus lets OpenMenuButtons and the click-sound check treat the
  // home menu like them.
  buttons->SetTag(EMenuTag::OptTower);
  auto root = NewRoot(*scene, point, "HomeMenu");
  root->AddChild(buttons);
  AddRoot(root, 5);
}

// Upgrades a tower at once, with no menu in between. Heroes, towers at level 3 and upgrades the
// money does not cover are passed over without a message to the player.
void OperateTowerByGesture(GameScene* scene, engine::Vec2 point) {
  gamelog("GameInterface_OperateTowerByGesture(%.0f,%.0f)", point.x, point.y);
  scene = SceneOr(scene);
  if (!scene || Decided(*scene)) return;
  GameObject* obj = TowerAt(*scene, point);
  if (!obj) {
    engine::Log("OperateTowerByGesture: no tower at (%.0f, %.0f)", point.x, point.y);
    return;
  }
  native::Tower& t = *obj->GetTower();
  if (t.IsAnimal() || t.GetLevel() >= 3) return;
  const int price = Tower_GetLvUpMoney(*obj);
  if (scene->GetMoney() < price) return;
  Tower_LevelUp(*obj);
  scene->DecMoney(price);
}

// Finishes the move begun by OnMove. The object takes its new position at once while its model
// slides there in 0.25 s, so position checks already find the hero at its goal. g_MovingTower is 0
// on each way out, whether or not the move took place.
void MoveTower(GameScene* scene, engine::Vec2 point) {
  gamelog("GameInterface_MoveTower(%.0f,%.0f)", point.x, point.y);
  scene = SceneOr(scene);
  GameObject* hero = ObjMgr::GetInstance().GetObject(g_MovingTower).get();
  if (!scene || !hero || !hero->GetTower()) {
    g_MovingTower = 0;
    return;
  }
  const int heroId = hero->GetObjectId();
  const int price = Tower_GetMoveCost(*hero->GetTower());
  if (scene->GetMoney() < price) {
    g_MovingTower = 0;
    return;
  }
  scene->DecMoney(price);
  const engine::Vec2 old = hero->GetPosition();
  scene->SetPhyProp(EPhy::Empty, old);
  GameScene_RemoveAnimTowerRangeTips(*hero);
  AddSceneEffect(scene, "Demolition", old);
  // Runs before SetPosition, while the hero still stands at its old place, so that the towers
  // there are told it is leaving.
  for (int id : scene->ScriptGetTowersByAnimal(*hero))
    if (GameObject* t = ObjMgr::GetInstance().GetObject(id).get())
      if (t->GetTower()) t->GetTower()->OnOtherTowerRemove(*hero);
  hero->SetPosition(point);
  // A level-up tip the hero carried goes for the slide and comes back at the new place.
  bool hadTip = false;
  if (auto running = RunningScene())
    if (auto layer = running->GetChildByTag(ESceneTag::LvUpTip))
      if (layer->GetChildByTag(heroId)) {
        layer->RemoveChildByTag(heroId);
        hadTip = true;
      }
  if (auto model = hero->GetModel()) {
    // The slide starts from wherever the model is, so the model is put back at the old place after
    // the object has moved.
    model->SetPosition(old);
    model->RunAction(engine::Sequence::Create(
        engine::MoveTo::Create(0.25f, point), engine::CallFunc::Create([hadTip] {
          // Looked up by id, as the hero may be removed during the slide. g_PreMovingTower is set
          // further down, after the action has been started but before its 0.25 s are over. Buffs
          // and range marks are renewed here, on arrival.
          GameObject* h = ObjMgr::GetInstance().GetObject(g_PreMovingTower).get();
          if (!h || !h->GetTower()) return;
          Tower_RefreshAOEBuff(*h->GetTower());
          GameScene_ShowAnimTowerRangeTips(*h, false);
          Util_PlaySoundEffect("Move.wav");
          if (hadTip) Model_OnLvUpTip(h, 100);
        })));
  }
  scene->SetPhyProp(EPhy::Tower, point);
  scene->SetSelectTowerId(0);
  g_PreMovingTower = heroId;
  g_MovingTower = 0;
  MarkStamina(*scene);
}

// Makes the building on the tile the scene's target; choosing the current target again clears it.
// A tile without a building gets the blocked tip instead.
void SelectBuilding(GameScene* scene, engine::Vec2 point, native::Tile tile) {
  gamelog("GameInterface_SelectBuilding(%.0f,%.0f,%d,%d)", point.x, point.y, tile.x, tile.y);
  scene = SceneOr(scene);
  RemoveMenuAtOnce();
  if (!scene) return;
  GameObject* found = GameScene_GetBuildingByTilePos(tile);
  const int id = found ? found->GetObjectId() : 0;
  if (id <= 0) {
    engine::Log("SelectBuilding: no building on tile (%d, %d)", tile.x, tile.y);
    BlockedTips(scene, point);
    return;
  }
  if (scene->GetSelectTargetId() == id) {
    scene->SetSelectTargetId(0);
    return;
  }
  scene->SetSelectTargetId(id);
  GameObject* building = ObjMgr::GetInstance().GetObject(id).get();
  Model_OnSelected(building ? building->GetModel().get() : nullptr);
}

// Pixels the home's life number keeps from the screen's edges.
constexpr float kHomeLifeMargin = 4;

// Creates the number on the first call and refreshes it later: the background hangs on the home's
// model under tag 33, the digits on the background under tag 1. Negative life takes the number
// away, while 0 is still shown. The position is worked out anew on each refresh.
void UpdateHomeLife() {
  GameScene* scene = GsMgr::GetGameScene().get();
  auto home = scene ? scene->GetHome() : nullptr;
  auto model = home ? home->GetModel() : nullptr;
  if (!model) return;
  constexpr int kLifeTag = 33;
  if (scene->GetLife() < 0) {
    model->RemoveChildByTag(kLifeTag);
    return;
  }
  auto holder = model->GetChildByTag(kLifeTag);
  if (!holder) {
    auto bg = engine::Sprite::Create(g_UiKitPath + "hpt_bg.png");
    if (!bg) {
      engine::Log("UpdateHomeLife: no image hpt_bg.png");
      return;
    }
    bg->SetAnchorPoint({0, 0});
    model->AddChild(bg, 1, kLifeTag);
    holder = bg;
  }
  // The level's place for the number, moved onto the screen when a home at its edge would push
  // the number off it.
  engine::Vec2 at{-25, 45};
  auto data = scene->GetLevelData();
  if (auto h = data ? data->GetChildByName("Home") : nullptr)
    at = {static_cast<float>(h->GetInt("HPBarX")), static_cast<float>(h->GetInt("HPBarY"))};
  const engine::Size size = holder->GetContentSize();
  const engine::Vec2 low = model->ConvertToWorldSpace(at);
  // Two opposite corners are converted, and min and abs below put them in order, so a mirrored or
  // scaled model still gives a proper rectangle.
  const engine::Vec2 high = model->ConvertToWorldSpace(at + engine::Vec2{size.width, size.height});
  const engine::Vec2 by = Util_ShiftOntoScreen({std::min(low.x, high.x), std::min(low.y, high.y),
                                                std::abs(high.x - low.x), std::abs(high.y - low.y)},
                                               kHomeLifeMargin);
  // The shift is in world pixels, so it is added to the world position before going back to the
  // model's space; added straight to `at` it would be off under a scaled model.
  holder->SetPosition(model->ConvertToNodeSpace(model->ConvertToWorldSpace(at) + by));
  auto label = std::dynamic_pointer_cast<engine::LabelBMFont>(holder->GetChildByTag(1));
  if (!label) {
    label = engine::LabelBMFont::Create(std::to_string(scene->GetLife()), "ui/font/num1.fnt");
    if (!label) return;
    label->SetScale(0.7f);
    label->SetPosition({55, 22});
    holder->AddChild(label, 1, 1);
  }
  label->SetString(std::to_string(scene->GetLife()));
}

// The former mark is removed by its tag first, so quick taps do not pile marks up. The sound plays
// even when the effect could not be created.
void BlockedTips(GameScene* scene, engine::Vec2 point) {
  gamelog("GameInterface_BlockedTips(%.0f,%.0f)", point.x, point.y);
  scene = SceneOr(scene);
  auto map = scene ? scene->GetTmxLayer() : nullptr;
  if (!map) return;
  map->RemoveChildByTag(EGameLayerTag::forbidTip);
  if (auto tip = native::Effect::Create("forbidTip", 0, 0, 0, false)) {
    tip->SetPosition(point);
    map->AddChild(tip, 10000, EGameLayerTag::forbidTip);
  }
  Util_PlaySoundEffect("jinzhi.wav");
}

// Gives -1 when there is no map or the pool is full. The tag is not reserved: two calls with no
// effect added in between return the same one.
int GetEffectId(GameScene* scene) {
  scene = SceneOr(scene);
  auto map = scene ? scene->GetTmxLayer() : nullptr;
  if (!map) return -1;
  // The lowest tag of the pool that no child of the map carries, in one pass over the children.
  constexpr int kFirst = EGameLayerTag::EftStart, kLast = EGameLayerTag::EftEnd;
  // Bit i stands for tag kFirst + i, and the + 1 takes in both ends of the range. With kFirst and
  // kFirst + 2 in use the answer is kFirst + 1.
  std::bitset<kLast - kFirst + 1> used;
  for (const auto& child : map->GetChildren())
    if (const int tag = child->GetTag(); tag >= kFirst && tag <= kLast)
      used.set(static_cast<size_t>(tag - kFirst));
  for (size_t i = 0; i < used.size(); ++i)
    if (!used[i]) return kFirst + static_cast<int>(i);
  return -1;
}

// Returns the tag to hand to RemoveSceneEffect, or nothing when there is no map or the effect
// could not be created. A tag of -1 means the pool was full: the effect is still added, but cannot
// be removed through its tag.
std::optional<int> AddSceneEffect(GameScene* scene, const std::string& name, engine::Vec2 point,
                                  std::function<void()> onEnd, std::optional<float> scale) {
  scene = SceneOr(scene);
  auto map = scene ? scene->GetTmxLayer() : nullptr;
  if (!map) return std::nullopt;
  const int tag = GetEffectId(scene);
  auto effect =
      native::Effect::Create(name, 0, 0, native::GetScriptFuncId(std::move(onEnd)), false);
  if (!effect) {
    engine::Log("AddSceneEffect error : %s", name.c_str());
    return std::nullopt;
  }
  effect->SetPosition(point);
  if (scale) effect->SetScale(*scale);
  map->AddChild(effect, 10000, tag);
  return tag;
}

// Negative tags are refused, because several effects may share -1. Once an effect has gone its tag
// can be given to a new one, so a stored tag should be dropped with its effect.
void RemoveSceneEffect(std::optional<int> tag) {
  if (!tag || *tag < 0) return;
  GameScene* scene = GsMgr::GetGameScene().get();
  if (auto map = scene ? scene->GetTmxLayer() : nullptr) map->RemoveChildByTag(*tag);
}

}  // namespace GameInterface

namespace {
void PaintArrow(engine::Node& arrow, bool possible) {
  if (auto body = arrow.GetChildByTag(1))
    body->SetColor(possible ? engine::Color3B(0, 255, 0) : engine::Color3B(255, 0, 0));
  if (auto icon = arrow.GetChildByTag(2)) Util_GraySprite(icon.get(), !possible);
}
}  // namespace

// Draws the arrow from the hero to the finger. The first call builds it and later calls update the
// same node, whose children are 1 for the body, 2 for the icon with the price and 3 for the tile
// mark. `length` is taken as given, not measured from the two points.
void GameInterface_UpdateMoveArrow(GameObject* hero, engine::Vec2 finger, float length) {
  GameScene* scene = GsMgr::GetGameScene().get();
  auto map = scene ? scene->GetTmxLayer() : nullptr;
  if (!map || !hero || !hero->GetTower()) return;
  const bool possible = scene->GetPhyProp(finger) == EPhy::Empty &&
                        scene->GetMoney() >= Tower_GetMoveCost(*hero->GetTower());
  auto arrow = map->GetChildByTag(EGameLayerTag::MoveArrow);
  if (!arrow) {
    arrow = engine::Node::Create();
    arrow->SetName("MoveArrow");
    if (auto body = engine::Sprite::Create(g_UiKitPath + "ic_moneybig.png")) {
      body->SetCapInsets(engine::Rect(50, 2, 60, 50));
      // Anchored at the middle of its left edge, so the body grows and turns about the hero's
      // position.
      body->SetAnchorPoint({0, 0.5f});
      body->SetPosition(hero->GetPosition());
      arrow->AddChild(body, 1, 1);
    }
    if (auto icon = engine::Sprite::Create(g_UiKitPath + "btn_move.png")) {
      icon->SetPosition(hero->GetPosition());
      if (auto price =
              Util::GetMoneyNode(ESaveNumType::Normal, Tower_GetMoveCost(*hero->GetTower())))
        icon->AddChild(price, 0, 0);
      arrow->AddChild(icon, 2, 2);
    }
    if (auto tip = native::Effect::Create("buildTip")) arrow->AddChild(tip, 1, 3);
    PaintArrow(*arrow, possible);
    map->AddChild(arrow, 10000, EGameLayerTag::MoveArrow);
  }
  // The mark snaps to the tile's own point instead of following the finger; where there is no tile
  // it keeps its last place.
  if (auto tip = arrow->GetChildByTag(3)) {
    tip->SetVisible(possible);
    if (auto tile = scene->GetTilePosByPoint(finger))
      tip->SetPosition(scene->GetPointByTilePos(*tile));
  }
  // A new arrow was painted when it was built, so a repaint is needed just when the answer differs
  // from the last call's.
  if (g_PreMovingArrowVal && *g_PreMovingArrowVal != possible) PaintArrow(*arrow, possible);
  g_PreMovingArrowVal = possible;
  if (auto body = arrow->GetChildByTag(1)) {
    body->SetVisible(length >= 80);
    if (length >= 80) body->SetContentSize({length, 54});
    const double a = Util::GetAngle(hero->GetPosition(), finger);
    // Radians become degrees and the direction of turning is reversed: an angle of pi / 2 gives
    // 270, the same as -90.
    body->SetRotation(static_cast<float>(360 - a * 180 / 3.1415926));
  }
}

// The stored colour is cleared even when there is no scene, so the next arrow starts with none.
void GameInterface_RemoveMoveArrow() {
  g_PreMovingArrowVal.reset();
  GameScene* scene = GsMgr::GetGameScene().get();
  if (auto map = scene ? scene->GetTmxLayer() : nullptr)
    map->RemoveChildByTag(EGameLayerTag::MoveArrow);
}

void GameInterface_WidgetGlobalTouchEndedEvent(ui::Widget* widget) {
  if (!widget) return;
  auto kind = widget->GetWidgetKind();
  if (kind != ui::WidgetKind::Button && kind != ui::WidgetKind::CheckBox) return;
  // A menu button's own tap closed its menu already (it may still be vanishing): the button
  // node of a menu root on the running scene is silent.
  engine::Node* parent = widget->GetParent();
  engine::Node* root = parent ? parent->GetParent() : nullptr;
  auto running = RunningScene();
  // The button node's tag is tested and not the root's, because the root's own tag is already -1
  // while the menu fades out.
  if (parent && root && running && root->GetParent() == running.get() &&
      (parent->GetTag() == EMenuTag::CretTower || parent->GetTag() == EMenuTag::OptTower))
    return;
  const std::string& name = widget->GetName();
  Util_PlaySoundEffect(name == "Button_UnLock" || name == "Button_clear" ? "jiesuo.wav"
                                                                         : "anniu.wav");
}

void GameInterface_OnLoad() {
  ui::SetGlobalTouchEndedHook(GameInterface_WidgetGlobalTouchEndedEvent);
  Load("TreeUI");  // the home menu's level-up button
}
