/*
 * Shows queued message boxes one at a time on the running scene. The front spec stays queued while
 * its box is up, and s_ShownBoxId holds the id of that box's node. A box ends by a press or by
 * leaving the screen; whichever comes first clears the id, so the entry is popped once. Both ways
 * lead back to ShowWhenIdle, which builds the next box from the new front.
 */
#include "DialogBox.h"

#include "Enum.h"
#include "GameScene.h"
#include "Main.h"
#include "Native.h"
#include "Util.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "ui/ImageView.h"

namespace {

struct DialogBoxState {
  std::deque<MsgBoxSpec> g_Dialogs;
  bool s_DialogBoxInShow = false;
  // The id of the box node on screen that stands for the queue's first spec (0: none).
  uint64_t s_ShownBoxId = 0;
};
DialogBoxState g_State;
uint64_t& s_ShownBoxId = g_State.s_ShownBoxId;

}  // namespace

// Both names refer to members of g_State, so the assignment in DialogBox_Reset changes what they
// show without rebinding them.
std::deque<MsgBoxSpec>& g_Dialogs = g_State.g_Dialogs;
bool& s_DialogBoxInShow = g_State.s_DialogBoxInShow;

namespace {

// Declared ahead because the calls form a ring: ShowFirst makes buttons that call Press, which
// calls ShowWhenIdle, which calls ShowFirst.
void ShowFirst();

void ShowWhenIdle() {
  if (!s_DialogBoxInShow && !g_Dialogs.empty()) ShowFirst();
}

// A button of the box was pressed.
void Press(uint64_t boxId, const std::function<void()>& callFun, bool noResume,
           const std::weak_ptr<engine::Node>& shownOn) {
  // Runs while the on-screen mark is still set, so a box pushed from here only joins the queue.
  if (callFun) callFun();
  // Compared after callFun, which may have reset the module or replaced the scene. If the id no
  // longer matches, the front entry isn't this box's to pop.
  const bool current = s_ShownBoxId == boxId;
  if (current) s_ShownBoxId = 0;  // the box's exit below is a close, not a loss
  if (auto scene = shownOn.lock()) {
    auto box = scene->GetChildByTag(ESceneTag::Dialog);
    // The tag alone isn't enough: another box may stand under it by now, so the id must match too.
    if (box && box->GetId() == boxId) scene->RemoveChild(box);
  }
  if (current) {
    s_DialogBoxInShow = false;
    if (!g_Dialogs.empty()) g_Dialogs.pop_front();
    ShowWhenIdle();
  }
  // The next box is shown first, then the battle resumes unless this box says not to: a chain of
  // boxes in a battle marks every box but its last NoResverPause.
  if (!noResume && GsMgr::GetGameScene()) GameScene_SetPause(false);
}

void ShowFirst() {
  engine::ScenePtr scene = engine::Director::GetInstance().GetRunningScene();
  // The spec stays queued and the mark stays clear, so a later push tries again.
  if (!scene) {
    gamelog("DialogBox: no running scene; the box waits");
    return;
  }
  if (GsMgr::GetGameScene()) GameScene_SetPause(true);
  const MsgBoxSpec& spec = g_Dialogs.front();
  const engine::Size vs = engine::Director::GetInstance().GetVisibleSize();

  auto box = engine::Node::Create();
  box->SetName("DialogBox");
  const uint64_t boxId = box->GetId();

  auto swallow = engine::Layer::Create();
  auto listener = std::make_shared<engine::TouchListener>();
  // Claiming each touch and swallowing it keeps input from what lies under the box.
  listener->onBegan = [](const engine::Touch&) { return true; };
  listener->swallow = true;
  box->AddChild(swallow);
  engine::Director::GetInstance().GetEventDispatcher().AddTouchListener(listener, swallow);

  auto mask = Util_GetMaskLayer();
  // Undoes the box's own place at the screen's centre: a visible size of 960 by 640 shifts the
  // mask by (-480, -320).
  mask->SetPosition(-vs.width / 2, -vs.height / 2);
  box->AddChild(mask);

  auto bg = ui::ImageView::Create(kDialogBgImage);
  const float W = bg->GetContentSize().width;
  bg->SetScale(0.5f);
  bg->SetTouchEnabled(true);
  box->AddChild(bg);
  auto bg2 = ui::ImageView::Create(kDialogBgImage2);
  bg2->SetScale(0.51f);
  bg2->SetPosition(1, -6);
  bg2->SetTouchEnabled(true);
  box->AddChild(bg2);

  auto msg = CompLabel::CreateWithTable(spec.msg);
  msg->SetName(kDialogMessage);
  box->AddChild(msg);
  if (spec.caption) {
    auto caption = CompLabel::CreateWithTable(*spec.caption);
    caption->SetName(kDialogCaption);
    caption->SetPosition(0, 80);
    box->AddChild(caption);
  }

  const bool noResume = spec.msg.NoResverPause.value_or(false);
  std::weak_ptr<engine::Node> shownOn = scene;
  // The first background is drawn at half scale, so W / 4 is half its drawn width and the side
  // buttons sit 120 inside its edges: a W of 1000 gives x = -130 and 130.
  const struct {
    const std::optional<BtnSpec>& cmd;
    float x;
    const char* name;
  } buttons[] = {{spec.leftCmd, -W / 4 + 120, kDialogLeftButton},
                 {spec.rightCmd, W / 4 - 120, kDialogRightButton},
                 {spec.centerCmd, 0, kDialogCenterButton}};
  for (const auto& b : buttons) {
    if (!b.cmd) continue;
    if (b.cmd->spr.empty()) gamelog("DialogBox: a button without an image");
    std::function<void()> fn = b.cmd->callFun;
    auto button = Util::CreateButton(
        [boxId, fn, noResume, shownOn](ui::Widget*, ui::TouchEventType type) {
          if (type == ui::TouchEventType::Ended) Press(boxId, fn, noResume, shownOn);
        },
        b.cmd->spr, b.cmd->sprSel.value_or(""), b.cmd->sprDisable.value_or(""), false);
    button->SetName(b.name);
    button->SetScale(0.6f);
    button->SetPosition(b.x, -80);
    if (b.cmd->txt) {
      if (auto label = CompLabel::CreateStrokeFont(*b.cmd->txt, 28)) {
        label->SetPosition(120, 50);
        button->AddChild(label);
      }
    }
    box->AddChild(button);
  }

  // A box that leaves the screen without a press gives up its entry.
  box->SetOnExitCallback([boxId] {
    // Differs when Press has already taken the entry, or when a reset or reload has cleared the
    // id.
    if (s_ShownBoxId != boxId) return;
    s_ShownBoxId = 0;
    s_DialogBoxInShow = false;
    if (!g_Dialogs.empty()) g_Dialogs.pop_front();
    gamelog("DialogBox: a box left the screen unanswered");
    // Put off because the box's scene may be on its way out here. ShowWhenIdle tests again when it
    // runs, as a push may have shown a box in between.
    if (!g_Dialogs.empty()) engine::Director::GetInstance().RunOnMainLoop(ShowWhenIdle);
  });

  // Must come before the new id is set. A box left over from a reset, say id 7, then exits with
  // s_ShownBoxId at 0 and returns early instead of popping the spec being shown.
  scene->RemoveChildByTag(ESceneTag::Dialog);
  box->SetPosition(engine::Director::GetInstance().GetVisibleCenter());
  scene->AddChild(box, ESceneTag::Dialog, ESceneTag::Dialog);
  s_DialogBoxInShow = true;
  s_ShownBoxId = boxId;
}

}  // namespace

void DialogBox_Push(MsgBoxSpec spec) {
  g_Dialogs.push_back(std::move(spec));
  ShowWhenIdle();
}

// A box still on screen no longer matches the id; its press runs its function and removes it but
// pops nothing.
void DialogBox_Reset() { g_State = {}; }

void DialogBox_OnLoad() {
  // If this load fails, the marks keep their values.
  if (!Load("Enum")) return;
  Load("Util");
  s_DialogBoxInShow = false;
  s_ShownBoxId = 0;
}
