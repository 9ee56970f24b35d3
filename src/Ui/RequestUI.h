// The feedback form: a popup from "ui/Request.json" where the player types a complaint or a
// question and a phone number and sends them to the complaint service, or asks the phone host for
// customer service by messenger or by phone. The form keeps nothing: every opening builds it
// afresh and the typed texts go when it closes.
//
// Widgets used, all under "Center" (a missing one is skipped): "Button_Close", "Image_Bg" (the
// introduction text stands 75 px above its centre), "TextField_1" (the content), "TextField_2"
// (the phone number), "Button_QQ", "Button_Tel" and "Button_OK".
//
// Sending is one HTTPS POST of a JSON object through the platform's HTTP service
// (host::GetHttp) to the complaint endpoint, whose base address is the edition setting
// g_ComplainUrl (no address, or one that is not https: nothing is sent, with a log line; no
// scheme means https). The typed texts only ever become string values of that object: the
// encoder escapes quotes, backslashes, line breaks and other control characters, and bytes that
// are not UTF-8 become U+FFFD, so the body is always valid JSON with exactly its six members. The
// answer comes later on the main loop; a 2xx status with a non-empty reply shows a confirmation
// tip over whatever screen is then running, anything else only a log line with the status. The
// log never shows the device id, the phone number, the content or the reply, only their sizes.
#pragma once

#include <functional>
#include <string>

#include "engine/Node.h"

namespace RequestUI {

inline constexpr const char* kLayoutFile = "ui/Request.json";
// The complaint endpoint's path below its base address.
inline constexpr const char* kComplainPath = "/complain/index.php";
// The channel member of every complaint message.
inline constexpr const char* kChannelId = "123";

// The content field: its own length limit (code points), its line-break step (bytes) and the
// form's lift while it holds the keyboard. The phone field: its limit and lift.
inline constexpr int kContentMaxLength = 400;
inline constexpr int kContentWrap = 55;
inline constexpr float kContentLift = 200;
inline constexpr int kPhoneMaxLength = 11;
inline constexpr float kPhoneLift = 250;

// The introduction text's child tag on "Image_Bg", its offset above the centre and its look.
inline constexpr int kIntroTag = 10;
inline constexpr float kIntroOffsetY = 75;
inline constexpr float kIntroFontSize = 18;
inline constexpr float kIntroStrokeSize = 2;
inline constexpr float kIntroWrap = 540;
// The introduction; the complaint e-mail address (g_ComplainEmail) follows it directly.
inline constexpr const char* kIntroText =
    "尊敬的玩家，如您对我们的游戏有任何意见或建议，欢迎您通过以下途径反馈给我们，我们将竭诚为您服"
    "务，您也可以通过EMAIL发送邮件到：";

// Floating tips.
inline constexpr const char* kNoPhoneTip = "请输入电话号码!";
inline constexpr const char* kNoContentTip = "请输入咨询内容!";
inline constexpr const char* kSentTip = "你的问题已经提交成功,\n稍后会有客服和你联系!";

// Loads and wires the form; the layout's root, or nothing (logged) when the layout or its
// "Center" cannot be read.
engine::NodePtr Create();

// The complaint message: the JSON text of {"IMEI": g_DeviceId, "IMSI": "", "MAC": "", "phone",
// "channelid": "123", "content"} in that order, every member a string.
std::string ComplaintMessage(const std::string& phone, const std::string& content);

// Cuts the requests in flight short; their replies are dropped (tests, shutting down).
void Shutdown();

}  // namespace RequestUI

// Builds the form and opens it as the popup (no name, the "OpenRequestUI" entrance), which closes
// any other popup. It pauses nothing. False (logged) when the form cannot be built.
bool OpenRequestUI();

// Posts the complaint message to the complaint endpoint and returns at once. A 2xx answer with
// a non-empty reply shows the confirmation tip; any other answer (or none at all) nothing.
void CallOnlineService(const std::string& phone, const std::string& content);

// The module's top level; the HUD's request button opens the form with OpenRequestUI.
void RequestUI_OnLoad();
// Back to the module's first state: no request in flight, the default transport (the game's one
// reset calls it).
void RequestUI_Reset();
