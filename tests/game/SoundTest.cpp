// Sounds and music: the file of a sound per platform, the switches, channels and the remembered
// effect that the next hero voice cuts off.
#include "Enum.h"
#include "FrameTest.h"
#include "SoundConfig.h"
#include "Util.h"
#include "host/Platform.h"

namespace {

using pwtest::FrameTest;

// Checks the sound helpers through the log of calls that the audio object keeps, where entries
// such as "music:", "effect:" and "stop_effect:" carry a path or an effect id. The switches live
// in Record, while g_SndChannelId and g_StopChannelId hold the ids that a later call may have to
// stop. Order matters in that log, so several tests clear it before comparing it whole.
class SoundTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(Load("Util"));
  }
  size_t Count(const std::string& prefix) const { return audio->CountCalls(prefix); }
};

// The platform picks both folder and extension. Android and the Apple platforms cut the name at
// its first dot, so "a.b.wav" becomes "a.ogg" or "a.caf"; the Other platform keeps a dotted name
// and adds ".wav" only to a bare one. An empty name has no path.
TEST_F(SoundTest, PathOfASoundPerPlatform) {
  using host::Platform;
  const struct {
    Platform platform;
    int number;
    const char* name;
    std::optional<std::string> path;
  } cases[] = {
      {Platform::Other, 1, "lingjiang.wav", "res/sound/win32/lingjiang.wav"},
      {Platform::Other, 1, "lingjiang", "res/sound/win32/lingjiang.wav"},
      {Platform::Other, 1, "a.b.wav", "res/sound/win32/a.b.wav"},
      {Platform::Android, 3, "lingjiang.wav", "res/sound/android/lingjiang.ogg"},
      {Platform::Android, 3, "a.b.wav", "res/sound/android/a.ogg"},
      {Platform::IPhone, 2, "lingjiang.wav", "res/sound/ios/lingjiang.caf"},
      {Platform::IPad, 2, "lingjiang", "res/sound/ios/lingjiang.caf"},
      {Platform::Mac, 2, "a.b.wav", "res/sound/ios/a.caf"},
      {Platform::Android, 3, "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(host::PlatformName(c.platform)) + " " + c.name);
    host::SetPlatform(c.platform);
    EXPECT_EQ(Util_GetPlatform(), c.number);
    EXPECT_EQ(Util_GetPlatformSoundPath(c.name), c.path);
  }
  // The loop ended on Android, so the platform is put back. With no path to play, the call returns
  // 0 and never reaches the audio object.
  host::SetPlatform(Platform::Other);
  EXPECT_EQ(Util_PlaySoundEffect(""), 0);
  EXPECT_TRUE(audio->Calls().empty());
}

TEST_F(SoundTest, MusicSwitch) {
  Util_PlayMusic(g_BgMusic);
  EXPECT_EQ(audio->MusicPath(), "res/sound/win32/olvern.wav");
  EXPECT_TRUE(audio->IsMusicLooping());
  Util_PlayMusic(kFightMusic, false);
  EXPECT_EQ(audio->MusicPath(), "res/sound/win32/fight.wav");
  EXPECT_FALSE(audio->IsMusicLooping());
  SetEnableMusic(true);  // already on: no restart
  EXPECT_EQ(Count("music:"), 2u);

  // Switching off stops the running track, which is the first of the two "stop_music" entries
  // counted below.
  SetEnableMusic(false);
  EXPECT_EQ(Record::GetInstance().GetEnableMusic(), 0);
  EXPECT_FALSE(audio->IsMusicPlaying());
  Util_PlayMusic(kFightMusic);
  EXPECT_EQ(Count("music:"), 2u);  // off: nothing plays
  Util_StopMusic();
  EXPECT_EQ(Count("stop_music"), 2u);  // stopping works whatever the switch
  // Already off, so no third stop is logged.
  SetEnableMusic(false);
  EXPECT_EQ(Count("stop_music"), 2u);

  ASSERT_TRUE(StartBattle());
  // The last track requested was kFightMusic, so hearing olvern.wav shows that the switch does not
  // resume the latest request.
  SetEnableMusic(true);  // on from off starts the menu music, also in a battle
  EXPECT_EQ(Record::GetInstance().GetEnableMusic(), 1);
  EXPECT_EQ(audio->MusicPath(), "res/sound/win32/olvern.wav");
  EXPECT_TRUE(audio->IsMusicPlaying());
}

TEST_F(SoundTest, ChannelsAndTheRememberedEffect) {
  const int first = Util_PlayChannelSoundEffect("story1.wav", ESound::Story);
  const int second = Util_PlayChannelSoundEffect("story2.wav", ESound::Story);
  EXPECT_GT(first, 0);
  // The new effect is the last entry, so the channel's previous effect was stopped before this one
  // started.
  EXPECT_EQ(audio->Calls().back(), "effect:res/sound/win32/story2.wav");
  EXPECT_EQ(Count("stop_effect:" + std::to_string(first)), 1u);
  EXPECT_EQ(g_SndChannelId[ESound::Story], second);

  // The true argument stores the returned id in g_StopChannelId; without it, as for the button
  // sound, the stored id is left alone.
  const int award = Util_PlaySoundEffect(AwardSound, true);
  EXPECT_EQ(g_StopChannelId, award);
  Util_PlaySoundEffect("anniu.wav");  // a button sound is not remembered
  EXPECT_EQ(g_StopChannelId, award);
  audio->ClearCalls();
  PlayBearSound("Bear3");
  EXPECT_EQ(audio->Calls(), (std::vector<std::string>{"stop_effect:" + std::to_string(award),
                                                      "effect:res/sound/win32/bear3_voice.wav"}));
  EXPECT_NE(g_StopChannelId, award);
  EXPECT_TRUE(audio->IsEffectPlaying(g_StopChannelId));
  PlayBearSound("NoSuchHero");  // stops the voice, plays nothing
  EXPECT_FALSE(audio->IsEffectPlaying(g_StopChannelId));
  // The match is by prefix, so the two "stop_effect:" entries do not count, only Bear3's voice.
  EXPECT_EQ(Count("effect:"), 1u);
}

TEST_F(SoundTest, EffectsOffPlayNothingButAHeroVoiceStillStops) {
  PlayBearSound("Bear3");
  const int voice = g_StopChannelId;
  ASSERT_TRUE(audio->IsEffectPlaying(voice));
  const int story = Util_PlayChannelSoundEffect("story1.wav", ESound::Story);
  SetEnableSoundEffect(false);
  EXPECT_EQ(Record::GetInstance().GetEnableSoundEffect(), 0);
  EXPECT_TRUE(audio->IsEffectPlaying(voice));  // effects that play go on
  audio->ClearCalls();
  EXPECT_EQ(Util_PlaySoundEffect("anniu.wav"), 0);
  EXPECT_EQ(Util_PlayChannelSoundEffect("story2.wav", ESound::Story), 0);
  // The switch is tested before the channel is touched, otherwise story1 would have been cut off
  // for a sound that never starts.
  EXPECT_TRUE(audio->IsEffectPlaying(story));  // not even the channel's last one stops
  Util_PlayRandomSound(*SoundConfig_Find("MonstorDie"));
  EXPECT_TRUE(audio->Calls().empty());
  // Here the stop comes ahead of the switch test, so the log holds the stop and no new effect.
  PlayBearSound("Bear3");
  EXPECT_EQ(audio->Calls(), std::vector<std::string>{"stop_effect:" + std::to_string(voice)});
}

TEST_F(SoundTest, RandomSoundsFromTheTable) {
  const std::vector<std::string>* dies = SoundConfig_Find("MonstorDie");
  ASSERT_TRUE(dies);
  std::set<std::string> heard;
  // Repeated draws let the set collect all three files; with even odds, 40 draws miss one about 3
  // × (2/3)^40 of the time, under one in a million.
  for (int i = 0; i < 40; ++i) {
    Util_PlayRandomSound(*dies);
    heard.insert(audio->Calls().back());
  }
  EXPECT_EQ(heard, (std::set<std::string>{"effect:res/sound/win32/monster1.wav",
                                          "effect:res/sound/win32/monster2.wav",
                                          "effect:res/sound/win32/monster3.wav"}));
  audio->ClearCalls();
  EXPECT_EQ(Util_PlayRandomSound({}), 0);
  // An unknown key gives null, so a caller must check the pointer before dereferencing it.
  EXPECT_FALSE(SoundConfig_Find("NoSuchKey"));
  EXPECT_TRUE(audio->Calls().empty());
}

}  // namespace
