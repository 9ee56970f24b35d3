/*
 * Builds the two constant tables of heroes and equipment once, during static initialization, and
 * answers lookups in them. Small builder functions turn each line of literals into a row, deriving
 * its cost list and card image name from the star count and type. The lookups then work by type or
 * by 1-based position, and report a miss as null or an empty optional.
 */
#include "HeroConfig.h"

namespace {

// Level-up costs of the first hero and the first equipment, and of all the others.
std::vector<SkillLevel> Costs(bool first) {
  static const int kFirst[] = {1500, 2500, 3500, 4500, 5500, 6500, 7500, 8500, 10000};
  static const int kOther[] = {1800, 3000, 4200, 5400, 6600, 7800, 9000, 10200, 12000};
  // The empty entry stands for level 1, so the nine costs land on levels 2 to 10 and the top level
  // is 10.
  std::vector<SkillLevel> out{SkillLevel{}};
  // Both arrays must keep the same length: with different lengths the conditional would yield a
  // pointer, which a range-for cannot loop over.
  for (int money : first ? kFirst : kOther) out.push_back({money});
  return out;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::optional<int> IndexIn(const std::vector<HeroRow>& table, const std::string& type) {
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].towerType == type) return static_cast<int>(i + 1);
  return std::nullopt;
}

HeroRow Hero(std::string type, int star, std::optional<int> price, bool byGoods, int isNew,
             std::string info, std::string name, std::string skill) {
  HeroRow r;
  r.towerType = std::move(type);
  r.star = star;
  r.buyDiamond = price;
  r.byGoods = byGoods;
  r.isNew = isNew;
  r.heroInfo = std::move(info);
  r.skillName = std::move(name);
  r.skillInfo = std::move(skill);
  r.skillValue = Costs(star == 1);
  // Reads r.towerType because `type` has been moved from by now; "Bear1" gives "card_bear1.png".
  r.sprName = "card_" + Lower(r.towerType) + ".png";
  return r;
}

HeroRow Equip(std::string type, int star, std::optional<int> price, bool byGoods, int isNew,
              int power, int range, int bullets, std::string extra) {
  HeroRow r;
  r.towerType = std::move(type);
  r.star = star;
  r.buyDiamond = price;
  r.byGoods = byGoods;
  r.isNew = isNew;
  r.powerValue = power;
  r.rangeValue = range;
  r.bulletValue = bullets;
  r.extraSkillInfo = std::move(extra);
  r.skillValue = Costs(star == 1);
  r.sprName = "card_" + Lower(r.towerType) + ".png";
  return r;
}

HeroTable Table(std::vector<HeroRow> rows, double showRat) {
  HeroTable t;
  t.assign(rows.begin(), rows.end());
  t.ShowRat = showRat;
  return t;
}

}  // namespace

std::optional<int> HeroRow::LvlUpMoney(int level) const {
  // The check comes before the subtraction, so level 0 or 11 never indexes the vector. For Bear1,
  // level 2 reads entry 1 and gives 1500, while level 1 reads the empty entry.
  if (level < 1 || level > TopLevel()) return std::nullopt;
  return skillValue[static_cast<size_t>(level - 1)].lvlUpMoney;
}

// Row order sets the positions, not the digit in the type: Bear4 is at 3 and Bear3 at 4.
const HeroTable HeroConfig = Table(
    {
        Hero("Bear1", 1, std::nullopt, false, 0,
             "阿松是森林里力气最大的熊，脾气火爆，却总是第一个挡在大树前面。", "【熊之吼】",
             "一声怒吼发出强烈的声波，震晕所有怪物。"),
        Hero("Bear2", 2, 9800, false, 0, "阿木贪吃又勇敢，只要有蜂蜜吃，身边的炮塔都跟着干劲十足。",
             "【充能炮】", "为所有炮塔充能，让它们的攻击速度翻倍。"),
        Hero("Bear4", 3, 19800, false, 0, "雪球最爱下雪天，走到哪里，哪里就飘起雪花。",
             "【人工降雪】", "召来一场大雪，让所有怪物大大减速。"),
        Hero("Bear3", 4, std::nullopt, true, 0, "小栗跑得比风还快，一转身就能卷起一阵旋风。",
             "【熊卷风】 ", "卷起一阵旋风，把怪物吹回它们来的路上。"),
        Hero("Bear5", 5, 60000, false, 1, "星眠是一只神秘的熊，传说他望一眼星星，时间就会停下来。",
             "【时间静止】 ", "让时间完全静止，连关卡的计时也一起停下。"),
    },
    1.5);

const HeroTable EquipConfig = Table(
    {
        Equip("Equip1", 1, std::nullopt, false, 0, 4, 4, 1, "无附加能力。"),
        Equip("Equip2", 2, 9800, false, 0, 6, 6, 1, "子弹有5%的几率暴击，造成双倍攻击。"),
        Equip("Equip3", 3, 15000, false, 0, 9, 4, 2,
              "子弹有5%的几率点燃怪物，让它持续受到灼烧伤害。"),
        Equip("Equip4", 4, std::nullopt, true, 0, 9, 6, 3,
              "子弹有6%的几率击晕怪物，让它三秒内无法移动。"),
        Equip("Equip5", 5, 60000, false, 1, 8, 8, 4, "子弹有7%的几率把怪物击退一小段路。"),
    },
    100);

// The pointer refers into `table` itself, so it lives only as long as that table does.
const HeroRow* HeroConfig_Find(const std::vector<HeroRow>& table, const std::string& type) {
  for (const HeroRow& row : table)
    if (row.towerType == type) return &row;
  return nullptr;
}

const HeroRow* HeroConfig_Row(const std::vector<HeroRow>& table, int row) {
  if (row < 1 || row > static_cast<int>(table.size())) return nullptr;
  return &table[static_cast<size_t>(row - 1)];
}

std::optional<int> HeroConfig_IndexOf(const std::string& type) { return IndexIn(HeroConfig, type); }

std::optional<int> EquipConfig_IndexOf(const std::string& type) {
  return IndexIn(EquipConfig, type);
}
