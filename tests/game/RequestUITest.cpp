// The feedback form: its layout and fields, the checks before sending, the complaint message, the
// answers, what the log shows, the pause it hands back, and one complaint sent to a local HTTPS
// server.
#include <httplib.h>

#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "CampaignTest.h"
#include "CompLabel.h"
#include "GameScene.h"
#include "GsMgr.h"
#include "LangBridge.h"
#include "Tutorial.h"
#include "Ui/RequestUI.h"
#include "host/FakeHost.h"
#include "host/HttpService.h"
#include "support/LocalHttpsServer.h"
#include "support/UiDriver.h"
#include "ui/TextField.h"

namespace {

using pwtest::CampaignTest;
using Json = nlohmann::ordered_json;

// Drives the feedback form through its widgets, and calls ComplaintMessage and CallOnlineService
// directly, then checks the requests, tips, log lines and pause state that result. SetUp swaps in
// a fake HTTP service, so a complaint waits in http->sent until a test answers it by index; the
// last test replaces the fake with the real poster and a local server. Field and Tap work from the
// form member, which Open or the test itself must set first. Shown tips are drained from the game
// into a member list, so tests that loop over cases clear both between rounds.
class RequestUITest : public CampaignTest {
 protected:
  void SetUp() override {
    CampaignTest::SetUp();
    RequestUI_OnLoad();
    http = std::make_shared<host::FakeHttpService>();
    // Installed before Boot, so nothing the app sends leaves the process. The fixture keeps its
    // own pointer to read the requests and play the answers.
    host::SetHttp(http);
    g_ComplainUrl = "https://complaints.test:8443";
    app.Boot();
  }
  // Opens the form and lets its entrance finish; its "Center".
  engine::NodePtr Open() {
    // A refused open returns null and leaves form as it was, so callers assert on the result
    // before they use Field or Tap.
    if (!OpenRequestUI()) return nullptr;
    app.StepFrames(40);
    form = GsMgr_GetTipUI();
    return form ? form->GetChildByName("Center") : nullptr;
  }
  // Gives null when no form is open, the child is missing or it is not a text field. Tests that
  // dereference the result directly rely on an earlier successful open.
  std::shared_ptr<ui::TextField> Field(const char* name) {
    auto center = form ? form->GetChildByName("Center") : nullptr;
    return center ? ui::As<ui::TextField>(center->GetChildByName(name)) : nullptr;
  }
  bool Tap(const std::string& button) {
    return form && pwtest::TapWidget(form, "Center/" + button);
  }
  // Sends the text byte by byte to the field that has the keyboard, so limits and line breaks are
  // applied as they are while a player types. A field must be attached first.
  static void Type(const std::string& text) {
    auto& d = engine::Director::GetInstance().GetEventDispatcher();
    for (char c : text) d.InsertText(std::string(1, c));
  }
  // With exceptions off, malformed text gives a discarded value, which the tests assert on before
  // reading members. The ordered JSON type keeps members in message order, so the key order can be
  // compared.
  static Json Parse(const std::string& body) { return Json::parse(body, nullptr, false); }

  // The floating tips shown so far (since the last clear).
  const std::vector<std::string>& Tips() {
    // TakeTips hands over what is new, and the member keeps it, so calling Tips twice in a row
    // does not lose a tip.
    for (auto& t : TakeTips()) tips.push_back(t);
    return tips;
  }

  engine::NodePtr form;
  std::vector<std::string> tips;
  std::shared_ptr<host::FakeHttpService> http;
};

TEST_F(RequestUITest, TypedTextStaysInsideItsMemberOfTheMessage) {
  g_DeviceId = "dev-1";
  EXPECT_EQ(RequestUI::ComplaintMessage("13800000000", "hi"),
            R"({"IMEI":"dev-1","IMSI":"","MAC":"","phone":"13800000000","channelid":"123",)"
            R"("content":"hi"})");
  // validUtf8 picks the check: valid text must come back byte for byte, while invalid text must
  // still give parseable JSON with replacement characters in it.
  struct Case {
    const char* what;
    std::string phone, content;
    bool validUtf8;
  };
  const std::vector<Case> cases = {
      {"quotes and backslashes", "1\"2\\3", "say \"hi\" \\ and \\\"", true},
      {"inserted line breaks and controls", "138", "line one\nline two\r\t\x01\x1f end", true},
      {"an attempt to add members", "1\",\"IMEI\":\"forged", "\"},{\"content\":\"x", true},
      {"Chinese text", "138", "游戏很好玩\n谢谢", true},
      {"bytes that are not UTF-8", "\xff\xfe", "bad \xc3 tail \xe6\xb8", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string body = RequestUI::ComplaintMessage(k.phone, k.content);
    Json msg = Parse(body);
    ASSERT_FALSE(msg.is_discarded()) << body;
    ASSERT_TRUE(msg.is_object());
    std::vector<std::string> keys;
    // If typed quotes could end their string early, the text would show up here as an additional
    // key or a changed value. The six names and the fixed values must hold whatever was typed.
    for (auto it = msg.begin(); it != msg.end(); ++it) {
      keys.push_back(it.key());
      EXPECT_TRUE(it.value().is_string()) << it.key();
    }
    EXPECT_EQ(keys,
              (std::vector<std::string>{"IMEI", "IMSI", "MAC", "phone", "channelid", "content"}));
    EXPECT_EQ(msg["IMEI"], "dev-1");
    EXPECT_EQ(msg["IMSI"], "");
    EXPECT_EQ(msg["MAC"], "");
    EXPECT_EQ(msg["channelid"], "123");
    if (k.validUtf8) {
      EXPECT_EQ(msg["phone"], k.phone);
      EXPECT_EQ(msg["content"], k.content);
    } else {
      // EF BF BD is the UTF-8 form of U+FFFD, the replacement character. The content holds a lead
      // byte followed by a space and a three-byte character cut off after two bytes.
      EXPECT_NE(msg["content"].get<std::string>().find("\xef\xbf\xbd"), std::string::npos);
    }
  }
}

TEST_F(RequestUITest, FormHasTheIntroductionAndItsFieldLimits) {
  // Set before the form opens, because the address becomes part of the introduction's text.
  g_ComplainEmail = "help@pinewold.test";
  auto center = Open();
  ASSERT_TRUE(center);
  auto bg = center->GetChildByName("Image_Bg");
  ASSERT_TRUE(bg);
  auto intro = std::dynamic_pointer_cast<CompLabel>(bg->GetChildByTag(RequestUI::kIntroTag));
  ASSERT_TRUE(intro);
  // The null test comes first, and the single segment makes the front() below valid.
  ASSERT_TRUE(intro->m_Data.Context && intro->m_Data.Context->size() == 1);
  const RichSegment& seg = intro->m_Data.Context->front();
  EXPECT_EQ(seg.Txt, std::string(RequestUI::kIntroText) + "help@pinewold.test");
  EXPECT_EQ(seg.strokeSize, 2.0f);
  EXPECT_EQ(intro->m_Data.fontSize, 18.0f);
  EXPECT_EQ(intro->m_Data.Wrap, 540.0f);
  EXPECT_EQ(intro->m_Data.fontColor, (engine::Color3B{255, 255, 255}));
  // The expected place is worked out from the background's own size: its centre, raised by 75.
  const engine::Size s = bg->GetContentSize();
  EXPECT_EQ(intro->GetPosition(), engine::Vec2(s.width / 2, s.height / 2 + 75));

  auto content = Field("TextField_1");
  auto phone = Field("TextField_2");
  ASSERT_TRUE(content && phone);
  EXPECT_TRUE(content->IsMaxLengthEnabled());
  EXPECT_EQ(content->GetMaxLength(), 400);
  EXPECT_EQ(content->GetTextVerticalAlignment(), ui::TextVAlignment::Top);
  EXPECT_TRUE(phone->IsMaxLengthEnabled());
  EXPECT_EQ(phone->GetMaxLength(), 11);
  phone->AttachWithIME();
  // Thirteen digits go in and the first eleven stay: the trailing 99 is dropped and earlier digits
  // are not pushed out.
  Type("1380013800099");
  EXPECT_EQ(phone->GetString(), "13800138000");
}

TEST_F(RequestUITest, ContentBreaksAt54_109_164AndStopsAt190Bytes) {
  ASSERT_TRUE(Open());
  auto content = Field("TextField_1");
  ASSERT_TRUE(content);
  // The resting height is taken before a field gets the keyboard. Both fields must return the form
  // to this value, so the lifts of 200 and 250 do not add up.
  const float y = form->GetPositionY();
  content->AttachWithIME();
  EXPECT_FLOAT_EQ(form->GetPositionY(), y + 200);
  // 250 bytes are below the field's own maximum of 400, so the stop at 190 is a separate limit.
  // The 190 bytes are 187 letters and 3 breaks: three lines of 54 letters, then 25 more.
  Type(std::string(250, 'a'));
  const std::string text = content->GetString();
  ASSERT_EQ(text.size(), 190u);
  std::vector<size_t> breaks;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') breaks.push_back(i);
  EXPECT_EQ(breaks, (std::vector<size_t>{54, 109, 164}));
  // Deleting does not lower the thresholds: typing back up adds no further break.
  auto& d = engine::Director::GetInstance().GetEventDispatcher();
  // Thirty deletions cut the text from 190 to 160 bytes, which also removes the break at index
  // 164. Thirty new letters then bring it back to 190.
  for (int i = 0; i < 30; ++i) d.DeleteBackward();
  Type(std::string(30, 'b'));
  EXPECT_EQ(content->GetString().size(), 190u);
  EXPECT_EQ(content->GetString().find('\n', 165), std::string::npos);
  content->DetachWithIME();
  EXPECT_FLOAT_EQ(form->GetPositionY(), y);

  auto phone = Field("TextField_2");
  phone->AttachWithIME();
  EXPECT_FLOAT_EQ(form->GetPositionY(), y + 250);
  EXPECT_TRUE(phone->GetChildByTag(1)) << "the blinking caret";
  phone->DetachWithIME();
  EXPECT_FLOAT_EQ(form->GetPositionY(), y);
}

TEST_F(RequestUITest, SendChecksThePhoneFirstThenTheContent) {
  struct Case {
    const char* what;
    std::string phone, content;
    std::vector<std::string> tips;
    bool sends;
  };
  // With both fields empty the phone tip appears alone, so the first failed check ends the
  // attempt. The last row's quotes, backslash and line break must survive the trip through the
  // message.
  const std::vector<Case> cases = {
      {"both empty", "", "", {RequestUI::kNoPhoneTip}, false},
      {"no phone", "", "the honey ran out", {RequestUI::kNoPhoneTip}, false},
      {"no content", "138", "", {RequestUI::kNoContentTip}, false},
      {"both typed", "138", "a \"quoted\" \\ line\nbreak", {}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The game's pending tips are drained and the kept ones dropped, so the exact comparison below
    // sees this case alone.
    TakeTips();
    tips.clear();
    http->sent.clear();
    ASSERT_TRUE(Open());
    Field("TextField_1")->SetString(k.content);
    Field("TextField_2")->SetString(k.phone);
    ASSERT_TRUE(Tap("Button_OK"));
    EXPECT_EQ(Tips(), k.tips);
    // The count is asserted, not just expected, because the sending case goes on to read sent[0].
    ASSERT_EQ(http->sent.size(), k.sends ? 1u : 0u);
    if (k.sends) {
      EXPECT_EQ(http->sent[0].baseUrl, "https://complaints.test:8443");
      EXPECT_EQ(http->sent[0].path, "/complain/index.php");
      Json msg = Parse(http->sent[0].body);
      ASSERT_FALSE(msg.is_discarded());
      EXPECT_EQ(msg["phone"], k.phone);
      EXPECT_EQ(msg["content"], k.content);
      // The fake has not answered yet at this point, so closing does not wait for the service's
      // reply.
      EXPECT_FALSE(GsMgr_GetTipUI()) << "sending closes the form";
    } else {
      EXPECT_EQ(GsMgr_GetTipUI(), form) << "the form stays open with its texts";
      EXPECT_EQ(Field("TextField_1")->GetString(), k.content);
    }
    // Rejected cases leave the form up; closing it here lets the next round open a new one.
    GsMgr_CloseTipUI();
  }
}

TEST_F(RequestUITest, OnlyA2xxAnswerWithAReplyConfirmsOnTheScreenThenRunning) {
  struct Case {
    int status;
    const char* reply;
    bool confirms;
  };
  // 299 and 199 sit on either side of the 2xx range's edges. Any non-empty reply counts, even one
  // whose text reports an error, while a 200 with an empty reply does not confirm.
  const std::vector<Case> cases = {
      {200, "ok", true},
      {299, "{\"status\":\"error\"}", true},
      {200, "", false},
      {404, "no such page", false},
      {500, "server error", false},
      {302, "moved", false},
      {0, "", false},
      {199, "early", false},
  };
  // The requests all go out before the first answer, so request i belongs to case i, and the
  // answers arrive after the screen has changed.
  for (size_t i = 0; i < cases.size(); ++i) CallOnlineService("138", "content");
  ASSERT_EQ(http->sent.size(), cases.size());
  app.Boot();  // the player moved on
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "status " << cases[i].status);
    TakeTips();
    tips.clear();
    engine::ClearCapturedLog();
    http->Answer(i, cases[i].status, cases[i].reply);
    EXPECT_EQ(Tips().size(), cases[i].confirms ? 1u : 0u);
    if (cases[i].confirms) {
      EXPECT_EQ(Tips()[0], RequestUI::kSentTip);
    }
    EXPECT_TRUE(app.LogContains("CallOnlineService: status " + std::to_string(cases[i].status)));
    EXPECT_EQ(app.LogContains("no confirmation"), !cases[i].confirms);
  }
}

TEST_F(RequestUITest, OnlyAnHttpsAddressGetsTheComplaint) {
  struct Case {
    const char* url;
    bool sends;
  };
  // The upper-case row shows that the scheme is compared without regard to case. Accepted
  // addresses are handed on unchanged, with their port and path, or without a scheme.
  const std::vector<Case> cases = {
      {"", false},
      {"http://complaints.test:8080", false},
      {"HTTP://complaints.test", false},
      {"ftp://complaints.test", false},
      {"https://complaints.test:8443/api", true},
      {"complaints.test", true},  // no scheme means https
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.url);
    http->sent.clear();
    engine::ClearCapturedLog();
    g_ComplainUrl = k.url;
    CallOnlineService("138", "content");
    ASSERT_EQ(http->sent.size(), k.sends ? 1u : 0u);
    if (k.sends) {
      EXPECT_EQ(http->sent[0].baseUrl, k.url);
    } else {
      // An empty address gets its own log line; the other refused ones are reported as not https.
      EXPECT_TRUE(app.LogContains(*k.url ? "is not an https address; nothing sent"
                                         : "no complaint address is set"));
    }
  }
}

TEST_F(RequestUITest, TheLogShowsNeitherTheDeviceNorTheTextsNorTheReply) {
  g_DeviceId = "860012345678901";
  engine::ClearCapturedLog();
  CallOnlineService("13800138000", "the honey ran out at wave 7");
  ASSERT_EQ(http->sent.size(), 1u);
  // The reply repeats the phone number, so logging the answer's text would reveal it just as
  // logging the request would.
  http->Answer(0, 200, "ticket 5521 for 13800138000");
  EXPECT_EQ(Tips(), (std::vector<std::string>{RequestUI::kSentTip}));
  // Lengths stand in for the texts: 11 digits, and 27 bytes of content. The reply happens to be 27
  // bytes too.
  EXPECT_TRUE(app.LogContains("phone 11 bytes, content 27 bytes"));
  EXPECT_TRUE(app.LogContains("a reply of 27 bytes"));
  // IMEI is a member name of the message, so finding it would mean the raw body had been logged.
  for (const char* secret :
       {"860012345678901", "13800138000", "honey ran out", "ticket 5521", "IMEI"})
    EXPECT_FALSE(app.LogContains(secret)) << secret;
}

TEST_F(RequestUITest, ServiceButtonsAskTheHostAndKeepTheFormOpen) {
  // The fake host records the calls made to it, and the vector comparison below checks their order
  // as well as their text.
  auto fake = host::InstallFakeHost(host::Platform::Android);
  LangBridge_OnLoad();
  ASSERT_TRUE(Open());
  ASSERT_TRUE(Tap("Button_QQ"));
  ASSERT_TRUE(Tap("Button_Tel"));
  app.StepFrames(2);
  EXPECT_EQ(fake->CallTexts(),
            (std::vector<std::string>{"activity.OnServiceQQ()", "activity.OnServiceTel()"}));
  EXPECT_EQ(GsMgr_GetTipUI(), form);
  ASSERT_TRUE(Tap("Button_Close"));
  EXPECT_FALSE(GsMgr_GetTipUI());
}

TEST_F(RequestUITest, ClosingOrSendingResumesTheBattleUnlessATutorialIsCurrent) {
  // Lives outside the loop because g_CurTutorial holds a plain pointer to it.
  const TutorialRow tutorial{"Test"};
  struct Case {
    const char* what;
    const char* button;
    bool tutorial;
    bool pausedAfter;
  };
  const std::vector<Case> cases = {
      {"close", "Button_Close", false, false},
      {"send", "Button_OK", false, false},
      {"close under a tutorial", "Button_Close", true, true},
      {"send under a tutorial", "Button_OK", true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    native::GameScene* scene = StartBattle();
    ASSERT_TRUE(scene);
    // The battle is paused before the form opens, so a false IsPause afterwards shows that leaving
    // the form resumed it.
    GameScene_SetPause(true);
    // What the HUD's request button opens.
    ASSERT_TRUE(OpenRequestUI());
    app.StepFrames(40);
    form = GsMgr_GetTipUI();
    ASSERT_TRUE(Field("TextField_1"));
    // Both fields are filled so that Button_OK gets past the checks and closes the form; for
    // Button_Close the texts make no difference.
    Field("TextField_1")->SetString("content");
    Field("TextField_2")->SetString("138");
    g_CurTutorial = k.tutorial ? &tutorial : nullptr;
    ASSERT_TRUE(Tap(k.button));
    // Cleared right after the tap, so the next case's battle starts with no tutorial current.
    g_CurTutorial = nullptr;
    EXPECT_FALSE(GsMgr_GetTipUI());
    EXPECT_EQ(native::GsMgr::GetGameScene()->IsPause(), k.pausedAfter);
  }
}

TEST_F(RequestUITest, AComplaintReachesTheServiceAndItsReplyConfirms) {
  auto service = std::make_shared<host::HttpPostService>();
  host::SetHttp(service);
  pwtest::LocalHttpsServer srv;
  ASSERT_GT(srv.port(), 0);
  // The local server presents its own certificate, so the poster has to be told to accept it
  // before the complaint is sent.
  service->Poster().SetTrustedCertificates(srv.CertFile());
  std::mutex m;
  std::vector<std::string> paths, bodies;
  // The pattern matches any path, so a wrong one would be recorded and show up in the comparison
  // below.
  srv.server().Post(R"(/.*)", [&](const httplib::Request& req, httplib::Response& res) {
    // The handler runs on a server thread, so the lists it shares with the test are guarded.
    std::lock_guard<std::mutex> lock(m);
    paths.push_back(req.path);
    bodies.push_back(req.body);
    res.set_content("received", "text/plain");
  });
  g_ComplainUrl = srv.base();
  g_DeviceId = "device-secret-42";
  engine::ClearCapturedLog();
  CallOnlineService("13800138000", "line\n\"two\"");
  // The answer arrives in real time, while the tip needs the app's frames to run. The loop ends at
  // the first tip, or after 2000 rounds of 5 ms, about ten seconds, so a lost answer fails the
  // test instead of hanging it.
  for (int i = 0; i < 2000 && Tips().empty(); ++i) {
    app.StepFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(Tips(), (std::vector<std::string>{RequestUI::kSentTip}));
  std::lock_guard<std::mutex> lock(m);
  ASSERT_EQ(paths, (std::vector<std::string>{"/complain/index.php"}));
  Json msg = Parse(bodies[0]);
  ASSERT_FALSE(msg.is_discarded());
  EXPECT_EQ(msg["IMEI"], "device-secret-42");
  EXPECT_EQ(msg["content"], "line\n\"two\"");
  EXPECT_TRUE(app.LogContains("CallOnlineService: status 200, a reply of 8 bytes"));
  EXPECT_FALSE(app.LogContains("device-secret-42"));
}

}  // namespace
