// The tower book: a popup that pages sideways through the ordinary tower types, four pages in
// view, one page per type with its name, icon, attack rating, extra effect and description.
//
// A type stays locked (title "未开启", a darkened icon under a lock, question marks for its
// texts) until its introduction card has been shown once (the save record's seen marks,
// Record::GetTowerIntr); the first type of the book is always open. The marks are read when the
// book is built, so a type introduced while the book is open shows as open from the next opening.
//
// A page reads the type's node of the tower configuration: "Name", "Icon" (file name under
// g_UiIconPath without ".png"), "Descp" (description), "Descp2" (attack rating word) and "Descp3"
// (extra-effect word); an empty text shows "无". A type without a configuration node gets no page.
//
// Layout "ui/Turret_Book.json": "Center" with "Button_Close" and the horizontal "ScrollView".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "CompLabel.h"
#include "ui/Widget.h"

inline constexpr const char* kTowerBookLayout = "ui/Turret_Book.json";
// The divider between pages (turned upright) and the lock over a locked icon.
inline constexpr const char* kTowerBookDivider = "res/ui/UiKit/taskls_line.png";
inline constexpr const char* kTowerBookLock = "res/ui/UiKit/tower_lock.png";
// The page count of the grid and the pages in view at a time.
inline constexpr int kTowerBookColumns = 12;
inline constexpr int kTowerBookPagesInView = 4;

// The tower types of the book in page order; the first is always open.
extern const std::vector<std::string> g_ShowTowerConfig;

// What a page shows, read from the configuration and the seen marks.
struct TowerBookPageInfo {
  std::string type;
  bool open = false;
  std::string title;   // the name, or "未开启"
  std::string icon;    // the icon path ("" when the node has no "Icon")
  std::string descp;   // description ("无" when empty, eleven question marks when locked)
  std::string rating;  // attack rating word ("无" / "?")
  std::string effect;  // extra-effect word ("无" / "?")
};

class ShowTowerUI {
 public:
  // The root of "ui/Turret_Book.json" with its pages filled; "Center"/"Button_Close" closes the
  // popup. Nothing (with a log line) when the layout cannot be read.
  static ui::WidgetPtr Create();
  // Empties "ScrollView" under `center` and fills it with one page per configured type of
  // g_ShowTowerConfig, in a 12 x 1 grid of pages a quarter of the view wide and the view high,
  // scrolled to its start. A missing view or configuration is logged and leaves no pages.
  static void InitDate(const ui::WidgetPtr& center);
};

// Builds the book and opens it as an unnamed popup with the entrance of TipUIConfig
// "showTowerUI".
void OpenShowTowerUI();

// The page of `type`, or nothing when the tower configuration has no node of that name. `first`
// opens it whatever the seen marks say.
std::optional<TowerBookPageInfo> ShowTower_ReadPage(const std::string& type, bool first);
// The label before the effect word: "附加效果:" for an effect of fewer than 12 UTF-8 bytes,
// otherwise the shorter "附加:".
std::string ShowTower_EffectLabel(const std::string& effect);
// The rich-text tables of a page: the title, the ability block (rating and effect) and the
// description block.
RichText ShowTower_TitleTable(const TowerBookPageInfo& page);
RichText ShowTower_AbilityTable(const TowerBookPageInfo& page);
RichText ShowTower_DescriptionTable(const TowerBookPageInfo& page);
