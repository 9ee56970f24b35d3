// Placeholder armatures for every model file the configuration trees name (".ExportJson", format
// in res/README.md "Armatures"): each armature shows one picture on a bone "body" (a placeholder
// image beside the file) and has the movements the battle and the screens play, as small moves
// of that bone. Heroes also carry the bones the game looks for: the weapon "hz", the costume
// "hz1".."hz5" and "feidie", where the equipment is hung.
#include <cmath>
#include <map>

#include "levelgen/Internal.h"

namespace levelgen {
namespace {

struct Armature {
  std::string name;
  std::string image;  // file name beside the armature file
  double scale = 1;
  bool hero = false;
  bool effect = false;
  std::vector<std::string> extra;  // movements of its own, besides the common ones
};

// One key of the body bone; numbers kept to three decimals so the text stays plain.
Json Key(double time, const Json& values) {
  Json k = {{"time", time}};
  for (auto it = values.begin(); it != values.end(); ++it)
    k[it.key()] = it.value().is_number_float()
                      ? Json(std::round(it.value().get<double>() * 1000) / 1000)
                      : it.value();
  return k;
}

Json Movement(const std::string& name, double duration, bool loop, Json keys) {
  Json m = {{"name", name}, {"duration", duration}, {"loop", loop}, {"blend", 0}};
  m["bones"] = {{"body", keys}};
  return m;
}

// The common movements: idle, walk, attack, the entrance's moves, a tap, a win, the skill.
Json CommonMovements(double s) {
  Json list = Json::array();
  list.push_back(Movement(
      "I", 1.2, true,
      {Key(0, {{"scale", s}}), Key(0.6, {{"scale", s * 1.04}}), Key(1.2, {{"scale", s}})}));
  list.push_back(
      Movement("M", 0.8, true, {Key(0, {{"y", 0}}), Key(0.4, {{"y", 4}}), Key(0.8, {{"y", 0}})}));
  list.push_back(Movement(
      "A", 0.3, false,
      {Key(0, {{"scale", s}}), Key(0.15, {{"scale", s * 1.15}}), Key(0.3, {{"scale", s}})}));
  list.push_back(Movement(
      "A2", 0.6, true,
      {Key(0, {{"rotation", -8}}), Key(0.3, {{"rotation", 8}}), Key(0.6, {{"rotation", -8}})}));
  list.push_back(Movement(
      "R", 0.6, false,
      {Key(0, {{"rotation", 0}}), Key(0.3, {{"rotation", -10}}), Key(0.6, {{"rotation", 0}})}));
  list.push_back(Movement(
      "L", 0.6, false,
      {Key(0, {{"rotation", 0}}), Key(0.3, {{"rotation", 10}}), Key(0.6, {{"rotation", 0}})}));
  list.push_back(Movement(
      "C", 0.4, false,
      {Key(0, {{"scale", s}}), Key(0.2, {{"scale", s * 0.85}}), Key(0.4, {{"scale", s}})}));
  list.push_back(Movement("win", 0.8, false,
                          {Key(0, {{"y", 0}}), Key(0.4, {{"y", 20}}), Key(0.8, {{"y", 0}})}));
  Json skill = Movement(
      "UseSkill", 0.6, false,
      {Key(0, {{"rotation", 0}}), Key(0.3, {{"rotation", 180}}), Key(0.6, {{"rotation", 360}})});
  skill["events"] = Json::array({{{"time", 0.3}, {"name", "hit"}, {"bone", "body"}}});
  list.push_back(skill);
  list.push_back(Movement("stop", 0.1, false, {Key(0, {{"scale", s}})}));
  list.push_back(Movement(
      "2bq", 0.5, false,
      {Key(0, {{"scale", s}}), Key(0.25, {{"scale", s * 0.9}}), Key(0.5, {{"scale", s}})}));
  list.push_back(Movement(
      "3bq", 0.5, false,
      {Key(0, {{"rotation", 0}}), Key(0.25, {{"rotation", -15}}), Key(0.5, {{"rotation", 0}})}));
  list.push_back(Movement("Drop", 0.5, false, {Key(0, {{"y", 60}}), Key(0.5, {{"y", 0}})}));
  return list;
}

// Movements that one armature of the game plays under a name of its own.
Json ExtraMovement(const std::string& name, double s) {
  if (name == "chu")
    return Movement(
        name, 0.5, false,
        {Key(0, {{"scale", 0}}), Key(0.35, {{"scale", s * 1.2}}), Key(0.5, {{"scale", s}})});
  if (name == "tx_peloskill")
    return Movement(
        name, 0.5, true,
        {Key(0, {{"rotation", 0}}), Key(0.25, {{"rotation", 180}}), Key(0.5, {{"rotation", 360}})});
  return Movement(
      name, 1.0, true,
      {Key(0, {{"scale", s}}), Key(0.5, {{"scale", s * 1.08}}), Key(1.0, {{"scale", s}})});
}

Json ArmatureJson(const Armature& a) {
  Json bones = Json::array();
  bones.push_back(
      {{"name", "body"}, {"image", a.image}, {"scale", std::round(a.scale * 1000) / 1000}});
  if (a.hero) {
    bones.push_back({{"name", "hz"}, {"parent", "body"}, {"x", 18}, {"y", 10}, {"z", 1}});
    for (int i = 1; i <= 5; ++i)
      bones.push_back(
          {{"name", "hz" + std::to_string(i)}, {"parent", "body"}, {"y", 30}, {"z", 2}});
    bones.push_back({{"name", "feidie"}, {"parent", "body"}, {"x", -24}, {"y", 24}, {"z", -1}});
  }
  Json movements = Json::array();
  if (a.effect) {
    movements.push_back(
        Movement("M", 0.6, false,
                 {Key(0, {{"scale", 0.3}}), Key(0.3, {{"scale", 1.2}}), Key(0.6, {{"scale", 1}})}));
  } else {
    movements = CommonMovements(a.scale);
  }
  for (const std::string& m : a.extra) movements.push_back(ExtraMovement(m, a.scale));
  return {{"name", a.name}, {"bones", bones}, {"movements", movements}};
}

struct ModelFile {
  std::vector<Armature> armatures;
  Armature* Find(const std::string& name) {
    for (Armature& a : armatures)
      if (a.name == name) return &a;
    return nullptr;
  }
};

}  // namespace

void GenerateModels(const Json& config, const Json& trees, Generated& out) {
  std::map<std::string, ModelFile> files;
  std::vector<std::string> order;
  auto add = [&](const std::string& file, const std::string& armature, const std::string& image,
                 double scale = 1, bool hero = false, bool effect = false) {
    if (file.empty() || armature.empty()) return;
    const std::string prefix = "res/anim/", suffix = ".ExportJson";
    if (file.rfind(prefix, 0) != 0 || file.size() <= suffix.size() ||
        file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0) {
      out.errors.push_back("model " + file + ": not an armature file under res/anim/");
      return;
    }
    if (!files.count(file)) order.push_back(file);
    ModelFile& f = files[file];
    if (f.Find(armature)) return;
    f.armatures.push_back({armature, image + ".png", scale, hero, effect, {}});
  };
  const Json towers = trees.value("Tower", Json::object());
  for (auto it = towers.begin(); it != towers.end(); ++it) {
    const Json& t = it.value();
    const bool hero = t.value("IsAnimal", 0) == 1;
    add(t.value("Anim", ""), t.value("AnimName", ""), t.value("AnimName", ""), 1, hero);
    int level = 0;
    for (const Json& l : t.value("Levels", Json::array())) {
      ++level;
      const std::string file = l.value("Anim", "");
      // The levels of a tower share its picture, growing a little with each level.
      add(file, l.value("AnimName", ""), Lower(it.key()), hero ? 1 : 0.85 + 0.15 * level, hero);
      if (l.contains("Bullet"))
        add(l["Bullet"].value("Anim", ""), l["Bullet"].value("AnimName", ""), "bullet");
    }
  }
  for (const char* tree : {"Monster", "Home", "Fruit"}) {
    const Json t = trees.value(tree, Json::object());
    for (auto it = t.begin(); it != t.end(); ++it)
      add(it.value().value("Anim", ""), it.value().value("AnimName", ""),
          it.value().value("AnimName", ""));
  }
  const Json buildings = trees.value("Building", Json::object());
  for (auto it = buildings.begin(); it != buildings.end(); ++it)
    add(it.value().value("Icon", ""), it.value().value("AnimName", ""),
        it.value().value("AnimName", ""));
  const Json effects = trees.value("Effect", Json::object());
  for (auto it = effects.begin(); it != effects.end(); ++it)
    add(it.value().value("File", ""), it.value().value("Armature", ""),
        it.value().value("Armature", ""), 1, false, true);
  // Models the game and the levels name themselves, with the movements they play.
  for (const Json& m : config.value("models", Json::array())) {
    if (!m.is_object() || !m.contains("file") || !m.contains("armature")) {
      out.errors.push_back("config: a model is {\"file\", \"armature\", \"movements\"}");
      continue;
    }
    const std::string file = m["file"], armature = m["armature"];
    add(file, armature, armature);
    if (Armature* a = files[file].Find(armature))
      for (const Json& mv : m.value("movements", Json::array()))
        a->extra.push_back(mv.get<std::string>());
  }
  for (const std::string& file : order) {
    Json armatures = Json::array();
    for (const Armature& a : files[file].armatures) armatures.push_back(ArmatureJson(a));
    out.files.push_back({file, DumpJson({{"armatures", armatures}})});
  }
}

}  // namespace levelgen
