/*
 * Offers to replay the current wave when a battle is about to be lost. Both entry points,
 * DialogBox_RePlaying and DialogBox_RePlaying_Auto, lead to DialogBox_RePlay_Alert, which pauses
 * the battle, picks the card or unlimited variant from the Record and wires the buttons. The
 * replay button goes through ReplayButtonClick, which checks the Record again, asks TimeBack to
 * rewind and closes the alert, or hands over to the card offer. The close argument is passed along
 * in the button callbacks, so that closing can release a held loss by setting the result step to
 * 0.
 */
#include "DialogBox_RePlaying.h"

#include <algorithm>

#include "Enum.h"
#include "GameScene.h"
#include "GsMgr.h"
#include "Hud.h"
#include "Main.h"
#include "TimeBack.h"
#include "TreeConfig.h"
#include "Util.h"
#include "engine/Clock.h"
#include "engine/Label.h"
#include "native/Callbacks.h"
#include "ui/LayoutReader.h"
#include "ui/Text.h"
#include "ui/Widget.h"

namespace {

constexpr int64_t kDaySeconds = 86400;

// The reason lines, composed when the module loads.
struct ReasonTexts {
  std::string quest;
  std::string home;
};
ReasonTexts g_ReasonTexts;

using Util::OnTap;

// For display: a negative stored number is shown as 0.
int64_t Cards() {
  return std::max<int64_t>(0, Record::GetInstance().GetData(ESaveNumType::RestartNumber));
}

// A white line of the system font centred on `panel` (replacing an earlier one).
void PutLine(const engine::NodePtr& panel, const std::string& text, float size) {
  if (!panel) return;
  // Removed before the new label is made, so a refilled panel never shows two lines on top of each
  // other.
  panel->RemoveChildByTag(kReplayLineTag);
  auto label =
      engine::Label::Create(text, Util::kDefaultFont, size, {}, engine::TextHAlignment::Center);
  if (!label) return;
  label->SetColor(engine::Color3B::White());
  label->SetAnchorPoint({0.5f, 0.5f});
  label->SetPosition(CenterPos(panel.get()));
  panel->AddChild(label, 1, kReplayLineTag);
}

// A rewind that did not happen leaves a held loss to go on, so the battle never stays frozen.
void AfterFailedRewind() {
  GameScene* scene = GsMgr::GetGameScene().get();
  // Applies just when the scene's result is already Lose. After a failed goal without that result
  // the step is left alone and the battle simply resumes.
  if (scene && scene->GetResult() == EResult::Lose) scene->SetResultStep(0);
}

}  // namespace

const std::string& DialogBox_RePlaying_ReasonText(std::optional<int> reason) {
  // An absent reason, or one other than 2, gives the home text.
  return reason == kReplayReasonQuest ? g_ReasonTexts.quest : g_ReasonTexts.home;
}

int64_t DialogBox_RePlaying_DaysLeft(const Record::AuthorityRestart& period, int64_t now) {
  const int64_t left = period.endDate - now;
  // Floor division: a period that ended lies below 0.
  return left >= 0 ? left / kDaySeconds : -((-left + kDaySeconds - 1) / kDaySeconds);
}

void DialogBox_RePlaying(GameScene& scene) {
  if (scene.GetLevelType() == ELevelType::Boss) {
    scene.SetResultStep(0);
    return;
  }
  DialogBox_RePlay_Alert(scene, std::nullopt, 1);
}

void DialogBox_RePlaying_Auto(GameScene& scene, std::optional<int> reason,
                              std::optional<int> closeArg) {
  if (scene.GetLevelType() == ELevelType::Boss) return;
  // The hint is shown before the tutorial and popup checks, so it appears even when the alert does
  // not.
  Util_ReplayTips(true);
  if (!Record::GetInstance().TutorialHasFinished("PlayPreRound", true)) return;
  // Several goals can fail one after another; this keeps a second alert from being put over the
  // first.
  if (GsMgr_IsExistUI(kReplayAlertName)) return;
  DialogBox_RePlay_Alert(scene, reason, closeArg);
}

void DialogBox_RePlay_Alert(GameScene& scene, std::optional<int> reason,
                            std::optional<int> closeArg) {
  (void)scene;
  // The pause comes before the layout is loaded, so the failure path below has to undo it.
  GameScene_SetPause(true);
  Util_ReplayTips(true);
  ui::WidgetPtr root = ui::LoadLayout(kReplayAlertLayout);
  if (!root) {
    // Without the alert the battle must not stay held: the loss goes on, the battle resumes.
    gamelog("DialogBox_RePlay_Alert: '%s' cannot be read", kReplayAlertLayout);
    if (closeArg == 1)
      if (GameScene* s = GsMgr::GetGameScene().get()) s->SetResultStep(0);
    GameScene_SetPause(false);
    return;
  }
  engine::NodePtr center = ui::FindNodeByPath(root, "Center");
  Util::RegUiBtnFun(center, "Button_Close", OnTap([closeArg] {
                      // The scene is looked up at the tap instead of capturing the reference,
                      // since it may be gone by then. The result step is set before G_CloseWindow
                      // lifts the pause, so the loss is already released when the battle runs
                      // again.
                      GameScene* s = GsMgr::GetGameScene().get();
                      if (closeArg == 1 && s) s->SetResultStep(0);
                      G_CloseWindow();
                    }));
  Record& rec = Record::GetInstance();
  const Record::AuthorityRestart period = rec.GetAuthorityRestart();
  if (period.isBuyRestart == 0) {
    // At least one whole day, 86400 seconds, must be left for the unlimited variant.
    DialogBox_RePlaying_Auto_Exp(center, reason, closeArg);
  } else if (DialogBox_RePlaying_DaysLeft(period, engine::GetClock().UnixSeconds()) > 0) {
    DialogBox_RePlaying_Author(center, reason, period);
  } else {
    // Stored before the card variant is filled, because ReplayButtonClick reads the Record anew at
    // the tap and has to agree with what the alert shows.
    rec.SetAuthorityRestart(0);
    DialogBox_RePlaying_Auto_Exp(center, reason, closeArg);
  }
  LevelSceneUI::SetPause();
  // The name given here is the one DialogBox_RePlaying_Auto looks for when it checks for an open
  // alert.
  GsMgr_CreateTipUI(root, std::string(kReplayAlertName), nullptr, TipUIConfig("TimeBack"));
}

void DialogBox_RePlaying_Auto_Exp(const engine::NodePtr& center, std::optional<int> reason,
                                  std::optional<int> closeArg) {
  if (!center) return;
  if (auto count = ui::As<ui::Text>(center->GetChildByName("Card_Count")))
    count->SetString(std::to_string(Cards()));
  PutLine(center->GetChildByName("Panel_14"), "本次消耗  重玩卡×1", 24);
  PutLine(center->GetChildByName("Panel_13"), DialogBox_RePlaying_ReasonText(reason), 28);
  Util::RegUiBtnFun(center, "Button_Replay", OnTap([closeArg] { ReplayButtonClick(closeArg); }));
  Util_FixButtonFont(center->GetChildByName("Button_Replay"));
}

void DialogBox_RePlaying_Author(const engine::NodePtr& center, std::optional<int> reason,
                                const Record::AuthorityRestart& period) {
  if (!center) return;
  for (const char* name : {"Image_23", "Image_29"})
    if (auto image = center->GetChildByName(name)) image->SetVisible(false);
  PutLine(center->GetChildByName("Panel_13"), DialogBox_RePlaying_ReasonText(reason), 28);
  // With 200000 seconds left, 200000 / 86400 gives 2, so the line reads "剩余2天".
  const int64_t days = DialogBox_RePlaying_DaysLeft(period, engine::GetClock().UnixSeconds());
  PutLine(center->GetChildByName("Panel_14"),
          "无限重玩（使用中）  剩余" + std::to_string(days) + "天", 24);
  // No close argument is needed here: ReplayButtonClick passes it on solely in the card path.
  Util::RegUiBtnFun(center, "Button_Replay", OnTap([] { ReplayButtonClick(std::nullopt); }));
  Util_FixButtonFont(center->GetChildByName("Button_Replay"));
}

void ReplayButtonClick(std::optional<int> closeArg) {
  // The privilege is tested first, so no card is spent while it is held. The alert closes whether
  // or not the rewind worked.
  if (Record::GetInstance().GetAuthorityRestart().isBuyRestart == 0) {
    ReplayButtonClickRestartNumber(closeArg);
    return;
  }
  if (TimeBack::GetInstance().Restart())
    LevelSceneUI_RestartTips();
  else
    AfterFailedRewind();
  G_CloseWindow();
}

void ReplayButtonClickRestartNumber(std::optional<int> closeArg) {
  Record& rec = Record::GetInstance();
  // Returns without G_CloseWindow, which would lift the pause. The close argument goes along so
  // that the offer still knows whether a loss is being held.
  if (rec.GetData(ESaveNumType::RestartNumber) <= 0) {
    // The card offer takes this alert's place; the battle stays paused.
    LevelSceneUI_Prewave(closeArg);
    return;
  }
  if (TimeBack::GetInstance().Restart()) {
    LevelSceneUI_RestartTips();
    // Spent after Restart has succeeded, so a failed rewind costs nothing. The counter is
    // refreshed after the deduction: with 3 cards it then shows 2.
    rec.DelData(ESaveNumType::RestartNumber, 1);
    Util_UpdateUIReplayNumber(Cards());
  } else {
    AfterFailedRewind();
  }
  G_CloseWindow();
}

void G_CloseWindow() {
  GameScene_SetPause(false);
  GsMgr_CloseTipUI();
}

// Empties the reason lines until DialogBox_RePlaying_OnLoad composes them again; the installed
// callback is not touched.
void DialogBox_RePlaying_Reset() { g_ReasonTexts = {}; }

void DialogBox_RePlaying_OnLoad() {
  // Without "Enum" neither the texts nor the callback are set up.
  if (!Load("Enum")) return;
  Load("Record");
  const std::vector<TreeConfigRow>& tree = TreeConfig();
  g_ReasonTexts.quest = "你有个任务失败了，闯关失败！\n是否重玩这一波？";
  // The home line begins with the protected object's name from the first tree row. With an empty
  // table the name is left out instead of reading a row that does not exist.
  g_ReasonTexts.home = (tree.empty() ? std::string() : tree.front().protectName) +
                       "被砍倒了，闯关失败！\n是否重玩这一波？";
  native::GetCallbacks().DialogBox_RePlaying = [](GameScene& scene) { DialogBox_RePlaying(scene); };
}
