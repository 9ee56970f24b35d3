// The tower book popup on the game's own tower configuration and the save record's seen marks.
#include <string>
#include <vector>

#include "CampaignTest.h"
#include "GsMgr.h"
#include "GsMgrIntro.h"
#include "Record.h"
#include "Ui/GridLayOut.h"
#include "Ui/ShowTower.h"
#include "engine/FileUtils.h"
#include "native/ConfigTrees.h"
#include "support/UiDriver.h"
#include "ui/ScrollView.h"

namespace {

using pwtest::CampaignTest;

// Opens the tower book popup in a booted app and checks the nodes it built. Open returns the
// popup, Pages goes from it through the scroll view and its grid to the pages, and Words and
// Colour read the rich text of a page's named label. What a page shows depends on the tower
// configuration found through the search paths and on the seen marks in Record, so both are
// prepared before Open is called; a book already open does not change.
class TowerBookTest : public CampaignTest {
 protected:
  void SetUp() override {
    CampaignTest::SetUp();
    app.Boot();
  }
  // Puts the book's own tower fixture ahead of the game's resources.
  static void UseFixtureTowers() {
    auto& files = engine::FileUtils::GetInstance();
    // A copy, so clearing the list below does not lose the game's paths. They go back behind the
    // fixture's folder: a file found there wins, and the others still come from the game.
    std::vector<std::string> paths = files.GetSearchPaths();
    files.ClearSearchPaths();
    files.AddSearchPath(PW_TEST_DATA "/game/towerbook");
    for (const std::string& p : paths) files.AddSearchPath(p);
    // SetUp has already booted the app, so the reset waits until the new paths are in place and
    // the next read finds the fixture.
    native::ConfigTrees::GetInstance().Reset();
  }
  static std::shared_ptr<ui::ScrollView> View(const engine::NodePtr& book) {
    return std::dynamic_pointer_cast<ui::ScrollView>(ui::FindByPath(book, "Center/ScrollView"));
  }
  // The pages of the open book in page order.
  static std::vector<engine::NodePtr> Pages(const engine::NodePtr& book) {
    std::vector<engine::NodePtr> out;
    auto view = book ? View(book) : nullptr;
    auto grid =
        view ? std::dynamic_pointer_cast<GridLayOut>(view->GetChildByName("Grid")) : nullptr;
    if (!grid) return out;
    // Tags run from 0 to m_CurIndex - 1. A tag with no child is left out instead of stored as
    // null, so position and tag agree only while no tag is missing.
    for (int tag = 0; tag < grid->m_CurIndex; ++tag)
      if (auto page = grid->GetChildByTag(tag)) out.push_back(page);
    return out;
  }
  static std::string Words(const engine::NodePtr& page, const char* block) {
    auto label = std::dynamic_pointer_cast<CompLabel>(page->GetChildByName(block));
    if (!label || !label->m_Data.Context) return "<none>";
    std::string words;
    for (const RichSegment& s : *label->m_Data.Context)
      words += s.Txt.value_or("") + (s.Cl ? "|" : "");
    return words;
  }
  // Has none of the guards in Words: the block must exist, have a Context and hold more than i
  // segments. The index counts segments, not "|" parts, and a segment without its own colour reads
  // as a default Color3B.
  static engine::Color3B Colour(const engine::NodePtr& page, const char* block, size_t i) {
    auto label = std::dynamic_pointer_cast<CompLabel>(page->GetChildByName(block));
    return (*label->m_Data.Context)[i].fontColor.value_or(engine::Color3B{});
  }
  engine::NodePtr Open() {
    OpenShowTowerUI();
    app.StepFrames(1);
    return GsMgr_GetTipUI();
  }
};

TEST_F(TowerBookTest, ANewRecordOpensOnlyTheFirstPage) {
  engine::NodePtr book = Open();
  ASSERT_TRUE(book);
  std::vector<engine::NodePtr> pages = Pages(book);
  ASSERT_EQ(pages.size(), 12u);

  // Twelve pages a quarter of the view wide, laid side by side from the view's start.
  auto view = View(book);
  const engine::Size viewSize = view->GetContentSize();
  EXPECT_FLOAT_EQ(view->GetInnerContainerSize().width, viewSize.width * 3);
  EXPECT_FLOAT_EQ(view->GetInnerContainerPosition().x, 0);
  EXPECT_TRUE(view->IsBounceEnabled());
  for (size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(pages[i]->GetName(), g_ShowTowerConfig[i]);
    EXPECT_FLOAT_EQ(pages[i]->GetContentSize().width, viewSize.width / 4);
    // Positions are page centres: page 0 sits at 0.5 quarters of the view, page 11 at 11.5, half a
    // page before the content ends at 12.
    EXPECT_FLOAT_EQ(pages[i]->GetPosition().x, viewSize.width / 4 * (i + 0.5f)) << i;
    EXPECT_TRUE(pages[i]->GetChildByName("Divider_Right"));
    EXPECT_EQ(pages[i]->GetChildByName("Divider_Left") != nullptr, i == 0);
  }

  const engine::NodePtr& first = pages[0];
  EXPECT_EQ(Words(first, "Title"), "火柴");
  EXPECT_TRUE(first->GetChildByName("Icon"));
  EXPECT_FALSE(first->GetChildByName("Lock"));
  EXPECT_EQ(Words(first, "Ability"), "攻击能力:中|附加效果:灼烧");
  EXPECT_EQ(Colour(first, "Ability", 1), GetDesColor1("中"));
  EXPECT_EQ(Colour(first, "Ability", 4), GetDesColor2("灼烧"));
  EXPECT_EQ(Words(first, "Description"), "描述:|点燃的火柴头飞向敌人，造成持续灼烧。");
  EXPECT_EQ(Colour(first, "Description", 0), (engine::Color3B{60, 104, 150}));

  for (size_t i = 1; i < pages.size(); ++i) {
    SCOPED_TRACE(g_ShowTowerConfig[i]);
    EXPECT_EQ(Words(pages[i], "Title"), "未开启");
    auto icon = pages[i]->GetChildByName("Icon");
    ASSERT_TRUE(icon);
    EXPECT_NE(icon->GetColor(), engine::Color3B::White());
    auto lock = pages[i]->GetChildByName("Lock");
    ASSERT_TRUE(lock);
    EXPECT_FLOAT_EQ(lock->GetScale(), icon->GetScale());
    EXPECT_EQ(lock->GetPosition(), icon->GetPosition());
    EXPECT_EQ(Words(pages[i], "Ability"), "攻击能力:?|附加效果:?");
    EXPECT_EQ(Colour(pages[i], "Ability", 1), (engine::Color3B{91, 56, 7}));
    EXPECT_EQ(Words(pages[i], "Description"), "描述:|???????????");
  }

  // The close button closes the popup, once the entrance (drawn at random) has ended.
  app.Advance(0.6f);
  EXPECT_TRUE(pwtest::TapWidget(book, "Center/Button_Close"));
  app.StepFrames(2);
  EXPECT_FALSE(GsMgr_GetTipUI());
}

TEST_F(TowerBookTest, AnIntroductionCardOpensItsPageFromTheNextOpening) {
  engine::NodePtr book = Open();
  ASSERT_TRUE(book);
  ASSERT_EQ(Words(Pages(book)[7], "Title"), "未开启");

  // The card is shown while the book is open: this book stays as it was built.
  ASSERT_TRUE(GsMgr_GetTowerIntrNode("MoneyBox", [] {}));
  EXPECT_EQ(Words(Pages(book)[7], "Title"), "未开启");

  // The mark is written (2 s later): a record read back from its file still opens the page.
  app.Advance(2.1f);
  // Init and Load replace the record in memory with the one on file; without them a mark held in
  // memory would be enough to pass.
  Record::GetInstance().Init();
  Record::GetInstance().Load();
  GsMgr_CloseTipUI();
  book = Open();
  ASSERT_TRUE(book);
  std::vector<engine::NodePtr> pages = Pages(book);
  ASSERT_EQ(pages.size(), 12u);
  EXPECT_EQ(Words(pages[7], "Title"), "存钱罐");
  EXPECT_FALSE(pages[7]->GetChildByName("Lock"));
  EXPECT_EQ(Words(pages[7], "Ability"), "攻击能力:极低|附加效果:存钱");
  EXPECT_EQ(Words(pages[6], "Title"), "未开启");
  EXPECT_EQ(Words(pages[8], "Title"), "未开启");
}

TEST_F(TowerBookTest, EffectLabelsEmptyTextsAndMissingTypes) {
  // The label follows the effect's UTF-8 length: under 12 bytes the long label.
  struct Case {
    const char* effect;
    const char* label;
  };
  // A Chinese character here takes 3 bytes: 穿透力 is 9 and keeps the long label, 持续减速 is 12 and gets
  // the short one. Eleven letters still get the long label, so bytes count, not characters.
  for (const Case& c :
       {Case{"?", "附加效果:"}, Case{"灼烧", "附加效果:"}, Case{"穿透力", "附加效果:"},
        Case{"持续减速", "附加:"}, Case{"abcdefghijk", "附加效果:"}, Case{"abcdefghijkl", "附加:"}})
    EXPECT_EQ(ShowTower_EffectLabel(c.effect), c.label) << c.effect;

  // The fixture: HuoChai without a description, a four-character and a three-character effect,
  // and no ZuQiu.
  UseFixtureTowers();
  // Without these marks pages 1 and 2 would be locked and show "?" as their effect. HuoChai needs
  // none, since the first page is open on a new record.
  Record::GetInstance().SetTowerIntr("LengDong");
  Record::GetInstance().SetTowerIntr("HuiXuanBiao");
  engine::NodePtr book = Open();
  ASSERT_TRUE(book);
  std::vector<engine::NodePtr> pages = Pages(book);
  ASSERT_EQ(pages.size(), 11u);
  EXPECT_EQ(pages.back()->GetName(), "MuChui");
  EXPECT_TRUE(app.LogContains("no tower configuration for ZuQiu"));
  EXPECT_EQ(Words(pages[0], "Description"), "描述:|无");
  EXPECT_EQ(Words(pages[1], "Ability"), "攻击能力:低|附加:持续减速");
  EXPECT_EQ(Words(pages[2], "Ability"), "攻击能力:中|附加效果:穿透力");
  EXPECT_FALSE(ShowTower_ReadPage("ZuQiu", false));
}

TEST_F(TowerBookTest, ABrokenLayoutOpensNothing) {
  engine::FileUtils::GetInstance().ClearSearchPaths();
  OpenShowTowerUI();
  EXPECT_FALSE(GsMgr_GetTipUI());
  EXPECT_TRUE(app.LogContains("'ui/Turret_Book.json' cannot be read"));
  EXPECT_FALSE(ShowTowerUI::Create());
  // A null book must be reported in the log, not dereferenced.
  ShowTowerUI::InitDate(nullptr);
  EXPECT_TRUE(app.LogContains("no ScrollView"));
}

}  // namespace
