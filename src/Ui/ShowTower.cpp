/*
 * Turns the tower configuration and the save record's seen marks into the pages of the book.
 * OpenShowTowerUI has ShowTowerUI::Create load the layout, and Create hands its "Center" to
 * InitDate, which walks g_ShowTowerConfig in order. For each type ShowTower_ReadPage gathers a
 * TowerBookPageInfo, and BuildPage lays it out from the three rich-text tables. The placeholder
 * texts of a locked type are put in while reading, so the later steps look at `open` only for
 * colours, tint and the lock. Nothing is kept between openings.
 */
#include "ShowTower.h"

#include <memory>

#include "GridLayOut.h"
#include "GsMgr.h"
#include "Main.h"
#include "Record.h"
#include "engine/Sprite.h"
#include "native/Tower.h"
#include "ui/Layout.h"
#include "ui/LayoutReader.h"
#include "ui/ScrollView.h"

// Each entry serves both as the child name in the tower configuration and as the key of the seen
// mark, so it has to match both exactly. The grid and the scroll width are sized by
// kTowerBookColumns (12), which must change together with the number of entries.
const std::vector<std::string> g_ShowTowerConfig = {
    "HuoChai", "LengDong", "HuiXuanBiao", "PingGuoZhaDan", "YuSan",  "LengGuang",
    "HuoGuo",  "MoneyBox", "YanHua",      "PenSheQi",      "MuChui", "ZuQiu"};

namespace {

constexpr engine::Color3B kBrown{91, 56, 7};
constexpr engine::Color3B kBlue{60, 104, 150};
constexpr engine::Color3B kLockedTint{80, 80, 80};
constexpr float kIconScale = 1.3f;
// The blocks' left edge, left of the page centre.
constexpr float kTextLeft = 80;

std::string OrNone(std::string text) { return text.empty() ? std::string("无") : text; }

// Places a laid-out block with its left edge at `left` and its top at `top`.
void PlaceTopLeft(const engine::NodePtr& label, float left, float top) {
  // The position is taken as the block's centre, so half the size is added or subtracted. A block
  // 100 wide and 40 high with left 20 and top 200 lands at (70, 180). The size has to be final
  // before this runs.
  const engine::Size size = label->GetContentSize();
  label->SetPosition(left + size.width / 2, top - size.height / 2);
}

engine::NodePtr Divider(float x, float height) {
  auto line = engine::Sprite::Create(kTowerBookDivider);
  if (!line) {
    gamelog("ShowTowerUI: no divider %s", kTowerBookDivider);
    return nullptr;
  }
  line->SetRotation(90);
  line->SetPosition(x, height / 2);
  return line;
}

ui::WidgetPtr BuildPage(const TowerBookPageInfo& info, engine::Size size, bool first) {
  auto page = ui::Layout::Create();
  page->SetContentSize(size);
  page->SetAnchorPoint({0.5f, 0.5f});
  page->SetName(info.type);
  const float cx = size.width / 2;

  if (auto right = Divider(size.width, size.height)) page->AddChild(right, 0, "Divider_Right");
  // Each page draws only its right edge, and that line also serves as the left edge of the next
  // page. The first page has no neighbour before it and needs its own left line.
  if (first)
    if (auto left = Divider(0, size.height)) page->AddChild(left, 0, "Divider_Left");

  auto title = CompLabel::CreateWithTable(ShowTower_TitleTable(info));
  title->SetPosition(cx, size.height - 30);
  page->AddChild(title, 3, "Title");

  // Shared by the icon and the lock, so that the lock (z 2) sits exactly over the darkened icon (z
  // 1).
  const engine::Vec2 iconAt{cx, size.height * 0.62f};
  if (auto icon = engine::Sprite::Create(info.icon)) {
    icon->SetScale(kIconScale);
    icon->SetPosition(iconAt);
    if (!info.open) icon->SetColor(kLockedTint);
    page->AddChild(icon, 1, "Icon");
  } else {
    gamelog("ShowTowerUI: no icon '%s' for %s", info.icon.c_str(), info.type.c_str());
  }
  if (!info.open) {
    if (auto lock = engine::Sprite::Create(kTowerBookLock)) {
      lock->SetScale(kIconScale);
      lock->SetPosition(iconAt);
      page->AddChild(lock, 2, "Lock");
    } else {
      gamelog("ShowTowerUI: no lock %s", kTowerBookLock);
    }
  }

  auto ability = CompLabel::CreateWithTable(ShowTower_AbilityTable(info));
  const float abilityTop = size.height * 0.40f;
  PlaceTopLeft(ability, cx - kTextLeft, abilityTop);
  page->AddChild(ability, 3, "Ability");

  auto description = CompLabel::CreateWithTable(ShowTower_DescriptionTable(info));
  // The description hangs 8 below the ability block, whose height depends on how its text wraps,
  // so the ability block must be built first. On a page 500 high the ability block starts at 200;
  // if it is 60 high, the description starts at 132.
  PlaceTopLeft(description, cx - kTextLeft, abilityTop - ability->GetContentSize().height - 8);
  page->AddChild(description, 3, "Description");
  return page;
}

}  // namespace

std::optional<TowerBookPageInfo> ShowTower_ReadPage(const std::string& type, bool first) {
  native::ConfigNodePtr towers = native::Tower::GetTowerConfig();
  native::ConfigNodePtr node = towers ? towers->GetChildByName(type) : nullptr;
  if (!node || !node->IsObject()) return std::nullopt;
  TowerBookPageInfo info;
  info.type = type;
  // For the first type the record is not asked at all.
  info.open = first || Record::GetInstance().GetTowerIntr(type);
  const std::string icon = node->GetString("Icon");
  // An empty name stays empty here; otherwise the prefix and ".png" would form a path to a file
  // without a name. Locked pages get their real icon too, since BuildPage only darkens it.
  info.icon = icon.empty() ? "" : g_UiIconPath + icon + ".png";
  if (info.open) {
    // Unlike the three texts below, an empty name is not replaced and gives an empty title.
    info.title = node->GetString("Name");
    info.descp = OrNone(node->GetString("Descp"));
    info.rating = OrNone(node->GetString("Descp2"));
    info.effect = OrNone(node->GetString("Descp3"));
  } else {
    info.title = "未开启";
    info.descp = "???????????";
    info.rating = "?";
    info.effect = "?";
  }
  return info;
}

std::string ShowTower_EffectLabel(const std::string& effect) {
  // The size counts bytes, not characters. A common Chinese character takes 3 bytes in UTF-8, so
  // three characters (9 bytes) keep the long label and four (12 bytes) get the short one, which
  // leaves more of the line to the effect word.
  return effect.size() < 12 ? "附加效果:" : "附加:";
}

RichText ShowTower_TitleTable(const TowerBookPageInfo& page) {
  RichText table;
  table.Context = std::vector<RichSegment>{
      RichTextOutlined(RichTextSegment(page.title, 30, engine::Color3B::White()), kBrown)};
  table.Wrap = 200;
  return table;
}

RichText ShowTower_AbilityTable(const TowerBookPageInfo& page) {
  constexpr float size = 24;
  const engine::Color3B white = engine::Color3B::White();
  // A locked page holds "?" instead of a configured word, so the colour lookups are skipped and
  // both marks are plain brown.
  const engine::Color3B ratingColour = page.open ? GetDesColor1(page.rating) : kBrown;
  const engine::Color3B effectColour = page.open ? GetDesColor2(page.effect) : kBrown;
  std::vector<RichSegment> s;
  s.push_back(RichTextSegment("攻击能力:", size, kBrown));
  s.push_back(RichTextOutlined(RichTextSegment(page.rating, size, ratingColour), white));
  s.push_back(RichTextLineBreak());
  s.push_back(RichTextSegment(ShowTower_EffectLabel(page.effect), size, kBrown));
  s.push_back(RichTextOutlined(RichTextSegment(page.effect, size, effectColour), white));
  RichText table;
  table.Context = std::move(s);
  table.Wrap = 200;
  return table;
}

RichText ShowTower_DescriptionTable(const TowerBookPageInfo& page) {
  constexpr float size = 22;
  std::vector<RichSegment> s;
  s.push_back(RichTextOutlined(RichTextSegment("描述:", size, kBlue), engine::Color3B::White()));
  s.push_back(RichTextLineBreak());
  s.push_back(RichTextSegment(page.descp, size, kBrown));
  RichText table;
  table.Context = std::move(s);
  table.Wrap = 150;
  return table;
}

void ShowTowerUI::InitDate(const ui::WidgetPtr& center) {
  // A null `center` and a child of another type both end as a null view, so one check covers every
  // case.
  auto view = std::dynamic_pointer_cast<ui::ScrollView>(
      center ? ui::FindByPath(center, "ScrollView") : nullptr);
  if (!view) {
    gamelog("ShowTowerUI::InitDate: no ScrollView; the book stays empty");
    return;
  }
  view->RemoveAllChildren();
  view->SetTouchEnabled(true);
  view->SetBounceEnabled(true);
  view->SetDirection(ui::ScrollView::Direction::Horizontal);

  const engine::Size viewSize = view->GetContentSize();
  // A view 800 by 500 gives cells of 200 by 500 and an inner container 2400 wide, of which a third
  // is in view.
  const engine::Size cell{viewSize.width / kTowerBookPagesInView, viewSize.height};
  auto grid = GridLayOut::CreateGridLayOut(kTowerBookColumns, 1, cell);
  grid->SetAnchorPoint({0, 0});
  grid->SetPosition(0, 0);
  view->SetInnerContainerSize({cell.width * kTowerBookColumns, cell.height});
  view->AddChild(grid, 0, "Grid");

  if (!native::Tower::GetTowerConfig()) gamelog("ShowTowerUI::InitDate: no tower configuration");
  // Not the same as `i == 0` below, which marks the type that is open without a seen mark. This
  // flag marks the first page really built: if the first type had no node, the second type's page
  // would get the left divider but would still need its seen mark to be open.
  bool firstPage = true;
  for (size_t i = 0; i < g_ShowTowerConfig.size(); ++i) {
    const std::string& type = g_ShowTowerConfig[i];
    std::optional<TowerBookPageInfo> info = ShowTower_ReadPage(type, i == 0);
    if (!info) {
      gamelog("ShowTowerUI::InitDate: no tower configuration for %s; no page", type.c_str());
      continue;
    }
    grid->AppendChild(BuildPage(*info, cell, firstPage));
    firstPage = false;
  }
  view->JumpToLeft();
}

ui::WidgetPtr ShowTowerUI::Create() {
  ui::WidgetPtr root = ui::LoadLayout(kTowerBookLayout);
  if (!root) {
    gamelog("ShowTowerUI::Create: '%s' cannot be read", kTowerBookLayout);
    return nullptr;
  }
  ui::WidgetPtr center = ui::FindByPath(root, "Center");
  if (!center) gamelog("ShowTowerUI::Create: the layout has no Center");
  InitDate(center);
  // A layout without "Center" or the button still yields a root; only the pages or the close
  // handler are left out, each with a log line.
  if (ui::WidgetPtr close = center ? ui::FindByPath(center, "Button_Close") : nullptr) {
    close->AddTouchEventListener([](ui::Widget*, ui::TouchEventType t) {
      if (t == ui::TouchEventType::Ended) GsMgr_CloseTipUI();
    });
  } else {
    gamelog("ShowTowerUI::Create: the layout has no Center/Button_Close");
  }
  return root;
}

void OpenShowTowerUI() {
  gamelog("OpenShowTowerUI");
  ui::WidgetPtr root = ShowTowerUI::Create();
  if (!root) return;
  GsMgr_CreateTipUI(root, std::nullopt, nullptr, TipUIConfig("showTowerUI"));
}
