/*
 * Builds building objects from their configuration entry and keeps the level's extra properties
 * for them. CreateScript looks the type up, attaches the model and hit points, then copies the
 * tile object's properties. Extra properties are stored as text whichever setter is used, and
 * numbers are parsed again on each read.
 */
#include "native/Building.h"

#include <algorithm>
#include <charconv>

#include "engine/Log.h"
#include "native/ConfigTrees.h"
#include "native/Model.h"

namespace native {

// The category is read from config_, not from the parameter, which has been moved from by then;
// this needs config_ to stay declared before category_.
Building::Building(const std::string& typeName, ConfigNodePtr config)
    : GameObject(EGameObjectType::Building, typeName),
      config_(std::move(config)),
      category_(config_ ? config_->GetString("Type") : "") {
  SetBuildingPart(this);
}

ConfigNodePtr Building::GetBuildingConfigTree() {
  return ConfigTrees::GetInstance().GetBuildingTree();
}

ConfigNodePtr Building::GetHomeConfig() { return ConfigTrees::GetInstance().GetHomeTree(); }

BuildingPtr Building::CreateScript(const std::string& typeName,
                                   std::shared_ptr<const engine::TmxObject> tileObject) {
  ConfigNodePtr cfg = GetBuildingConfigTree()->GetChildByName(typeName);
  if (!cfg) {
    engine::Log("Building::CreateScript: no building type \"%s\"", typeName.c_str());
    return nullptr;
  }
  auto b = std::make_shared<Building>(typeName, cfg);
  ModelPtr model = MakeObjectModel(cfg->GetString("Icon"), cfg->GetString("AnimName"), true);
  const std::string act = cfg->GetString("ActName");
  if (!act.empty()) model->RunAnim(act, -1, -1);
  b->SetModel(model);
  b->SetHP(cfg->GetDouble("HP"));
  b->SetMaxHP(cfg->GetDouble("HP"));
  if (tileObject) {
    // Set even when the tile object has no properties, so HasExtraProperty also holds for a
    // building with an empty map.
    b->hasExtra_ = true;
    for (const auto& [key, value] : tileObject->properties) b->extra_[key] = value;
    b->tileObject_ = std::move(tileObject);
  }
  return b;
}

double Building::GetBuildingProperty(const std::string& key) const {
  return config_ ? config_->GetDouble(key) : 0;
}

int Building::GetWidthInTiles() const {
  // A missing width reads as 0 and becomes 1; 100 becomes 64.
  return std::clamp(config_ ? config_->GetInt("Width") : 0, 1, 64);
}

int Building::GetHeightInTiles() const {
  return std::clamp(config_ ? config_->GetInt("Height") : 0, 1, 64);
}

double Building::GetExtraPropertyDouble(const std::string& key) const {
  auto it = extra_.find(key);
  if (it == extra_.end()) return 0;
  // The stored text is wrapped as a JSON string so that JsonToDouble does the conversion.
  ConfigNode::Json text = it->second;
  return JsonToDouble(&text);
}

std::string Building::GetExtraPropertyString(const std::string& key) const {
  auto it = extra_.find(key);
  return it == extra_.end() ? "" : it->second;
}

void Building::SetExtraProperty(const std::string& key, const std::string& value) {
  hasExtra_ = true;
  extra_[key] = value;
}

void Building::SetExtraProperty(const std::string& key, double value) {
  char buf[64];
  // to_chars writes the shortest text that reads back as the same double, whatever the locale:
  // 96.0 becomes "96". It adds no terminating zero, so the string is built up to `p`.
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
  SetExtraProperty(key, ec == std::errc() ? std::string(buf, p) : std::string("0"));
}

}  // namespace native
