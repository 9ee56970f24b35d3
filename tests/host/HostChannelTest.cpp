/*
 * Checks both directions of the link between the game and its host platform. Game code calls out
 * through the channel that GetChannel returns, which refuses calls on desktop and records or
 * scripts them once a FakeHost is installed. The host calls in by name through CallGameFromHost,
 * which queues the call for the main loop, so a test must step a frame before the handler in
 * GetCallbacks has run. Platform, channel and analytics are shared by the whole process, so the
 * fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "host/Analytics.h"
#include "host/FakeHost.h"
#include "host/GameCallbacks.h"
#include "host/HostChannel.h"
#include "host/Platform.h"
#include "support/HeadlessApp.h"

using namespace host;

class HostTest : public pwtest::EngineTest {
 protected:
  void SetUp() override {
    pwtest::EngineTest::SetUp();
    ResetHost();
  }
  void TearDown() override {
    ResetHost();
    pwtest::EngineTest::TearDown();
  }
};

TEST_F(HostTest, PlatformDefaultsToOtherAndParsesNames) {
  EXPECT_EQ(GetPlatform(), Platform::Other);
  SetPlatform(Platform::IPad);
  EXPECT_EQ(GetPlatform(), Platform::IPad);
  EXPECT_TRUE(IsApple(Platform::Mac));
  EXPECT_FALSE(IsApple(Platform::Android));
  EXPECT_EQ(ParsePlatform("Android"), Platform::Android);
  // Names match whatever their case. An unknown or empty name gives nullopt, which a caller can
  // tell from the real value Other.
  EXPECT_EQ(ParsePlatform("IPHONE"), Platform::IPhone);
  EXPECT_EQ(ParsePlatform("other"), Platform::Other);
  EXPECT_EQ(ParsePlatform("win32"), std::nullopt);
  EXPECT_EQ(ParsePlatform(""), std::nullopt);
}

TEST_F(HostTest, DesktopChannelRefusesEveryCall) {
  auto channel = GetChannel();
  // With no fake installed the desktop channel is the one in use. Its refusal has two signs, ok
  // false and a result that holds nothing.
  ASSERT_NE(dynamic_cast<DesktopChannel*>(channel.get()), nullptr);
  for (const char* method : {"GetDeviceInfor", "isMusicEnabled", "ExitGame"}) {
    CallResult r = channel->CallStatic(kActivityClass, method, {1}, "(I)Ljava/lang/String;");
    EXPECT_FALSE(r.ok) << method;
    EXPECT_TRUE(IsNothing(r.result)) << method;
  }
}

TEST_F(HostTest, FakeHostRecordsCallsInOrderAndAnswersAsScripted) {
  auto fake = InstallFakeHost();
  EXPECT_EQ(GetPlatform(), Platform::Android);
  EXPECT_EQ(GetChannel(), fake);
  fake->Answer(kActivityClass, "GetDeviceInfor", std::string("dev1^AA:BB^our^false"));
  fake->Fail(kActivityClass, "ExitGame");
  fake->AnswerWith(kActivityClass, "GetActiveInfor", [](const FakeHost::Call& c) {
    return CallResult{true, "active " + ToText(c.args.at(0)).value_or("?")};
  });

  auto channel = GetChannel();
  CallResult info = channel->CallStatic(kActivityClass, "GetDeviceInfor", {1}, "(I)S");
  EXPECT_TRUE(info.ok);
  EXPECT_EQ(ToText(info.result), "dev1^AA:BB^our^false");
  EXPECT_FALSE(channel->CallStatic(kActivityClass, "ExitGame", {}, "()V").ok);
  EXPECT_EQ(ToText(channel->CallStatic(kActivityClass, "GetActiveInfor", {7}, "(I)S").result),
            "active 7");
  // The same method of another class role is not scripted.
  CallResult other = channel->CallStatic(kShareClass, "GetDeviceInfor", {}, "()S");
  EXPECT_TRUE(other.ok) << "unscripted methods exist and return nothing";
  EXPECT_TRUE(IsNothing(other.result));
  channel->CallStatic(kActivityClass, "LevelInfo", {std::string("12"), 1}, "(SI)V");
  channel->CallStatic(kIosClass, "Vibrate", {HostTable{{"ktime", 200}}}, "");

  // Refused and unscripted calls are recorded too, in call order. Texts are quoted and numbers are
  // bare, so "12" and 1 in LevelInfo show which type was passed.
  EXPECT_EQ(fake->CallTexts(), (std::vector<std::string>{
                                   "activity.GetDeviceInfor(1)",
                                   "activity.ExitGame()",
                                   "activity.GetActiveInfor(7)",
                                   "share.GetDeviceInfor()",
                                   "activity.LevelInfo(\"12\", 1)",
                                   "ios.Vibrate({ktime=200})",
                               }));
  EXPECT_EQ(fake->Calls()[4].signature, "(SI)V");
  // CallsOf matches on the method name alone, so the activity call and the share call both count.
  EXPECT_EQ(fake->CallsOf("GetDeviceInfor").size(), 2u);

  fake->SetUnscriptedOk(false);
  EXPECT_FALSE(channel->CallStatic(kActivityClass, "OnServiceQQ", {}, "()V").ok);
}

TEST_F(HostTest, ValueReadersAreTolerant) {
  HostValue text = "abc";
  EXPECT_TRUE(std::holds_alternative<std::string>(text)) << "a literal is a text, not a bool";

  struct IntCase {
    HostValue v;
    std::optional<int> want;
  };
  // Text converts when all of it, apart from outer spaces, is one integer in range: " 7 " gives 7,
  // "3x" gives nothing. A double converts when it is whole and fits an int, so 3.0 passes while
  // 3.5, NaN and 1e12 do not. Nothing and tables have no integer value.
  const IntCase ints[] = {
      {12, 12},
      {std::string("12"), 12},
      {std::string(" 7 "), 7},
      {std::string("+3"), 3},
      {std::string("-2"), -2},
      {std::string("3x"), std::nullopt},
      {std::string(""), std::nullopt},
      {std::string("99999999999"), std::nullopt},
      {3.0, 3},
      {3.5, std::nullopt},
      {std::nan(""), std::nullopt},
      {1e12, std::nullopt},
      {true, 1},
      {HostValue{}, std::nullopt},
      {HostTable{}, std::nullopt},
  };
  for (const IntCase& c : ints) EXPECT_EQ(ToInt(c.v), c.want) << Describe(c.v);

  EXPECT_EQ(ToText(42), "42");
  EXPECT_EQ(ToText(false), "false");
  EXPECT_EQ(ToText(HostValue{}), std::nullopt);
  EXPECT_EQ(ToBool(std::string("true")), true);
  EXPECT_EQ(ToBool(std::string("0")), false);
  // Text outside the accepted words gives nullopt rather than false, while a nonzero number such
  // as 2 counts as true.
  EXPECT_EQ(ToBool(std::string("yes")), std::nullopt);
  EXPECT_EQ(ToBool(2), true);
  EXPECT_EQ(ToDouble(std::string("0.25")), 0.25);
  EXPECT_EQ(ToDouble(std::string("1e999")), std::nullopt);
  EXPECT_EQ(Describe(HostValue{}), "nil");
  EXPECT_EQ(Describe(HostValue{0.5}), "0.5");
}

TEST_F(HostTest, HostCallsReachTheGameOnTheMainLoopNextFrame) {
  app.Boot();
  std::vector<std::string> got;
  // A default thread id equals that of no running thread, so the later comparison fails if the
  // handler never ran.
  std::thread::id mainId = std::this_thread::get_id(), ranOn;
  GetCallbacks().showAnmt = [&](const std::string& t) {
    ranOn = std::this_thread::get_id();
    got.push_back("notice " + t);
  };
  GetCallbacks().GameScene_GetHeroLvl = [&](int hero) {
    got.push_back("hero " + std::to_string(hero));
  };
  GetCallbacks().GameScene_GetChapterType = [&](const std::string& c) {
    got.push_back("chapter " + c);
  };

  std::thread hostThread([] {
    EXPECT_TRUE(CallGameFromHost("showAnmt", {std::string("sale today")}));
    // Arguments are converted to what the handler takes: the text "3" arrives as the integer 3,
    // and the integer 3 below arrives as the text "3".
    EXPECT_TRUE(CallGameFromHost("GameScene_GetHeroLvl", {std::string("3")}));
    EXPECT_TRUE(CallGameFromHost("GameScene_GetChapterType", {3}));
  });
  // Joining first means the three calls have been made before got is read, so an empty list shows
  // that they are queued and not merely late.
  hostThread.join();
  EXPECT_TRUE(got.empty()) << "nothing runs on the host's thread";
  app.StepFrames(1);
  EXPECT_EQ(got, (std::vector<std::string>{"notice sale today", "hero 3", "chapter 3"}));
  EXPECT_EQ(ranOn, mainId);

  // A call made during a frame waits for the next one.
  got.clear();
  engine::Director::GetInstance().GetScheduler().Schedule(
      [](float) { CallGameFromHost("showAnmt", {std::string("later")}); }, 0);
  // This frame runs the scheduled function, which queues the call; the next frame delivers it.
  app.StepFrames(1);
  EXPECT_TRUE(got.empty());
  app.StepFrames(1);
  EXPECT_EQ(got.front(), "notice later");
}

TEST_F(HostTest, BadHostCallsAreLoggedAndDropped) {
  int runs = 0;
  GetCallbacks().ActiveCallBack = [&](const std::string&) { ++runs; };
  GetCallbacks().GameScene_GetEquipLvl = [&](int) { ++runs; };
  EXPECT_FALSE(CallGameFromHost("NoSuchGlobal", {1}));
  // True means that the name is known, not that the handler will run. A missing argument, a wrong
  // type or an unset handler is logged and the call dropped, so runs stays 0.
  EXPECT_TRUE(CallGameFromHost("ActiveCallBack"));
  EXPECT_TRUE(CallGameFromHost("GameScene_GetEquipLvl", {std::string("ten")}));
  EXPECT_TRUE(CallGameFromHost("ActiveCallBack", {HostTable{{"a", 1}}}));
  EXPECT_TRUE(CallGameFromHost("LangBridge_CallBack", {std::string("hi")}));  // not filled
  app.StepFrames(1);
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(app.LogContains("no game global named \"NoSuchGlobal\""));
  EXPECT_TRUE(app.LogContains("ActiveCallBack called without its argument"));
  EXPECT_TRUE(app.LogContains("GameScene_GetEquipLvl wants an integer, got \"ten\""));
  EXPECT_TRUE(app.LogContains("ActiveCallBack wants a text, got {a=1}"));
  EXPECT_TRUE(app.LogContains("the game has no handler for LangBridge_CallBack"));
  EXPECT_EQ(CallbackNames().size(), 8u);
}

TEST_F(HostTest, HostQueryIsAnsweredThroughTheChannel) {
  // The shape of the progress queries: the host asks, the game answers by calling the host.
  auto fake = InstallFakeHost();
  GetCallbacks().GameScene_GetTotalStar = [] {
    GetChannel()->CallStatic(kActivityClass, "SetTotalStar", {42}, "(I)V");
  };
  EXPECT_TRUE(fake->CallGame("GameScene_GetTotalStar"));
  EXPECT_TRUE(fake->Calls().empty());
  app.StepFrames(1);
  ASSERT_EQ(fake->CallsOf("SetTotalStar").size(), 1u);
  EXPECT_EQ(fake->CallTexts().back(), "activity.SetTotalStar(42)");
}

TEST_F(HostTest, AnalyticsRecordsEventsAndStaysBounded) {
  Analytics& a = GetAnalytics();
  a.Report("getMoneyType1_3", "50");
  a.Report("Win", "AA:BB_12_3");
  a.Report("getMoneyType1_3", "20");
  EXPECT_EQ(a.Events(),
            (std::vector<Analytics::Event>{
                {"getMoneyType1_3", "50"}, {"Win", "AA:BB_12_3"}, {"getMoneyType1_3", "20"}}));
  EXPECT_EQ(a.Count("getMoneyType1_3"), 2u);
  EXPECT_TRUE(engine::CapturedLog().empty()) << "reporting has no visible effect";

  a.Clear();
  // The loop reports one event more than the capacity. On overflow the oldest half goes: with a
  // capacity of 1000, labels 0 to 1000 are reported and 500 to 1000 stay, which is 501 events.
  for (size_t i = 0; i <= Analytics::kCapacity; ++i) a.Report("e", std::to_string(i));
  EXPECT_EQ(a.Events().size(), Analytics::kCapacity / 2 + 1);
  EXPECT_EQ(a.Events().front().label, std::to_string(Analytics::kCapacity / 2));
  EXPECT_EQ(a.Events().back().label, std::to_string(Analytics::kCapacity));

  ResetHost();
  EXPECT_TRUE(GetAnalytics().Events().empty());
}
