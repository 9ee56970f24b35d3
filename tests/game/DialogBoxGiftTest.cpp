// The drop-gift state, the goods cell and the weighted package pick.
#include "DialogBox_Gift.h"
#include "Enum.h"
#include "FrameTest.h"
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

TEST_F(DropGiftTest, ARestartPeriodLeavesRestartCardsOutOfTheDraw) {
  const std::vector<PackageConfigRow> rows = {{30, PackageType::Honey, "", "", ""},
                                              {50, PackageType::RestartCard, "", "", ""},
                                              {20, PackageType::Diamond, "", "", ""}};
  EXPECT_EQ(Pick(31, 100, rows), 1);  // no period: the card row is drawn
  Record::GetInstance().SetAuthorityRestart(1, 0, 30 * 86400);
  ASSERT_NE(Record::GetInstance().GetAuthorityRestart().isBuyRestart, 0);
  EXPECT_EQ(Pick(31, 100, rows), 2);  // drawn from 30 + 20
  EXPECT_EQ(draw->hi, 50);
  EXPECT_EQ(Pick(30, 100, rows), 0);
  // Only card rows: nothing, and one look at the random generator at most.
  const std::vector<PackageConfigRow> cards = {{40, PackageType::RestartCard, "", "", ""},
                                               {60, PackageType::RestartCard, "", "", ""}};
  draw->draws = 0;
  EXPECT_EQ(Pick(10, 100, cards), -1);
  EXPECT_EQ(draw->draws, 0);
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
