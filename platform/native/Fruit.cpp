/*
 * Creates pick-ups from their configuration entries and runs their life clock. Create attaches the
 * model and collision size before it announces the object, so the creation callback sees it
 * complete. StepLife then advances the timer and gives the warning and the time-out, each guarded
 * by its own flag; it leaves removal to the callbacks.
 */
#include "native/Fruit.h"

#include <algorithm>

#include "engine/Log.h"
#include "native/Callbacks.h"
#include "native/ConfigTrees.h"
#include "native/Model.h"

namespace native {

// life_ reads the member config_, which is declared first and so already set; the parameter has
// been moved from by then.
Fruit::Fruit(const std::string& type, ConfigNodePtr config)
    : GameObject(EGameObjectType::Fruit, type),
      config_(std::move(config)),
      life_(config_ ? std::max(0.0f, config_->GetFloat("Life")) : 0.0f) {}

void Fruit::StepLife(float dt) {
  if (life_ <= 0 || timeoutFired_) return;
  lifeTimer_ += dt;
  // Keeps the pick-up alive through the callbacks.
  FruitPtr self = std::static_pointer_cast<Fruit>(shared_from_this());
  // The small tolerance keeps rounding in the summed steps from delaying the callback by a step. A
  // life of 30 warns at 20 s; a life of 8 gives a threshold of -2, so the first step warns.
  if (!time3Fired_ && lifeTimer_ + 1e-4f >= life_ - 10) {
    time3Fired_ = true;
    NATIVE_CALLBACK(Fruit_OnTime3, self);
    // A pick-up removed during the warning must not time out as well.
    if (IsRemoved()) return;
  }
  if (lifeTimer_ + 1e-4f >= life_) {
    timeoutFired_ = true;
    NATIVE_CALLBACK(Fruit_OnTimeout, self);
  }
}

ConfigNodePtr Fruit::GetFruitConfigTree() { return ConfigTrees::GetInstance().GetFruitTree(); }

bool Fruit::IsFruit(const std::string& type) {
  return GetFruitConfigTree()->GetChildByName(type) != nullptr;
}

FruitPtr Fruit::Create(const std::string& type) {
  ConfigNodePtr cfg = GetFruitConfigTree()->GetChildByName(type);
  if (!cfg) {
    engine::Log("Fruit::Create: no pick-up type \"%s\"", type.c_str());
    return nullptr;
  }
  auto fruit = std::make_shared<Fruit>(type, cfg);
  std::string file = cfg->GetString("Anim"), armature = cfg->GetString("AnimName");
  // Without an animation file the icon serves as the model's file.
  if (file.empty()) file = cfg->GetString("Icon");
  fruit->SetModel(MakeObjectModel(file, armature, true));
  if (cfg->GetArrayCount("Collide") >= 2)
    fruit->SetCollideSize(
        {cfg->GetFloatFromArray("Collide", 0), cfg->GetFloatFromArray("Collide", 1)});
  NATIVE_CALLBACK(Fruit_OnCreate, fruit);
  return fruit;
}

}  // namespace native
