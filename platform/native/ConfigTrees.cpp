/*
 * Keeps the configuration trees in slots numbered by the Tree enum and hands them out by slot. The
 * first getter call triggers a load pass if none has run. A slot that failed stays null and is
 * answered with a shared empty object, so callers can chain lookups without a null check.
 */
#include "native/ConfigTrees.h"

#include "engine/Log.h"

namespace native {

namespace {

// Must follow the order of the Tree enum, which indexes this array and trees_ alike: kBuilding is
// 2, so its file stands third.
const char* const kFiles[] = {"Data/Tower.json", "Data/Monster.json", "Data/Building.json",
                              "Data/Home.json",  "Data/Fruit.json",   "Data/Effect.json"};

}  // namespace

ConfigTrees& ConfigTrees::GetInstance() {
  // Never destroyed: nodes may still read the trees during static destruction.
  static ConfigTrees* instance = new ConfigTrees();
  return *instance;
}

bool ConfigTrees::Load() {
  bool ok = true;
  tried_ = true;
  for (int t = 0; t < kCount; ++t) {
    // A filled slot is kept, so calling Load again retries just the failed ones.
    if (trees_[t]) continue;
    ConfigNodePtr node = ConfigNode::Load(kFiles[t]);
    if (node && !node->IsObject()) {
      engine::Log("ConfigTrees: %s is not an object", kFiles[t]);
      node = nullptr;
    }
    if (!node) {
      ok = false;
      continue;
    }
    trees_[t] = std::move(node);
  }
  loaded_ = ok;
  return ok;
}

void ConfigTrees::Reset() {
  for (auto& t : trees_) t.reset();
  loaded_ = false;
  tried_ = false;
}

ConfigNodePtr ConfigTrees::Get(Tree t) {
  // Tests tried_, not loaded_: one broken file keeps loaded_ false, and each getter would then
  // read and log that file again.
  if (!tried_) Load();
  if (!trees_[t]) {
    static const ConfigNodePtr kEmpty = ConfigNode::Empty();
    return kEmpty;
  }
  return trees_[t];
}

ConfigNodePtr ConfigTrees::GetTowerTree() { return Get(kTower); }
ConfigNodePtr ConfigTrees::GetMonsterTree() { return Get(kMonster); }
ConfigNodePtr ConfigTrees::GetBuildingTree() { return Get(kBuilding); }
ConfigNodePtr ConfigTrees::GetHomeTree() { return Get(kHome); }
ConfigNodePtr ConfigTrees::GetFruitTree() { return Get(kFruit); }
ConfigNodePtr ConfigTrees::GetEffectTree() { return Get(kEffect); }

}  // namespace native
