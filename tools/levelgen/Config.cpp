// The configuration trees from the config description: every entry gets the keys the battle
// layer and the game read, derived from its type name where the description leaves them out.
#include <cctype>
#include <cmath>
#include <iterator>

#include "levelgen/Internal.h"
#include "levelgen/LevelGen.h"

namespace levelgen {
namespace {

// A number of the form base + (level - 1) * step, kept whole when both are whole.
Json Grow(const Json& pair, int level, const std::string& where, std::vector<std::string>& errors) {
  // A missing growth arrives here as null and is reported like a malformed one. The 0 returned
  // lets the run go on and collect further errors.
  if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number() || !pair[1].is_number()) {
    errors.push_back(where + ": a growth must be [base, step]");
    return 0;
  }
  // Staying in integers makes [10, 2] at level 3 come out as 14 and not 14.0 in the file.
  if (pair[0].is_number_integer() && pair[1].is_number_integer())
    return pair[0].get<int64_t>() + (level - 1) * pair[1].get<int64_t>();
  const double v = pair[0].get<double>() + (level - 1) * pair[1].get<double>();
  // Two decimals hide binary noise: [1.5, 0.1] at level 4 is written as 1.8.
  return std::round(v * 100) / 100;
}

// The aura's change of the attack interval for an attack-speed factor m: 1 / m - 1, rounded down
// at the sixth decimal so that the speed gain 1 / (1 + v) - 1 is never shown below m - 1.
Json AuraChange(const Json& factor, const std::string& where, std::vector<std::string>& errors) {
  const double m = factor.is_number() ? factor.get<double>() : 0;
  // Catches zero, negative and non-numeric factors (read as 0) before the division.
  if (!(m > 0)) {
    errors.push_back(where + ": an aura factor must be above 0");
    return 0;
  }
  // Factor 1.1 gives -0.0909090..., floored to -0.09091, and the gain shown is 1 / 0.90909 - 1,
  // just above 0.1. Rounding to -0.090909 would show slightly less than 0.1.
  return std::floor((1 / m - 1) * 1e6) / 1e6;
}

// Copies every member of `from` over `to` (later keys win, new keys are appended).
void Overlay(Json& to, const Json& from) {
  // Anything but an object, such as null, adds nothing. The copy is shallow: a nested object
  // replaces the old one whole and is not merged with it.
  if (!from.is_object()) return;
  for (auto it = from.begin(); it != from.end(); ++it) to[it.key()] = it.value();
}

std::string ModelFile(const std::string& base) {
  return "res/anim/" + base + "/" + base + ".ExportJson";
}

// Builds each tower in layers: derived names and defaults first, then the expanded levels, then
// the description's remaining keys. Since those come last, they can replace a derived value such
// as Icon or Sound.
Json Towers(const Json& towers, std::vector<std::string>& errors) {
  Json out = Json::object();
  for (auto it = towers.begin(); it != towers.end(); ++it) {
    const std::string type = it.key(), low = Lower(type);
    const Json& d = it.value();
    Json t = Json::object();
    t["Name"] = d.value("Name", type);
    t["Descp"] = d.value("Descp", "");
    t["Descp1"] = d.value("Descp1", d.value("Descp", ""));
    t["Descp2"] = d.value("Descp2", "");
    t["Descp3"] = d.value("Descp3", "");
    t["Icon"] = "tower_" + low;
    t["Sound"] = type == "Random" ? "" : low + "_voice.wav";
    t["ShiPing"] = {{"Icon", "shiping_" + low + ".png"}};
    if (d.contains("MoneyRound")) t["MoneyRound"] = d["MoneyRound"];
    const Json levels = d.value("Levels", Json::array());
    if (!levels.is_array() || levels.empty()) errors.push_back("tower " + type + ": no Levels");
    Json outLevels = Json::array();
    // Counts from 1 for the animation names: a tower "Abc" with three levels uses abc1, abc2 and
    // abc3, one with a single level just abc.
    int level = 0;
    for (const Json& l : levels) {
      ++level;
      Json e = Json::object();
      e["Money"] = l.value("Money", 0);
      // Optional keys are copied only when present, so a missing value stays missing in the output
      // and does not turn into 0.
      for (const char* key : {"Power", "MaxMoney"})
        if (l.contains(key)) e[key] = l[key];
      e["Scale"] = "1,1";
      e["BgScale"] = "1,1";
      for (const char* key : {"Range", "Damage", "AttackCD"})
        if (l.contains(key)) e[key] = l[key];
      e["Anim"] = ModelFile(low);
      e["AnimName"] = levels.size() > 1 ? low + std::to_string(level) : low;
      if (d.contains("Bullet")) {
        // The tower's Bullet holds the shared values and the level's Bullet overrides them. Sound,
        // Anim and AnimName are set after both and therefore always follow the type name. A
        // level's Bullet counts only if the tower has one.
        Json b = Json::object();
        Overlay(b, d["Bullet"]);
        if (l.contains("Bullet")) Overlay(b, l["Bullet"]);
        b["Sound"] = low + ".wav";
        if (b.value("Speed", 0) > 0) b["HitSound"] = low + "_hit.wav";
        b["Anim"] = "res/anim/bullet/bullet.ExportJson";
        b["AnimName"] = low;
        e["Bullet"] = b;
      }
      // What is left after removing the keys handled above goes over the level, so the description
      // can still change Scale or AnimName. Bullet has to be removed, or the raw one would replace
      // the merged one.
      Json extra = l;
      for (const char* key :
           {"Money", "Power", "MaxMoney", "Range", "Damage", "AttackCD", "Bullet"})
        extra.erase(key);
      Overlay(e, extra);
      outLevels.push_back(e);
    }
    t["Levels"] = outLevels;
    // Same step for the whole tower. Without erasing Levels, the raw list would overwrite the
    // expanded outLevels.
    Json extra = d;
    for (const char* key :
         {"Name", "Descp", "Descp1", "Descp2", "Descp3", "MoneyRound", "Levels", "Bullet"})
      extra.erase(key);
    Overlay(t, extra);
    // A key the description sets to null is left out (a tower without a collectible piece).
    for (auto it = t.begin(); it != t.end();)
      it = it.value().is_null() ? t.erase(it) : std::next(it);
    out[type] = t;
  }
  return out;
}

// Adds the heroes to the tower tree passed in, replacing an entry of the same name. Unlike in
// Towers, keys of the description that are not read here are dropped, except inside Skill and the
// attack's Bullet, which are copied whole.
void Heroes(Json& out, const Json& heroes, std::vector<std::string>& errors) {
  constexpr int kSkillLevels = 10;
  for (auto it = heroes.begin(); it != heroes.end(); ++it) {
    const std::string type = it.key(), low = Lower(type);
    // Only the last character is taken, so "Bear1" gives "hz1" below. The type name must not be
    // empty.
    const std::string digit = type.substr(type.size() - 1);
    const Json& d = it.value();
    const Json grow = d.value("Grow", Json::object());
    const std::string where = "hero " + type;
    Json h = Json::object();
    h["IsAnimal"] = 1;
    h["Name"] = d.value("Name", type);
    h["Descp"] = d.value("Descp", "");
    h["Icon"] = "hero_" + low;
    h["Sound"] = low + "_voice.wav";
    h["SkillIcon"] = "res/ui/Icon/skill_" + low + ".png";
    h["SkillSound"] = low + "_skill.wav";
    h["PreSound"] = low + "_pre.wav";
    h["SkillAnim"] = "UseSkill";
    h["MoveCost"] = d.value("MoveCost", 20);
    h["FruitCost"] = d.value("FruitCost", 10);
    h["Anim"] = ModelFile(low);
    h["AnimName"] = low;
    h["FuShi"] = Json::array({"hz" + digit});
    Json buff = Json::array(), skills = Json::array();
    // AnimalBuff and Skills grow side by side, so index lv - 1 means the same level in both.
    for (int lv = 1; lv <= kSkillLevels; ++lv) {
      // The speed factor grows first and is then turned into an interval change: [1.1, 0.05] at
      // level 3 gives 1.2 and so -0.166667. Without AuraSpeed both helpers complain, giving two
      // errors per level.
      buff.push_back({{"Value", AuraChange(Grow(grow.value("AuraSpeed", Json()), lv, where, errors),
                                           where, errors)}});
      Json s = Json::object();
      s["Time"] = Grow(grow.value("Time", Json()), lv, where, errors);
      s["AttackCD"] = 0;
      s["CD"] = Grow(grow.value("CD", Json()), lv, where, errors);
      s["AOERange"] = Grow(grow.value("AOERange", Json()), lv, where, errors);
      s["ExplodeTarget"] = 1;
      s["Particle"] = "";
      s["ParticlePosX"] = 0;
      s["ParticlePosY"] = 0;
      s["MaskColor"] = 0;
      s["Damage"] = Grow(grow.value("Damage", Json()), lv, where, errors);
      s["Bullet"] = {{"Time1", 0}};
      // Laid over last, so Skill can replace any value above, a grown one included, with the same
      // value at all ten levels.
      Overlay(s, d.value("Skill", Json::object()));
      skills.push_back(s);
    }
    h["AnimalBuff"] = buff;
    Json range = Json::array();
    // The eight neighbouring cells as offsets; dx || dy leaves out the hero's own cell.
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (dx || dy) range.push_back({{"x", dx}, {"y", dy}});
    h["AnimalBuffRange"] = range;
    // A hero has one entry in Levels, holding its ordinary attack. What grows is in Skills and
    // AnimalBuff.
    Json level = {{"Money", 0}};
    const Json attack = d.value("Attack", Json::object());
    for (const char* key : {"Range", "Damage", "AttackCD"}) level[key] = attack.value(key, 0);
    level["Anim"] = ModelFile(low);
    level["AnimName"] = low;
    Json bullet = attack.value("Bullet", Json::object());
    bullet["Sound"] = low + "_attack.wav";
    bullet["HitSound"] = low + "_hit.wav";
    bullet["Anim"] = "res/anim/bullet/bullet.ExportJson";
    bullet["AnimName"] = low;
    level["Bullet"] = bullet;
    h["Levels"] = Json::array({level});
    h["Skills"] = skills;
    out[type] = h;
  }
}

// Adds to the same tree as Towers and Heroes. Power and Life each grow over ten levels, so [5, 5]
// ends at 50.
void Equipment(Json& out, const Json& equipment, std::vector<std::string>& errors) {
  constexpr int kLevels = 10;
  for (auto it = equipment.begin(); it != equipment.end(); ++it) {
    const std::string type = it.key(), low = Lower(type);
    const Json& d = it.value();
    Json e = Json::object();
    e["IsEquip"] = 1;
    e["Name"] = d.value("Name", type);
    e["DesInfo"] = d.value("DesInfo", "");
    e["Icon"] = "equip_" + type.substr(type.size() - 1);
    e["Anim"] = ModelFile(low);
    e["AnimName"] = low;
    Json levels = Json::array();
    for (int lv = 1; lv <= kLevels; ++lv) {
      Json l = {{"Power", Grow(d.value("Power", Json()), lv, "equipment " + type, errors)},
                {"Buff", {{"Life", Grow(d.value("Life", Json()), lv, type, errors)}}}};
      // The equipment whose hits knock monsters back.
      if (d.value("AttackBack", 0) == 1) l["AttackBack"] = 1;
      levels.push_back(l);
    }
    e["Levels"] = levels;
    out[type] = e;
  }
}

// Takes no error list: a missing member quietly gets its default, and members not named here are
// dropped. A member of the wrong kind does not fall back, since value() throws then.
Json Monsters(const Json& monsters) {
  Json out = Json::object();
  for (auto it = monsters.begin(); it != monsters.end(); ++it) {
    const std::string type = it.key(), low = Lower(type);
    const Json& d = it.value();
    Json m = Json::object();
    m["Name"] = d.value("Name", type);
    m["HP"] = d.value("HP", 0);
    m["Speed"] = d.value("Speed", 0);
    m["Damage"] = d.value("Damage", 1);
    m["Money"] = d.value("Money", 0);
    m["HPBarY"] = d.value("HPBarY", 10);
    m["HPBar"] = d.value("HPBar", "");
    m["Scale"] = d.value("Scale", 1.0);
    m["BossEffectOffsetY"] = d.value("BossEffectOffsetY", 20);
    m["BackOffsetY"] = d.value("BackOffsetY", 20);
    m["Anim"] = ModelFile(low);
    m["AnimName"] = low;
    m["Collide"] = d.value("Collide", Json::array({50, 50}));
    m["NewSound"] = d.value("NewSound", "");
    out[type] = m;
  }
  return out;
}

Json Buildings(const Json& buildings) {
  Json out = Json::object();
  for (auto it = buildings.begin(); it != buildings.end(); ++it) {
    const std::string type = it.key(), low = Lower(type);
    const Json& d = it.value();
    Json b = Json::object();
    b["Type"] = d.value("Type", type);
    b["Width"] = d.value("Width", 1);
    b["Height"] = d.value("Height", 1);
    b["HP"] = d.value("HP", 0);
    b["Money"] = d.value("Money", 0);
    b["MoneyGet"] = d.value("MoneyGet", 0);
    b["MoneyCD"] = d.value("MoneyCD", 0);
    // Needs Height to be set already: without an HPBarY of its own, a building of height 2 gets
    // 80.
    b["HPBarY"] = d.value("HPBarY", 40 * b["Height"].get<int>());
    b["Name"] = d.value("Name", type);
    b["Descp1"] = d.value("Descp1", "");
    b["Descp2"] = d.value("Descp2", "");
    // The model path goes under Icon here, where the other trees use Anim.
    b["Icon"] = ModelFile(low);
    b["AnimName"] = low;
    b["ActName"] = d.value("ActName", "I");
    b["Scale"] = d.value("Scale", 1);
    b["TaskIcon"] = "task_" + low;
    out[type] = b;
  }
  return out;
}

Json Homes(const Json& homes) {
  Json out = Json::object();
  for (auto it = homes.begin(); it != homes.end(); ++it) {
    const std::string name = it.key(), low = Lower(name);
    Json h = Json::object();
    h["BitedSnd"] = it.value().value("BitedSnd", low + "_bited.wav");
    h["ClickedSnd"] = it.value().value("ClickedSnd", low + "_clicked.wav");
    h["ClickedAnim"] = it.value().value("ClickedAnim", "C");
    h["Anim"] = ModelFile(low);
    h["AnimName"] = low;
    out[name] = h;
  }
  return out;
}

Json Fruits(const Json& fruits) {
  Json out = Json::object();
  for (auto it = fruits.begin(); it != fruits.end(); ++it) {
    const std::string type = it.key(), low = Lower(type);
    const Json& d = it.value();
    Json f = Json::object();
    f["Name"] = d.value("Name", type);
    f["ShowText"] = d.value("ShowText", "");
    f["TowerType"] = d.value("TowerType", "");
    f["TryOutRound"] = d.value("TryOutRound", 0);
    f["TaskIcon"] = "task_" + low;
    f["Life"] = d.value("Life", 20);
    // All fruits share the one model file "fruit"; AnimName picks the animation inside it.
    f["Anim"] = ModelFile("fruit");
    f["AnimName"] = low;
    f["Collide"] = d.value("Collide", Json::array({40, 40}));
    out[type] = f;
  }
  return out;
}

Json Effects(const Json& effects, std::vector<std::string>& errors) {
  Json out = Json::object();
  auto add = [&](const std::string& name, bool loop, const Json& duration) {
    // Catches a name that is in both lists or repeated in the looping one. The later entry
    // replaces the earlier.
    if (out.contains(name)) errors.push_back("effect " + name + " is listed twice");
    out[name] = {{"File", ModelFile("effect")},
                 {"Armature", name},
                 {"Movement", "M"},
                 {"Loop", loop},
                 {"Duration", duration}};
  };
  const Json oneShot = effects.value("oneShot", Json::object());
  // A one-shot effect maps its name to its duration, while looping effects are a plain list of
  // names and get duration 0. List entries that are not strings are skipped without an error.
  for (auto it = oneShot.begin(); it != oneShot.end(); ++it) add(it.key(), false, it.value());
  for (const Json& name : effects.value("looping", Json::array()))
    if (name.is_string()) add(name.get<std::string>(), true, 0);
  return out;
}

}  // namespace

std::string Lower(const std::string& s) {
  std::string out = s;
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes of UTF-8 text can be where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

Generated GenerateConfig(const Json& config) {
  Generated g;
  if (!config.is_object()) {
    g.errors.push_back("config: the description is not a JSON object");
    return g;
  }
  // Towers, heroes and equipment share one tree, so Tower.json can be dumped only after all three
  // steps. On equal type names the later step wins.
  Json towers = Towers(config.value("towers", Json::object()), g.errors);
  Heroes(towers, config.value("heroes", Json::object()), g.errors);
  Equipment(towers, config.value("equipment", Json::object()), g.errors);
  // Files are added even when errors were found; ok() tells the caller whether they may be used.
  g.files.push_back({"res/Data/Tower.json", DumpJson(towers)});
  g.files.push_back(
      {"res/Data/Monster.json", DumpJson(Monsters(config.value("monsters", Json::object())))});
  g.files.push_back(
      {"res/Data/Building.json", DumpJson(Buildings(config.value("buildings", Json::object())))});
  g.files.push_back({"res/Data/Home.json", DumpJson(Homes(config.value("homes", Json::object())))});
  g.files.push_back(
      {"res/Data/Fruit.json", DumpJson(Fruits(config.value("fruits", Json::object())))});
  g.files.push_back({"res/Data/Effect.json",
                     DumpJson(Effects(config.value("effects", Json::object()), g.errors))});
  return g;
}

}  // namespace levelgen
