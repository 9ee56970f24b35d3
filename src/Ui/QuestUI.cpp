#include "QuestUI.h"

#include <algorithm>
#include <memory>
#include <string>

#include "CompLabel.h"
#include "GameScene.h"
#include "GsMgr.h"
#include "Main.h"
#include "ModelAnimation.h"
#include "Native.h"
#include "Quest.h"
#include "Stat.h"
#include "Util.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "ui/LayoutReader.h"
#include "ui/Widget.h"

namespace QuestUI {

namespace {

constexpr size_t kSlots = 3;
const engine::Color3B kDescColour{90, 56, 7};

// The panel on screen and the pause state noted when it opened. A panel that opens over an
// earlier one (which the popup manager then closes) keeps the earlier note, so the battle goes
// back to the state it had before the first panel.
struct QuestUIState {
  std::weak_ptr<engine::Node> g_Open;
  bool g_WasPaused = false;
};
QuestUIState g_State;
std::weak_ptr<engine::Node>& g_Open = g_State.g_Open;
bool& g_WasPaused = g_State.g_WasPaused;

void Show(const engine::NodePtr& node, bool on) {
  if (node) node->SetVisible(on);
}

engine::NodePtr Child(const engine::NodePtr& parent, const std::string& name) {
  return parent ? parent->GetChildByName(name) : nullptr;
}

void FillStars(const engine::NodePtr& center, int goal) {
  for (int i = 1; i <= goal && i <= 3; ++i) {
    auto panel = Child(center, "Panel_Star" + std::to_string(i));
    if (!panel) continue;
    auto star = engine::Sprite::Create("ui/UiKit/star1.png");
    if (!star) continue;
    const engine::Size s = panel->GetContentSize();
    star->SetPosition(s.width / 2, s.height / 2);
    panel->AddChild(star, kStarZ);
    if (i == goal) Anim_Beat(star);
  }
}

// The icon, description, time limit and progress of one quest in its slot panel.
void FillSlot(const engine::NodePtr& panel, const QuestRecord& r) {
  const Quest& quest = Quest::GetInstance();
  const std::string iconPath = quest.GetIconName(r);
  engine::SpritePtr icon = iconPath.empty() ? nullptr : engine::Sprite::Create(iconPath);
  if (icon) {
    icon->SetPosition(30, icon->GetContentSize().height / 2);
    panel->AddChild(icon, 100, kIconTag);
  }
  auto desc = engine::Label::Create(quest.GetDesc(r), Util::kDefaultFont, 24);
  if (desc) {
    desc->SetColor(kDescColour);
    desc->SetAnchorPoint({0, 0.5f});
    desc->SetPosition(83, 78);
    panel->AddChild(desc, 100, kDescTag);
  }
  float x = 110;
  if (r.Time > 0) {
    if (auto clock = engine::Sprite::Create("ui/UiKit/icon_time.png")) {
      clock->SetAnchorPoint({0, 0.5f});
      clock->SetPosition(78, 34);
      panel->AddChild(clock, 101, kClockTag);
    }
    if (auto limit = CompLabel::CreateStrokeFont(Stat_MinSec(r.Time), 24)) {
      limit->SetAnchorPoint({0, 0.5f});
      limit->SetPosition(110, 34);
      panel->AddChild(limit, 101, kTimeTag);
      x = 110 + limit->GetContentSize().width + 10;
    }
  }
  const std::optional<std::string> progress = quest.GetProgressText(r);
  if (progress) {
    float after = x;
    if (auto small = iconPath.empty() ? nullptr : engine::Sprite::Create(iconPath)) {
      small->SetScale(0.6f);
      small->SetAnchorPoint({0, 0.5f});
      small->SetPosition(x, 34);
      panel->AddChild(small, 100, kSmallIconTag);
      after = x + small->GetContentSize().width * 0.6f;
    }
    if (auto text = CompLabel::CreateStrokeFont(*progress, 24)) {
      text->SetAnchorPoint({0, 0.5f});
      text->SetPosition(after, 34);
      panel->AddChild(text, 100, kProgressTag);
    }
  }
  if (desc && r.Time <= 0 && !progress) desc->SetPosition(83, 78 - 40);
}

}  // namespace

engine::NodePtr Create() {
  ui::WidgetPtr root = ui::LoadLayout(kLayoutFile);
  engine::NodePtr center = root ? root->GetChildByName("Center") : nullptr;
  if (!center) {
    gamelog("QuestUI::Create: '%s' %s; no quest panel", kLayoutFile,
            root ? "has no \"Center\"" : "cannot be read");
    return nullptr;
  }
  GameScene* scene = GsMgr::GetGameScene().get();
  auto previous = g_Open.lock();
  if (!previous || previous != GsMgr_GetTipUI()) g_WasPaused = scene && scene->IsPause();
  g_Open = root;
  GameScene_SetPause(true);

  if (auto note = Child(center, "Image_Note")) Anim_Swing(note);
  if (auto close = ui::As<ui::Widget>(Child(center, "Button_close"))) {
    close->AddTouchEventListener([](ui::Widget*, ui::TouchEventType t) {
      if (t != ui::TouchEventType::Ended) return;
      const bool paused = g_WasPaused;
      g_Open.reset();
      GsMgr_CloseTipUI();
      GameScene_SetPause(paused);
    });
  }

  FillStars(center, scene ? scene->GetStar() : 0);

  const std::vector<QuestRecord>& records = Quest::GetInstance().m_Data;
  for (size_t i = 1; i <= kSlots; ++i) {
    const std::string n = std::to_string(i);
    if (i > records.size()) {
      Show(Child(center, "Image_unful" + n), false);
      Show(Child(center, "Image_ful" + n), false);
      continue;
    }
    const QuestRecord& r = records[i - 1];
    Show(Child(center, "Image_ful" + n), r.State == EQuestState::Achieved);
    Show(Child(center, "Image_un" + n), r.State == EQuestState::Running);
    Show(Child(center, "Image_unful" + n),
         r.State == EQuestState::Failed || r.State == EQuestState::Broken);
    if (auto panel = Child(center, "Panel_" + n)) FillSlot(panel, r);
  }
  return root;
}

bool Open() {
  engine::NodePtr panel = Create();
  if (!panel) return false;
  GsMgr_CreateTipUI(panel, std::nullopt, nullptr, TipUIConfig("questUI"));
  return true;
}

}  // namespace QuestUI

void QuestUI_Reset() { QuestUI::g_State = {}; }
