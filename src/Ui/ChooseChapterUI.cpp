/*
 * Builds a scroll strip with an empty cell at both ends, so the first and the last chapter can
 * also stand in the middle of the three visible cells. While the strip moves, button scales follow
 * their distance from the middle; when a drag ends, the strip snaps to the nearest cell and Focus
 * marks the chapter there. A tap reads that mark from the button's prop to choose between entering
 * the level choice and scrolling. Cell indexes count from 0 and include the leading empty cell,
 * while button positions count chapters from 1.
 */
#include "ChooseChapterUI.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ButtonExten.h"
#include "ChooseLevelUI.h"
#include "CompLabel.h"
#include "GridLayOut.h"
#include "GsMgr.h"
#include "LoginUI.h"
#include "Main.h"
#include "Record.h"
#include "Util.h"
#include "engine/Actions.h"
#include "engine/Sprite.h"
#include "ui/LayoutReader.h"
#include "ui/ScrollView.h"

namespace {

// The pointer form of any_cast gives null on another type instead of throwing, so foreign widgets
// are simply passed over.
const ChapterCellProp* PropOf(ui::Widget* w) {
  auto* b = dynamic_cast<ButtonExten*>(w);
  return b ? std::any_cast<ChapterCellProp>(&b->GetProp()) : nullptr;
}

struct Strip {
  ui::ScrollView* view = nullptr;
  GridLayOut* grid = nullptr;
  float w = 0;
  // Counts the two empty end cells as well as the chapters.
  int cells = 0;
};

// Walks up from the button to the grid, the scroll view's inner container and the view. When a
// link is missing the later fields keep their defaults, and ScrollToCell does nothing without a
// view.
Strip StripOf(ui::Widget* button) {
  Strip s;
  s.grid = button ? dynamic_cast<GridLayOut*>(button->GetParent()) : nullptr;
  if (!s.grid) return s;
  s.w = s.grid->m_CellSize.width;
  s.cells = s.grid->m_GridSize.columns;
  engine::Node* inner = s.grid->GetParent();
  s.view = inner ? dynamic_cast<ui::ScrollView*>(inner->GetParent()) : nullptr;
  return s;
}

// The chapter buttons of the strip, in cell order.
std::vector<ButtonExten*> Buttons(GridLayOut* grid) {
  std::vector<ButtonExten*> out;
  if (!grid) return out;
  for (const auto& c : grid->GetChildren())
    if (auto* b = dynamic_cast<ButtonExten*>(c.get()); b && PropOf(b)) out.push_back(b);
  return out;
}

// Chapter at 1-based strip position `pos` takes the focus: it grows to 0.6, the others shrink.
void Focus(GridLayOut* grid, int pos) {
  int i = 0;
  for (ButtonExten* b : Buttons(grid)) {
    ++i;
    ChapterCellProp prop = *PropOf(b);
    prop.enabled = i == pos;
    b->SetProp(prop);
    // Stops a scaling still running from an earlier focus change, which would compete with the new
    // one.
    b->StopAllActions();
    if (i == pos)
      b->RunAction(engine::ScaleTo::Create(0.1f, kCarouselFocusScale));
    else if (b->GetScaleX() != kCarouselSideScale)
      b->RunAction(engine::ScaleTo::Create(0.1f, kCarouselSideScale));
  }
}

void ScrollToCell(const Strip& s, int k) {
  // Three cells fill the view, so a shorter strip has nowhere to scroll, and exactly three would
  // make the divisor below zero.
  if (!s.view || s.cells <= 3) return;
  // k is the cell wanted at the left edge. With 5 chapters there are 7 cells, so k = 2 gives 2 /
  // 4, or 50 percent.
  const float percent =
      std::clamp(static_cast<float>(k) / static_cast<float>(s.cells - 3), 0.f, 1.f);
  s.view->ScrollToPercentHorizontal(percent * 100, 0.1f, false);
}

void OnChapterTap(ui::Widget* sender, ui::TouchEventType type) {
  if (type != ui::TouchEventType::Ended) return;
  const ChapterCellProp* prop = PropOf(sender);
  if (!prop || !prop->data) return;
  if (prop->enabled) {
    GsMgr_RunScene(ChooseLevelUI::Create());
    return;
  }
  const Strip s = StripOf(sender);
  int pos = 0, i = 0;
  for (ButtonExten* b : Buttons(s.grid)) {
    ++i;
    if (b == sender) pos = i;
  }
  if (!pos) return;
  // The chapter at position pos sits in cell pos because of the leading empty cell, so cell pos -
  // 1 must be at the left edge to bring it to the middle.
  ScrollToCell(s, pos - 1);
  Focus(s.grid, pos);
}

void OnScroll(ui::ScrollView* view, ui::ScrollEvent event, GridLayOut* grid) {
  const float w = grid->m_CellSize.width;
  const float x = view->GetInnerContainerPosition().x;
  const std::vector<ButtonExten*> buttons = Buttons(grid);
  if (event == ui::ScrollEvent::Scrolling) {
    int i = 0;
    for (ButtonExten* b : buttons) {
      ++i;
      // The centre of the button's cell (cell i + 1 of the strip) in the view.
      const float p = x + (static_cast<float>(i) + 0.5f) * w;
      // For w = 100 and x = -100 the second button has p = 150, the middle of the view, and gets
      // the full 0.6.
      if (auto scale = ChooseChapterUI_ScaleAt(p, w)) b->SetScale(*scale);
    }
    return;
  }
  if (event != ui::ScrollEvent::DragEnded) return;
  // k is the cell at the left edge, so the chapter in the middle has position k + 1, which Focus
  // expects.
  const int k = ChooseChapterUI_FocusCell(x, w, static_cast<int>(buttons.size()));
  Strip s;
  s.view = view;
  s.grid = grid;
  s.w = w;
  s.cells = grid->m_GridSize.columns;
  ScrollToCell(s, k);
  Focus(grid, k + 1);
}

engine::NodePtr ChapterButton(const ChapterRow& row, bool focused) {
  const bool open = ChooseChapterUI_IsOpen(row);
  // An open chapter without Pic falls back to its NameIcon. A closed one shows a fixed picture and
  // gets an empty callback, a plain button without name or stars.
  const std::string image = g_UiKitPath + (open ? row.Pic.value_or(row.NameIcon) : "cc_clzdy.png");
  auto button =
      Util::CreateButton(open ? ui::TouchCallback(OnChapterTap) : ui::TouchCallback(), image);
  button->SetName("Chapter" + std::to_string(row.Id));
  // The prop points at the row itself, so the chapter table must outlive the button.
  button->SetProp(ChapterCellProp{&row, focused});
  button->SetScale(focused ? kCarouselFocusScale : kCarouselSideScale);
  if (!open) return button;
  const engine::Vec2 c = CenterPos(button.get());
  auto name = CompLabel::CreateStrokeFont(row.Name, 23, {255, 255, 255}, false);
  name->SetPosition(c);
  button->AddChild(name, 10);
  auto star = engine::Sprite::Create("ui/UiKit/star1.png");
  if (star) {
    star->SetScale(0.5f);
    star->SetAnchorPoint({0, 0.5f});
    star->SetPosition(c.x, c.y - 50);
    button->AddChild(star, 10);
  }
  Record& r = Record::GetInstance();
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d", r.GetStarOfChapter(row.Id),
                r.GetTotalStarOfChapter(row.Id));
  auto count = CompLabel::CreateStrokeFont(text, 23, {255, 255, 255}, false);
  count->SetName("Stars");
  count->SetAnchorPoint({0, 0.5f});
  count->SetPosition(c.x + 60, c.y - 50);
  button->AddChild(count, 10);
  return button;
}

}  // namespace

// Unlike ChooseLevelUI_GetChapterOpenState, this ignores the open marks and whether the previous
// chapter is passed.
bool ChooseChapterUI_IsOpen(const ChapterRow& row) {
  return !row.NeedStarsToOpen || g_OpenAllLevels ||
         Record::GetInstance().GetTotalStars() >= *row.NeedStarsToOpen;
}

int ChooseChapterUI_FocusCell(float x, float w, int chapters) {
  // Also keeps a zero width out of the division and an empty table out of the clamp, whose upper
  // bound would be -1.
  if (x >= 0 || w <= 0 || chapters <= 0) return 0;
  const float cells = -x / w;
  int k = static_cast<int>(std::floor(cells));
  // For w = 100, x = -160 gives cell 2, while x = -150 leaves exactly half a cell and stays at 1.
  if (cells - static_cast<float>(k) > 0.5f) ++k;
  return std::clamp(k, 0, chapters - 1);
}

std::optional<float> ChooseChapterUI_ScaleAt(float p, float w) {
  if (p <= w / 2 || p >= 5 * w / 2) return kCarouselSideScale;
  // For w = 100 the middle p = 150 gives 0.6 and p = 100 gives 0.5. At p = 60 the value is 0.42,
  // so nothing is returned.
  const float s = 0.4f + 0.2f * (w - std::fabs(p - 3 * w / 2)) / w;
  if (s > 0.45f) return s;
  return std::nullopt;
}

namespace ChooseChapterUI {

engine::NodePtr Create() {
  auto root = engine::Node::Create();
  root->SetName("ChooseChapterUI");
  auto layout = ui::LoadLayout(kChooseChapterLayout);
  auto view = layout ? ui::As<ui::ScrollView>(ui::SeekNodeByName(layout, "ScrollView")) : nullptr;
  if (!view) {
    gamelog("ChooseChapterUI: the carousel cannot be built (%s)", kChooseChapterLayout);
    return root;
  }
  root->AddChild(layout);
  UI_FixScrollView(view.get());
  const engine::Size size = view->GetContentSize();
  const float w = size.width / 3;
  const int n = static_cast<int>(g_Chapters.size());
  auto grid = GridLayOut::CreateGridLayOut(n + 2, 1, {w, size.height});
  grid->AppendChild(engine::Node::Create());
  // The strip starts unscrolled with the first chapter in the middle cell, so that button starts
  // focused.
  bool first = true;
  for (const ChapterRow& row : g_Chapters) {
    grid->AppendChild(ChapterButton(row, first));
    first = false;
  }
  grid->AppendChild(engine::Node::Create());
  view->SetDirection(ui::ScrollView::Direction::Horizontal);
  view->SetBounceEnabled(false);
  view->SetInnerContainerSize(grid->GetContentSize());
  view->AddChild(grid);
  // The grid is a child of the view that holds this listener, so a plain pointer is enough.
  GridLayOut* g = grid.get();
  view->AddEventListener([g](ui::ScrollView* v, ui::ScrollEvent e) { OnScroll(v, e, g); });
  Util::RegBtnFun(layout, "Button_Home",
                  Util::OnTap([] { GsMgr_CreateFullscreenUI(LoginUI::Create()); }));
  return root;
}

}  // namespace ChooseChapterUI
