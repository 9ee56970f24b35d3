/*
 * Builds the title screen and the popups reached from it: settings, service information, reset
 * confirmation and quit prompt. Create reloads the saved record, resolves the edition's
 * configuration, then wires the buttons and adds the optional badges and labels to the scene root.
 * The popups are loaded from layouts and handed to GsMgr_CreateTipUI, and their close buttons go
 * through GsMgr_CloseTipUI. Edition data is looked up by g_MediaCode, and that lookup may also set
 * g_LoginName, so it has to run before the title label is made. Widgets missing from a layout or
 * scene are skipped.
 */
#include "LoginUI.h"

#include "ChooseLevelUI.h"
#include "CompLabel.h"
#include "DialogBox.h"
#include "Enum.h"
#include "GsMgr.h"
#include "GsMgrIntro.h"
#include "LangBridge.h"
#include "Main.h"
#include "ModelAnimation.h"
#include "Record.h"
#include "Util.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "native/Effect.h"
#include "ui/CheckBox.h"
#include "ui/LayoutReader.h"
#include "ui/SceneReader.h"

namespace {

const engine::Color3B kWhite{255, 255, 255};
const engine::Color3B kBrown{91, 56, 7};

// Handlers act on the Ended event alone, so a press, a drag or a cancelled touch does nothing.
bool Released(ui::TouchEventType type) { return type == ui::TouchEventType::Ended; }

// Runs from the confirm button of the reset dialog. The settings popup is closed before the
// success tip is shown.
void ResetLevels() {
  Record::GetInstance().ResetChapters();
  GsMgr_CloseTipUI();
  GsMgr_ShowTip(
      RichTextOfSegment(RichTextOutlined(RichTextSegment("关卡重置成功！", 30, kWhite), kBrown)));
}

// Only asks; the chapters are untouched until the left button runs ResetLevels. The right button
// carries a null command, so cancelling has no action of its own.
void PushResetConfirm() {
  MsgBoxSpec spec;
  RichText caption = RichTextOf("确定要重置关卡?", 38, 450);
  caption.fontColor = kWhite;
  spec.caption = caption;
  RichSegment first;
  first.Txt = "该操作将彻底清除你现在的关卡进度！";
  first.fontSize = 15;
  RichSegment lineBreak;
  lineBreak.Cl = 1;
  RichSegment second;
  second.Txt = "关卡进度之外的都会保留。";
  second.fontSize = 15;
  spec.msg.Context = std::vector<RichSegment>{first, lineBreak, second};
  spec.msg.Wrap = 450;
  spec.msg.fontColor = kWhite;
  spec.leftCmd = BtnSpec{"ui/UiKit/btn1_y1.png", "ui/UiKit/btn1_y1.png", std::nullopt, "确定重置",
                         [] { ResetLevels(); }};
  spec.rightCmd =
      BtnSpec{"ui/UiKit/btn1_g1.png", "ui/UiKit/btn1_g1.png", std::nullopt, "取消", nullptr};
  DialogBox_Push(std::move(spec));
}

// One row of the service information: the caption and, right after it, its value.
void AddServiceLine(const engine::NodePtr& label, const std::string& caption,
                    const std::optional<std::string>& value, float top, float valueWrap) {
  // An absent value drops its caption too. The tops are fixed, so the other rows stay where they
  // are and a gap remains.
  if (!value) return;
  RichText c = RichTextOf(caption, 18, 280);
  c.strokeEnabled = true;
  auto cap = CompLabel::CreateWithTable(c);
  cap->SetAnchorPoint({0, 1});
  cap->SetPosition(-38, top);
  cap->SetName("Caption");
  label->AddChild(cap);
  RichText v = RichTextOf(*value, 18, valueWrap);
  v.strokeEnabled = true;
  auto val = CompLabel::CreateWithTable(v);
  val->SetAnchorPoint({0, 1});
  // The value starts at the caption's right edge: a caption 72 wide puts it at x = -38 + 72 = 34.
  // Both labels are anchored at their top left corner, so a value that wraps grows downwards from
  // the caption's line.
  val->SetPosition(-38 + cap->GetContentSize().width, top);
  val->SetName("Value");
  label->AddChild(val);
}

// Pairs captions, values and tops by index, so all three must keep the same order and five
// entries. The description has no caption and is placed below them by itself.
void FillServiceInfo(const engine::NodePtr& label) {
  if (!label) return;
  const LoginConfigRow row = GetLoginConfig();
  const std::vector<std::string> captions = LoginUI_ServiceCaptions();
  // These point into the local row, which outlives the loop.
  const std::optional<std::string>* values[] = {&row.GameName, &row.DevelopName, &row.AgentName,
                                                &row.ServiceTele, &row.PathNum};
  const float tops[] = {25, -10, -60, -115, -145};
  for (size_t i = 0; i < 5; ++i)
    AddServiceLine(label, captions[i], *values[i], tops[i], i == 0 ? 200.f : 190.f);
  if (row.Descp) {
    auto desc = CompLabel::CreateWithTable(RichTextOf(*row.Descp, 18, 280));
    desc->SetAnchorPoint({0, 1});
    desc->SetPosition(-40, -190);
    desc->SetName("Descp");
    label->AddChild(desc);
  }
}

}  // namespace

// FillServiceInfo reads exactly five entries by index; only the wording of the second depends on
// the edition.
std::vector<std::string> LoginUI_ServiceCaptions() {
  return {"游戏名：", Util_IsKorvel() ? "应用类型：" : "开发商：", "代理商：", "客服电话：",
          "版本号："};
}

// Returns the row of the first entry that lists g_MediaCode; later duplicates are never reached.
// As a side effect a match may set g_LoginName, which Create relies on.
LoginConfigRow GetLoginConfig() {
  for (const LoginConfigEntry& entry : LoginUI_Editions()) {
    for (const std::string& code : entry.codes) {
      if (code != g_MediaCode) continue;
      // An entry marked labelOnlyWithQz gives its label only when g_IsQz is set and true; unset
      // counts as false. Otherwise g_LoginName keeps its earlier value, while the row is still
      // returned.
      if (entry.label && (!entry.labelOnlyWithQz || g_IsQz.value_or(false)))
        g_LoginName = *entry.label;
      return entry.row;
    }
  }
  return LoginUI_DefaultRow();
}

// Mode 0 shows the service panel, any other mode the settings panel. Both live in one layout, and
// the settings buttons are wired even while hidden.
void OpenSettingUI(int mode) {
  auto layout = ui::LoadLayout(LoginUI::kSettingLayout);
  if (!layout) return;
  auto set = ui::FindByPath(layout, "Center/Set");
  auto service = ui::FindByPath(layout, "Center/Service");
  if (set) set->SetVisible(mode != 0);
  if (service) service->SetVisible(mode == 0);
  if (mode == 0 && service) FillServiceInfo(service->GetChildByName("Label_17"));

  Record& record = Record::GetInstance();
  if (auto music = ui::As<ui::CheckBox>(ui::FindNodeByPath(layout, "Center/Set/Button_Music"))) {
    music->SetSelected(record.GetEnableMusic() == 1);
    music->AddTouchEventListener([](ui::Widget*, ui::TouchEventType t) {
      if (!Released(t)) return;
      // The new state comes from the record, not from the checkbox: a stored 0 turns music on,
      // anything else turns it off.
      SetEnableMusic(Record::GetInstance().GetEnableMusic() == 0);
    });
  }
  if (auto effect =
          ui::As<ui::CheckBox>(ui::FindNodeByPath(layout, "Center/Set/Button_EffectMusic"))) {
    effect->SetSelected(record.GetEnableSoundEffect() == 1);
    effect->AddTouchEventListener([](ui::Widget*, ui::TouchEventType t) {
      if (!Released(t)) return;
      SetEnableSoundEffect(Record::GetInstance().GetEnableSoundEffect() == 0);
    });
  }
  if (auto reset = ui::FindByPath(layout, "Center/Set/Button_Reset")) {
    Util_FixButtonFont(reset);
    reset->AddTouchEventListener([](ui::Widget*, ui::TouchEventType t) {
      if (Released(t)) PushResetConfirm();
    });
  }
  if (auto close = ui::FindByPath(layout, "Center/Button_Close")) {
    close->AddTouchEventListener([](ui::Widget*, ui::TouchEventType t) {
      if (Released(t)) GsMgr_CloseTipUI();
    });
  }
  GsMgr_CreateTipUI(layout);
}

// On Android with g_UseSdkExitUI set, the platform side shows its own prompt and the game's layout
// is not loaded.
void OpenQuitAlert() {
  if (LangBridge_IsAndroid() && g_UseSdkExitUI) {
    LangBridge_OpenQuitAlert();
    return;
  }
  auto layout = ui::LoadLayout(LoginUI::kQuitLayout);
  if (!layout) return;
  if (auto quit = ui::FindByPath(layout, "Center/Button_Quit")) {
    Util_FixButtonFont(quit);
    quit->AddTouchEventListener([](ui::Widget*, ui::TouchEventType t) {
      if (!Released(t)) return;
      gamelog("OpenQuitAlert: quit");
      engine::Director::GetInstance().End();
    });
  }
  if (auto back = ui::FindByPath(layout, "Center/Button_Back")) {
    Util_FixButtonFont(back);
    back->AddTouchEventListener([](ui::Widget*, ui::TouchEventType t) {
      if (Released(t)) GsMgr_CloseTipUI();
    });
  }
  GsMgr_CreateTipUI(layout);
}

namespace LoginUI {

engine::NodePtr Create(std::optional<bool> firstCallArg) {
  const bool firstCall = firstCallArg.value_or(false);
  gamelog("LoginUI::Create(%s)", firstCall ? "true" : "nil");
  Record& record = Record::GetInstance();
  record.Flush();  // what is not written yet must not be lost by reading the file again
  record.Init();
  record.Load();
  // Called for its effect on g_LoginName, which is read near the end; the returned row is dropped.
  GetLoginConfig();
  if (LoginUI_IsGameBaseEdition(g_MediaCode) || g_MediaCode == kVorqMediaCode)
    LangBridge_SetSoundOpt();
  // Tested after Load, so the flag is the one read back from storage; a value of 1 costs one
  // stamina point.
  if (record.GetDelTiliFlag() == 1) record.DelTili(1);

  engine::NodePtr root;
  if (engine::FileUtils::GetInstance().IsFileExist(kSceneFile)) root = ui::LoadScene(kSceneFile);
  const engine::Size vis = engine::Director::GetInstance().GetVisibleSize();
  if (!root) {
    // Without a usable scene file the title screen is an empty, screen-sized root.
    root = engine::Node::Create();
    root->SetContentSize(vis);
  }
  root->SetName("LoginUI");

  // With the empty fallback root these lookups can find nothing, hence the null checks before each
  // use.
  auto start = Util::GetSceneWidget(root, ui::kSceneGuiTag, "Button_Login");
  auto service = Util::GetSceneWidget(root, ui::kSceneGuiTag, "Button_Service");
  auto system = Util::GetSceneWidget(root, ui::kSceneGuiTag, "Button_System");
  if (start) {
    start->AddTouchEventListener([](ui::Widget*, ui::TouchEventType t) {
      if (!Released(t)) return;
      // Set before ChooseLevelUI::Create runs, so the flag is already 1 while that screen is
      // built.
      Record::GetInstance().setClickOutPass(1);
      GsMgr_RunScene(ChooseLevelUI::Create());
    });
    if (auto effect = native::Effect::Create("Btn_Start")) {
      effect->SetPosition(CenterPos(start.get(), 35, 0));
      start->AddChild(effect, 100, kStartEffectTag);
    }
    start->SetScale(1);
  }
  if (service) {
    service->SetVisible(true);
    service->AddTouchEventListener([](ui::Widget*, ui::TouchEventType t) {
      if (Released(t)) OpenSettingUI(0);
    });
  }
  if (system) {
    system->AddTouchEventListener([](ui::Widget*, ui::TouchEventType t) {
      if (Released(t)) OpenSettingUI(1);
    });
  }
  if (firstCall) {
    // Weak pointers keep the callback stored on the root from holding the buttons alive. A button
    // that was never found gives an empty pointer and is skipped like one already gone.
    std::weak_ptr<ui::Widget> ws = start, wv = service, wy = system;
    root->SetOnEnterCallback([ws, wv, wy] {
      if (auto b = ws.lock()) ScaleAnim(b, b, 0.5f);
      if (auto b = wv.lock()) ScaleAnim(b, b, 1.0f);
      if (auto b = wy.lock()) ScaleAnim(b, b, 1.2f);
    });
  }
  if (system && (Util_IsKorvel() || LoginUI_IsGameBaseEdition(g_MediaCode))) {
    auto more = Util::CreateButton(
        [](ui::Widget*, ui::TouchEventType t) {
          if (Released(t)) Host_CallVoid("OnMoerGame");
        },
        "ui/UiKit/btn_more.png", "ui/UiKit/btn_more.png", "ui/UiKit/btn_more.png", false);
    more->SetName("Button_MoreGame");
    more->SetPosition(0, -80);
    // A child of the system button, so its position is relative to that button and it needs the
    // button to exist.
    system->AddChild(more, 1000, kMoreGamesTag);
  }
  if (LoginUI_IsHdEdition(g_MediaCode)) {
    auto hd = engine::Sprite::Create(g_UiKitPath + "icon_hd.png");
    hd->SetPosition(vis.width - 60, vis.height - 40);
    root->AddChild(hd, 10, kHdBadgeTag);
  }
  // Rows are appended without a duplicate check, so passing true more than once would add them
  // again.
  if (firstCall) {
    for (const std::string& row : LoginUI_ExtraGiftRows()) g_LoginExtraGiftRows.push_back(row);
  }
  if (!g_ServiceTel.empty()) {
    auto tel = CompLabel::CreateWithTable(RichTextOf(g_ServiceTel, 20, 280));
    tel->SetPosition(vis.width / 2, 30);
    root->AddChild(tel, 10, kServiceTelTag);
  }
  Util_RegBackAction(root, [] { OpenQuitAlert(); });
  Util_PlayMusic(g_BgMusic);
  if (g_LoginName) {
    if (auto name = CompLabel::CreateStrokeFont(*g_LoginName, 65, kRichTextColour, true, 4)) {
      const bool qz = g_IsQz.value_or(false);
      // With g_IsQz true the name is centred: on a 960 wide screen its middle sits at x = 480.
      // Otherwise its left edge starts at x = 40.
      name->SetAnchorPoint({qz ? 0.5f : 0.f, 0.5f});
      name->SetPosition(qz ? vis.width / 2 : 40, vis.height - 60);
      root->AddChild(name, 10, kLoginNameTag);
    }
  }
  return root;
}

}  // namespace LoginUI

// ChooseLevelUI is loaded only once GsMgr has loaded; the result of the second load is not
// checked.
void LoginUI_OnLoad() {
  if (!Load("GsMgr")) return;
  Load("ChooseLevelUI");
}
