// The armature file reader: what a good file turns into, and a table of damaged files that
// must each give one clear log line and nothing.
#include <gtest/gtest.h>

#include <string>

#include "anim/ArmatureData.h"
#include "anim/ArmatureDataManager.h"
#include "engine/FileUtils.h"
#include "support/HeadlessApp.h"

using namespace anim;

namespace {

// Each test starts from EngineTest's setup and drives the reader at one of two levels.
// ParseArmatureFile is given JSON text and a path directly, so its tests need no files.
// ArmatureDataManager is given a file name that FileUtils resolves under the test data folder.
// Failures are checked by looking for text in the captured engine log.
class ArmatureDataTest : public pwtest::EngineTest {};

TEST_F(ArmatureDataTest, ReadsBonesMovementsKeysAndEvents) {
  // The keys and the events are listed out of time order, and most keys set a single field, so
  // that sorting and the filling of missing fields both show in the results below.
  const char* text = R"({"armatures": [{
    "name": "a",
    "bones": [
      {"name": "root", "image": "root.png", "x": 1, "y": 2, "rotation": 3, "scale": 2, "z": -4},
      {"name": "tip", "parent": "root", "image": "/abs/tip.png", "pivot": [0, 1],
       "visible": false}
    ],
    "movements": [{
      "name": "go", "duration": 2, "loop": true, "blend": 0.25,
      "bones": {"root": [{"time": 2, "x": 21}, {"time": 0, "x": 1}, {"time": 1, "rotation": 9}]},
      "events": [{"time": 1.5, "name": "late"}, {"time": 0.5, "name": "early", "bone": "tip"}]
    }]
  }]})";
  auto file = ParseArmatureFile(text, "anim/a/a.ExportJson");
  // These two checks must be fatal: the reference taken next points into the parsed list and would
  // be invalid without a first element.
  ASSERT_TRUE(file);
  ASSERT_EQ(file->size(), 1u);
  const ArmatureData& a = (*file)[0];
  ASSERT_EQ(a.bones.size(), 2u);
  EXPECT_EQ(a.bones[0].image, "anim/a/root.png") << "relative to the file's folder";
  EXPECT_EQ(a.bones[1].image, "/abs/tip.png");
  // The parent is stored as a position in the bones list; "root" is listed first, hence 0.
  EXPECT_EQ(a.bones[1].parentIndex, 0);
  EXPECT_EQ(a.bones[0].z, -4);
  EXPECT_EQ(a.bones[1].pivot, engine::Vec2(0, 1));
  EXPECT_FALSE(a.bones[1].setup.visible);
  EXPECT_FLOAT_EQ(a.bones[0].setup.scale, 2);

  const MovementData* go = a.FindMovement("go");
  ASSERT_TRUE(go);
  EXPECT_TRUE(go->loop);
  EXPECT_FLOAT_EQ(go->blend, 0.25f);
  ASSERT_EQ(go->events.size(), 2u);
  EXPECT_EQ(go->events[0].name, "early") << "events are sorted by time";
  EXPECT_EQ(go->events[0].bone, "tip");

  // Keys are sorted; a key's missing fields are the bone's setup values (x 1, y 2, rotation 3).
  BonePose mid = a.Sample(go, 0, 0.5f);
  // Halfway between the keys at 0 and 1, x is 1 in both, while rotation runs from the setup value
  // 3 to 9, giving 6.
  EXPECT_FLOAT_EQ(mid.x, 1);
  EXPECT_FLOAT_EQ(mid.rotation, 6);
  BonePose late = a.Sample(go, 0, 1.5f);
  // Halfway between the keys at 1 and 2, x goes from the filled-in 1 to 21, giving 11, and
  // rotation goes back from 9 to the filled-in 3, giving 6.
  EXPECT_FLOAT_EQ(late.x, 11);
  EXPECT_FLOAT_EQ(late.rotation, 6);
  EXPECT_FLOAT_EQ(late.y, 2);
  // Sample does not wrap the time, even for a looping movement: 5 wrapped by the duration 2 would
  // land on time 1, where x is 1.
  EXPECT_FLOAT_EQ(a.Sample(go, 0, 5).x, 21) << "past the last key holds it";
  EXPECT_FLOAT_EQ(a.Sample(go, 1, 1).x, 0) << "a bone without keys keeps its setup pose";
  // Without a movement the bone's setup pose is the answer.
  EXPECT_FLOAT_EQ(a.Sample(nullptr, 0, 1).rotation, 3);
}

TEST_F(ArmatureDataTest, DamagedFilesGiveALogLineAndNothing) {
  struct Case {
    const char* text;
    // A fragment that must occur somewhere in the log, not the whole line.
    const char* logged;
  };
  // Each text goes just far enough to reach the check it aims at. The first is cut-off JSON, so
  // only the file name is expected in the log. In the parent case "p" does exist but comes after
  // "c", which is still refused.
  const Case cases[] = {
      {R"({"armatures": [)", "bad.ExportJson"},
      {R"([1, 2])", "top level is not an object"},
      {R"({})", "'armatures' is not a list"},
      {R"({"armatures": []})", "'armatures' is empty"},
      {R"({"armatures": [{"bones": []}]})", "'name' is missing"},
      {R"({"armatures": [{"name": "a"}]})", "'bones' is not a list"},
      {R"({"armatures": [{"name": "a", "bones": []}, {"name": "a", "bones": []}]})",
       "armature 'a': the name is used twice"},
      {R"({"armatures": [{"name": "a", "bones": [{"name": "b"}, {"name": "b"}]}]})",
       "bone 'b': the name is used twice"},
      {R"({"armatures": [{"name": "a", "bones": [{"name": "c", "parent": "p"}, {"name": "p"}]}]})",
       "parent 'p' is not a bone listed before it"},
      {R"({"armatures": [{"name": "a", "bones": [{"name": "b", "x": "3"}]}]})",
       "'x' is not a number"},
      {R"({"armatures": [{"name": "a", "bones": [{"name": "b", "y": 1e12}]}]})",
       "'y' is out of range"},
      {R"({"armatures": [{"name": "a", "bones": [{"name": "b", "z": 1.5}]}]})",
       "'z' is not a whole"},
      {R"({"armatures": [{"name": "a", "bones": [{"name": "b", "pivot": [1]}]}]})", "'pivot'"},
      {R"({"armatures": [{"name": "a", "bones": [], "movements": [{"name": "m"}]}]})",
       "'duration' is missing"},
      {R"({"armatures": [{"name": "a", "bones": [], "movements": [{"name": "m", "duration": -1}]}]})",
       "'duration' is negative"},
      {R"({"armatures": [{"name": "a", "bones": [], "movements": [{"name": "m", "duration": 1},
          {"name": "m", "duration": 1}]}]})",
       "movement 'm': the name is used twice"},
      {R"({"armatures": [{"name": "a", "bones": [{"name": "b"}], "movements": [{"name": "m",
          "duration": 1, "bones": {"b": [{"time": 2}]}}]}]})",
       "'time' is outside the movement"},
      {R"({"armatures": [{"name": "a", "bones": [], "movements": [{"name": "m",
          "duration": 1, "bones": {"ghost": []}}]}]})",
       "bone 'ghost': no such bone"},
      {R"({"armatures": [{"name": "a", "bones": [], "movements": [{"name": "m",
          "duration": 1, "events": [{"time": 0.5, "name": "e", "bone": "x"}]}]}]})",
       "no such bone 'x'"},
      {R"({"armatures": [{"name": "a", "bones": [], "movements": [{"name": "m",
          "duration": 1, "loop": 1}]}]})",
       "'loop' is not true or false"},
  };
  for (const Case& c : cases) {
    // Without this, a line logged for an earlier case could satisfy a later one.
    engine::ClearCapturedLog();
    // A non-fatal check lets the remaining cases run; the text is printed to tell which one
    // failed.
    EXPECT_FALSE(ParseArmatureFile(c.text, "anim/bad.ExportJson")) << c.text;
    EXPECT_TRUE(engine::LogContains(c.logged))
        << c.text << "\nexpected a log line with: " << c.logged;
  }
}

TEST_F(ArmatureDataTest, ABrokenFileRegistersNothing) {
  auto& files = engine::FileUtils::GetInstance();
  // The file helper and the manager are shared instances, so state from earlier tests is dropped
  // before the root is set and anything is loaded.
  files.Reset();
  files.SetResourceRoot(PW_TEST_DATA "/anim");
  auto& manager = ArmatureDataManager::GetInstance();
  manager.Clear();
  // Its first armature is sound, its second names a parent that does not exist.
  EXPECT_FALSE(manager.AddArmatureFileInfo("broken.ExportJson"));
  EXPECT_TRUE(engine::LogContains("parent 'arm'"));
  // Loading is all or nothing: a good armature is not kept when a later one in the same file
  // fails.
  EXPECT_FALSE(manager.HasArmature("okay"));
  EXPECT_FALSE(manager.HasArmature("orphan"));
  EXPECT_FALSE(manager.IsFileRegistered("broken.ExportJson"));
  EXPECT_FALSE(manager.AddArmatureFileInfo("nowhere.ExportJson"));
  EXPECT_TRUE(engine::LogContains("nowhere.ExportJson"));
  // Drops the test data root so that later tests do not resolve names against it.
  files.Reset();
}

}  // namespace
