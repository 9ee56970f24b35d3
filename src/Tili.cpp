/*
 * Works out how much stamina has come back since the stored clock start and redraws the bar of the
 * level-choice screen. The node made here calls the update once a second; the update asks for the
 * regained points, credits them through the save record and then rebuilds the display. Icons are
 * redrawn when the change flag is raised or an unlimited period ends, while the count-down label
 * is renewed on every pass that reaches the drawing. Whoever creates the node has to attach it to
 * the bar under kTiliNodeTag, as the drawing part stops when it finds no such child.
 */
#include "Tili.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Enum.h"
#include "Hud.h"
#include "Main.h"
#include "Record.h"
#include "engine/Actions.h"
#include "engine/Clock.h"
#include "engine/LabelBMFont.h"
#include "engine/Sprite.h"
#include "ui/Widget.h"

namespace {
struct TiliState {
  bool g_TiliUpdate = true;
  Tili* g_Tili = nullptr;
};
// Has to be defined before the two references below, which bind to its members. A reset assigns
// into this same object, so the references stay valid.
TiliState g_State;
}  // namespace

bool& g_TiliUpdate = g_State.g_TiliUpdate;
Tili*& g_Tili = g_State.g_Tili;

namespace {

constexpr const char* kNumFont = "ui/font/num1.fnt";

engine::NodePtr PowerImage() {
  if (!g_ChooseLvUiWidget) return nullptr;
  return ui::SeekNodeByName(g_ChooseLvUiWidget, "Image_power");
}

// Runs over tags 101 to 106, so the max mark or the unlimited badge, which share the last tag,
// goes together with the icons.
void RemoveIcons(const engine::NodePtr& power) {
  for (int tag = kTiliIconFirstTag; tag <= kTiliBadgeTag; ++tag) power->RemoveChildByTag(tag);
}

}  // namespace

std::pair<int, int64_t> GetAddTili() {
  Record& record = Record::GetInstance();
  // The clamp keeps the table index below in range: a stored count above the cap gives no loop
  // steps, and a negative one counts as 0.
  const int64_t count = std::clamp<int64_t>(record.GetTili(), 0, g_MaxTili);
  const int64_t now = engine::GetClock().UnixSeconds();
  int64_t start = record.GetTiliChangeTime();
  if (start > now) {
    gamelog("GetAddTili: the stamina clock starts in the future, restamped to now");
    record.SetTiliChangeTime(now);
    start = now;
  }
  int64_t elapsed = now - start;
  int points = 0;
  int64_t missing = 0;
  // Pays for the missing points one after another, slowest first. With a cap of 5, 2 points and
  // 800 seconds passed, i starts at 3: 7 minutes take 420, 5 minutes take 300, and the 80 left do
  // not cover the last 180. The result is 2 points with 100 seconds missing. The cap must not
  // exceed the number of table entries.
  for (int64_t i = g_MaxTili - count; i >= 1; --i) {
    const int64_t need = static_cast<int64_t>(g_TiliConfig[static_cast<size_t>(i - 1)]) * 60;
    if (elapsed >= need) {
      elapsed -= need;
      ++points;
    } else {
      missing = need - elapsed;
      break;
    }
  }
  return {points, missing};
}

void TiliUpdate(bool force) {
  if (!force && !g_TiliUpdate) return;
  if (!g_ChooseLvUiWidget) return;
  Record& record = Record::GetInstance();
  // Stays 0 at the cap, which later keeps the count-down label from being made.
  int64_t countdown = 0;
  if (record.GetTili() < g_MaxTili) {
    const auto [points, missing] = GetAddTili();
    countdown = missing;
    // AddTili restarts the clock: time beyond the last whole point is not carried over.
    if (points > 0) record.AddTili(points, EDataGetType::Free);
  }
  // One icon per point: the count is never taken beyond the cap, whatever the record holds.
  const int64_t count = std::clamp<int64_t>(record.GetTili(), 0, g_MaxTili);
  // Just the drawing needs these nodes. Regained points have been credited by now, even when the
  // bar is not there.
  engine::NodePtr node = Tili::GetInstance().CetNode();
  engine::NodePtr power = PowerImage();
  if (!node || !power) return;

  Tili& tili = Tili::GetInstance();
  const bool unlimited = record.IsNoDelTili();
  // The end of an unlimited period brings the icons back.
  if (tili.lastUnlimited_ && !unlimited) g_ChangeTili = true;
  tili.lastUnlimited_ = unlimited;

  // During an unlimited period the flag is left raised, so the icons are drawn once that period is
  // over.
  if (g_ChangeTili && !unlimited) {
    g_ChangeTili = false;
    RemoveIcons(power);
    const engine::Size size = power->GetContentSize();
    for (int64_t i = 0; i < count; ++i) {
      auto icon = engine::Sprite::Create(g_UiKitPath + "btncl_tili.png");
      // Spreads the icons around the third one: with a gap of 27, icon 0 stands 54 left of the
      // middle, icon 2 on it and icon 4 54 right.
      icon->SetPosition(size.width / 2 + (static_cast<float>(i) - 2) * kTiliIconGap,
                        size.height / 2);
      power->AddChild(icon, 1, kTiliIconFirstTag + static_cast<int>(i));
    }
    if (count >= g_MaxTili) {
      // Beside the bar, where the buy button stands below the cap, clear of the icons.
      auto mark = engine::Sprite::Create(g_UiKitPath + "text_max.png");
      mark->SetPosition(size.width + kTiliMarkGap + mark->GetContentSize().width / 2,
                        size.height / 2);
      power->AddChild(mark, 2, kTiliBadgeTag);
    }
  }

  // The old label goes first, or a new one would be laid over it on each pass.
  node->RemoveChildByTag(kTiliCountdownTag);
  if (count < g_MaxTili && countdown > 0) {
    char text[32];
    // Minutes and seconds with two digits at least: 125 seconds read "02:05".
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(countdown / 60),
                  static_cast<long long>(countdown % 60));
    auto label = engine::LabelBMFont::Create(text, kNumFont);
    if (label) {
      // The stamina node stands turned by 90 degrees on the bar: the count-down is turned back
      // upright and stands centred under the bar.
      const engine::Size bar = power->GetContentSize();
      label->SetRotation(-90);
      label->SetPosition(bar.height / 2 + 18, bar.width / 2);
      node->AddChild(label, 1, kTiliCountdownTag);
    }
  }

  if (engine::Node* parent = power->GetParent()) {
    if (auto buy = parent->GetChildByName("Button_Power")) buy->SetVisible(count < g_MaxTili);
  }

  if (unlimited) {
    // The badge is rebuilt on each pass, which keeps its number of days current.
    RemoveIcons(power);
    if (auto badge = tili.GetNoDelNode()) {
      const engine::Size size = power->GetContentSize();
      badge->SetPosition(size.width / 2, size.height / 2);
      power->AddChild(badge, 2, kTiliBadgeTag);
    }
  }
}

Tili& Tili::GetInstance() {
  static Tili instance;
  // Set on every call, so the pointer is valid again right after a reset has cleared it.
  g_Tili = &instance;
  return instance;
}

void Tili_Reset() {
  g_State = {};
  Tili::GetInstance().Reset();
}

engine::NodePtr Tili::CreateNode() {
  auto node = engine::Node::Create();
  node->SetName("TiliNode");
  // The callback captures nothing and looks its nodes up anew, so it holds no pointer that could
  // go stale.
  node->RunAction(engine::RepeatForever::Create(engine::Sequence::Create(
      engine::DelayTime::Create(1.0f), engine::CallFunc::Create([] { TiliUpdate(); }))));
  g_TiliUpdate = true;
  return node;
}

engine::NodePtr Tili::CetNode() {
  engine::NodePtr power = PowerImage();
  if (!power) return nullptr;
  return power->GetChildByTag(kTiliNodeTag);
}

engine::NodePtr Tili::GetNoDelNode() {
  auto badge = engine::Sprite::Create(g_UiKitPath + "text_wxtl.png");
  const engine::Size size = badge->GetContentSize();
  auto clock = engine::Sprite::Create(g_UiKitPath + "icon_time.png");
  clock->SetPosition(size.width + 10, size.height / 2);
  badge->AddChild(clock, 1);
  // A day that has begun counts as a whole one: 90000 seconds left give 1 + 1 = 2 days.
  const int64_t days = Record::GetInstance().GetNoDelLeftTime() / 86400 + 1;
  const std::string text = std::to_string(days);
  if (auto label = engine::LabelBMFont::Create(text, kNumFont)) {
    // Moves the label 5 pixels left per digit: "7" stands 35 beyond the badge's width, "12" stands
    // 30.
    label->SetPosition(size.width + 40 - 5.0f * static_cast<float>(text.size()), size.height / 2);
    label->SetName("Days");
    badge->AddChild(label, 2, 1);
  }
  return badge;
}

void Tili_OnLoad() {
  if (!Load("Record")) return;
  g_TiliUpdate = true;
  Tili::GetInstance().Reset();
}
