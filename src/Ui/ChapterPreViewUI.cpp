/*
 * Fills a popup layout from one chapter row and hands it to the tip UI as the last step, so a
 * layout that fails to load shows nothing. The chapter's open state decides which panel is visible
 * and which buttons get callbacks. The free way writes open mark 1 itself, while the goods way
 * stores the chapter in g_UnLockChapter before calling BuyGoods, and
 * ChooseLevelUI_OnBuyUnlockChapter writes mark 2 for the row it receives. Both marks are followed
 * by a switch to that chapter. Nodes attached to the layout carry a tag and replace an earlier
 * node with the same tag.
 */
#include "ChapterPreViewUI.h"

#include <algorithm>
#include <cstdio>

#include "ChooseLevelUI.h"
#include "CompLabel.h"
#include "GameScene.h"
#include "GsMgr.h"
#include "Main.h"
#include "PayProcess.h"
#include "Record.h"
#include "Util.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "native/ConfigNode.h"
#include "native/Model.h"
#include "native/Tower.h"
#include "ui/LayoutReader.h"
#include "ui/Text.h"
#include "ui/Widget.h"

namespace {
struct ChapterPreViewUIState {
  const ChapterRow* g_UnLockChapter = nullptr;
};
ChapterPreViewUIState g_State;
}  // namespace

// Bound to the member inside g_State. The reset assigns new values into the same object, so this
// reference stays valid afterwards.
const ChapterRow*& g_UnLockChapter = g_State.g_UnLockChapter;
void ChapterPreViewUI_Reset() { g_State = {}; }

namespace {

constexpr engine::Color3B kVersusColour{255, 241, 157};
constexpr engine::Color3B kVersusStroke{255, 35, 71};
constexpr int kGoodsChapterOpening = 1013;

// A null root gives null, so lookups can be chained on a panel that the layout lacks.
ui::WidgetPtr Find(const engine::NodePtr& root, const std::string& path) {
  return root ? ui::FindByPath(root, path) : nullptr;
}

using Util::OnRelease;

// Does nothing when the node is missing or is not a ui::Text, because the cast then yields null.
void SetText(const engine::NodePtr& node, const std::string& text) {
  if (auto label = std::dynamic_pointer_cast<ui::Text>(node)) label->SetString(text);
}

void ClosePreview() {
  GsMgr_CloseTipUI();
  g_isLevelPreView = false;
}

// The free unlock: the open mark 1, then the screen moves to the chapter.
void UnlockWithStars(int chapterId) {
  // The popup closes before the chapter is looked up, so an id without a row still closes it and
  // changes nothing else.
  ClosePreview();
  const ChapterRow* row = g_Chapters.Get(chapterId);
  if (!row) return;
  // ChooseLevelUI_GetChapterOpenState reads a mark above 0 as open, so the tabs rebuilt during the
  // switch show this chapter without its lock.
  Record::GetInstance().SetOpenStateOfChapter(chapterId, 1);
  ChooseLevelUI_ChangeChapter(*row);
}

// The opening by goods: the grant closes the popup and completes the opening.
void UnlockWithGoods(int chapterId) {
  // Set before BuyGoods so that the chapter is already known if the purchase completes inside the
  // call.
  g_UnLockChapter = g_Chapters.Get(chapterId);
  BuyGoods(kGoodsChapterOpening);
}

void AddChapterPicture(const engine::NodePtr& frame, const ChapterRow& row) {
  const std::string path = GameScene_GetChapterBgPath(row.Id);
  if (path.empty() || !frame) return;
  // A row's Rect supplies just the origin; the size stays the constant one. Without a Rect the cut
  // is 286 x 196 starting at (830, 410).
  const engine::Vec2 from = row.Rect ? row.Rect->origin : kChapterPictureOrigin;
  auto picture = engine::Sprite::CreateWithRect(
      path, engine::Rect(from.x, from.y, kChapterPictureSize.width, kChapterPictureSize.height));
  if (!picture) return;  // logged by the engine
  picture->SetPosition(CenterPos(frame.get()));
  frame->RemoveChildByTag(kChapterPictureTag);
  frame->AddChild(picture, -1, kChapterPictureTag);
}

// Both arguments must be non-null; the two callers check this before they get here.
void PlaceModel(const engine::NodePtr& place, const native::ModelPtr& model) {
  model->SetPosition(CenterPos(place.get()));
  place->RemoveChildByTag(kChapterModelTag);
  place->AddChild(model, 1, kChapterModelTag);
}

// Places are named from 1 while the list counts from 0, so tower1 shows IntroTowers[0]. A tower
// that cannot be shown leaves its place empty and does not shift the ones after it.
void AddTowers(const engine::NodePtr& models, const ChapterRow& row) {
  native::ConfigNodePtr config = native::Tower::GetTowerConfig();
  for (size_t i = 1; i <= row.IntroTowers.size(); ++i) {
    const std::string& type = row.IntroTowers[i - 1];
    auto place = Find(models, "tower" + std::to_string(i));
    native::ConfigNodePtr entry = config ? config->GetChildByName(type) : nullptr;
    if (!place || !entry) {
      gamelog("ChapterPreViewUI: no place or tower entry for %s", type.c_str());
      continue;
    }
    std::string anim = entry->GetString("Anim");
    std::string armature = entry->GetString("AnimName");
    if (anim.empty()) {
      // An entry without its own Anim takes it from the child with index 1 under Levels. Anim and
      // AnimName are replaced together, so the armature name comes from the same node as the
      // animation.
      native::ConfigNodePtr levels = entry->GetChildByName("Levels");
      native::ConfigNodePtr second = levels ? levels->GetChildByIndex(1) : nullptr;
      anim = second ? second->GetString("Anim") : "";
      armature = second ? second->GetString("AnimName") : "";
    }
    if (anim.empty()) {
      gamelog("ChapterPreViewUI: tower %s has no model", type.c_str());
      continue;
    }
    native::ModelPtr model = native::Model::Create(anim, armature, true);
    if (!model) continue;
    const std::string bg = entry->GetString("Bg");
    if (!bg.empty()) model->AddBg(bg);
    PlaceModel(place, model);
  }
}

void AddMonsters(const engine::NodePtr& models, const ChapterRow& row) {
  // Returns before the table is read, so a chapter without monsters costs no file access.
  if (row.IntroMonsters.empty()) return;
  std::optional<nlohmann::json> table = engine::FileUtils::GetInstance().ReadJson(kMonsterTable);
  if (!table || !table->is_object()) {
    gamelog("ChapterPreViewUI: %s cannot be read as a JSON object; no monsters shown",
            kMonsterTable);
    return;
  }
  for (size_t i = 1; i <= row.IntroMonsters.size(); ++i) {
    const std::string& type = row.IntroMonsters[i - 1];
    auto place = Find(models, "monster" + std::to_string(i));
    const auto entry = table->find(type);
    // The end test has to come before is_object, since an end iterator must not be dereferenced.
    if (!place || entry == table->end() || !entry->is_object()) {
      gamelog("ChapterPreViewUI: no place or monster entry for %s", type.c_str());
      continue;
    }
    const auto anim = entry->find("Anim");
    const auto armature = entry->find("AnimName");
    // get<std::string> throws on a JSON value of another type, so both fields are checked for
    // being strings before they are read.
    if (anim == entry->end() || !anim->is_string() || armature == entry->end() ||
        !armature->is_string()) {
      gamelog("ChapterPreViewUI: monster %s has no model", type.c_str());
      continue;
    }
    native::ModelPtr model =
        native::Model::Create(anim->get<std::string>(), armature->get<std::string>(), true);
    if (!model) continue;
    model->AddBg(kMonsterShadow);
    model->SetFlip(true);
    PlaceModel(place, model);
  }
}

void AddTitle(const engine::NodePtr& holder, const ChapterRow& row) {
  if (!holder) return;
  // The old title goes first, so a picture that fails to load leaves the holder without a title
  // instead of with another chapter's.
  holder->RemoveChildByTag(kChapterTitleTag);
  auto title = engine::Sprite::Create(g_UiKitPath + row.NameIcon);
  if (!title) return;
  title->SetPosition(CenterPos(holder.get()));
  holder->AddChild(title, 1, kChapterTitleTag);
}

void FillLockedTexts(const engine::NodePtr& center, const ChapterRow& row) {
  if (auto state = Find(center, "Panel_CloseTip/Label_State")) {
    // The label's own text is emptied and the label then serves as the anchor for a rich text line
    // that can hold a star picture.
    SetText(state, "");
    RichText table;
    table.fontColor = engine::Color3B::White();
    table.fontSize = 28;
    table.Wrap = 500;
    RichSegment star;
    star.Spr = g_UiKitPath + "star1.png";
    star.Scale = 0.4f;
    star.OffY = 25;
    RichSegment lead, count;
    lead.Txt = "目前还需  ";
    // With 20 stars needed and 15 held in the previous chapter this reads " X5" after the star.
    count.Txt = " X" + std::to_string(ChapterPreViewUI::StarsMissing(row));
    table.Context = std::vector<RichSegment>{lead, star, count};
    auto text = CompLabel::CreateWithTable(table);
    text->SetPosition(CenterPos(state.get()));
    state->RemoveChildByTag(kStarsMissingTag);
    state->AddChild(text, 1, kStarsMissingTag);
  }
  SetText(Find(center, "Panel_CloseTip/Label_Condition1"), ChapterPreViewUI::ConditionText(row));
  Util_FixButtonFont(Find(center, "Panel_CloseTip/Button_Continue"));
  Util_FixButtonFont(Find(center, "Panel_CloseTip/Button_clear"));
}

void SetVisible(const engine::NodePtr& node, bool visible) {
  if (node) node->SetVisible(visible);
}

void ApplyOpenState(const engine::NodePtr& center, const ChapterRow& row) {
  // Uses the state cached on the row when there is one; otherwise the call computes it and stores
  // it there. A chapter that is already open reaches the default case and keeps the visibility set
  // in the layout.
  const int state = row.OpenState ? *row.OpenState : ChooseLevelUI_GetChapterOpenState(row);
  auto closeTip = Find(center, "Panel_CloseTip");
  auto dark = Find(center, "Image_bg_dark");
  auto openTip = Find(center, "Panel_OpenTip");
  // The button callbacks run later, so they capture the id by value and look the row up again.
  const int id = row.Id;
  switch (state) {
    case EChapterOpenState::TooFewStars:
      SetVisible(closeTip, true);
      SetVisible(dark, false);
      SetVisible(openTip, false);
      OnRelease(Find(closeTip, "Button_Continue"), ClosePreview);
      OnRelease(Find(closeTip, "Button_clear"), [id] { UnlockWithGoods(id); });
      break;
    case EChapterOpenState::PrevNotPassed: {
      // The condition panel stays visible under the dark cover; its buttons get no callbacks in
      // this state.
      SetVisible(closeTip, true);
      SetVisible(dark, true);
      SetVisible(openTip, false);
      // The cover takes the touches meant for the buttons under it.
      if (auto lock = Find(dark, "Image_Lock")) lock->SetTouchEnabled(true);
      const ChapterRow* prev = g_Chapters.Get(row.Id - 1);
      SetText(Find(dark, "Label_LockTips"), "通关" + (prev ? "[" + prev->Name + "]" : ""));
      break;
    }
    case EChapterOpenState::Unlockable: {
      SetVisible(closeTip, false);
      SetVisible(dark, false);
      SetVisible(openTip, true);
      auto unlock = Find(openTip, "Button_UnLock");
      Util_FixButtonFont(unlock);
      OnRelease(unlock, [id] { UnlockWithStars(id); });
      break;
    }
    default:
      break;
  }
}

void AddVersusMark(const engine::NodePtr& models, const ChapterRow& row) {
  if (!models) return;
  models->RemoveChildByTag(kVersusMarkTag);
  auto label = Find(models, "Label_13");
  if (!label) return;
  // Label_13 is hidden and lends its position and drawing order to the stroked mark that takes its
  // place.
  label->SetVisible(false);
  const engine::Color3B colour = row.VS_color.value_or(kVersusColour);
  auto mark = CompLabel::CreateStrokeFont("对", 30, colour, true, 2, kVersusStroke);
  if (!mark) return;
  mark->SetPosition(label->GetPosition());
  models->AddChild(mark, label->GetLocalZOrder() + 1, kVersusMarkTag);
}

}  // namespace

namespace ChapterPreViewUI {

// With 20 needed and 14 held the result is 6; with 25 held it is 0. A row without NeedStarsToOpen
// counts as needing 0.
int StarsMissing(const ChapterRow& row) {
  const int prevStars = Record::GetInstance().GetStarOfChapter(row.Id - 1);
  return std::max(row.NeedStarsToOpen.value_or(0) - prevStars, 0);
}

std::string ConditionText(const ChapterRow& row) {
  const ChapterRow* prev = g_Chapters.Get(row.Id - 1);
  const std::string name = prev ? "[" + prev->Name + "]" : "";
  char text[512];
  // snprintf cuts the text to fit the buffer, so a very long chapter name shortens the line and
  // cannot overrun it.
  std::snprintf(text, sizeof text, "解锁条件:第%d季%s中获得%d颗星星。", row.Id - 1, name.c_str(),
                row.NeedStarsToOpen.value_or(0));
  return text;
}

std::string IntroduceText(const ChapterRow& row) {
  if (ChooseLevelUI_ShowsSuggest(row)) return row.StoryDescp + "\n\n" + row.SuggestDescp;
  return row.StoryDescp;
}

void Show(const ChapterRow& row) {
  if (GsMgr_GetTipUI()) {
    gamelog("ChapterPreViewUI: a popup is open; chapter %d not shown", row.Id);
    return;
  }
  ui::WidgetPtr layout = ui::LoadLayout(kChapterPreviewLayout);
  if (!layout) return;  // logged by the reader
  engine::NodePtr center = Find(layout, "Center");
  if (!center) {
    gamelog("ChapterPreViewUI: %s has no Center", kChapterPreviewLayout);
    return;
  }
  AddChapterPicture(Find(center, "Image_6"), row);
  OnRelease(Find(center, "Button_Close"), ClosePreview);
  engine::NodePtr models = Find(center, "Model");
  AddTowers(models, row);
  AddMonsters(models, row);
  AddTitle(Find(center, "Label_Name"), row);
  SetText(Find(center, "Label_Introduce"), IntroduceText(row));
  SetText(Find(center, "Label_foreshow"), row.PlayDescp);
  // Filled whatever the state is; ApplyOpenState runs next and hides this panel when the chapter
  // can be unlocked for free.
  FillLockedTexts(center, row);
  ApplyOpenState(center, row);
  AddVersusMark(models, row);
  GsMgr_CreateTipUI(layout, std::string(kChapterPreviewName), nullptr,
                    TipUIConfig("chapterPreViewUI"));
}

}  // namespace ChapterPreViewUI

void ChooseLevelUI_OnBuyUnlockChapter(const ChapterRow* row) {
  if (!row) {
    gamelog("ChooseLevelUI_OnBuyUnlockChapter: no chapter");
    return;
  }
  // Mark 2 records an opening by goods and mark 1 the free one. The open-state test just asks for
  // a value above 0, so both count as open.
  Record::GetInstance().SetOpenStateOfChapter(row->Id, 2);
  ChooseLevelUI_ChangeChapter(*row);
}
