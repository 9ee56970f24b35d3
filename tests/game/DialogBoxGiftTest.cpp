// The drop-gift state, the goods cell and the weighted package pick.
#include "DialogBox_Gift.h"
#include "Enum.h"
#include "FrameTest.h"
#include "engine/Label.h"
#include "engine/LabelBMFont.h"

namespace {

using pwtest::FrameTest;

// Answers every Int draw with `value` (clamped into the asked range) and keeps the range.
class FixedDraw : public engine::Random {
 public:
  int value = 1;
  int lo = 0, hi = 0, draws = 0;
  int Int(int l, int h) override {
    lo = l;
    hi = h;
    ++draws;
    return std::clamp(value, l, h);
  }
};

class DropGiftTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    draw = std::make_shared<FixedDraw>();
    engine::SetRandom(draw);
    ASSERT_TRUE(Load("DialogBox_Gift"));
  }
  int Pick(int r, int total, const std::vector<PackageConfigRow>& rows = PackageConfig()) {
    draw->value = r;
    const PackageConfigRow* row = DialogBox_Gift_RandomReturnsPackageTypeTable(total, rows);
    return row ? static_cast<int>(row - rows.data()) : -1;
  }
  std::shared_ptr<FixedDraw> draw;
};

TEST_F(DropGiftTest, PickBoundaries) {
  const struct {
    int r, total, row;
  } cases[] = {{1, 130, 0},   {30, 130, 0},  {31, 130, 1},  {80, 130, 1},  {81, 130, 2},
               {110, 130, 2}, {111, 130, 3}, {130, 130, 3}, {131, 150, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.r);
    EXPECT_EQ(Pick(c.r, c.total), c.row);
    EXPECT_EQ(draw->lo, 1);
    EXPECT_EQ(draw->hi, c.total);
  }
  EXPECT_TRUE(app.LogContains("drew 131 of 150"));
  EXPECT_EQ(Pick(1, 0), -1);  // nothing to draw from
}

// A row of a kind and weight only.
PackageConfigRow Weighted(int chance, int kind) {
  PackageConfigRow row;
  row.chance = chance;
  row.packageType = kind;
  return row;
}

TEST_F(DropGiftTest, ARestartPeriodPassesADrawnCardRowToTheNextRowThatIsNone) {
  const std::vector<PackageConfigRow> rows = {Weighted(30, PackageType::Honey),
                                              Weighted(50, PackageType::RestartCard),
                                              Weighted(20, PackageType::Diamond)};
  EXPECT_EQ(Pick(31, 100, rows), 1);  // no period: the card row is drawn
  Record::GetInstance().SetAuthorityRestart(1, 0, 30 * 86400);
  ASSERT_NE(Record::GetInstance().GetAuthorityRestart().isBuyRestart, 0);
  // The draw still runs over the whole total; a drawn card row passes on to the next row.
  EXPECT_EQ(Pick(31, 100, rows), 2);
  EXPECT_EQ(draw->hi, 100);
  EXPECT_EQ(Pick(80, 100, rows), 2);
  EXPECT_EQ(Pick(30, 100, rows), 0);
  EXPECT_EQ(Pick(81, 100, rows), 2);
  // A card row with no other row after it gives nothing.
  const std::vector<PackageConfigRow> last = {Weighted(40, PackageType::Honey),
                                              Weighted(60, PackageType::RestartCard),
                                              Weighted(10, PackageType::RestartCard)};
  EXPECT_EQ(Pick(50, 110, last), -1);
  EXPECT_EQ(Pick(40, 110, last), 0);
  // The offer's own table holds no card row, so the period changes nothing there.
  EXPECT_EQ(Pick(31, 130), 1);
}

// The packages: single items, several-item packages and malformed lists.
class PackageGrantTest : public DropGiftTest {
 protected:
  void SetUp() override {
    DropGiftTest::SetUp();
    app.Boot();
  }
  static int64_t Held(int kind) {
    return std::max<int64_t>(Record::GetInstance().GetData(kind), 0);
  }
  struct Held3 {
    int64_t cookies, cards, honey;
    bool operator==(const Held3&) const = default;
  };
  static Held3 All() {
    return {Held(ESaveNumType::Diamond), Held(ESaveNumType::RestartNumber),
            Held(ESaveNumType::Honey)};
  }
  static Held3 Gained(const Held3& before) {
    Held3 now = All();
    return {now.cookies - before.cookies, now.cards - before.cards, now.honey - before.honey};
  }
  static engine::NodePtr Overlay() { return app_scene()->GetChildByTag(ESceneTag::AddItem); }
  static engine::ScenePtr app_scene() { return engine::Director::GetInstance().GetRunningScene(); }
  static std::string Caption() {
    engine::NodePtr overlay = Overlay();
    engine::NodePtr rich = overlay ? overlay->GetChildByName(kItemActionCaption) : nullptr;
    std::string out;
    if (rich)
      for (const auto& c : rich->GetChildren())
        if (auto l = std::dynamic_pointer_cast<engine::Label>(c)) out += l->GetString();
    return out;
  }
};

TEST_F(PackageGrantTest, SingleItemsShowTheirOverlayOnlyWithARow) {
  struct Case {
    int kind;
    Held3 gained;
    const char* caption;
  };
  const PackageConfigRow& row = FreePackageConfig();
  for (const Case& c : {Case{PackageType::Diamond, {7, 0, 0}, "小熊饼干+7"},
                        Case{PackageType::RestartCard, {0, 7, 0}, "重玩卡+7"},
                        Case{PackageType::Honey, {0, 0, 7}, "蜂蜜+7"}}) {
    app_scene()->RemoveChildByTag(ESceneTag::AddItem);
    const Held3 before = All();
    addPackageData(c.kind, 7, &row);
    EXPECT_EQ(Gained(before), c.gained) << c.kind;
    EXPECT_EQ(Caption(), c.caption) << c.kind;
    // Without a row the amount goes into the running totals, and no overlay shows.
    app_scene()->RemoveChildByTag(ESceneTag::AddItem);
    addPackageData(c.kind, 7, nullptr);
    EXPECT_FALSE(Overlay()) << c.kind;
  }
  EXPECT_EQ(g_showGiftTips[0].total, 7);
  EXPECT_EQ(g_showGiftTips[1].total, 7);
  EXPECT_EQ(g_showGiftTips[2].total, 7);

  // Nothing for an absent or non-positive amount, HoneySpecial or an unknown kind.
  const Held3 before = All();
  addPackageData(PackageType::Diamond, std::nullopt, &row);
  addPackageData(PackageType::Honey, 0, &row);
  addPackageData(PackageType::HoneySpecial, 5, &row);
  addPackageData(9, 5, &row);
  EXPECT_EQ(Gained(before), (Held3{0, 0, 0}));
  EXPECT_FALSE(Overlay());
}

TEST_F(PackageGrantTest, MalformedListsGrantOnlyTheAlignedWholeAmounts) {
  struct Case {
    const char* kinds;
    const char* numbers;
    Held3 gained;
    const char* caption;
  };
  const std::vector<Case> cases = {
      {"1,3,2", "11000,6,12", {11000, 12, 6}, "小熊饼干+11000重玩卡+12蜂蜜+6"},
      {"1,x,3", "10,20,30", {10, 0, 30}, "小熊饼干+10蜂蜜+30"},  // a kind that is no number
      {"1,,3", "5,6,7", {5, 0, 7}, "小熊饼干+5蜂蜜+7"},          // an empty kind keeps its place
      {"1,3", "10", {10, 0, 0}, "小熊饼干+10"},                  // lengths differ
      {"7,1,5,4", "5,6,7,8", {6, 0, 0}, "小熊饼干+6"},           // kinds that are no item
      {"1,1,1", "0,-5,2.5", {0, 0, 0}, ""},                      // amounts that are no gift
      {"", "", {0, 0, 0}, ""},
  };
  for (const Case& c : cases) {
    app_scene()->RemoveChildByTag(ESceneTag::AddItem);
    PackageConfigRow row = Weighted(1, PackageType::PackBig);
    row.TypeSequence = c.kinds;
    row.number = c.numbers;
    const Held3 before = All();
    addPackageData(PackageType::PackBig, 99, &row);  // the count is not read
    EXPECT_EQ(Gained(before), c.gained) << c.kinds << " / " << c.numbers;
    EXPECT_EQ(Caption(), c.caption) << c.kinds << " / " << c.numbers;
    EXPECT_EQ(static_cast<bool>(Overlay()), *c.caption != 0) << c.kinds;
  }
  EXPECT_TRUE(app.LogContains("left out"));
}

TEST_F(DropGiftTest, StateAndGoodsCell) {
  EXPECT_FALSE(GiftTwiceOpen());
  const struct {
    int time;
    std::optional<std::string> name;
    bool twice;
  } cases[] = {
      {1, "Gift2", true}, {0, "Gift2", false}, {1, "Gift", false}, {1, std::nullopt, false}};
  for (const auto& c : cases) {
    Gift_Time = c.time;
    giftName = c.name;
    EXPECT_EQ(GiftTwiceOpen(), c.twice);
  }
  Load("DialogBox_Gift");  // loaded once: nothing changes
  EXPECT_EQ(Gift_Time, 1);
  DialogBox_Gift_OnLoad();
  EXPECT_EQ(Gift_Time, 0);
  EXPECT_FALSE(giftName);

  auto cell = engine::Node::Create();
  createQueueUI(cell, "ui/UiKit/popup1_pfengmi.png", 12);
  ASSERT_EQ(cell->GetChildrenCount(), 3u);
  EXPECT_EQ(cell->GetChildren()[1]->GetPosition(), engine::Vec2(0, 10));
  EXPECT_FLOAT_EQ(cell->GetChildren()[1]->GetScale(), 0.8f);
  auto number = std::dynamic_pointer_cast<engine::LabelBMFont>(cell->GetChildren()[2]);
  ASSERT_TRUE(number);
  EXPECT_EQ(number->GetString(), "X12");
  EXPECT_EQ(number->GetPosition(), engine::Vec2(0, -40));
}

}  // namespace
