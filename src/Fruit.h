// The script side of the battle's pick-ups (fruits) and the hero and equipment try-outs.
#pragma once

#include <optional>
#include <string>

// The running try-out: the type in use before it, the tried type, waves left and free hero-skill
// uses left. Nothing when none runs; cleared at every battle set-up, never saved.
struct TryOutInfo {
  std::string prevType;
  std::string tryType;
  int waves = 0;
  int freeUses = 0;
};
extern std::optional<TryOutInfo> g_TryOutInfo;

// The hero item in flight: the id of the hero it flies to (0: none) and its type.
struct FlyingFruit {
  int Animal = 0;
  std::string Type;
};
extern FlyingFruit g_FlyingFruit;

void Fruit_OnLoad();
