// The level preview popup: goals with their conditions, the tower row, the honey offer, the hero
// panel and Start, the road into a battle.
#include <algorithm>
#include <cstdio>

#include "BuyUI.h"
#include "ChapterInfoConfig.h"
#include "ChooseLevelUI.h"
#include "CompLabel.h"
#include "Enum.h"
#include "EquipUI.h"
#include "GsMgr.h"
#include "GsMgrIntro.h"
#include "HeroConfig.h"
#include "HeroUI.h"
#include "LoadingScene.h"
#include "Main.h"
#include "ModelAnimation.h"
#include "Native.h"
#include "PayProcess.h"
#include "Quest.h"
#include "Record.h"
#include "Tutorial.h"
#include "Util.h"
#include "audio/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/TMXTiledMap.h"
#include "native/Effect.h"
#include "native/GsMgr.h"
#include "native/Tower.h"
#include "ui/Button.h"
#include "ui/LayoutReader.h"
#include "ui/Widget.h"

namespace {

// The open preview's state: the level data and the goals it offers.
struct PreviewState {
  // Replaced on every opening of the preview, so the goal text, tower row and backdrop read the
  // level opened last.
  LevelPreviewData data;
  // Three limits drive the popup: `shown` decides which tabs are visible, `highest` which can be
  // chosen, and `best` which stars are lit.
  GoalChoice goals;
  // Weak, so this state does not keep a closed popup alive. Once the popup is gone the lock fails
  // and ChooseLevelUI_SelectGoal does nothing.
  std::weak_ptr<engine::Node> layout;
};

// The preview's part of the module's state.
struct ChooseLevelPreviewState {
  // Counts from 1, so the hero is HeroConfig[g_SelectIndex - 1]. It may briefly be 0 or count + 1
  // after an arrow tap; ChooseLevelUI_UpdateHeroInfo wraps it before use.
  int g_SelectIndex = 1;
  bool g_isShowBuy = false;
  // A strong pointer, set to the hero panel just before BuyGoods(1012). It keeps the panel alive
  // until it is overwritten or the state is reset.
  engine::NodePtr g_ChooseBuyHeroNode;
  PreviewState open;
};
ChooseLevelPreviewState g_State;

}  // namespace

// These references are bound to fields of g_State, so g_State must stay one object at one address.
int& g_SelectIndex = g_State.g_SelectIndex;
bool& g_isShowBuy = g_State.g_isShowBuy;
engine::NodePtr& g_ChooseBuyHeroNode = g_State.g_ChooseBuyHeroNode;

// Assigns a fresh value in place, so the references above remain bound and read the defaults:
// index 1, no buy flag, no node.
void ChooseLevelUI_ResetPreview() { g_State = {}; }

namespace {

constexpr engine::Color3B kGoalTextColour{78, 57, 1};
constexpr int kHeroModelTag = 100;
constexpr int kHeroNameTag = 101;
constexpr float kTowerPlace = 70;
constexpr float kTowerGap = 6;
// A wider row is scaled down to this width. Six places take 6 * 76 - 6 = 450 and fit; seven take
// 526 and are scaled by about 0.87.
constexpr float kTowerRowMax = 456;
// The height of a goal row's icon.
constexpr float kGoalIconHeight = 38;
constexpr float kGoalRowPitch = 36;

PreviewState& Preview() { return g_State.open; }

engine::ScenePtr Running() { return engine::Director::GetInstance().GetRunningScene(); }

// A null root gives null, so a lookup can start from the result of another one. Callers still test
// what they get.
ui::WidgetPtr Find(const engine::NodePtr& root, const std::string& path) {
  return root ? ui::FindByPath(root, path) : nullptr;
}

using Util::OnRelease;

// Anything but an array gives an empty list, and entries that are not strings are skipped. The
// order of the rest is kept, which later sets the order of the tower row.
std::vector<std::string> StringList(const nlohmann::json& v) {
  std::vector<std::string> out;
  if (!v.is_array()) return out;
  for (const auto& e : v)
    if (e.is_string()) out.push_back(e.get<std::string>());
  return out;
}

engine::LabelPtr GoalLabel(const std::string& text, engine::Size box, engine::TextHAlignment h) {
  auto label =
      engine::Label::Create(text, Util::kDefaultFont, 23, box, h, engine::TextVAlignment::Center);
  if (label) label->SetTextColor({kGoalTextColour.r, kGoalTextColour.g, kGoalTextColour.b, 255});
  return label;
}

// Goal 1 is one centred text; goals 2 and 3 are lists of icon and text rows. The old children are
// removed first, because each tab change fills the same node again.
void FillGoalText(const engine::NodePtr& quest, int goal) {
  if (!quest) return;
  quest->RemoveAllChildren();
  const PreviewState& st = Preview();
  const engine::Size size = quest->GetContentSize();
  if (goal == 1) {
    const int chapterId = g_Progress.Chapter ? g_Progress.Chapter->Id : 1;
    const std::string text = ChooseLevelUI_GoalIntro(chapterId, st.data);
    if (text.empty()) return;
    auto label = GoalLabel(text, {460, 100}, engine::TextHAlignment::Center);
    if (!label) return;
    label->SetPosition(size.width / 2, size.height / 2);
    label->SetName("GoalIntro");
    quest->AddChild(label);
    return;
  }
  // Goal 2 reads quests[0] and goal 3 reads quests[1]. No other goal may reach this line, as the
  // index is not checked here.
  const auto& records = st.data.quests[goal - 2];
  auto block = engine::Node::Create();
  block->SetName("GoalRows");
  float widest = 0;
  // Rows are centred on y: the first row sits inside the box's top edge, clear of the goal tabs.
  float y = size.height - kGoalRowPitch / 2;
  int i = 0;
  for (const auto& record : records) {
    auto row = engine::Node::Create();
    row->SetName("GoalRow" + std::to_string(++i));
    float x = 0;
    const std::string iconPath =
        Quest_GetIconName(record.type, Util::SplitString(record.args, ","));
    // A record without an icon path still gets its row; x stays 0, so the text starts at the left
    // edge.
    if (auto icon = iconPath.empty() ? nullptr : engine::Sprite::Create(iconPath)) {
      const engine::Size is = icon->GetContentSize();
      // Scaled by height with the proportions kept. An icon of 76 by 76 gets scale 0.5 and is 38
      // wide, so with the gap of 4 the text starts at x = 42.
      if (is.height > 0) icon->SetScale(kGoalIconHeight / is.height);
      icon->SetAnchorPoint({0, 0.5f});
      icon->SetName("Icon");
      row->AddChild(icon);
      x += is.height > 0 ? is.width * kGoalIconHeight / is.height + 4 : 0;
    }
    auto label = GoalLabel(ChooseLevelUI_QuestText(record), {}, engine::TextHAlignment::Left);
    if (label) {
      label->SetAnchorPoint({0, 0.5f});
      label->SetPosition(x, 0);
      label->SetName("Text");
      row->AddChild(label);
      x += label->GetContentSize().width;
    }
    // The rows share one left edge, so the block is centred by its widest row rather than row by
    // row.
    widest = std::max(widest, x);
    row->SetPosition(0, y);
    y -= kGoalRowPitch;
    block->AddChild(row);
  }
  // With a box 460 wide and a widest row of 300, the block starts at 80.
  block->SetPosition((size.width - widest) / 2, 0);
  quest->AddChild(block);
}

void BuildTowerRow(const engine::NodePtr& tbg) {
  if (!tbg) return;
  const PreviewState& st = Preview();
  struct Entry {
    std::string type;
    bool locked;
  };
  std::vector<Entry> entries;
  // The order of the row is the hero in use, then the level's open towers, then its locked ones.
  // An empty hero name adds no entry.
  const std::string hero = Record::GetInstance().GetUseTower();
  if (!hero.empty()) entries.push_back({hero, false});
  for (const auto& t : st.data.towers) entries.push_back({t, false});
  for (const auto& t : st.data.hideTowers) entries.push_back({t, true});
  auto row = engine::Node::Create();
  row->SetName("TowerRow");
  auto config = native::Tower::GetTowerConfig();
  float x = 0;
  for (const Entry& e : entries) {
    auto entry = config ? config->GetChildByName(e.type) : nullptr;
    // An entry marked IsAnimal is left out before x moves on, so it leaves no gap. A type without
    // a config entry is not filtered and keeps its place.
    if (entry && entry->GetInt("IsAnimal") == 1) continue;
    const std::string icon = native::Tower::GetIcon(e.type);
    auto place = engine::Node::Create();
    place->SetName(e.type);
    place->SetContentSize({kTowerPlace, kTowerPlace});
    // A tower without an icon is logged but its empty place stays in the row, so a lock can still
    // be drawn there.
    if (icon.empty()) {
      gamelog("Not Find Tower : %s", e.type.c_str());
    } else if (auto button = Util::CreateButton(nullptr, g_UiIconPath + icon + ".png")) {
      // The button serves only as a picture here, so it must not take touches.
      button->SetTouchEnabled(false);
      button->SetPosition(kTowerPlace / 2, kTowerPlace / 2);
      place->AddChild(button, 1, 1);
    }
    if (e.locked) {
      if (auto lock = Util_GetLockedIcon()) {
        lock->SetPosition(kTowerPlace / 2, kTowerPlace / 2);
        place->AddChild(lock, 2, 2);
      }
      place->SetName(e.type + "#locked");
    }
    place->SetPosition(x, 0);
    row->AddChild(place);
    x += kTowerPlace + kTowerGap;
  }
  // Each place added 76 to x, so the gap after the last one is taken off: three towers give 228 -
  // 6 = 222. With no towers the width is 0.
  const float width = x > 0 ? x - kTowerGap : 0;
  row->SetContentSize({width, kTowerPlace});
  if (width > kTowerRowMax) row->SetScale(kTowerRowMax / width);
  tbg->RemoveChildByTag(1);
  // The row is added below with z-order 1 and tag 2, so this removes the row of an earlier call
  // before the new one goes in.
  tbg->RemoveChildByTag(2);
  tbg->AddChild(row, 1, 2);
}

void AddBackdrop(const LevelRow& level) {
  auto scene = Running();
  if (!scene) return;
  const PreviewState& st = Preview();
  const int chapterId = g_Progress.Chapter ? g_Progress.Chapter->Id : 1;
  std::string bg = st.data.bg;
  // A single space in the level file counts as no picture. The choice then falls to the chapter's
  // Bg, and after that to a file named by the chapter, such as Level/Chapter_3.jpg.
  if (bg.empty() || bg == " ") {
    const ChapterInfoRow* info = ChapterInfoConfig.Get(chapterId);
    bg = info ? info->Bg : "";
  }
  if (bg.empty()) {
    char path[48];
    std::snprintf(path, sizeof path, "Level/Chapter_%d.jpg", chapterId);
    bg = path;
  }
  const engine::Size vis = engine::Director::GetInstance().GetVisibleSize();
  auto node = engine::Node::Create();
  node->SetName("PreviewBackdrop");
  // The node sits at the middle of the screen, so the map and the mask below are moved back by
  // half their size to be centred or to cover the view.
  node->SetPosition(vis.width / 2, vis.height / 2);
  if (auto image = engine::Sprite::Create(bg)) node->AddChild(image, 0);
  char tmx[48];
  std::snprintf(tmx, sizeof tmx, "Level/Level%d.tmx", level.Id);
  if (auto map = engine::TMXTiledMap::Create(tmx)) {
    for (const auto& layer : map->GetLayers())
      layer->SetBlendFunc(engine::BlendFunc::Premultiplied());
    // The "phy" layer is hidden so that only the map's other layers are drawn.
    if (auto phy = map->GetLayer("phy")) phy->SetVisible(false);
    const engine::Size ms = map->GetContentSize();
    map->SetPosition(-ms.width / 2, -ms.height / 2);
    node->AddChild(map, 1);
  }
  if (auto mask = Util_GetMaskLayer()) {
    mask->SetPosition(-vis.width / 2, -vis.height / 2);
    node->AddChild(mask, 2);
  }
  // The old backdrop is removed by tag first, so opening the preview again does not stack
  // pictures, maps and masks.
  scene->RemoveChildByTag(kPreviewBackdropTag);
  scene->AddChild(node, ESceneTag::Mask, kPreviewBackdropTag);
}

void ClosePreview() {
  GsMgr_CloseTipUI();
  // Besides removing the backdrop and the AddItem node, this makes the level choice and the
  // chapter row visible again. Each lookup is tested, since the running scene may lack them.
  if (auto scene = Running()) {
    scene->RemoveChildByTag(kPreviewBackdropTag);
    scene->RemoveChildByTag(ESceneTag::AddItem);
    if (auto layout = scene->GetChildByTag(ESceneTag::UI))
      if (auto node = layout->GetChildByTag(kChooseSceneNodeTag)) node->SetVisible(true);
    if (auto row = scene->GetChildByTag(MainChapChooseTag)) row->SetVisible(true);
  }
  if (g_StopChannelId > 0 && audio::GetAudio()) audio::GetAudio()->StopEffect(g_StopChannelId);
}

// Start with the shown, owned hero: stamina checked, then into the battle.
void StartBattle(const std::string& hero) {
  Record& record = Record::GetInstance();
  // This only checks the stamina and takes none. At 0 or less the purchase popup opens and neither
  // the hero in use nor the scene is changed.
  if (record.GetTili() <= 0) {
    BuyUI_BuyTili();
    return;
  }
  // The widget pointer is cleared and the hero stored before the scene changes, so the loading
  // scene is created with the new choice already in the record.
  g_ChooseLvUiWidget = nullptr;
  record.SetUseHero(hero);
  native::GsMgr::Shutdown();
  GsMgr_RunScene(LoadingScene::Create());
}

}  // namespace

LevelPreviewData ChooseLevelUI_ReadLevelData(int levelId) {
  LevelPreviewData out;
  char path[48];
  std::snprintf(path, sizeof path, "Level/Level%d.json", levelId);
  std::optional<std::string> text = engine::FileUtils::GetInstance().ReadText(path);
  // A file that cannot be read gives data with `valid` unset. The preview still opens then, with
  // only the first goal on offer.
  if (!text) {
    gamelog("ChooseLevelUI: level file %s cannot be read; no goal data", path);
    return out;
  }
  return ChooseLevelUI_ParseLevelData(*text, path);
}

LevelPreviewData ChooseLevelUI_ParseLevelData(const std::string& text, const std::string& name) {
  LevelPreviewData out;
  const char* path = name.c_str();
  const std::optional<nlohmann::json> decoded = engine::FileUtils::DecodeJson(text, name);
  if (!decoded || !decoded->is_object()) {
    gamelog("ChooseLevelUI: level file %s is no JSON object; no goal data", path);
    return out;
  }
  const nlohmann::json& d = *decoded;
  const auto type = d.find("Type");
  // The integer test comes before the comparisons, so text or 2.0 is rejected as well as 0 or 4.
  // Returning here leaves `valid` unset and every other field at its default.
  if (type == d.end() || !type->is_number_integer() || *type < 1 || *type > 3) {
    gamelog("ChooseLevelUI: level file %s has no level type 1..3; no goal data", path);
    return out;
  }
  out.valid = true;
  out.type = type->get<int>();
  if (auto q = d.find("QuestIntro"); q != d.end() && q->is_string()) out.questIntro = *q;
  if (auto b = d.find("Bg"); b != d.end() && b->is_string()) out.bg = *b;
  // A missing key yields a null JSON value, which StringList turns into an empty list, so both
  // tower lists are optional.
  out.towers = StringList(d.value("Towers", nlohmann::json()));
  out.hideTowers = StringList(d.value("HideTowers", nlohmann::json()));
  // Only goals 2 and 3 have record lists: "Quest2" fills quests[0] and "Quest3" fills quests[1]. A
  // missing list stays empty.
  for (int g = 2; g <= 3; ++g) {
    const auto list = d.find("Quest" + std::to_string(g));
    if (list == d.end() || !list->is_array()) continue;
    for (const auto& r : *list) {
      if (!r.is_object()) continue;
      LevelPreviewData::QuestRecord rec;
      // A field that is absent or of the wrong type keeps the record's default; the record itself
      // is still added.
      if (auto t = r.find("Type"); t != r.end() && t->is_number_integer()) rec.type = *t;
      if (auto a = r.find("Args"); a != r.end() && a->is_string()) rec.args = *a;
      if (auto t = r.find("Time"); t != r.end() && t->is_number_integer()) rec.time = *t;
      out.quests[g - 2].push_back(rec);
    }
  }
  return out;
}

std::string ChooseLevelUI_GoalIntro(int chapterId, const LevelPreviewData& data) {
  // The level's own text comes first, then the chapter's text for this level type. An unknown
  // chapter gives an empty string, for which FillGoalText adds no label.
  if (!data.questIntro.empty()) return data.questIntro;
  const ChapterInfoRow* info = ChapterInfoConfig.Get(chapterId);
  return info ? info->GetQuestIntro(data.type) : "";
}

std::string ChooseLevelUI_QuestText(const LevelPreviewData::QuestRecord& record) {
  // The record is packed back into a config node under the level file's key names, because that is
  // the form GetDescByString takes.
  nlohmann::ordered_json row{{"Type", record.type}, {"Args", record.args}, {"Time", record.time}};
  return Quest::GetInstance().GetDescByString(native::ConfigNode::FromJson(std::move(row)));
}

void ChooseLevelUI_SelectGoal(int goal) {
  auto layout = Preview().layout.lock();
  // With `highest` at 2, a call for goal 3 changes nothing. The layout and the goals must
  // therefore be stored in the preview state before the first call.
  if (!layout || goal < 1 || goal > Preview().goals.highest) return;
  g_Progress.Star = goal;
  for (int i = 1; i <= 3; ++i)
    if (auto tab = Find(layout, "Center/Button_Task" + std::to_string(i)))
      tab->SetLocalZOrder(i == goal ? 10 : 0);
  FillGoalText(Find(layout, "Center/Label_Quest"), goal);
}

namespace {

// The honey pack's rows, from the top of its frame: the title's centre, the first line's centre,
// and the step between the lines.
constexpr float kHoneyTitleDrop = 16;
// Measured from the top of the frame: the first line is centred 54 below it and the second 40
// further down, at 94.
constexpr float kHoneyFirstLineDrop = 54;
constexpr float kHoneyLineStep = 40;
// The title's sparkle: pixels from the title's end to its centre, and its scale.
constexpr float kHoneySparkleGap = 20;
constexpr float kHoneySparkleScale = 0.6f;

// The honey pack's pieces in the frame of "Panel_Tips1" and "Panel_Tips2" (the layout gives
// both one place and size): the title on top, the two lines under it, the jar and the card in the
// blanks of their lines, and the two honey buttons moved under the jar and the card.
void LayOutHoneyPack(const engine::NodePtr& honey) {
  engine::NodePtr tips1 = Find(honey, "Panel_Tips1"), tips2 = Find(honey, "Panel_Tips2");
  if (!tips1 || !tips2) return;
  const engine::Size frame = tips1->GetContentSize();
  const engine::Vec2 titleAt{frame.width / 2, frame.height - kHoneyTitleDrop};
  float titleEnd = titleAt.x;
  if (auto title =
          CompLabel::CreateStrokeFont("蜂蜜礼包", 30, {85, 0, 158}, true, 2, {255, 255, 255})) {
    title->SetPosition(titleAt);
    tips1->AddChild(title, 1);
    // The title is centred, so its end is half its width past the middle. In a frame 300 wide a
    // title of 120 ends at 210, and the sparkle stands at 230.
    titleEnd += title->GetContentSize().width / 2;
  }
  // The sparkle that draws the eye stands just after the title.
  if (auto effect = native::Effect::Create("TapGift")) {
    effect->SetScale(kHoneySparkleScale);
    effect->SetPosition(titleEnd + kHoneySparkleGap, titleAt.y);
    tips1->AddChild(effect);
  }
  struct Line {
    const char* prefix;
    const char* sign;
    const char* text;
    const char* picture;
    float scale;
    const char* button;
  } lines[] = {
      {"立即补充", "×6", "立即补充        ×6", "miguan_icon.png", 0.6f, "Button_honey"},
      {"额外赠送", "×1", "额外赠送        ×1", "popup1_pchongwan.png", 0.3f, "Button_honey2"},
  };
  const engine::Color3B green{32, 194, 0};
  float y = frame.height - kHoneyFirstLineDrop;
  for (const Line& line : lines) {
    auto label = CompLabel::CreateStrokeFont(line.text, 21, green, true, 2, {255, 255, 255});
    if (!label) continue;
    label->SetAnchorPoint({0, 0.5f});
    label->SetPosition(0, y);
    tips2->AddChild(label);
    // The picture stands in the middle of the blanks between the line's word and its sign.
    auto word = CompLabel::CreateStrokeFont(line.prefix, 21, green, true, 2, {255, 255, 255});
    auto sign = CompLabel::CreateStrokeFont(line.sign, 21, green, true, 2, {255, 255, 255});
    const float wordEnd = word ? word->GetContentSize().width : 0;
    const float signStart =
        label->GetContentSize().width - (sign ? sign->GetContentSize().width : 0);
    const engine::Vec2 at{(wordEnd + signStart) / 2, y};
    if (auto picture = engine::Sprite::Create(g_UiKitPath + line.picture)) {
      picture->SetScale(line.scale);
      picture->SetPosition(at);
      tips1->AddChild(picture, 1);
    }
    if (auto button = Find(honey, line.button))
      button->SetPosition(honey->ConvertToNodeSpace(tips1->ConvertToWorldSpace(at)));
    y -= kHoneyLineStep;
  }
}

}  // namespace

void ChooseLevelUI_ShowLevelPreView(const LevelRow& row) {
  // Keeps the address of the row, not a copy, so the row must outlive the preview. The cookie
  // popup's close handler reads it to open the preview again.
  g_Progress.Level = &row;
  PreviewState& st = Preview();
  st.data = ChooseLevelUI_ReadLevelData(row.Id);
  ui::WidgetPtr layout = ui::LoadLayout(kLevelPreviewLayout);
  if (!layout) return;
  // Stored before ChooseLevelUI_SelectGoal is called below. As this is a weak pointer, the local
  // `layout` is what holds the popup until GsMgr_CreateTipUI receives it.
  st.layout = layout;
  engine::NodePtr center = Find(layout, "Center");

  OnRelease(Find(center, "Button_Close"), [] { ClosePreview(); });

  for (const char* name : {"Honey/Button_LingQu", "Honey/Button_honey", "Honey/Button_honey2"})
    OnRelease(Find(center, name), [] { BuyGoods(1004); });
  for (const char* name : {"Honey/Button_honey", "Honey/Button_honey2"})
    if (auto b = ui::As<ui::Button>(Find(center, name))) b->SetPressedActionEnabled(false);
  if (auto lingqu = Find(center, "Honey/Button_LingQu")) Util_FixButtonFontTxt(lingqu, g_LJGMInfo);
  LayOutHoneyPack(Find(center, "Honey"));

  ChooseLevelUI_UpdateHeroInfo(center, true);

  const ChapterRow* chapter = g_Progress.Chapter ? g_Progress.Chapter : g_Chapters.Get(1);
  st.goals = chapter ? ChooseLevelUI_GetGoalChoice(*chapter, row) : GoalChoice{};
  // Without level data there are no records for goals 2 and 3, so only goal 1 is offered. The
  // stars already earned are still shown.
  if (!st.data.valid) st.goals = {st.goals.best, 1, 1};
  for (int i = 1; i <= 3; ++i) {
    auto tab = Find(center, "Button_Task" + std::to_string(i));
    if (!tab) continue;
    tab->SetVisible(i <= st.goals.shown);
    if (auto b = ui::As<ui::Button>(tab)) b->SetPressedActionEnabled(false);
    // A tab can be visible and yet locked: with `shown` 3 and `highest` 2, the third tab is grey,
    // takes no touch and gets no handler.
    if (i > st.goals.highest) {
      Util_GraySprite(tab.get(), true);
      tab->SetTouchEnabled(false);
    } else {
      OnRelease(tab, [i] { ChooseLevelUI_SelectGoal(i); });
    }
    if (auto star = Find(center, "Image_Star" + std::to_string(i)))
      star->SetVisible(i <= st.goals.best);
  }
  // The preview opens on the highest goal that can be chosen, which also writes it to
  // g_Progress.Star and fills the goal text.
  ChooseLevelUI_SelectGoal(st.goals.highest);

  AddBackdrop(row);
  BuildTowerRow(Find(center, "Label_Tbg"));

  if (auto honey = Find(center, "Honey"))
    honey->SetVisible(!(st.goals.highest == 1 && (row.Id == 1 || row.Id == 2)));

  GsMgr_CreateTipUI(layout, std::string(kLevelPreviewName), nullptr, TipUIConfig("chooseUI"), true);
}

// With `first` set it also picks the starting hero and binds the arrows and side buttons. Later
// calls refill the same panel for the current g_SelectIndex.
void ChooseLevelUI_UpdateHeroInfo(const engine::NodePtr& panel, bool first) {
  if (!panel || HeroConfig.empty()) return;
  Record& record = Record::GetInstance();
  const int count = static_cast<int>(HeroConfig.size());
  if (first) {
    g_SelectIndex = HeroConfig_IndexOf(record.GetUseTower()).value_or(1);
    // Here the panel opens on a hero still to be bought: the first one sold as goods, else the
    // last one not owned. If heroes 2 and 4 are missing and only 2 is sold as goods, it shows 2;
    // if neither is, it shows 4. With all owned, the hero in use stays.
    if (g_MediaCode == "VORQ" && g_isShowBuy) {
      std::optional<int> goods, last;
      for (int i = 1; i <= count; ++i) {
        if (record.IsBuyHero(HeroConfig[static_cast<size_t>(i - 1)].towerType)) continue;
        if (!goods && HeroConfig[static_cast<size_t>(i - 1)].byGoods) goods = i;
        last = i;
      }
      if (goods || last) g_SelectIndex = goods ? *goods : *last;
    }
    for (const char* name : {"Button_Bear", "Button_Equip"})
      if (auto b = Find(panel, name)) Anim_Creep(b);
  }
  // Wraps the arrows round the list. With five heroes, left from 1 gives 0 and becomes 5; right
  // from 5 gives 6 and becomes 1.
  if (g_SelectIndex < 1) g_SelectIndex = count;
  if (g_SelectIndex > count) g_SelectIndex = 1;
  const HeroRow& hero = HeroConfig[static_cast<size_t>(g_SelectIndex - 1)];
  PlayBearSound(hero.towerType);

  if (auto bear = Find(panel, "Panel_Bear")) {
    // Removed before the new model is asked for, so the previous hero is not left standing if none
    // can be made.
    bear->RemoveChildByTag(kHeroModelTag);
    if (auto model = Uitl_GetHeroModel("I", hero.towerType)) {
      model->SetScale(0.85f);
      bear->AddChild(model, 1, kHeroModelTag);
    }
  }
  const bool owned = record.IsBuyHero(hero.towerType);
  if (auto name = Find(panel, "Panel_Name")) {
    name->RemoveChildByTag(kHeroNameTag);
    // Stays null for a hero that is neither owned nor priced in cookies; the panel then shows no
    // name line.
    engine::NodePtr line;
    if (owned) {
      auto config = native::Tower::GetTowerConfig();
      auto entry = config ? config->GetChildByName(hero.towerType) : nullptr;
      std::string shown = entry ? entry->GetString("Name") : hero.towerType;
      // The tower type stands in when the config has no entry for the hero or an empty name.
      if (shown.empty()) shown = hero.towerType;
      line = CompLabel::CreateStrokeFont(
          shown + "等级" + std::to_string(record.GetSkillLvl(hero.towerType)), 24, kRichTextColour,
          true);
    } else if (hero.buyDiamond) {
      line = CompLabel::CreateStrokeFont("仅需" + std::to_string(*hero.buyDiamond) + "饼干",
                                         static_cast<float>(g_FontSize), kRichTextColour, true);
    }
    if (line) {
      line->SetName("HeroName");
      name->AddChild(line, 1, kHeroNameTag);
    }
  }
  auto start = Find(panel, "Button_Start");
  auto start2 = Find(panel, "Button_Start2");
  if (start) start->SetVisible(owned);
  if (start2) start2->SetVisible(!owned);
  auto shown = owned ? start : start2;
  if (shown) {
    shown->RemoveChildByTag(100);
    shown->RemoveChildByTag(101);
    auto label = Util::CreateButtonLabel(owned ? "开始游戏" : g_LJGMInfo);
    label->SetPosition(CenterPos(shown.get()));
    shown->AddChild(label, 100, 100);
  }
  // The handlers are stored on buttons inside this panel, so a strong pointer would make the panel
  // own itself and never be freed.
  std::weak_ptr<engine::Node> weakPanel = panel;
  // Copied by value, so a tap acts on the hero shown when the panel was filled, even after
  // g_SelectIndex has moved.
  const std::string type = hero.towerType;
  const std::optional<int> price = hero.buyDiamond;
  const bool byGoods = hero.byGoods;
  auto onStart = [weakPanel, type, owned, price, byGoods] {
    Tutorial_Drop();
    Record& r = Record::GetInstance();
    if (owned) {
      StartBattle(type);
    } else if (price) {
      // A balance equal to the price is enough: 50 cookies buy a hero that costs 50. With fewer,
      // the cookie purchase opens and closing it brings this preview back.
      if (r.GetData(ESaveNumType::Diamond) < *price) {
        PopupOptions back;
        back.closeFun = [](const std::string&, const std::string&) {
          if (g_Progress.Level) ChooseLevelUI_ShowLevelPreView(*g_Progress.Level);
        };
        BuyUI::BuyDiamond(std::move(back));
      } else if (r.DelData(ESaveNumType::Diamond, *price)) {
        // The hero is added only after the spend succeeded. The refill then finds it owned, so
        // Button_Start replaces Button_Start2 and gets a handler that starts the battle.
        r.AddHero(type);
        r.SetUseHero(type);
        if (auto p = weakPanel.lock()) ChooseLevelUI_UpdateHeroInfo(p);
        GsMgr_ShowTipWithText(HeroUI::TowerName(type) + "成功解锁!");
      } else {
        gamelog("ChooseLevelUI: the spend of %d cookies was refused; %s stays locked", *price,
                type.c_str());
      }
    } else if (byGoods) {
      g_ChooseBuyHeroNode = weakPanel.lock();
      BuyGoods(1012);
    }
  };
  // The buttons are refilled often: one listener each, reading the panel's current hero.
  for (const auto& b : {start, start2}) {
    if (!b) continue;
    // Both buttons are cleared though only the visible one is bound again; otherwise the hidden
    // one would keep the handler of an earlier hero.
    b->AddTouchEventListener(nullptr);
  }
  OnRelease(shown, onStart);
  // Bound once, as a refill replaces only the start buttons' handlers. The arrows just move the
  // index and call the refill, which wraps it and redraws the hero.
  if (first) {
    OnRelease(Find(panel, "Button_Right"), [weakPanel] {
      ++g_SelectIndex;
      if (auto p = weakPanel.lock()) ChooseLevelUI_UpdateHeroInfo(p);
    });
    OnRelease(Find(panel, "Button_Left"), [weakPanel] {
      --g_SelectIndex;
      if (auto p = weakPanel.lock()) ChooseLevelUI_UpdateHeroInfo(p);
    });
    OnRelease(Find(panel, "Button_Bear"), [] {
      // Set before the hero screen opens, so the flag is already in place while that screen is
      // built; the equipment button does the same.
      g_isLevelPreView = true;
      OpenHeroUI();
    });
    OnRelease(Find(panel, "Button_Equip"), [] {
      g_isLevelPreView = true;
      OpenEquipUI();
    });
  }
}
