/*
 * Leads a battle from its first frame to the start of play, and shows short floating tips. The way
 * in runs through an optional story dialogue, an optional card introducing a tower or obstacle,
 * and then the "GO" effect, whose end builds the HUD and lets the battle run. Each stage starts
 * the next one itself, and a stage that cannot be shown passes straight on, so that the battle
 * does not hang. Callbacks hold scene nodes weakly and do nothing once these are gone. The restart
 * flag is read when the intro begins and cleared just before "GO".
 */
#include "GsMgrIntro.h"

#include <algorithm>
#include <memory>

#include "ChapterInfoConfig.h"
#include "Enum.h"
#include "GameScene.h"
#include "GsMgr.h"
#include "Hud.h"
#include "Main.h"
#include "Native.h"
#include "Progress.h"
#include "Record.h"
#include "SoundConfig.h"
#include "StoryMsgs.h"
#include "Util.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "native/Building.h"
#include "native/Effect.h"
#include "native/Model.h"
#include "native/ScriptFunc.h"
#include "native/Tower.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/LayoutReader.h"

namespace {

// New content replaces old by removing the child with this tag first, so the label and the
// portraits can share one number under different parents.
constexpr int kContentTag = 1;  // the line, the portraits and the card's label children
constexpr int kPictureTag = 2;  // the card's picture
constexpr engine::Color3B kBrown{91, 56, 7};

engine::Director& D() { return engine::Director::GetInstance(); }

engine::NodePtr RunningScene() { return engine::NodePtr(D().GetRunningScene()); }

// The level data of the battle on `scene` (the battle scene itself, else the current battle).
native::ConfigNodePtr LevelDataOf(const engine::NodePtr& scene) {
  // The cast gives null for a missing scene as well as for another kind of scene. With no battle
  // at all the result is null, which callers treat as a level without story or card.
  GameScene* battle = dynamic_cast<GameScene*>(scene.get());
  if (!battle) battle = GsMgr::GetGameScene().get();
  return battle ? battle->GetLevelData() : nullptr;
}

// An unset Star counts as "not goal 1", so neither story nor card is shown then.
bool ProgressGoalIs1() { return g_Progress.Star && *g_Progress.Star == 1; }

// The best goal won so far on the level being played: the chapter and level of g_Progress, else
// those of the battle scene.
int BestGoalOfThisLevel() {
  // Both parts of g_Progress must be set for it to be used. If there is no battle scene either,
  // the record is asked for chapter 0, level 0.
  int chapter = 0, level = 0;
  if (g_Progress.Chapter && g_Progress.Level) {
    chapter = g_Progress.Chapter->Id;
    level = g_Progress.Level->Id;
  } else if (GameScene* battle = GsMgr::GetGameScene().get()) {
    chapter = battle->GetChapterId();
    level = battle->GetLevel();
  }
  return Record::GetInstance().GetLevelStar(chapter, level);
}

// An empty line between two parts: a break, a line of one space, a break.
void AddEmptyLine(std::vector<RichSegment>& out, float size) {
  out.push_back(RichTextLineBreak());
  out.push_back(RichTextSegment(" ", size, kBrown));
  out.push_back(RichTextLineBreak());
}

// ---- the story dialogue ----

struct StoryState {
  // `index` is the next line to show, not the one on screen. `ended` closes the dialogue for good,
  // so that further taps cannot start the next stage twice.
  int index = 0;
  int count = 0;
  bool ended = false;
};

// Shows line `state.index` on the dialogue `root` and moves the index on.
void ShowStoryLine(const engine::NodePtr& scene, const engine::NodePtr& root, StoryState& state) {
  native::ConfigNodePtr data = LevelDataOf(scene);
  native::ConfigNodePtr entry = data ? data->GetChildByIndex("Story", state.index) : nullptr;
  // Moved on before the entry is checked, so a missing entry costs one tap and the dialogue does
  // not stick at it.
  ++state.index;
  if (!entry) {
    gamelog("GsMgr_OnSceneStoryIntro: line %d has no entry", state.index);
    return;
  }
  const std::string msg = entry->GetString("Msg");
  const std::string snd = entry->GetString("Snd");
  const std::string spr = entry->GetString("Spr");
  const std::string pos = entry->GetString("Pos");
  if (!snd.empty()) Util_PlayChannelSoundEffect(snd, ESound::Story);

  if (auto panel = ui::FindByPath(root, "Panel_Text")) {
    panel->RemoveChildByTag(kContentTag);
    auto label = CompLabel::CreateWithTable(GsMgr_GetDialogLabelTable(StoryMsgs_Get(msg)));
    label->SetPosition(CenterPos(panel.get()));
    panel->AddChild(label, 0, kContentTag);
  }
  auto left = ui::FindByPath(root, "Panel_Left");
  auto right = ui::FindByPath(root, "Panel_Right");
  // Both sides are cleared before the new picture is loaded, so the last speaker does not stay on
  // screen when the line changes sides or has no picture.
  for (const auto& side : {left, right})
    if (side) side->RemoveChildByTag(kContentTag);

  engine::SpritePtr picture = spr.empty() ? nullptr : engine::Sprite::Create(spr);
  if (!picture) {
    gamelog("EEEEEEEEEError Spr Path %s", spr.c_str());
    return;
  }
  auto bg = std::dynamic_pointer_cast<ui::ImageView>(ui::FindByPath(root, "Image_bg"));
  engine::NodePtr side;
  // The speaker's side also decides which way the background faces. Any other value of Pos shows
  // no portrait and leaves the background as the previous line set it.
  if (pos == "L") {
    side = left;
    if (bg) bg->SetFlippedX(false);
  } else if (pos == "R") {
    side = right;
    if (bg) bg->SetFlippedX(true);
  }
  if (!side) return;
  // Anchored at the middle of its lower edge, so a picture of any size stands on the bottom of the
  // panel, centred across its width.
  picture->SetAnchorPoint({0.5f, 0.f});
  picture->SetPosition(side->GetContentSize().width / 2, 0);
  side->AddChild(picture, 0, kContentTag);
}

// ---- "GO" ----

void ShowGo(const engine::NodePtr& scene) {
  // The callback is registered first because the effect takes its id. If the effect cannot be made
  // nothing will use that id, so it is released before the intro is ended by hand.
  int callback = native::GetScriptFuncId([] { GsMgr_OnIntroEnd(); });
  auto go = native::Effect::Create("GO", 0, 0, callback, false);
  if (!go) {
    // Without the effect the battle would never start: its end comes at once.
    native::ReleaseScriptFunc(callback);
    gamelog("GsMgr: no effect \"GO\"; the intro ends at once");
    GsMgr_OnIntroEnd();
    return;
  }
  // The shared tag makes a second "GO" replace the first one on the scene.
  GsMgr_ShowNodeInCenter(scene, go, ESceneTag::GoUi, ESceneTag::GoUi);
}

// ---- the introduction card ----

struct CardInfo {
  // `tower` is true exactly when `config` came from the tower table; it picks both the picture's
  // source and the layout of the text. `config` is kept because the picture of an obstacle needs
  // more keys from it.
  bool tower = false;
  std::string name, descp1, descp2, descp3;
  native::ConfigNodePtr config;
};

std::optional<CardInfo> ReadCardInfo(const std::string& type) {
  CardInfo info;
  native::ConfigNodePtr towers = native::Tower::GetTowerConfig();
  // A type that counts as a tower but has no entry in the tower table falls through to the
  // building table and is then treated as an obstacle.
  if (native::Tower::IsTower(type) && towers) info.config = towers->GetChildByName(type);
  info.tower = info.config != nullptr;
  if (!info.config) {
    native::ConfigNodePtr buildings = native::Building::GetBuildingConfigTree();
    info.config = buildings ? buildings->GetChildByName(type) : nullptr;
  }
  if (!info.config || !info.config->IsObject()) return std::nullopt;
  // An empty description is replaced by "无" so that a labelled line on the card is not left bare.
  // The name is read without this replacement.
  auto read = [&](const char* key) {
    std::string v = info.config->GetString(key);
    return v.empty() ? std::string("无") : v;
  };
  info.name = info.config->GetString("Name");
  info.descp1 = read("Descp1");
  info.descp2 = read("Descp2");
  info.descp3 = read("Descp3");
  return info;
}

engine::NodePtr CardPicture(const std::string& type, const CardInfo& info) {
  if (info.tower) {
    const std::string path = g_UiIconPath + native::Tower::GetIcon(type) + ".png";
    auto icon = engine::Sprite::Create(path);
    if (!icon) {
      gamelog("GsMgr_GetTowerIntrNode: no icon %s", path.c_str());
      return nullptr;
    }
    icon->SetScale(1.3f);
    return icon;
  }
  const std::string file = info.config->GetString("Icon");
  const std::string armature = info.config->GetString("AnimName");
  // Read as a whole number, with 0 meaning "use 1.3": a Scale of 2 gives 2.0, while a missing size
  // falls back to the one the tower icons have.
  const int scale = info.config->GetInt("Scale");
  engine::NodePtr picture;
  // Without an armature name the file is a still image; with one it is loaded as a model and
  // animated, playing the action named like the armature when no ActName is given.
  if (armature.empty()) {
    picture = engine::Sprite::Create(file);
  } else if (auto model = native::Model::Create(file, armature, true)) {
    const std::string act = info.config->GetString("ActName");
    model->RunAnim(act.empty() ? armature : act, -1, -1);
    picture = model;
  }
  if (!picture) {
    gamelog("GsMgr_GetTowerIntrNode: no picture %s for %s", file.c_str(), type.c_str());
    return nullptr;
  }
  picture->SetScale(scale == 0 ? 1.3f : static_cast<float>(scale));
  return picture;
}

// A tower gets three parts, with the rating and the effect coloured by their words. An obstacle
// gets its first two descriptions in brown and no labels, so its third is not shown.
RichText CardDescription(const CardInfo& info) {
  constexpr float size = 24;
  const engine::Color3B white = engine::Color3B::White();
  std::vector<RichSegment> s;
  RichText table;
  if (info.tower) {
    s.push_back(RichTextSegment(info.descp1, size, kBrown));
    AddEmptyLine(s, size);
    s.push_back(RichTextSegment("攻击能力：", size, kBrown));
    s.push_back(
        RichTextOutlined(RichTextSegment(info.descp2, size, GetDesColor1(info.descp2)), white));
    AddEmptyLine(s, size);
    s.push_back(RichTextSegment("附加效果：", size, kBrown));
    s.push_back(
        RichTextOutlined(RichTextSegment(info.descp3, size, GetDesColor2(info.descp3)), white));
    table.Wrap = 300;
  } else {
    s.push_back(RichTextOutlined(RichTextSegment(info.descp1, size, kBrown), white));
    AddEmptyLine(s, size);
    s.push_back(RichTextSegment(info.descp2, size, kBrown));
    table.Wrap = 200;
  }
  table.Context = std::move(s);
  return table;
}

}  // namespace

// ---- the intro ----

void GsMgr_OnSceneIntro() {
  gamelog("GsMgr_OnSceneIntro");
  Load("GsMgrIntro");
  engine::NodePtr scene = RunningScene();
  if (!scene) {
    gamelog("GsMgr_OnSceneIntro: no running scene");
    return;
  }
  // Clears what an earlier intro may have left, so the intro can be run again on the same scene
  // without two dialogues or cards.
  for (int tag : {ESceneTag::GoUi, ESceneTag::IntroUi, ESceneTag::StoryUi})
    scene->RemoveChildByTag(tag);
  Record::GetInstance().TutorialClear(false);
  // Stays false through story, card and "GO"; GsMgr_OnIntroEnd sets it again.
  g_GameStarted = false;

  native::ConfigNodePtr data = LevelDataOf(scene);
  const int lines = data ? data->GetArrayCount("Story") : 0;
  // The story is for the first try at a level: it needs lines, no restart from the menu, goal 1
  // being played, and no goal won yet. With a best goal of 1 or more the card stage comes at once.
  if (lines > 0 && !g_Restart && ProgressGoalIs1() && BestGoalOfThisLevel() == 0)
    GsMgr_OnSceneStoryIntro(scene, lines);
  else
    GsMgr_OnSceneObjectIntro(scene);
}

void GsMgr_OnSceneStoryIntro(const engine::NodePtr& scene, int count) {
  if (!scene) return;
  ui::WidgetPtr root = ui::LoadLayout(kStoryUiLayout);
  if (!root) {
    gamelog("GsMgr_OnSceneStoryIntro: '%s' cannot be read; no story", kStoryUiLayout);
    GsMgr_OnSceneObjectIntro(scene);
    return;
  }
  scene->RemoveChildByTag(ESceneTag::StoryUi);
  scene->AddChild(root, ESceneTag::StoryUi, ESceneTag::StoryUi);
  auto state = std::make_shared<StoryState>();
  state->count = count;
  // The first line appears without a tap. With a count of 3 the index is then 1, two taps show the
  // second and third lines and bring it to 3, and the next tap ends the story.
  ShowStoryLine(scene, root, *state);

  ui::WidgetPtr touch = ui::FindByPath(root, "Panel_Touch");
  // Taps on this panel are the one way forward, so without it the story is ended here and the
  // player is not left in front of a frozen dialogue.
  if (!touch) {
    gamelog("GsMgr_OnSceneStoryIntro: the layout has no Panel_Touch; the story ends");
    GsMgr_OnSceneStoryIntroEnd(scene);
    return;
  }
  std::weak_ptr<engine::Node> weakScene = scene;
  // The root owns the panel and the panel owns this listener, so a strong pointer would form a
  // cycle and the dialogue would not be freed. The state is shared instead, as it points back to
  // nothing.
  std::weak_ptr<engine::Node> weakRoot = root;
  touch->AddTouchEventListener([weakScene, weakRoot, state](ui::Widget*, ui::TouchEventType t) {
    if (t != ui::TouchEventType::Ended || state->ended) return;
    engine::NodePtr sc = weakScene.lock();
    engine::NodePtr rt = weakRoot.lock();
    if (!sc || !rt) return;
    if (state->index < state->count) {
      ShowStoryLine(sc, rt, *state);
    } else {
      // Set before the next stage starts, so a tap arriving during the change is ignored.
      state->ended = true;
      GsMgr_OnSceneStoryIntroEnd(sc);
    }
  });
}

void GsMgr_OnSceneStoryIntroEnd(const engine::NodePtr& scene) {
  if (!scene) return;
  // The card or "GO" goes up before the dialogue is taken down, so the scene is not bare in
  // between.
  GsMgr_OnSceneObjectIntro(scene);
  scene->RemoveChildByTag(ESceneTag::StoryUi);
}

void GsMgr_OnSceneObjectIntro(const engine::NodePtr& scene) {
  if (!scene) return;
  native::ConfigNodePtr data = LevelDataOf(scene);
  const std::string type = data ? data->GetString("IntroObj") : "";
  if (!type.empty() && ProgressGoalIs1()) {
    std::weak_ptr<engine::Node> weakScene = scene;
    // Runs when the card has finished shrinking after its button was pressed. It holds the scene
    // weakly because the scene owns the card, which in turn owns this callback.
    auto card = GsMgr_GetTowerIntrNode(type, [weakScene] {
      engine::NodePtr sc = weakScene.lock();
      if (!sc) return;
      sc->RemoveChildByTag(ESceneTag::IntroUi);
      g_Restart = false;
      ShowGo(sc);
    });
    // A card that cannot be built falls through to the lines below, which show "GO" at once, just
    // as for a level without IntroObj.
    if (card) {
      scene->RemoveChildByTag(ESceneTag::IntroUi);
      scene->AddChild(card, ESceneTag::IntroUi, ESceneTag::IntroUi);
      Util_PlaySoundEffect(kTowerIntroSound);
      return;
    }
    gamelog("GsMgr_OnSceneObjectIntro: no card for %s", type.c_str());
  }
  // Cleared here and in the card's callback, both times right before "GO". Clearing it earlier,
  // before GsMgr_OnSceneIntro has read it, would bring the story back after a restart.
  g_Restart = false;
  ShowGo(scene);
}

// Builds the card without adding it to a scene; the caller does that. A null result means an
// unknown type or an unreadable layout, and `onKnow` is then not called.
engine::NodePtr GsMgr_GetTowerIntrNode(const std::string& type, std::function<void()> onKnow) {
  std::optional<CardInfo> info = ReadCardInfo(type);
  if (!info) {
    gamelog("GsMgr_GetTowerIntrNode: %s is neither a tower nor an obstacle", type.c_str());
    return nullptr;
  }
  ui::WidgetPtr card = ui::LoadLayout(kTowerIntroLayout);
  if (!card) {
    gamelog("GsMgr_GetTowerIntrNode: '%s' cannot be read", kTowerIntroLayout);
    return nullptr;
  }
  // The mask is a child of the card, so it leaves together with it; the order -100 puts it behind
  // the card's other content.
  card->AddChild(Util_GetMaskLayer(), -100);
  card->SetAnchorPoint({0.5f, 0.5f});
  card->SetPosition(D().GetVisibleCenter());

  if (auto name = ui::FindByPath(card, "Text_TowerName")) {
    RichSegment s =
        RichTextOutlined(RichTextSegment(info->name, 40, engine::Color3B::White()), kBrown);
    RichText table;
    table.Context = std::vector<RichSegment>{s};
    table.Wrap = 200;
    auto label = CompLabel::CreateWithTable(table);
    label->SetPosition(10, 60);
    name->AddChild(label, 1000, kContentTag);
    // A missing picture is logged by CardPicture and left out; the card still opens with its
    // texts.
    if (auto picture = CardPicture(type, *info)) {
      picture->SetPosition(5, -70);
      name->AddChild(picture, 2, kPictureTag);
    }
  }
  if (auto intro = ui::FindByPath(card, "Text_Intro")) {
    auto label = CompLabel::CreateWithTable(CardDescription(*info));
    label->SetPosition(100, 70);
    intro->AddChild(label, 1000, kContentTag);
  }

  auto button = ui::FindByPath(card, "Button_Know");
  if (button) {
    Util_FixButtonFont(button);
    std::weak_ptr<engine::Node> weakCard = card;
    // The card takes 0.2 s to shrink and its button can still be hit in that time. Without this
    // flag a second press would run `onKnow` again and start a second "GO".
    auto pressed = std::make_shared<bool>(false);
    button->AddTouchEventListener(
        [weakCard, pressed, onKnow = std::move(onKnow)](ui::Widget*, ui::TouchEventType t) {
          if (t != ui::TouchEventType::Ended || *pressed) return;
          engine::NodePtr c = weakCard.lock();
          if (!c) return;
          *pressed = true;
          c->RunAction(engine::Sequence::Create(engine::ScaleTo::Create(0.2f, 0.f),
                                                engine::CallFunc::Create(onKnow)));
        });
  } else {
    gamelog("GsMgr_GetTowerIntrNode: the layout has no Button_Know");
  }
  Record& record = Record::GetInstance();
  // The first card of a type holds its button back for 1 s, so it cannot be tapped away unread.
  // The type is recorded when the card is built, not when the button is pressed, so later cards
  // show the button at once.
  if (!record.GetTowerIntr(type)) {
    record.SetTowerIntr(type);
    if (button) {
      button->SetVisible(false);
      std::weak_ptr<engine::Node> weakButton = button;
      button->RunAction(engine::Sequence::Create(
          engine::DelayTime::Create(1.f), engine::CallFunc::Create([weakButton] {
            if (auto b = weakButton.lock()) {
              // The scale is set while the button is still hidden, so it pops in from 0.5 through
              // 1.0 and 0.7 to rest at 0.8.
              b->SetScale(0.5f);
              b->SetVisible(true);
            }
          }),
          engine::ScaleTo::Create(0.16f, 1.0f), engine::ScaleTo::Create(0.16f, 0.7f),
          engine::ScaleTo::Create(0.13f, 0.8f)));
    }
  }
  // Starts at nothing, overshoots to 1.2 and settles at full size after 0.5 s.
  card->SetScale(0);
  card->RunAction(engine::Sequence::Create(engine::ScaleTo::Create(0.3f, 1.2f),
                                           engine::ScaleTo::Create(0.2f, 1.0f)));
  return card;
}

RichText GsMgr_GetDialogLabelTable(const std::vector<RichSegment>& segments) {
  RichText table;
  table.Context = segments;
  table.Wrap = kStoryWrap;
  table.ShowOneByOne = kStoryShowOneByOne;
  return table;
}

// Reached from the end of the "GO" effect, or directly when that effect could not be made. Without
// a battle scene it returns before changing anything, so g_GameStarted stays false.
void GsMgr_OnIntroEnd() {
  GameScene* battle = GsMgr::GetGameScene().get();
  if (!battle) {
    gamelog("GsMgr_OnIntroEnd: no battle scene");
    return;
  }
  battle->SetCountDown(false);
  // The order matters: the HUD and towers are built and g_GameStarted is set before the pause is
  // lifted, so the battle's first running frame finds them ready.
  GsMgr_OnSceneStart(RunningScene());
  Util_PlayMusic(kFightMusic);
  g_GameStarted = true;
  GameScene_SetPause(false);
  ELevelTypeBossStartAnim();
}

// ---- floating tips ----

int GsMgr_TipPoolTag(float x) {
  constexpr int span = ESceneTag::MsgPoolEnd - ESceneTag::MsgPool;
  const float clamped = std::clamp(x, 0.f, static_cast<float>(span));
  return ESceneTag::MsgPool + static_cast<int>(clamped);
}

void GsMgr_AddTipActions(const engine::NodePtr& node) {
  if (!node) return;
  // The fades run on the wrapping node, so its opacity must be passed down to the label inside it,
  // or the text would not fade.
  node->SetCascadeOpacityEnabled(true);
  node->SetOpacity(0);
  node->SetScale(0);
  // The tip lives 0.3 + 1.3 + 0.3 = 1.9 s and then removes itself, so callers keep no reference
  // and pools do not fill up.
  node->RunAction(engine::Sequence::Create(
      engine::Spawn::Create(engine::FadeIn::Create(0.3f), engine::ScaleTo::Create(0.3f, 1.f)),
      engine::DelayTime::Create(1.3f),
      engine::Spawn::Create(engine::FadeOut::Create(0.3f),
                            engine::MoveBy::Create(0.3f, {0, kTipRise})),
      engine::RemoveSelf::Create()));
}

void GsMgr_ShowTip(const RichText& table, std::optional<engine::Vec2> point) {
  engine::LabelPtr label = CompLabel::CreateStrokeFontByTable(table);
  // Checked before a pool is looked up or made, so a table without text leaves the scene
  // untouched.
  if (!label) {
    gamelog("GsMgr_ShowTip: the table has no text segment; no tip");
    return;
  }
  engine::NodePtr scene = RunningScene();
  if (!scene) return;
  auto tip = engine::Node::Create();
  label->SetAnchorPoint({0.5f, 0.5f});
  tip->AddChild(label);
  GsMgr_AddTipActions(tip);
  const engine::Vec2 at = point.value_or(D().GetVisibleCenter());
  tip->SetPosition(at);

  const int tag = GsMgr_TipPoolTag(at.x);
  engine::NodePtr pool = scene->GetChildByTag(tag);
  if (!pool) {
    pool = engine::Node::Create();
    scene->AddChild(pool, 10000, tag);
  }
  // Older tips are pushed up before the new one joins the pool, so the new one keeps its place.
  // After three tips in quick succession the first has been sent up two steps and the second one
  // step.
  for (const engine::NodePtr& older : pool->GetChildren())
    older->RunAction(engine::MoveBy::Create(0.3f, {0, kTipStackStep}));
  pool->AddChild(tip, 1);
}

void GsMgr_ShowTipWithText(const std::string& text, std::optional<engine::Vec2> point,
                           bool outline) {
  WordColorPair colours = kDefaultWordColor;
  // The chapter's own colours replace the default pair when a chapter is set and has a row in the
  // config; otherwise the default stays.
  if (g_Progress.Chapter)
    if (const ChapterInfoRow* row = ChapterInfoConfig.Get(g_Progress.Chapter->Id))
      colours = row->GetWordColor();
  RichSegment s = RichTextSegment(text, 30, colours.text);
  if (outline)
    s = RichTextOutlined(s, colours.stroke);
  else
    s.strokeEnabled = false;
  GsMgr_ShowTip(RichTextOfSegment(s), point);
}

void GsMgrIntro_OnLoad() {
  // StoryMsgs is listed here because the dialogue turns each Msg key into text through it. A
  // failed load ends the loop, so later names are skipped.
  for (const char* name : {"Enum", "StoryMsgs", "SoundConfig", "Record"})
    if (!Load(name)) return;
}
