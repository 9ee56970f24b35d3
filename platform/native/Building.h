// Buildings: obstacles, cages, bear caves, nets and the fort. A building's type name ("Net",
// "Fort", "Stone1", ...) keys its entry in the building configuration (Data/Building.json); the
// entry's optional "Type" gives the building type (the category: "Cage", "XiongDong", ...),
// which is the type name when absent.
//
// A building placed by the level keeps the map object it came from (its tile object) and that
// object's properties as extra properties, plus the numbers "x" and "y": the bottom-left corner
// of the tiles it covers, in map space.
//
// Name clash: the building configuration root is Building::GetBuildingConfigTree() (the object's
// own entry is GetBuildingConfig(), as on every game object); the home configuration root is
// Building::GetHomeConfig().
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/TmxData.h"
#include "native/GameObject.h"

namespace native {

class Building;
using BuildingPtr = std::shared_ptr<Building>;

class Building : public GameObject {
 public:
  Building(const std::string& typeName, ConfigNodePtr config);

  // A building of that type name, not yet on the map, with no creation callback (buildings the
  // game makes itself). `tileObject` may be null. A type name without configuration gives a log
  // line and nothing.
  static BuildingPtr CreateScript(const std::string& typeName,
                                  std::shared_ptr<const engine::TmxObject> tileObject);
  static ConfigNodePtr GetBuildingConfigTree();
  static ConfigNodePtr GetHomeConfig();

  ConfigNodePtr GetBuildingConfig() const override { return config_; }
  // The category: the entry's "Type", else the type name.
  std::string GetBuildingType() const { return category_.empty() ? GetTypeName() : category_; }
  // GetBuildingType() == "XiongDong" (the bear cave), without a copy.
  bool IsBearCave() const {
    return std::string_view(category_.empty() ? GetTypeName() : category_) == "XiongDong";
  }
  // A number of the configuration entry ("Width", "Height", "Money", "MoneyGet", "MoneyCD");
  // 0 when absent.
  double GetBuildingProperty(const std::string& key) const;
  // Width and height in tiles, at least 1.
  int GetWidthInTiles() const;
  int GetHeightInTiles() const;

  bool HasExtraProperty() const { return hasExtra_; }
  // A number of the extra properties ("x", "y", ...); 0 when absent.
  double GetExtraProperty(const std::string& key) const { return GetExtraPropertyDouble(key); }
  double GetExtraPropertyDouble(const std::string& key) const;
  // A text of the extra properties; "" when absent.
  std::string GetExtraPropertyString(const std::string& key) const;
  void SetExtraProperty(const std::string& key, const std::string& value);
  void SetExtraProperty(const std::string& key, double value);
  const std::map<std::string, std::string>& GetExtraProperties() const { return extra_; }

  std::shared_ptr<const engine::TmxObject> GetTileObject() const { return tileObject_; }

  // The bear cave's income timer (seconds since the last payment).
  float GetIncomeTimer() const { return incomeTimer_; }
  void SetIncomeTimer(float s) { incomeTimer_ = s; }

 private:
  ConfigNodePtr config_;
  std::string category_;  // the entry's "Type"
  std::map<std::string, std::string> extra_;
  bool hasExtra_ = false;
  std::shared_ptr<const engine::TmxObject> tileObject_;
  float incomeTimer_ = 0;
};

}  // namespace native
