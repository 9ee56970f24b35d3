/*
 * Checks the calls that cross between the game and its device host, in both directions, against a
 * fake host that records outgoing calls as text and returns scripted answers. The platform is
 * fixed when the bridge loads, so the fake must be installed before that. Most outgoing checks
 * make one pass over the operations in a fixed order, then compare the answers, the sound switches
 * and the recorded calls. Incoming calls are queued by name and take effect on the next frame. The
 * start-up test also makes sure that device identifiers stay out of the log.
 */
#include "GameTest.h"
#include "LangBridge.h"
#include "Record.h"
#include "Ui/BuyUI.h"
#include "Util.h"
#include "host/Analytics.h"
#include "host/FakeHost.h"
#include "host/GameCallbacks.h"
#include "native/KeyedFileStore.h"

namespace {

using host::Platform;
using pwtest::GameTest;
using V = std::vector<std::string>;

class LangBridgeTest : public GameTest {
 protected:
  // The sound option reaches the save record's switches: keep the record in memory.
  void SetUp() override {
    // The memory store is emptied and switched on before Init, so the record starts from an empty
    // store and not from what an earlier test left.
    GameTest::SetUp();
    native::Util::ClearMemoryStore();
    native::Util::UseMemoryStore(true);
    Record::GetInstance().Init();
  }
  void TearDown() override {
    native::Util::UseMemoryStore(false);
    native::Util::ClearMemoryStore();
    GameTest::TearDown();
  }
  // Both switches must match, so a change that reached just one of them fails for 0 and for 1
  // alike.
  static bool SwitchesAre(int on) {
    return Record::GetInstance().GetEnableMusic() == on &&
           Record::GetInstance().GetEnableSoundEffect() == on;
  }
  // A fake host on `platform`, read by the bridge as it loads.
  std::shared_ptr<host::FakeHost> Host(Platform platform) {
    // Install first, then load: in the other order the bridge would keep the platform it read
    // before.
    auto fake = host::InstallFakeHost(platform);
    LangBridge_OnLoad();
    return fake;
  }
  // Every operation once, with the answers it gave.
  struct Answers {
    // Optional because a host that answers with no value gives nullopt, which differs from the
    // text used when a call fails.
    std::optional<std::string> info;
    std::string media, active;
    bool sound, level, qq, tel, anmt, hostLog;
  };
  // The order is part of the test, since the Android case compares the whole recorded list.
  // Operations that return nothing show up in that list alone, and the last two calls name a host
  // method directly.
  static Answers CallEverything() {
    Answers a;
    a.info = LangBridge_GetDeviceInfor(1);
    a.media = LangBridge_GetMediaCode();
    a.sound = LangBridge_SetSoundOpt();
    LangBridge_OpenQuitAlert();
    LangBridge_Event("useract", "guide", "1");
    a.level = LangBridge_LevelInfo(1, 12);
    a.active = LangBridge_GetActiveInfor(1);
    a.qq = LangBridge_ServiceQQ();
    a.tel = LangBridge_ServiceTel();
    a.anmt = LangBridge_AnmtClick(0);
    a.hostLog = LangBridge_HostLog("hello");
    // The 5 does not reach the host: both Android and Apple devices are sent 200.
    LangBridge_Vibrate(5);
    LangBridge_Call();
    Host_CallVoidInt("SetPassCount", 3);
    Host_CallVoid("OnMoerGame");
    return a;
  }
  static void ExpectFallbacks(const Answers& a) {
    EXPECT_EQ(a.info, "XX^XX^our^false");
    EXPECT_EQ(a.media, "our");
    EXPECT_TRUE(a.sound);
    EXPECT_EQ(a.active, "");
    EXPECT_FALSE(a.level || a.qq || a.tel || a.anmt || a.hostLog);
  }
};

TEST_F(LangBridgeTest, OffAndroidNothingReachesTheHost) {
  for (Platform p : {Platform::Other, Platform::Mac}) {
    SCOPED_TRACE(host::PlatformName(p));
    auto fake = Host(p);
    engine::ClearCapturedLog();
    ExpectFallbacks(CallEverything());
    EXPECT_TRUE(SwitchesAre(1));  // the switches stay as they are
    if (p == Platform::Other)
      EXPECT_TRUE(fake->Calls().empty());
    else  // Apple devices vibrate through the iOS class, and that is all
      EXPECT_EQ(fake->CallTexts(), (V{"ios.Vibrate({ktime=200})"}));
  }
}

TEST_F(LangBridgeTest, AndroidCallsInParameterOrderAndUsesTheAnswers) {
  // AnmtClick(0) sends its time as local date text, so the zone must be fixed. In a zone eight
  // hours ahead the same 0 would read 08:00:00.
  engine::SetTimeZone("UTC");
  auto fake = Host(Platform::Android);
  fake->Answer(host::kActivityClass, "GetDeviceInfor", std::string("dev-777^01:23:45^abc"));
  fake->Answer(host::kActivityClass, "GetMediaCode", std::string("VORQ"));
  // False is the opposite of the fallback, so a false result and cleared switches prove that the
  // host's answer was used.
  fake->Answer(host::kActivityClass, "isMusicEnabled", false);
  fake->Answer(host::kActivityClass, "GetActiveInfor", std::string("activity text"));
  Answers a = CallEverything();
  EXPECT_EQ(a.info, "dev-777^01:23:45^abc");
  EXPECT_EQ(a.media, "VORQ");
  EXPECT_FALSE(a.sound);
  EXPECT_EQ(a.active, "activity text");
  EXPECT_FALSE(a.level || a.qq || a.tel || a.anmt || a.hostLog);  // false in every case
  EXPECT_TRUE(SwitchesAre(0));
  // The arguments are in the host's order, not the bridge's: LevelInfo(1, 12) arrives as ("12",
  // 1), with the second value turned into text.
  const V expected = {
      "activity.GetDeviceInfor(1)",
      "activity.GetMediaCode()",
      "activity.isMusicEnabled()",
      "activity.ExitGame()",
      "activity.Event(\"useract\", \"guide\", \"1\")",
      "activity.LevelInfo(\"12\", 1)",
      "activity.GetActiveInfor(1)",
      "activity.OnServiceQQ()",
      "activity.OnServiceTel()",
      "activity.anmtClick(\"1970-01-01 00:00:00\")",
      "activity.Log(\"hello\")",
      "activity.Vibrate(200)",
      "share.RequestWeiXinMsg(\"aa\", \"bb\", \"cc\", \"dd\")",
      "activity.SetPassCount(3)",
      "activity.OnMoerGame()",
  };
  EXPECT_EQ(fake->CallTexts(), expected);
  // The query results are logged; the key fields of the device string are not, nor digests.
  EXPECT_TRUE(app.LogContains("LangBridge_GetMediaCode: VORQ"));
  EXPECT_FALSE(app.LogContains("dev-777"));
  EXPECT_FALSE(app.LogContains("01:23:45"));
  EXPECT_FALSE(app.LogContains(Util::KeyDigest("dev-777")));
  EXPECT_TRUE(app.LogContains("LangBridge_GetDeviceInfor: (set)^(set)^"));
}

TEST_F(LangBridgeTest, FailedOrMalformedAnswersGiveTheFallbacks) {
  auto fake = Host(Platform::Android);
  // From here a call without a scripted answer fails, so each operation has to fall back.
  fake->SetUnscriptedOk(false);
  ExpectFallbacks(CallEverything());
  EXPECT_TRUE(app.LogContains("host call GetDeviceInfor failed"));
  EXPECT_TRUE(app.LogContains("host call Event failed"));

  // An empty answer is passed on as nullopt, while the number 42 has the wrong type and gives the
  // fallback text.
  fake->Answer(host::kActivityClass, "GetDeviceInfor", host::HostValue{});  // nothing
  EXPECT_EQ(LangBridge_GetDeviceInfor(1), std::nullopt);
  fake->Answer(host::kActivityClass, "GetDeviceInfor", 42);
  EXPECT_EQ(LangBridge_GetDeviceInfor(1), "XX^XX^our^false");
  // A media code with a space, one that is not text and an empty one are all refused in favour of
  // "our".
  for (host::HostValue bad : {host::HostValue{std::string("has space")}, host::HostValue{7},
                              host::HostValue{std::string()}}) {
    fake->Answer(host::kActivityClass, "GetMediaCode", bad);
    EXPECT_EQ(LangBridge_GetMediaCode(), "our");
  }
  engine::ClearCapturedLog();
  // Text is not accepted as a boolean, even "yes", so the result is the fallback true and the
  // switches stay on.
  fake->Answer(host::kActivityClass, "isMusicEnabled", std::string("yes"));
  EXPECT_TRUE(LangBridge_SetSoundOpt());
  EXPECT_TRUE(SwitchesAre(1));
}

TEST_F(LangBridgeTest, PlatformIsReadWhenTheModuleLoads) {
  Host(Platform::Other);
  // Changing the platform without reloading must have no effect; the second load below picks it
  // up.
  host::SetPlatform(Platform::Android);
  EXPECT_FALSE(LangBridge_IsAndroid());
  EXPECT_EQ(LangBridge_GetMediaCode(), "our");
  LangBridge_OnLoad();
  EXPECT_TRUE(LangBridge_IsAndroid());
}

TEST_F(LangBridgeTest, HostCallsTheGameByName) {
  auto fake = Host(Platform::Android);
  app.Boot();
  Main_OnLoad();  // fills the host's table
  // A true result means that the name was found and the call accepted, not that it has run: the
  // notice is still empty until the frame below.
  EXPECT_TRUE(fake->CallGame("showAnmt", {std::string("今日公告")}));
  EXPECT_TRUE(fake->CallGame("LangBridge_CallBack", {std::string("from host")}));
  EXPECT_TRUE(fake->CallGame("GameScene_GetHeroLvl", {3}));
  EXPECT_TRUE(fake->CallGame("GameScene_GetPassCount"));
  EXPECT_TRUE(fake->CallGame("GameScene_GetChapterType", {std::string("3")}));
  EXPECT_TRUE(fake->CallGame("ActiveCallBack", {std::string("4^3")}));
  EXPECT_EQ(g_NoticeStr, "");  // host calls run on the main loop, at the next frame
  app.StepFrames(1);
  EXPECT_EQ(g_NoticeStr, "今日公告");
  EXPECT_TRUE(app.LogContains("LangBridge_CallBack: from host"));
  // Each query answers at once through the host's Set... method (nothing is owned yet: 0).
  EXPECT_EQ(fake->CallTexts(), (V{"activity.SetHeroLvl(0)", "activity.SetPassCount(0)",
                                  "activity.SetChapterType(0)"}));
  EXPECT_EQ(BuyUI_PendingActiveRewards(), 1u);
}

TEST_F(LangBridgeTest, StartUpWithAnAndroidHost) {
  auto fake = host::InstallFakeHost(Platform::Android);
  // The answers must be scripted before Main_Run, which reads them during start-up. Fields are
  // split at "^": "400-800" becomes the service telephone, "false" closes the novice gift switch
  // and the last "2" becomes g_IsGouMai.
  fake->Answer(host::kActivityClass, "GetDeviceInfor",
               std::string("dev-777^01:23:45^ctstore01^true^1^400-800^false^2"));
  fake->Answer(host::kActivityClass, "GetMediaCode", std::string("VORQ"));
  ASSERT_TRUE(Main_Run());
  EXPECT_EQ(g_DeviceId, "dev-777");
  EXPECT_EQ(g_MacAddress, "01:23:45");
  EXPECT_EQ(g_MediaCode, "VORQ");  // the media code wins over field 3
  EXPECT_TRUE(g_UseSdkExitUI);
  EXPECT_TRUE(g_ShowActiveUI);
  EXPECT_EQ(g_ServiceTel, "400-800");
  EXPECT_FALSE(g_IsOpenNoviceGiftUI);
  EXPECT_EQ(g_IsGouMai, 2);
  EXPECT_EQ(g_GouMaiInfo, "抢购");
  // Every captured line is searched, since any part of start-up might print an identifier; a
  // failure shows the offending line.
  for (const auto& line : engine::CapturedLog()) {
    EXPECT_EQ(line.find("dev-777"), std::string::npos) << line;
    EXPECT_EQ(line.find("01:23:45"), std::string::npos) << line;
  }
  EXPECT_TRUE(app.LogContains("device id: (set)"));
  EXPECT_FALSE(app.LogContains(Util::KeyDigest("dev-777")));
}

TEST_F(LangBridgeTest, AnalyticsEventsGoToTheReporter) {
  // Both strings must arrive unchanged as one event; the second is not split at its underscores.
  LangBridge_Analytics("Win", "abcd1234_12_3");
  ASSERT_EQ(host::GetAnalytics().Events().size(), 1u);
  EXPECT_EQ(host::GetAnalytics().Events()[0], (host::Analytics::Event{"Win", "abcd1234_12_3"}));
}

}  // namespace
