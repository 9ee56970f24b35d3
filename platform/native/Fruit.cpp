#include "native/Fruit.h"

#include "engine/Log.h"
#include "native/Callbacks.h"
#include "native/ConfigTrees.h"
#include "native/Model.h"

namespace native {

Fruit::Fruit(const std::string& type, ConfigNodePtr config)
    : GameObject(EGameObjectType::Fruit, type), config_(std::move(config)) {}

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
  if (file.empty()) file = cfg->GetString("Icon");
  fruit->SetModel(MakeObjectModel(file, armature, true));
  if (cfg->GetArrayCount("Collide") >= 2)
    fruit->SetCollideSize(
        {cfg->GetFloatFromArray("Collide", 0), cfg->GetFloatFromArray("Collide", 1)});
  NATIVE_CALLBACK(Fruit_OnCreate, fruit);
  return fruit;
}

}  // namespace native
