// The battle's map-side controls: the build menu on a free tile, the operate menu on a tower,
// building, upgrading and selling with the battle money, the blocked tip, the pool of short-lived
// scene effects on the map layer, and the button sound after every widget tap.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "GameScene.h"
#include "Native.h"
#include "engine/Geometry.h"
#include "engine/Node.h"
#include "native/Types.h"

namespace ui {
class Widget;
}

// The tile-map layer's tags (EGameLayerTag) are the battle scene's, in GameScene.h.

// Tags inside the menus.
namespace EMenuTag {
inline constexpr int CretTower = 1;  // button node of the build menu
inline constexpr int OptTower = 2;   // button node of the operate and home menus
inline constexpr int MoneyTag = 100;
inline constexpr int LeftCountTag = 200;
}  // namespace EMenuTag

// The record a price-bearing menu button keeps as its payload.
struct MenuButtonRecord {
  int Id = 0;        // build menu: 1-based place, equal to the button's tag
  engine::Vec2 Pos;  // build menu: the tile centre
  std::string TowerType;
  int Money = 0;      // the price shown and charged
  bool Gray = false;  // shown greyed because the money was short (always for a locked type)
};

// The hero tower being moved (object id, 0 none) and the one moved last.
extern int& g_PreMovingTower;

namespace GameInterface {
// Closes the open menu; true when one was open.
bool CheckMenuTips(GameScene* scene = nullptr);
// Closes the open menu (0.15 s vanish) and unselects the selected tower.
void RemoveMenuTips(GameScene* scene = nullptr);
// Opens the build menu on the Empty tile of centre `point`.
void BuildMenus(GameScene* scene, engine::Vec2 point);
// Builds a tower of `type` at level 1 on the tile of centre `point`, charging its price.
void CreateTower(const std::string& type, engine::Vec2 point);
// Lays the build buttons of `node` out in cells of 90 px and places the node over the tile.
void AlignTowerMenuInScene(GameScene* scene, engine::Node& node, float spacing, engine::Vec2 point);
// True for a locked type of the battle (HideTowers).
bool IsHideTower(const std::string& type);
// Greyed buttons of the open menu that became affordable turn bright with a fresh price.
void UpdateMenuStatus();
// Opens the operate menu of the tower on the tile of centre `point`.
void OperateTower(GameScene* scene, engine::Vec2 point);
// Opens the home menu on the home's tile.
void OperateHome(GameScene* scene, engine::Vec2 point);
// The quick upgrade of an ordinary tower by a slide up.
void OperateTowerByGesture(GameScene* scene, engine::Vec2 point);
// Moves the hero g_MovingTower to the Empty tile of centre `point`, charging the move price.
void MoveTower(GameScene* scene, engine::Vec2 point);
// Makes the building on `tile` the towers' forced target, or clears it when it already is.
void SelectBuilding(GameScene* scene, engine::Vec2 point, native::Tile tile);
// Shows or updates the life number above the home (removed while the life is below 0).
void UpdateHomeLife();
// Shows the blocked tip at `point` (one at a time).
void BlockedTips(GameScene* scene, engine::Vec2 point);
// The first free scene-effect tag of the map layer, or -1.
int GetEffectId(GameScene* scene = nullptr);
// Adds the effect `name` at `point` on the map layer; its tag (-1 when the pool is full), or
// nothing when the effect cannot be made.
std::optional<int> AddSceneEffect(GameScene* scene, const std::string& name, engine::Vec2 point,
                                  std::function<void()> onEnd = nullptr,
                                  std::optional<float> scale = std::nullopt);
void RemoveSceneEffect(std::optional<int> tag);
}  // namespace GameInterface

// The drag arrow from the hero to the finger, green with a build marker when the move is
// possible, red otherwise; its body shows from a length of 80 px.
void GameInterface_UpdateMoveArrow(GameObject* hero, engine::Vec2 finger, float length);
void GameInterface_RemoveMoveArrow();

// After the touch of any widget ended: the button sound.
void GameInterface_WidgetGlobalTouchEndedEvent(ui::Widget* widget);

void GameInterface_OnLoad();
// Back to the module's first state, without the widgets' touch-ended hook that the top level sets
// (the game's one reset calls it).
void GameInterface_Reset();
