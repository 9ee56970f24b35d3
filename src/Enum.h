// The shared enumerations of the game: named numbers that more than one module uses. Most of them
// are traded as plain numbers with the battle layer, the level data, the shop and reward tables,
// the save file or the phone host, so they are namespaces of int constants: the names read as
// EGameObjectType::Tower and the values compare and store as ints without casts. Numbers marked
// "shared" are the same on the other side of an interface and must never change.
//
// The math library's own pi keeps its usual name (the macro M_PI); the angle routine uses PI below.
#pragma once

namespace EGameObjectType {  // shared with the battle layer: kind of a game object
inline constexpr int None = 0;
inline constexpr int Monster = 1;
inline constexpr int Tower = 2;
inline constexpr int Bullet = 3;
inline constexpr int Building = 4;  // an obstacle
inline constexpr int Home = 5;      // the home tree
inline constexpr int Born = 6;      // the monster entrance
inline constexpr int MonsterCreater = 7;
inline constexpr int Fruit = 8;   // a pick-up
inline constexpr int Object = 9;  // a plain object, such as the result star
inline constexpr int AsTarget = 99;
inline constexpr int MonsterAndBuilding = 100;
}  // namespace EGameObjectType

namespace EBuffType {  // shared with the battle layer: kind of a buff
inline constexpr int Speed = 1;
inline constexpr int CantMove = 2;
inline constexpr int Damage = 3;
inline constexpr int Power = 4;
inline constexpr int Life = 5;
inline constexpr int AttackCD = 6;
inline constexpr int CantMoveCD = 7;
inline constexpr int AddBullet = 8;
inline constexpr int AddRange = 9;
inline constexpr int Baoji = 10;  // critical hit
inline constexpr int AttackRange = 11;
inline constexpr int DamageReduce = 12;
inline constexpr int SpeedImmune = 13;
inline constexpr int CantBeAttack = 14;  // a shield
}  // namespace EBuffType

namespace EPhy {  // shared with the battle layer: tile kinds of the map's "phy" layer
inline constexpr int Empty = 0;  // a tower may be built
inline constexpr int Way = 1;    // monster path
// There is no tile kind 2.
inline constexpr int Block = 3;   // held by an obstacle
inline constexpr int Tower = 4;   // held by a tower
inline constexpr int Star = 5;    // under the result star of a won battle
inline constexpr int Boss = 100;  // never a tile: the tag of the boss plane's node on the map layer
}  // namespace EPhy

namespace EResult {  // shared: battle result; 0 is undecided
inline constexpr int Win = 1;
inline constexpr int Lose = 2;
}  // namespace EResult

namespace ELevelType {  // shared: kind of a level
inline constexpr int Normal = 1;
inline constexpr int Boss = 2;  // a time limit and a boss
inline constexpr int Fort = 3;  // a fort and a flying boss
}  // namespace ELevelType

namespace ESkillType {  // shared: move skill of a fort level's flying boss
inline constexpr int None = 0;
inline constexpr int CreateBuilding = 1;  // drops a net on a tower
inline constexpr int CreateMonster = 2;   // drops a monster maker
inline constexpr int FlyAway = 3;
}  // namespace ESkillType

namespace EAttackType {  // attack kinds of tower data
inline constexpr int None = 0;
inline constexpr int Bullet = 1;
inline constexpr int Line = 2;
inline constexpr int AOE = 3;
inline constexpr int CollideBullet = 4;
inline constexpr int BounceBullet = 5;
inline constexpr int Fan = 6;
inline constexpr int CantAttack = 7;
inline constexpr int HuiXuan = 8;
inline constexpr int Chain = 9;
inline constexpr int LineAnim = 10;
inline constexpr int Anim = 11;
inline constexpr int Tornado = 12;
inline constexpr int LineFire = 13;
}  // namespace EAttackType

namespace EQuest {  // stored in level data: kind of a level condition, grouped by hundreds
inline constexpr int BuildTowerMost = 1;
inline constexpr int BuildTowerTopLevel = 2;
inline constexpr int BuildTowerLimit = 3;
inline constexpr int NoBuildTower = 4;
inline constexpr int KillMonsterInTime = 101;
inline constexpr int KillMonsterByTower = 102;
inline constexpr int DestroyBuilding = 201;
inline constexpr int GetTowerFromBuilding = 202;
inline constexpr int NoDestroyBuilding = 203;
inline constexpr int FindTower = 204;
inline constexpr int GetMoney = 301;
inline constexpr int GetMoneyLeast = 302;
inline constexpr int NoUseMoneyInTime = 303;
inline constexpr int NoUseSkill = 402;
inline constexpr int FullHP = 501;
inline constexpr int ClearAllBuilding = 502;
inline constexpr int GetFruit = 601;
inline constexpr int GetFruitX = 602;
}  // namespace EQuest

// Saved numbers (currencies). Kinds 2 to 5 are the save file's currency keys and the reward types
// of the host's activity rewards (shared). Normal (battle money) and AddTime (a boss level's time
// bonus) are never saved; they only choose the look of a money display.
namespace ESaveNumType {
inline constexpr int Normal = 1;
inline constexpr int Diamond = 2;  // cookies
inline constexpr int Tili = 3;     // stamina
inline constexpr int Honey = 4;
inline constexpr int RestartNumber = 5;  // restart cards
inline constexpr int AddTime = 1000;
}  // namespace ESaveNumType

namespace EDataGetType {  // where a currency gain came from (part of analytics event names)
inline constexpr int Free = 1;
inline constexpr int Buy = 2;
inline constexpr int Quest = 3;
inline constexpr int Gift = 4;
inline constexpr int BuyGift = 5;
inline constexpr int Active = 6;
}  // namespace EDataGetType

namespace EGiftType {  // giftType of a gift-pack row of the shop table
inline constexpr int None = 0;
inline constexpr int NewPlayer = 1;
inline constexpr int Honey = 2;
inline constexpr int Diamond = 3;
inline constexpr int XingGuang = 4;
inline constexpr int OnlineGift = 5;
inline constexpr int LevelGift = 6;
inline constexpr int XingGuang2 = 7;
inline constexpr int DropGift = 8;
inline constexpr int XingGuang3 = 9;
}  // namespace EGiftType

namespace GiveType {  // kind of a daily sign-in or 7-day reward
inline constexpr int None = 0;
inline constexpr int Diamond = 1;
inline constexpr int RestartCard = 2;
inline constexpr int Honey = 3;
inline constexpr int ReStartDay = 4;    // days of unlimited wave rewinds
inline constexpr int noDelTiliDay = 5;  // days of unlimited stamina
inline constexpr int Hero = 6;
}  // namespace GiveType

namespace PackageType {  // kind of a drop-gift package
inline constexpr int Diamond = 1;
inline constexpr int RestartCard = 2;
inline constexpr int Honey = 3;
inline constexpr int PackBig = 4;  // several items
inline constexpr int HoneySpecial = 5;
}  // namespace PackageType

namespace EMallType {  // shop item kinds
inline constexpr int None = 0;
inline constexpr int Privilege = 1;
inline constexpr int Cookies = 2;
inline constexpr int Diamond = 3;
inline constexpr int Power = 4;
}  // namespace EMallType

// Tags of the running scene's children. A child takes its tag as its draw order too, except the
// menus (InterfaceUi, drawn at 1 or 5) and the floating-tip pools (tag MsgPool + x, drawn at
// 10000).
namespace ESceneTag {
inline constexpr int Map = 1;
inline constexpr int ScreenEffect = 2;
inline constexpr int UI = 3;  // a full-screen UI's root, or the battle HUD
inline constexpr int InterfaceUi = 4;
inline constexpr int LvUpTip = 5;
inline constexpr int SelTip = 6;
inline constexpr int Mask = 7;   // the dim mask under the popup
inline constexpr int TipUI = 8;  // the one popup
inline constexpr int Dialog = 9;
inline constexpr int Tutorial = 10;
inline constexpr int AddItem = 11;  // the item-gain overlay
inline constexpr int GoUi = 1000;
inline constexpr int IntroUi = 1001;
inline constexpr int StoryUi = 1002;
inline constexpr int MsgPool = 2000;
inline constexpr int MsgPoolEnd = 4000;
}  // namespace ESceneTag

namespace ETipAct {  // entrance animation of a popup; Random is replaced by 1..4 before use
inline constexpr int None = 0;
inline constexpr int Down = 1;
inline constexpr int Scale = 2;
inline constexpr int Left = 3;
inline constexpr int Right = 4;
inline constexpr int Random = 5;
}  // namespace ETipAct

namespace TextHAlignment {  // label alignment, passed for both directions
inline constexpr int LEFT = 0;
inline constexpr int CENTER = 1;
inline constexpr int RIGHT = 2;
}  // namespace TextHAlignment

namespace EMapTag {  // children of the battle map's root node
inline constexpr int Bg = 0;
inline constexpr int tmx = 1;
inline constexpr int igm = 2;
inline constexpr int Quest = 3;
inline constexpr int Tutorial = 4;
}  // namespace EMapTag

namespace ESound {  // sound channels: a sound on a channel stops the one before it there
inline constexpr int Story = 0;
}  // namespace ESound

// The angle routine's pi, to eight decimals on purpose.
inline constexpr double PI = 3.14159265;
// Storage multiplier of saved currencies: every stored part of a currency is a whole multiple of
// it. Changing it makes older save files read wrong amounts.
inline constexpr int g_MoneyScale = 7;
inline constexpr int g_MaxHoney = 3;
inline constexpr int g_MaxFruit = 4;       // items of one type a hero tower may hold
inline constexpr int g_MaxTotalFruit = 8;  // items of all types a hero tower may hold

// The module's top level: the tables are compile-time constants, so loading it does nothing.
void Enum_OnLoad();
