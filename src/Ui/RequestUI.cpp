#include "RequestUI.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "CompLabel.h"
#include "GameScene.h"
#include "GsMgr.h"
#include "GsMgrIntro.h"
#include "LangBridge.h"
#include "Main.h"
#include "Util.h"
#include "host/HttpPost.h"
#include "host/HttpService.h"
#include "ui/LayoutReader.h"
#include "ui/TextField.h"
#include "ui/Widget.h"

namespace {

ui::TouchCallback OnTap(std::function<void()> fn) {
  return [fn = std::move(fn)](ui::Widget*, ui::TouchEventType t) {
    if (t == ui::TouchEventType::Ended) fn();
  };
}

void OnTapOf(const engine::NodePtr& center, const char* name, std::function<void()> fn) {
  auto widget = ui::As<ui::Widget>(center->GetChildByName(name));
  if (!widget) {
    gamelog("RequestUI: '%s' has no \"%s\"", RequestUI::kLayoutFile, name);
    return;
  }
  widget->AddTouchEventListener(OnTap(std::move(fn)));
}

std::shared_ptr<ui::TextField> FieldOf(const engine::NodePtr& center, const char* name) {
  auto field = ui::As<ui::TextField>(center->GetChildByName(name));
  if (!field) gamelog("RequestUI: '%s' has no text field \"%s\"", RequestUI::kLayoutFile, name);
  return field;
}

void CloseAndResume() {
  GsMgr_CloseTipUI();
  GameScene_SetPause(false);
}

void AddIntro(const engine::NodePtr& bg) {
  RichSegment seg;
  seg.Txt = std::string(RequestUI::kIntroText) + g_ComplainEmail;
  seg.strokeEnabled = true;
  seg.strokeSize = RequestUI::kIntroStrokeSize;
  RichText table;
  table.Context = std::vector<RichSegment>{seg};
  table.fontSize = RequestUI::kIntroFontSize;
  table.fontColor = engine::Color3B{255, 255, 255};
  table.strokeEnabled = true;
  table.Wrap = RequestUI::kIntroWrap;
  auto intro = CompLabel::CreateWithTable(table);
  const engine::Size s = bg->GetContentSize();
  intro->SetPosition(s.width / 2, s.height / 2 + RequestUI::kIntroOffsetY);
  bg->AddChild(intro, 1, RequestUI::kIntroTag);
}

// Reads both fields, checks them and sends. The fields are looked up again at the tap, through
// the form held weakly.
void OnSend(const std::weak_ptr<engine::Node>& form) {
  auto root = form.lock();
  engine::NodePtr center = root ? root->GetChildByName("Center") : nullptr;
  if (!center) return;
  auto content = ui::As<ui::TextField>(center->GetChildByName("TextField_1"));
  auto phone = ui::As<ui::TextField>(center->GetChildByName("TextField_2"));
  const std::string contentText = content ? content->GetString() : "";
  const std::string phoneText = phone ? phone->GetString() : "";
  if (phoneText.empty()) {
    GsMgr_ShowTipWithText(RequestUI::kNoPhoneTip);
    return;
  }
  if (contentText.empty()) {
    GsMgr_ShowTipWithText(RequestUI::kNoContentTip);
    return;
  }
  CallOnlineService(phoneText, contentText);
  CloseAndResume();
}

std::string MessageOf(const std::string& deviceId, const std::string& phone,
                      const std::string& content) {
  nlohmann::ordered_json message = nlohmann::ordered_json::object();
  message["IMEI"] = deviceId;
  message["IMSI"] = "";
  message["MAC"] = "";
  message["phone"] = phone;
  message["channelid"] = RequestUI::kChannelId;
  message["content"] = content;
  // Bytes that are not UTF-8 become U+FFFD instead of stopping the encoder.
  return message.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

namespace RequestUI {

std::string ComplaintMessage(const std::string& phone, const std::string& content) {
  return MessageOf(g_DeviceId, phone, content);
}

engine::NodePtr Create() {
  ui::WidgetPtr root = ui::LoadLayout(kLayoutFile);
  engine::NodePtr center = root ? root->GetChildByName("Center") : nullptr;
  if (!center) {
    gamelog("RequestUI::Create: '%s' %s; no feedback form", kLayoutFile,
            root ? "has no \"Center\"" : "cannot be read");
    return nullptr;
  }
  std::weak_ptr<engine::Node> form = root;

  OnTapOf(center, "Button_Close", [] { CloseAndResume(); });
  OnTapOf(center, "Button_QQ", [] { LangBridge_ServiceQQ(); });
  OnTapOf(center, "Button_Tel", [] { LangBridge_ServiceTel(); });
  OnTapOf(center, "Button_OK", [form] { OnSend(form); });

  if (engine::NodePtr bg = center->GetChildByName("Image_Bg"))
    AddIntro(bg);
  else
    gamelog("RequestUI: '%s' has no \"Image_Bg\"", kLayoutFile);

  if (auto content = FieldOf(center, "TextField_1")) {
    content->SetMaxLengthEnabled(true);
    content->SetMaxLength(kContentMaxLength);
    content->SetTextHorizontalAlignment(ui::TextHAlignment::Left);
    content->SetTextVerticalAlignment(ui::TextVAlignment::Top);
    textFieldMouse(content, kContentWrap, root, kContentLift);
  }
  if (auto phone = FieldOf(center, "TextField_2")) {
    phone->SetMaxLengthEnabled(true);
    phone->SetMaxLength(kPhoneMaxLength);
    phone->SetTextHorizontalAlignment(ui::TextHAlignment::Left);
    phone->SetTextVerticalAlignment(ui::TextVAlignment::Center);
    textFieldMouse(phone, 0, root, kPhoneLift);
  }
  return root;
}

void Shutdown() { host::GetHttp().Shutdown(); }

}  // namespace RequestUI

bool OpenRequestUI() {
  engine::NodePtr form = RequestUI::Create();
  if (!form) return false;
  GsMgr_CreateTipUI(form, std::nullopt, nullptr, TipUIConfig("OpenRequestUI"));
  return true;
}

void CallOnlineService(const std::string& phone, const std::string& content) {
  if (g_ComplainUrl.empty()) {
    gamelog("CallOnlineService: no complaint address is set (g_ComplainUrl); nothing sent");
    return;
  }
  // The message carries the device id and the player's phone number: it goes over https only.
  if (!host::ParseHttpAddress(g_ComplainUrl)) {
    gamelog("CallOnlineService: the complaint address is not an https address; nothing sent");
    return;
  }
  const std::string body = RequestUI::ComplaintMessage(phone, content);
  // The log shows neither the device id nor the typed texts, only their sizes.
  gamelog("CallOnlineService: sending a complaint (phone %zu bytes, content %zu bytes)",
          phone.size(), content.size());
  host::GetHttp().Post(g_ComplainUrl, RequestUI::kComplainPath, body,
                       [](int status, const std::string& reply) {
                         const bool confirmed = status >= 200 && status < 300 && !reply.empty();
                         gamelog("CallOnlineService: status %d, a reply of %zu bytes%s", status,
                                 reply.size(), confirmed ? "" : "; no confirmation");
                         if (confirmed) GsMgr_ShowTipWithText(RequestUI::kSentTip);
                       });
}

void RequestUI_Reset() { RequestUI::Shutdown(); }

void RequestUI_OnLoad() {}
