#include "RequestUI.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "CompLabel.h"
#include "GameScene.h"
#include "GsMgr.h"
#include "LangBridge.h"
#include "Main.h"
#include "Util.h"
#include "host/HttpPost.h"
#include "ui/LayoutReader.h"
#include "ui/TextField.h"
#include "ui/Widget.h"

namespace {

// Replies longer than this are cut in the log.
constexpr size_t kLoggedReplyBytes = 256;

RequestUISeams g_Seams;

// The module's HTTP client, made on first use on the main loop. As a function-local static it is
// made after the director and so goes before it at exit.
host::HttpPost& Poster() {
  static host::HttpPost poster;
  return poster;
}

RequestUISeams MakeDefaultSeams() {
  RequestUISeams s;
  s.Post = [](const std::string& baseUrl, const std::string& path, const std::string& body,
              std::function<void(const std::string&)> onReply) {
    Poster().Post(baseUrl, path, body,
                  [onReply = std::move(onReply)](int status, const std::string& text) {
                    gamelog("CallOnlineService: status %d", status);
                    if (onReply) onReply(text);
                  });
  };
  return s;
}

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
    GameScene_Seams().GsMgr_ShowTipWithText(RequestUI::kNoPhoneTip);
    return;
  }
  if (contentText.empty()) {
    GameScene_Seams().GsMgr_ShowTipWithText(RequestUI::kNoContentTip);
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

void Shutdown() { Poster().Shutdown(); }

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
  const std::string body = RequestUI::ComplaintMessage(phone, content);
  // The device id is key material of the save file: the log shows its digest only.
  gamelog("CallOnlineService: %s",
          MessageOf("#" + Util::KeyDigest(g_DeviceId), phone, content).c_str());
  if (!g_Seams.Post) return;
  g_Seams.Post(g_ComplainUrl, RequestUI::kComplainPath, body, [](const std::string& reply) {
    gamelog("CallOnlineService reply: %s",
            reply.substr(0, std::min(reply.size(), kLoggedReplyBytes)).c_str());
    if (reply.empty()) return;
    GameScene_Seams().GsMgr_ShowTipWithText(RequestUI::kSentTip);
  });
}

RequestUISeams& RequestUI_Seams() { return g_Seams; }
void RequestUI_ResetSeams() { g_Seams = MakeDefaultSeams(); }

void RequestUI_Reset() {
  RequestUI::Shutdown();
  RequestUI_ResetSeams();
}

void RequestUI_OnLoad() {
  if (!g_Seams.Post) g_Seams = MakeDefaultSeams();
  GameScene_Seams().OpenRequestUI = [] { OpenRequestUI(); };
}
