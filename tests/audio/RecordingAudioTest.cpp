/*
 * Checks the recording audio backend by driving it through plays, stops and volume changes, then
 * comparing two views of the result: the playing state it reports and the text log of calls it
 * keeps. The two can differ, since a stop that finds nothing to stop still adds a log entry. The
 * Finish functions end a sound from the test's side, with no device or waiting involved. The last
 * test leaves the fixture's own instance aside and covers the process-wide engine that SetAudio
 * and GetAudio share.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/RecordingAudio.h"
#include "support/HeadlessApp.h"

using audio::RecordingAudio;

// GoogleTest builds a new fixture for each test, so effect ids, volumes and the call log start
// afresh and the exact log counts below hold in whatever order the tests run.
class RecordingAudioTest : public pwtest::EngineTest {
 protected:
  RecordingAudio rec;
};

TEST_F(RecordingAudioTest, MusicCallsAndStateOnePieceAtATime) {
  EXPECT_FALSE(rec.IsMusicPlaying());
  rec.PlayMusic("res/sound/win32/olvern.wav", true);
  EXPECT_TRUE(rec.IsMusicPlaying());
  EXPECT_TRUE(rec.IsMusicLooping());
  rec.PlayMusic("res/sound/win32/fight.wav", false);
  EXPECT_EQ(rec.MusicPath(), "res/sound/win32/fight.wav") << "the new piece replaces the old";
  EXPECT_FALSE(rec.IsMusicLooping());
  // Ending a piece this way adds nothing to the log, which is why the list below goes straight
  // from "fight.wav" to the next "olvern.wav".
  rec.FinishMusic();
  EXPECT_FALSE(rec.IsMusicPlaying()) << "a piece played once ends by itself";
  rec.PlayMusic("res/sound/win32/olvern.wav", true);
  rec.StopMusic();
  // The second stop finds no music, yet it is logged like the first.
  rec.StopMusic();
  EXPECT_FALSE(rec.IsMusicPlaying());
  EXPECT_EQ(rec.Calls(), (std::vector<std::string>{
                             "music:res/sound/win32/olvern.wav:loop",
                             "music:res/sound/win32/fight.wav:once",
                             "music:res/sound/win32/olvern.wav:loop",
                             "stop_music",
                             "stop_music",
                         }));
}

TEST_F(RecordingAudioTest, EffectIdsAreFreshAndStaleStopsAreHarmless) {
  int a = rec.PlayEffect("res/sound/win32/anniu.wav");
  int b = rec.PlayEffect("res/sound/win32/lingjiang.wav", true);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, a);
  EXPECT_EQ(rec.PlayingEffects(), (std::vector<int>{a, b}));

  rec.StopEffect(a);
  rec.StopEffect(a);    // already stopped
  rec.StopEffect(999);  // never existed
  rec.StopEffect(0);
  rec.StopEffect(-4);
  EXPECT_FALSE(rec.IsEffectPlaying(a));
  EXPECT_TRUE(rec.IsEffectPlaying(b)) << "stale and unknown ids touch no other effect";

  rec.FinishEffect(b);
  int c = rec.PlayEffect("res/sound/win32/anniu.wav");
  EXPECT_GT(c, b) << "ids are never reused, so an old id cannot stop a new effect";
  rec.StopEffect(b);
  EXPECT_TRUE(rec.IsEffectPlaying(c));

  rec.PlayEffect("res/sound/win32/monster1.wav");
  rec.StopAllEffects();
  EXPECT_TRUE(rec.PlayingEffects().empty());
  // Five stops above and the one for the finished b make six, including those that had no effect.
  // FinishEffect and StopAllEffects do not count towards them.
  EXPECT_EQ(rec.CountCalls("stop_effect:"), 6u);
  EXPECT_EQ(rec.CountCalls("effect:res/sound/win32/anniu.wav"), 2u);
  EXPECT_EQ(rec.Calls()[1], "effect:res/sound/win32/lingjiang.wav:loop");
  EXPECT_EQ(rec.Calls().back(), "stop_all_effects");
}

// A one-shot effect ends by itself: once a device's worth of newer one-shot effects has started,
// it no longer plays; a looping one plays on until it is stopped. Without its call log the
// backend tracks the same.
TEST_F(RecordingAudioTest, OneShotEffectsEndAndLoopsPlayOn) {
  constexpr size_t kChannels = RecordingAudio::kChannels;
  for (const bool keep : {true, false}) {
    RecordingAudio r;
    r.PlayMusic("res/sound/win32/olvern.wav", true);
    // Switched after one call has been logged, so the next check shows that turning the log off
    // also drops what it already held.
    r.SetKeepCalls(keep);
    EXPECT_EQ(r.Calls().size(), keep ? 1u : 0u) << "switched off, the log forgets";
    const int loop = r.PlayEffect("res/sound/win32/loop.wav", true);
    std::vector<int> shots;
    for (size_t i = 0; i < kChannels; ++i) shots.push_back(r.PlayEffect("res/sound/win32/a.wav"));
    EXPECT_TRUE(r.IsEffectPlaying(shots.front()));
    // Leaves kChannels - 1 one-shots, so the next play fills the gap and only the one after it
    // pushes out the oldest. The index needs kChannels to be at least 6.
    r.StopEffect(shots[5]);  // a stopped one makes room
    r.PlayEffect("res/sound/win32/b.wav");
    EXPECT_TRUE(r.IsEffectPlaying(shots.front()));
    const int last = r.PlayEffect("res/sound/win32/b.wav");
    EXPECT_FALSE(r.IsEffectPlaying(shots.front())) << "the oldest one-shot has ended";
    EXPECT_TRUE(r.IsEffectPlaying(shots[1]));
    EXPECT_TRUE(r.IsEffectPlaying(loop));
    EXPECT_TRUE(r.IsEffectPlaying(last));
    const std::vector<int> playing = r.PlayingEffects();
    // The loop is not counted against kChannels: a full set of one-shots plays beside it.
    EXPECT_EQ(playing.size(), kChannels + 1);
    EXPECT_TRUE(std::is_sorted(playing.begin(), playing.end()));
    // Ids come back in ascending order, and the loop was started first.
    EXPECT_EQ(playing.front(), loop);
    r.FinishEffect(loop);
    r.StopEffect(last);
    EXPECT_FALSE(r.IsEffectPlaying(loop));
    EXPECT_EQ(r.PlayingEffects().size(), kChannels - 1);
    // One music call, the loop, kChannels shots, the stop of shots[5], two more plays and the stop
    // of the last one. FinishEffect adds none.
    EXPECT_EQ(r.Calls().size(), keep ? 1 + 1 + kChannels + 1 + 2 + 1 : 0u) << keep;
    // The text is matched from the start of an entry, so "stop_effect:" entries are left out: the
    // loop, the shots and two later plays.
    EXPECT_EQ(r.CountCalls("effect:"), keep ? kChannels + 3 : 0u);
  }
}

TEST_F(RecordingAudioTest, UnplayableSoundsAnswerZeroAndLog) {
  rec.FailPath("res/sound/win32/broken.wav");
  EXPECT_EQ(rec.PlayEffect(""), 0);
  EXPECT_TRUE(app.LogContains("PlayEffect without a path"));
  EXPECT_EQ(rec.PlayEffect("res/sound/win32/broken.wav"), 0);
  EXPECT_TRUE(app.LogContains("cannot load effect \"res/sound/win32/broken.wav\""));
  EXPECT_TRUE(rec.PlayingEffects().empty());

  rec.PlayMusic("res/sound/win32/olvern.wav", true);
  rec.PlayMusic("res/sound/win32/broken.wav", true);
  EXPECT_FALSE(rec.IsMusicPlaying()) << "the asked-for piece replaces the old even when it fails";
  // The two are the empty path and the broken one.
  EXPECT_EQ(rec.CountCalls("effect:"), 2u) << "failed calls are recorded too";
}

TEST_F(RecordingAudioTest, VolumesAreClampedAndNaNIgnored) {
  struct Case {
    float in;
    float music;
    const char* call;
  };
  const Case cases[] = {
      {0.5f, 0.5f, "music_volume:0.50"},
      {-1.0f, 0.0f, "music_volume:0.00"},
      {7.0f, 1.0f, "music_volume:1.00"},
  };
  for (const Case& c : cases) {
    rec.SetMusicVolume(c.in);
    EXPECT_FLOAT_EQ(rec.GetMusicVolume(), c.music) << c.in;
    // The log holds the clamped volume with two decimals, not the value passed in: 7 is written as
    // 1.00.
    EXPECT_EQ(rec.Calls().back(), c.call);
  }
  rec.SetEffectsVolume(0.25f);
  rec.SetEffectsVolume(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(rec.GetEffectsVolume(), 0.25f);
  EXPECT_TRUE(app.LogContains("effects volume is not a number"));
  // Unlike a failed play, a NaN volume leaves no entry, so the last call is still the 0.25 one.
  EXPECT_EQ(rec.Calls().back(), "effects_volume:0.25");
}

TEST_F(RecordingAudioTest, GlobalEngineDefaultsToRecordingAndCanBeReplaced) {
  auto mine = std::make_shared<RecordingAudio>();
  audio::SetAudio(mine);
  EXPECT_EQ(audio::GetAudio(), mine);
  audio::GetAudio()->PlayEffect("res/sound/win32/anniu.wav");
  EXPECT_EQ(mine->Calls().size(), 1u);

  audio::SetAudio(nullptr);
  auto fresh = audio::GetAudio();
  ASSERT_NE(fresh, nullptr);
  // The local pointer keeps the old engine alive, so a new one cannot happen to share its address.
  EXPECT_NE(fresh, mine);
  EXPECT_STREQ(fresh->BackendName(), "recording");
  EXPECT_STREQ(audio::CreateAudioEngine(false)->BackendName(), "recording");
}
