#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NativeTestSupport.h"
#include "native/Model.h"

// The movement-end hook: it hears every movement the model was asked to play once that movement
// is over, may start the next one, stays silent for looping movements and is dropped when a
// pooled model is reused.
class ModelHookTest : public nativetest::NativeTest {};

TEST_F(ModelHookTest, OneShotEndsReachTheHookWhichMayPlayTheNext) {
  app.Boot();
  auto model = native::Model::Create("anim/bear.ExportJson", "bear1", true);
  ASSERT_TRUE(model->GetArmature());
  app.Scene()->AddChild(model);
  std::vector<std::string> ended;
  model->SetMovementEndHook([&](native::Model& m, const std::string& movement) {
    ended.push_back(movement);
    if (movement != "I") m.RunAnim("I", -1, -1);
  });
  model->RunAnim("UseSkill", -1, 0);
  app.StepFrames(20);  // 0.33 s of 0.5 s
  EXPECT_TRUE(ended.empty());
  app.StepFrames(15);
  EXPECT_EQ(ended, std::vector<std::string>{"UseSkill"});
  EXPECT_EQ(model->GetAnimName(), "I");
  EXPECT_EQ(model->GetArmature()->GetAnimation().GetCurrentMovementId(), "I");
  app.StepFrames(180);  // "I" loops: no end
  EXPECT_EQ(ended.size(), 1u);

  // A model without an armature ends its movement when the battle says so.
  auto plain = native::Model::Create("anim/none.ExportJson", "ghost");
  std::vector<std::string> plainEnds;
  plain->SetMovementEndHook(
      [&](native::Model&, const std::string& movement) { plainEnds.push_back(movement); });
  plain->RunAnim("win", -1, 0);
  EXPECT_TRUE(plain->CompletePlainMovement());
  EXPECT_FALSE(plain->CompletePlainMovement());
  EXPECT_EQ(plainEnds, std::vector<std::string>{"win"});

  // Back in the pool, the model forgets its hook.
  model->ResetForReuse();
  EXPECT_FALSE(model->HasMovementEndHook());
}
