// Numbers the battle layer shares with the game: object kinds, buff kinds, tile kinds, results,
// level kinds and the fort boss's move skills. The game's own enumeration module uses the same
// numbers; they are part of the interface and never change.
#pragma once

#include <cstdint>

namespace native {

enum class EGameObjectType : int {
  None = 0,
  Monster = 1,
  Tower = 2,
  Bullet = 3,
  Building = 4,
  Home = 5,
  Born = 6,
  MonsterCreater = 7,
  Fruit = 8,
  Object = 9,
  AsTarget = 99,
  MonsterAndBuilding = 100,
};

enum class EBuffType : int {
  Speed = 1,
  CantMove = 2,
  Damage = 3,
  Power = 4,
  Life = 5,
  AttackCD = 6,
  CantMoveCD = 7,
  AddBullet = 8,
  AddRange = 9,
  Baoji = 10,
  AttackRange = 11,
  DamageReduce = 12,
  SpeedImmune = 13,
  CantBeAttack = 14,
};

// Tile kinds of the map's "phy" layer (the layer stores them as gids). There is no kind 2; Boss
// is the map-node tag of the boss plane and never a tile kind.
enum class EPhy : int { Empty = 0, Way = 1, Block = 3, Tower = 4, Star = 5, Boss = 100 };

enum class EResult : int { None = 0, Win = 1, Lose = 2 };

enum class ELevelType : int { Normal = 1, Boss = 2, Fort = 3 };

enum class ESkillType : int { None = 0, CreateBuilding = 1, CreateMonster = 2, FlyAway = 3 };

// Child tags of a model node.
enum class EModelTag : int {
  Model = 0,  // the animated body (armature)
  Hp = 1,     // the HP bar
  Sel = 2,
  LvUpTip = 3,
  FeedTip = 4,
  EftStart = 10,  // effects of buffs take the first free tag in EftStart..EftEnd
  EftEnd = 200,
  Bg = 211,
};

// Children of the battle map's root node.
enum class EMapTag : int { Bg = 0, Tmx = 1, Igm = 2, Quest = 3, Tutorial = 4 };

// A tile in map coordinates: x grows to the right, y grows downwards from the map's top row (the
// rows of the .tmx file).
struct Tile {
  int x = 0, y = 0;
  constexpr bool operator==(const Tile&) const = default;
};

}  // namespace native
