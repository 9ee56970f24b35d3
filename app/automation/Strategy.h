// The player that both the autoplay and the content tests use: what a player does in a running
// battle, decided from what the battle shows. The autoplay carries each move out through touches
// on the real screens (automation/Autoplay.h); the direct player carries the same moves out on the
// battle by calling the handlers those touches reach (automation/DirectPlayer.h).
//
// Six times a second of battle time the player looks at the battle and, in this order:
//   - taps every shield on a monster (the boss's first);
//   - taps the pick-ups worth taking (honey, time, items for the hero) as they appear;
//   - uses the hero's skill when it pays: a boss in reach, or most of the monsters on the map;
//   - makes a net that holds a tower the towers' target, so that they free it;
//   - on a fort level, makes the fort the towers' target once enough towers guard the road (and
//     the goal asks for nothing more: the fort's fall ends the battle);
//   - makes an obstacle the towers' target (its money, and what it holds when the goal asks for
//     it) while the towers that reach it have no monster in reach, and lets it go when one comes;
//   - before each wave and every 5 seconds spends its money on the tower or upgrade that adds the
//     most damage over the monsters' road per coin.
// It keeps to the goal's conditions, read from the battle's quest records (the rows the level
// preview shows): tower limits and forbidden tower kinds bound what it builds and which obstacles
// it opens, a time without spending holds its money, and the targets of a goal (top-level towers,
// kills by a tower, obstacles, pick-ups, released towers) steer its choices.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "native/GameScene.h"
#include "native/Types.h"

namespace automation {

// What a tower of a type does at a level, from the tower configuration (zeros when unknown).
struct TowerFigures {
  int money = 0;    // the price of this level (build price at level 1, upgrade price above)
  float range = 0;  // px
  float dps = 0;    // damage per second
};
TowerFigures TowerFiguresOf(const std::string& type, int level);

// One thing the player does.
struct Move {
  enum class Kind {
    Build,        // tap a free tile, then the tower's button in the build menu
    Upgrade,      // slide a finger up from a tower: the quick upgrade
    BreakShield,  // tap a shielded monster
    TakePickup,   // tap a pick-up
    UseSkill,     // tap the hero's skill button
    Target,       // tap an obstacle, a net or the fort: the towers' common target (or no longer)
  };
  Kind kind = Kind::Build;
  std::string type;  // Build: the tower type; otherwise the type name of the object touched
  engine::Vec2 at;   // the map point touched (Build: the free tile's centre)
  int objectId = 0;  // the object touched (Upgrade: the tower)
  int cost = 0;      // Build, Upgrade: the price
  int level = 0;     // Upgrade: the level it is raised to
  float value = 0;   // Build, Upgrade: damage per second over the road, per coin
  std::string why;   // what the move is, for the transcript
};

// The frames a move takes through the screens: a touch is a touch down and a touch up on two
// frames; a tap is a touch and two frames after it; a build waits for the build menu to pop in
// between its two touches and for it to vanish after them (a vanishing menu still takes touches);
// an upgrade is a slide: down, moved up, up, and two frames after it. The direct player lets as
// many frames pass, and makes the move's change after as many frames as its touch takes to reach
// the handler, so that both players act at the same battle times.
inline constexpr int kTouchFrames = 2;
inline constexpr int kTapFrames = kTouchFrames + 2;
inline constexpr int kMenuSettleFrames = 20;
inline constexpr int kMenuGoneFrames = 12;
inline constexpr int kSlideFrames = 3;
// How far up the finger slides for the quick upgrade (world px; above 10 counts).
inline constexpr float kSlideUp = 24;
int MoveFrames(Move::Kind kind);
// The frames before the handler runs: a tap on the map acts on the touch down, a button and a
// slide on the touch up.
int MoveLeadFrames(Move::Kind kind);

// The goal's conditions as the player keeps to them, from the running battle's quest records.
struct GoalRules {
  std::optional<int> maxTowers;               // the most towers that may stand (hero aside)
  std::map<std::string, int> typeLimit;       // tower type -> the most that may stand (0: none)
  std::map<std::string, int> topLevelWanted;  // tower type -> level-3 towers still wanted
  std::map<std::string, int> killsWanted;     // tower type -> kills still wanted
  std::optional<double> holdMoneyFor;         // seconds in a row without spending still wanted
  std::set<std::string> obstaclesWanted;      // obstacle types to destroy
  bool allObstacles = false;                  // every obstacle
  std::set<std::string> releasesWanted;       // tower or pick-up types to free from obstacles
  bool anyTowerRelease = false, anyFruit = false;
  std::set<std::string> keepObstacles;  // obstacle types not to destroy
  bool fullLife = false;                // no monster may reach the home
  bool noSkill = false;
  bool targetsPending = false;  // a target that must be met before the end

  // True when one more tower of `type` keeps within the limits, with `standing` towers on the
  // map and `ofType` of them of that type.
  bool MayAdd(const std::string& type, int standing, int ofType) const;
};
// The conditions of the quests still running or achieved (a broken one no longer binds).
GoalRules ReadGoalRules();

// A point of the screen (world space) that a finger can touch: on screen and clear of the HUD's
// buttons and panels (a touch there reaches the HUD).
bool FingerFree(engine::Vec2 world);
// A map point that a finger can touch.
bool Touchable(native::GameScene& scene, engine::Vec2 mapPoint);
struct FingerView;
// While one lives, FingerFree and Touchable answer from what the HUD and the map were when it
// was made: for a run of questions during which neither changes (no frame steps, no touch).
class FingerViewScope {
 public:
  explicit FingerViewScope(native::GameScene& scene);
  ~FingerViewScope();
  FingerViewScope(const FingerViewScope&) = delete;
  FingerViewScope& operator=(const FingerViewScope&) = delete;

 private:
  FingerView* outer_;
  FingerView* view_;
};

struct SpendRules {
  // Types the player may build (the hero and hidden types are left out).
  std::vector<std::string> offered;
  // Tiles the player has given up on (a build there did not happen) or cannot touch.
  std::vector<native::Tile> avoid;
  // The highest level an upgrade may reach.
  int topLevel = 3;
  // On a fort level: the fort's position, counted as three tiles of road once `fortAfter` towers
  // stand (towers then have the road guarded and turn on the fort).
  std::optional<engine::Vec2> fort;
  int fortAfter = 4;
  GoalRules goal;
  // Obstacles the goal asks for that no tower reaches yet: a tower that reaches one is wanted.
  std::vector<engine::Vec2> reachFor;
  // Towers not to upgrade now (an upgrade of them did not happen a moment ago).
  std::set<int> noUpgrade;
  // Whether the money may be saved for what the goal asks for (not while the road leaks).
  bool mayWaitForWanted = true;
};

// The best thing to buy with the scene's money now, or nothing when nothing adds damage or the
// money covers nothing.
std::optional<Move> ChooseSpend(native::GameScene& scene, const SpendRules& rules);

// An obstacle as the player sees it at a look.
struct ObstacleSight {
  int objectId = 0;
  bool wanted = false;    // the goal asks for it (its kind, or what it may release)
  bool inReach = false;   // an enabled tower that shoots reaches it
  int towerReleases = 0;  // the towers it may release at most
  bool operator==(const ObstacleSight&) const = default;
};
// The obstacles that may fall without breaking the goal's conditions, read afresh from the scene.
std::vector<ObstacleSight> SeeObstacles(native::GameScene& scene, const GoalRules& goal);

// What the player keeps between its looks at one battle: what cannot change while it runs (the
// road, the towers' figures, which types are heroes, what each obstacle may release).
struct StrategyMemo;
// What the player works out once per look and shares between its tactics.
struct Look;

// How often each tactic was used in a battle.
struct TacticCounts {
  int builds = 0, upgrades = 0, shields = 0, pickups = 0, skills = 0, nets = 0, forts = 0,
      obstacles = 0;
};

class Strategy {
 public:
  // Forgets the last battle; call when a battle has been set up.
  void Begin(native::GameScene& scene);
  // The next move due now, or nothing. Call on every frame of the battle: the player looks six
  // times a second of battle time, and within a look keeps answering until nothing is left.
  std::optional<Move> Next(native::GameScene& scene);
  // After a move was carried out (and its frames have passed): checks what it did. A move that
  // did nothing is not offered again at once (a build's tile is given up). The answer is a line
  // for the transcript when the move did nothing, else "".
  std::string After(native::GameScene& scene, const Move& move);

  const TacticCounts& Counts() const { return counts_; }
  // The obstacles as SeeObstacles gives them, seen with what this player keeps of the battle.
  std::vector<ObstacleSight> SeeObstacles(native::GameScene& scene, const GoalRules& goal);
  // A line for the transcript when the goal's conditions change what the player does (a hold of
  // its money begins or ends), once each; "" else.
  std::string TakeNote();
  bool HasNote() const { return !note_.empty(); }

 private:
  std::optional<Move> ShieldMove(Look& look, double now);
  std::optional<Move> PickupMove(Look& look, double now);
  std::optional<Move> SkillMove(Look& look, const GoalRules& goal);
  std::optional<Move> NetMove(Look& look, double now);
  std::optional<Move> FortMove(Look& look, const GoalRules& goal, double now);
  std::optional<Move> ObstacleMove(Look& look, const GoalRules& goal, double now);
  std::optional<Move> SpendMove(Look& look, const GoalRules& goal, double now);
  // The memo of this battle (made anew for another scene).
  StrategyMemo& Memo(native::GameScene& scene);
  bool Recently(int objectId, double now, double seconds) const;

  std::vector<native::Tile> avoid_;
  std::vector<native::Tile> untouchable_;
  bool untouchableRead_ = false;   // untouchable_ holds this spending turn's tiles
  std::map<int, double> touched_;  // object id -> battle time of the last touch on it
  double nextLook_ = 0;
  bool looking_ = false;
  int lastRound_ = -1;
  double lastSpend_ = -100;
  bool spending_ = false;
  int spendMoves_ = 0;
  bool firstSpendDone_ = false;
  bool holding_ = false;
  std::map<int, double> noUpgrade_;  // tower id -> battle time of an upgrade that did not happen
  std::optional<int> lastLife_;
  double lastLeak_ = -1000;
  std::string note_;
  TacticCounts counts_;
  // A level that teaches the first build: the money waits for that lesson.
  bool guided_ = false;
  std::shared_ptr<StrategyMemo> memo_;
};

}  // namespace automation
