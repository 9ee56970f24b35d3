#include "ChooseLevelUI.h"

#include <algorithm>
#include <cstdio>

#include "BuyUI.h"
#include "CompLabel.h"
#include "Enum.h"
#include "GsMgr.h"
#include "LangBridge.h"
#include "LoginUI.h"
#include "Main.h"
#include "Record.h"
#include "Tili.h"
#include "Util.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/LabelBMFont.h"
#include "engine/Sprite.h"
#include "engine/TMXTiledMap.h"
#include "ui/Layout.h"
#include "ui/SceneReader.h"

ui::WidgetPtr g_ChooseLvUiWidget;
bool g_IsShowLv = false;
bool g_IsShowStar = false;
bool g_AutoShowPreView = false;

namespace {

constexpr float kTapDistance = 10;
constexpr float kButtonRadius = 40;
constexpr float kLastButtonRadius = 80;

struct MapTouchState {
  engine::Vec2 startMap;
  engine::Vec2 startScreen;
  engine::Vec2 grabMap;
};

engine::Size Visible() { return engine::Director::GetInstance().GetVisibleSize(); }

engine::NodePtr Layout() {
  auto scene = engine::Director::GetInstance().GetRunningScene();
  return scene ? scene->GetChildByTag(ESceneTag::UI) : nullptr;
}

engine::NodePtr Map() {
  auto layout = Layout();
  return layout ? layout->GetChildByTag(kChooseMapTag) : nullptr;
}

const char* ButtonImage(bool full, bool clear) {
  if (full && clear) return "btncl_guanqia4.png";
  if (full) return "btncl_guanqia2.png";
  if (clear) return "btncl_guanqia3.png";
  return "btncl_guanqia1.png";
}

void AddStars(const engine::NodePtr& button, int slots, int best) {
  const engine::Size size = button->GetContentSize();
  const float first = slots == 1 ? size.width / 2 : size.width / 2 - 28;
  for (int s = 1; s <= slots; ++s) {
    const float x = first + 28.f * static_cast<float>(s - 1);
    const float y = (s == 2 || slots == 1) ? 83.f : 70.f;
    auto empty = engine::Sprite::Create(g_UiKitPath + "star3.png");
    empty->SetScale(0.28f);
    empty->SetPosition(x, y);
    button->AddChild(empty, 10, 10 + s);
    if (s <= best) {
      auto full = engine::Sprite::Create(g_UiKitPath + "star1.png");
      full->SetScale(0.28f);
      full->SetPosition(x, y);
      button->AddChild(full, 100, 100 + s);
    }
  }
}

// The first level button whose circle holds the map point (a tap), or nothing.
ButtonExtenPtr HitLevelButton(const engine::NodePtr& map, engine::Vec2 p) {
  for (int pos = 1; pos <= 7; ++pos) {
    auto button = std::dynamic_pointer_cast<ButtonExten>(map->GetChildByTag(kLevelButtonTag + pos));
    if (!button) continue;
    const auto* prop = std::any_cast<LevelButtonProp>(&button->GetProp());
    if (!prop) continue;
    engine::Vec2 centre = button->GetPosition();
    float r = kButtonRadius;
    if (prop->LastLv) {
      centre = centre + engine::Vec2(0, 40);
      r = kLastButtonRadius;
    }
    if ((p - centre).Length() <= r) return button;
  }
  return nullptr;
}

void AttachMapTouches(const engine::NodePtr& map) {
  auto listener = std::make_shared<engine::TouchListener>();
  listener->swallow = true;
  auto state = std::make_shared<MapTouchState>();
  std::weak_ptr<engine::Node> weak = map;
  listener->onBegan = [weak, state](const engine::Touch& t) {
    auto m = weak.lock();
    if (!m || g_AutoShowPreView) return false;
    state->startScreen = t.location;
    state->startMap = m->ConvertToNodeSpace(t.location);
    return true;
  };
  listener->onMoved = [weak, state](const engine::Touch& t) {
    auto m = weak.lock();
    if (!m) return;
    const float minX = -(m->GetContentSize().width - Visible().width);
    const float x = std::clamp(m->GetPositionX() + t.GetDelta().x, std::min(minX, 0.f), 0.f);
    m->SetPositionX(x);
  };
  listener->onEnded = [weak, state](const engine::Touch& t) {
    auto m = weak.lock();
    if (!m) return;
    if ((t.location - state->startScreen).Length() >= kTapDistance) return;
    auto button = HitLevelButton(m, state->startMap);
    if (!button) return;
    Util_PlaySoundEffect("anniu.wav");
    const auto* prop = std::any_cast<LevelButtonProp>(&button->GetProp());
    if (!prop || !prop->isOpened || g_AutoShowPreView || !prop->lv) return;
    if (Record::GetInstance().GetTili() <= 0) {
      BuyUI_BuyTili();
      return;
    }
    ChooseLevelUI_ShowLevelPreView(*prop->lv);
  };
  engine::Director::GetInstance().GetEventDispatcher().AddTouchListener(listener, map);
}

void CreateReal(std::optional<bool> autoShowPreView, std::optional<bool> showOpenLv,
                std::optional<bool> showStar) {
  auto scene = engine::Director::GetInstance().GetRunningScene();
  if (!scene) return;
  LangBridge_Event("useract", "selectlevel", "1");
  g_IsShowLv = g_IsShowStar = g_AutoShowPreView = false;
  if (autoShowPreView) g_AutoShowPreView = *autoShowPreView;
  if (showOpenLv) g_IsShowLv = *showOpenLv;
  if (showStar) g_IsShowStar = *showStar;
  Record& record = Record::GetInstance();
  if (!record.IsAlreadyLogin()) {
    FirstEnterGame();
    record.SetAlreadyLogin();
  }
  if (!g_Progress.Chapter) g_Progress.Chapter = ChooseLevelUI_GetFirstChapter();
  if (!g_Progress.Chapter) {
    gamelog("ChooseLevelUI: no chapter to show");
    return;
  }

  auto sceneNode = ui::LoadScene(kLevelChooseScene);
  if (!sceneNode) return;
  Util_RegBackAction(sceneNode, [] {
    GsMgr_CreateFullscreenUI(LoginUI::Create());
    LangBridge_Event("useract", "selectlevel", "2");
  });
  const engine::Size vis = Visible();
  auto layout = ui::Layout::Create();
  layout->SetName("ChooseLevelLayout");
  layout->SetContentSize(vis);
  layout->SetClippingEnabled(true);
  layout->SetAnchorPoint({0.5f, 0.5f});
  layout->SetPosition(vis.width / 2, vis.height / 2);
  scene->RemoveChildByTag(ESceneTag::UI);
  scene->AddChild(layout, ESceneTag::UI, ESceneTag::UI);
  layout->AddChild(sceneNode, kChooseSceneNodeTag, kChooseSceneNodeTag);
  g_ChooseLvUiWidget = ui::GetSceneComponentWidget(sceneNode);
  if (g_ChooseLvUiWidget) g_ChooseLvUiWidget->SetTouchEnabled(false);

  ChooseLevelUI_SetChapterChooseMenu(sceneNode, false);
  ChooseLevelUI_UpdateTreasure(nullptr);
  ChooseLevelUI_CreateMap(scene, *g_Progress.Chapter, false);

  if (auto power =
          g_ChooseLvUiWidget ? ui::SeekNodeByName(g_ChooseLvUiWidget, "Image_power") : nullptr) {
    auto node = Tili::GetInstance().CreateNode();
    node->SetRotation(90);
    power->AddChild(node, 100, kTiliNodeTag);
  }
  g_ChangeTili = true;
  TiliUpdate(true);
  sceneNode->SetOnExitCallback([] { g_ChooseLvUiWidget = nullptr; });
  if (g_AutoShowPreView) sceneNode->SetVisible(false);
}

}  // namespace

namespace ChooseLevelUI {

engine::ScenePtr Create(std::optional<bool> ignored, std::optional<bool> autoShowPreView,
                        std::optional<bool> showOpenLv, std::optional<bool> showStar) {
  (void)ignored;
  auto scene = engine::Scene::Create();
  scene->SetName("ChooseLevelUI");
  scene->SetOnEnterCallback([=] { CreateReal(autoShowPreView, showOpenLv, showStar); });
  return scene;
}

}  // namespace ChooseLevelUI

engine::NodePtr ChooseLevelUI_GetLayout() { return Layout(); }

void ChooseLevelUI_SetChapterChooseMenu(const engine::NodePtr& sceneNode, bool pop) {
  if (!sceneNode || !g_Progress.Chapter) return;
  Record& record = Record::GetInstance();
  const ChapterRow& current = *g_Progress.Chapter;
  if (auto center = g_ChooseLvUiWidget ? g_ChooseLvUiWidget->GetChildByName("Center") : nullptr) {
    if (auto bg = center->GetChildByName("Image_Background")) {
      bg->RemoveChildByTag(100);
      auto title = engine::Sprite::Create(g_UiKitPath + current.NameIcon);
      title->SetPosition(CenterPos(bg.get()));
      bg->AddChild(title, 100, 100);
      if (auto count = bg->GetChildByName("Star_Count")) {
        Util::ReplaceWithBMFont("ui/font/num1.fnt", count,
                                std::to_string(record.GetStarOfChapter(current.Id)) + "/" +
                                    std::to_string(record.GetTotalStarOfChapter(current.Id)));
      }
    }
  }
  auto row = engine::Node::Create();
  row->SetName("ChapterRow");
  float x = 0;
  int i = 0;
  for (const ChapterRow& chapter : g_Chapters) {
    ++i;
    const ChapterRow* target = &chapter;
    auto button = Util::CreateButton(
        [target](ui::Widget* sender, ui::TouchEventType t) {
          if (t != ui::TouchEventType::Ended || !g_ChooseLvUiWidget) return;
          g_IsShowLv = g_IsShowStar = g_AutoShowPreView = false;
          (void)sender;
          if (target == g_Progress.Chapter) return;
          if (ChooseLevelUI_GetChapterOpenState(*target) == EChapterOpenState::Open)
            ChooseLevelUI_ChangeChapter(*target);
          else
            ChooseLevelUI_ShowChapterPreView(*target);
        },
        g_UiKitPath + "btncl_diyizhang.png", g_UiKitPath + "btncl_diyizhang1.png",
        g_UiKitPath + "btncl_diyizhang.png", false);
    button->SetProp(target);
    button->SetName("Button_Chapter" + std::to_string(i));
    if (auto caption = CompLabel::CreateStrokeFont(chapter.BtnName, 24, {255, 255, 255}, true, 2)) {
      caption->SetPosition(CenterPos(button.get()));
      button->AddChild(caption, 100);
    }
    const int state = ChooseLevelUI_GetChapterOpenState(chapter);
    if (state != EChapterOpenState::Open) {
      auto lock = Util_GetLockedIcon();
      lock->SetPosition(CenterPos(button.get(), 0, 10));
      button->AddChild(lock, 101);
      if (state == EChapterOpenState::PrevNotPassed) {
        Util_GraySprite(button.get(), true);
        button->SetEnabled(false);
      }
    }
    button->SetHighlighted(target == g_Progress.Chapter);
    const float w = button->GetContentSize().width;
    button->SetPosition(x + w / 2, 0);
    x += w + 5;
    row->AddChild(button, 1000, kChapterButtonTag + i);
  }
  row->SetPosition((Visible().width - x + 90) / 2, 50);
  sceneNode->RemoveChildByTag(MainChapChooseTag);
  sceneNode->AddChild(row, MainChapChooseTag, MainChapChooseTag);
  if (pop)
    row->RunAction(engine::Sequence::Create(engine::DelayTime::Create(0.1f),
                                            engine::ScaleTo::Create(0.1f, 1.5f),
                                            engine::ScaleTo::Create(0.1f, 1.0f)));
  if (g_AutoShowPreView) row->SetVisible(false);
}

void ChooseLevelUI_ChangeChapter(const ChapterRow& row) {
  auto layout = Layout();
  if (!layout || !g_ChooseLvUiWidget) return;
  g_Progress.Chapter = &row;
  auto scene = engine::Director::GetInstance().GetRunningScene();
  ChooseLevelUI_CreateMap(scene, row, true);
}

void ChooseLevelUI_CreateMap(const engine::NodePtr& scene, const ChapterRow& row, bool pop) {
  auto layout = Layout();
  if (!scene || !layout) return;
  Record& record = Record::GetInstance();
  char path[64];
  std::snprintf(path, sizeof path, "Level/CMap%d.tmx", row.Id);
  auto map = engine::TMXTiledMap::Create(path);
  if (!map) return;
  map->SetName("ChapterMap");
  const int levelCount = static_cast<int>(row.Levels.size());
  int next = record.GetPassLevelCount(row.Id);
  int endState = 0;
  if (next > levelCount) {
    endState = 1;
    const ChapterRow* following = g_Chapters.Get(row.Id + 1);
    if (following && ChooseLevelUI_GetChapterOpenState(*following) == EChapterOpenState::Open)
      endState = 2;
    next = levelCount;
  }
  const int shown = g_OpenAllLevels ? levelCount : next;
  float focus = Visible().width / 2;
  const engine::TmxObjectGroup* group = map->GetObjectGroup("Lv");
  for (int p = 1; p <= shown; ++p) {
    const engine::TmxObject* point = group ? group->Find(std::to_string(p)) : nullptr;
    if (!point) {
      gamelog("Map Pos Object Not FOund！！！！");
      break;
    }
    const LevelRow& level = row.Levels[static_cast<size_t>(p - 1)];
    level.Index = p;
    const bool full = record.IsFullLife(row.Id, level.Id);
    const bool clear = record.IsClearBuild(row.Id, level.Id);
    auto button = Util::CreateButton(nullptr, g_UiKitPath + ButtonImage(full, clear));
    button->SetTouchEnabled(false);
    button->SetName("Level" + std::to_string(p));
    button->SetPosition(point->x, point->y);
    button->SetProp(LevelButtonProp{&level, p == next, true});
    if (auto caption = engine::LabelBMFont::Create(level.Name, "ui/font/numgq.fnt")) {
      caption->SetPosition(button->GetContentSize().width / 2 - 9, 18);
      button->AddChild(caption, 100);
    }
    const GoalChoice goals = ChooseLevelUI_GetGoalChoice(row, level);
    AddStars(button, goals.shown, goals.best);
    map->AddChild(button, 99, kLevelButtonTag + p);
    if (p == next) focus = point->x;
  }
  if (endState != 0 && group) {
    if (const engine::TmxObject* sign = group->Find("100")) {
      auto button = Util::CreateButton(nullptr, g_UiKitPath + "btncl_guanqia5.png");
      button->SetTouchEnabled(false);
      button->SetName("EndSign");
      button->SetPosition(sign->x, sign->y);
      if (const ChapterRow* following = g_Chapters.Get(row.Id + 1)) button->SetProp(following);
      map->AddChild(button, 99, kEndSignTag);
      if (endState == 1 && !g_IsShowStar) focus = sign->x;
    }
  }
  layout->RemoveChildByTag(kChooseMapTag);
  layout->AddChild(map, kChooseMapTag, kChooseMapTag);
  AttachMapTouches(map);
  ChooseLevelUI_GoToFocusPos(scene, focus, 0);
  if (auto sceneNode = layout->GetChildByTag(kChooseSceneNodeTag))
    ChooseLevelUI_SetChapterChooseMenu(sceneNode, pop);
  g_IsShowLv = g_IsShowStar = false;
}

void ChooseLevelUI_GoToFocusPos(const engine::NodePtr& scene, float x, float seconds) {
  (void)scene;
  auto map = Map();
  if (!map) return;
  const engine::Size vis = Visible();
  const float minX = std::min(0.f, -(map->GetContentSize().width - vis.width));
  const float offset = std::clamp(vis.width / 2 - x, minX, 0.f);
  map->StopActionByTag(1);
  if (seconds <= 0) {
    map->SetPositionX(offset);
    return;
  }
  auto move = engine::MoveTo::Create(seconds, {offset, map->GetPositionY()});
  move->SetTag(1);
  map->RunAction(move);
}

void ChooseLevelUI_ShowChapterPreView(const ChapterRow& row) {
  gamelog("ChooseLevelUI_ShowChapterPreView: chapter %d", row.Id);
}

void ChooseLevelUI_UpdateTreasure(engine::Node* widget) {
  engine::NodePtr root = g_ChooseLvUiWidget;
  if (!widget && !root) return;
  engine::NodePtr cookies =
      ui::FindNodeByPath(widget ? widget->shared_from_this() : root, "Center/Cooking/Cookies");
  if (!cookies) return;
  const int64_t balance =
      std::max<int64_t>(Record::GetInstance().GetData(ESaveNumType::Diamond), 0);
  Util::ReplaceWithBMFont("ui/font/num1.fnt", cookies, std::to_string(balance));
}
void ChooseLevelUI_UpdateUpInfo() {}
void ChooseLevelUI_UpdateHeroModel() {}

void ChooseLevelUI_OnLoad() {
  if (!Load("Enum")) return;
  Load("Record");
  Load("ChapterConfig");
  Load("ChapterInfoConfig");
  Load("HelpLevelConfig");
  Load("Tili");
  g_ChooseLvUiWidget = nullptr;
}

// ---- campaign state and progress rules ----

Progress g_Progress;
bool g_OpenAllLevels = false;
int g_ShowLvUpTipLevel = 1;
int g_ChapterSuggestShow = 2;

int ChooseLevelUI_GetChapterOpenState(const ChapterRow& row) {
  Record& record = Record::GetInstance();
  int state = EChapterOpenState::TooFewStars;
  const int prevId = row.Id - 1;
  if (!row.NeedStarsToOpen || g_OpenAllLevels) {
    state = EChapterOpenState::Open;
  } else if (prevId < 1) {
    state = EChapterOpenState::Open;
  } else if (!record.IsChapterPass(prevId) && prevId != 1) {
    state = EChapterOpenState::PrevNotPassed;
  } else if (record.GetOpenStateOfChapter(row.Id) > 0) {
    state = EChapterOpenState::Open;
  } else if (record.GetStarOfChapter(prevId) >= *row.NeedStarsToOpen) {
    state = EChapterOpenState::Unlockable;
  }
  row.OpenState = state;
  gamelog("ChooseLevelUI_GetChapterOpenState: chapter %d state %d", row.Id, state);
  return state;
}

int ChooseLevelUI_GetOfferedLevelCount(const ChapterRow& row) {
  const int count = static_cast<int>(row.Levels.size());
  if (g_OpenAllLevels) return count;
  return std::min(Record::GetInstance().GetPassLevelCount(row.Id), count);
}

bool ChooseLevelUI_IsChapterFinished(const ChapterRow& row) {
  return Record::GetInstance().GetPassLevelCount(row.Id) > static_cast<int>(row.Levels.size());
}

const ChapterRow* ChooseLevelUI_GetFirstChapter() {
  const ChapterRow* first = g_Chapters.Get(1);
  for (const ChapterRow& row : g_Chapters)
    if (ChooseLevelUI_GetChapterOpenState(row) == EChapterOpenState::Open) first = &row;
  return first;
}

GoalChoice ChooseLevelUI_GetGoalChoice(const ChapterRow& chapter, const LevelRow& level) {
  Record& record = Record::GetInstance();
  GoalChoice choice;
  choice.best = record.GetLevelStar(chapter.Id, level.Id);
  const bool gateClosed =
      !g_OpenAllLevels && record.GetLevelStar(chapter.Id, chapter.OpenStarsAtLv) == 0;
  if (gateClosed) return choice;
  choice.shown = level.Star;
  choice.highest = std::clamp(choice.best + 1, 1, std::max(level.Star, 1));
  return choice;
}

bool ChooseLevelUI_ShowsSuggest(const ChapterRow& row) {
  if (g_ChapterSuggestShow == -1) return true;
  Record& record = Record::GetInstance();
  int last = 1;
  for (const ChapterRow& chapter : g_Chapters) {
    if (chapter.Id < 2) continue;
    if (record.GetOpenStateOfChapter(chapter.Id) <= 0) break;
    last = chapter.Id;
  }
  return row.Id - last <= g_ChapterSuggestShow;
}
