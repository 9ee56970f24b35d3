// The hero and equipment screens' fixture: the campaign fixture with the cookies set by the
// test, and readers of the open popup's cards, buttons and texts.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "CampaignTest.h"
#include "Enum.h"
#include "GsMgr.h"
#include "LangBridge.h"
#include "Record.h"
#include "Ui/EquipUI.h"
#include "Ui/HeroUI.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/LabelBMFont.h"
#include "engine/Sprite.h"
#include "host/FakeHost.h"
#include "native/ConfigTrees.h"
#include "support/UiDriver.h"
#include "ui/ScrollView.h"
#include "ui/Widget.h"

namespace pwtest {

class HeroScreensTest : public CampaignTest {
 protected:
  void SetUp() override {
    CampaignTest::SetUp();
    engine::SetLogCapture(true);
    g_Progress.Chapter = g_Chapters.Get(1);
    ASSERT_TRUE(Load("HeroUI"));
    ASSERT_TRUE(Load("EquipUI"));
  }
  static Record& R() { return Record::GetInstance(); }
  static void HoldCookies(int64_t cookies) {
    const int64_t held = std::max<int64_t>(R().GetData(ESaveNumType::Diamond), 0);
    if (held > cookies) R().DelData(ESaveNumType::Diamond, held - cookies);
    if (held < cookies) R().AddData(ESaveNumType::Diamond, cookies - held, EDataGetType::Free);
  }
  static int64_t Cookies() { return R().GetData(ESaveNumType::Diamond); }
  static engine::NodePtr Popup() { return GsMgr_GetTipUI(); }
  static engine::NodePtr Center() { return Popup() ? Popup()->GetChildByName("Center") : nullptr; }
  // The card of a type in the open list, or nothing.
  static engine::NodePtr Card(const char* grid, const std::string& type) {
    engine::NodePtr g = HeroUI::OpenGrid(grid);
    return g ? g->GetChildByName("Card_" + type) : nullptr;
  }
  // The state buttons on a card, by name ("Button_Buy", ...).
  static std::vector<std::string> StateButtons(const engine::NodePtr& card) {
    std::vector<std::string> out;
    if (!card) return out;
    for (const auto& c : card->GetChildren())
      if (c->GetName() == kButtonBuy || c->GetName() == kButtonUse || c->GetName() == kButtonUp)
        out.push_back(c->GetName());
    return out;
  }
  // Every text under a node (labels, bitmap-font labels) in tree order, run together (a rich text
  // is a label per character).
  static std::string Texts(const engine::NodePtr& node) {
    std::string out;
    Collect(node, out);
    return out;
  }
  static bool Has(const engine::NodePtr& node, const std::string& text) {
    return Texts(node).find(text) != std::string::npos;
  }
  static bool Has(const std::string& texts, const std::string& text) {
    return texts.find(text) != std::string::npos;
  }
  // The texture of a sprite named `name` under `node` ("" when none).
  static std::string ImageOf(const engine::NodePtr& node, const std::string& name) {
    auto s = std::dynamic_pointer_cast<engine::Sprite>(node ? node->GetChildByName(name) : nullptr);
    return s ? s->GetTexturePath() : "";
  }
  // Installs a fake host that records the analytics events; the texts of its calls.
  void RecordHost() {
    fakeHost = host::InstallFakeHost(host::Platform::Android);
    LangBridge_OnLoad();
  }
  int HostCalls(const std::string& text) const {
    int n = 0;
    if (fakeHost)
      for (const auto& t : fakeHost->CallTexts()) n += t == text;
    return n;
  }
  std::shared_ptr<host::FakeHost> fakeHost;
  // Scrolls the open list so that the card of the row shows (cards past the third lie outside).
  static void ScrollTo(float percent) {
    auto view = std::dynamic_pointer_cast<ui::ScrollView>(ui::FindByPath(Center(), "ScrollView"));
    if (view) view->JumpToPercentHorizontal(percent);
  }
  bool TapOn(const engine::NodePtr& card, const char* name) {
    return card && TapWidget(card, name);
  }
  // Puts the fixture's hero and equipment configuration ahead of the game's.
  static void UseFixtureTowers() {
    auto& files = engine::FileUtils::GetInstance();
    std::vector<std::string> paths = files.GetSearchPaths();
    files.ClearSearchPaths();
    files.AddSearchPath(PW_TEST_DATA "/game/heroes");
    for (const std::string& p : paths) files.AddSearchPath(p);
    native::ConfigTrees::GetInstance().Reset();
  }

 private:
  static void Collect(const engine::NodePtr& node, std::string& out) {
    if (!node) return;
    if (auto l = std::dynamic_pointer_cast<engine::Label>(node)) out += l->GetString();
    if (auto b = std::dynamic_pointer_cast<engine::LabelBMFont>(node)) out += b->GetString();
    for (const auto& c : node->GetChildren()) Collect(c, out);
  }
};

}  // namespace pwtest
