/*
 * Steps a test application frame by frame to check how long effects live, when their end callbacks
 * run and how models play, pool and reset. An effect only runs once it is in the scene, so the
 * timing tests boot the application, add the effect through Show and then step frames. End
 * callbacks travel as integer ids: registering a function yields an id, and calling, releasing or
 * dropping its effect uses that id up. The last test needs no scene and draws a mask straight onto
 * a recording canvas.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NativeTestSupport.h"
#include "engine/Canvas.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "native/Effect.h"
#include "native/GameObject.h"
#include "native/HighLightRectMask.h"
#include "native/Model.h"
#include "native/ResPool.h"
#include "native/ScriptFunc.h"

class EffectTest : public nativetest::NativeTest {
 protected:
  // Puts the effect on the running scene.
  native::EffectPtr Show(native::EffectPtr e) {
    // A null effect is handed back untouched, so the caller's own assertion reports it.
    if (e) app.Scene()->AddChild(e);
    return e;
  }
};

// One-shot effects end after their duration (t1 overrides it; t2 delays the start): they leave
// the scene, then call the end callback once. Looping ones stay unless t1 gives them a lifetime.
TEST_F(EffectTest, TimingTable) {
  app.Boot();
  struct Case {
    const char* name;
    float t1, t2;
    int framesAlive;  // frames of 1/60 s before it is gone; -1: stays
  };
  // "GO" lasts 1 s by itself, hence 60 frames. A t1 of 0.5 cuts that to 30, while a t2 of 0.5 puts
  // 30 frames of waiting in front and makes 90. The looping "select" ends only with a t1: 0.25 s
  // is 15 frames.
  const Case cases[] = {
      {"GO", 0, 0, 60},     {"GO", 0.5f, 0, 30},      {"GO", 0, 0.5f, 90},
      {"select", 0, 0, -1}, {"select", 0.25f, 0, 15}, {"sparks", 0, 0, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.t1) + " " + std::to_string(c.t2));
    int ends = 0;
    const int id = native::GetScriptFuncId([&] { ++ends; });
    native::EffectPtr e = Show(native::Effect::Create(c.name, c.t1, c.t2, id, false));
    ASSERT_TRUE(e);
    // A delayed effect is already in the scene but stays hidden until its start.
    EXPECT_EQ(e->IsVisible(), c.t2 == 0);
    if (c.framesAlive < 0) {
      app.StepFrames(600);
      EXPECT_EQ(e->GetParent(), app.Scene().get());
      EXPECT_EQ(ends, 0);
      // Both the scene's reference and the local one have to go before the effect can be destroyed
      // and release its callback id.
      e->RemoveFromParent();
      e.reset();
      app.StepFrames(1);                        // removed nodes live until the end of the frame
      EXPECT_FALSE(native::HasScriptFunc(id));  // dropped with the effect
      continue;
    }
    // The checks straddle the expected end, which leaves room for rounding in the summed frame
    // times: with 60 frames the effect must still be there after 58 and be gone after 61.
    app.StepFrames(c.framesAlive - 2);
    EXPECT_EQ(e->GetParent(), app.Scene().get());
    EXPECT_TRUE(e->IsVisible());
    app.StepFrames(3);
    EXPECT_EQ(e->GetParent(), nullptr);
    // A further second of frames would expose a callback that runs more than once.
    app.StepFrames(60);
    EXPECT_EQ(ends, 1);
  }
}

TEST_F(EffectTest, UnknownNameGivesNothingAndEarlyRemovalDropsTheCallback) {
  app.Boot();
  EXPECT_EQ(native::Effect::Create("NoSuchEffect"), nullptr);
  EXPECT_TRUE(engine::LogContains("NoSuchEffect"));

  bool called = false;
  const int id = native::GetScriptFuncId([&] { called = true; });
  auto e = Show(native::Effect::Create("GO", 0, 0, id));
  // Only 10 of the 60 frames pass, so the effect is removed well before its natural end.
  app.StepFrames(10);
  e->RemoveFromParent();
  e.reset();
  app.StepFrames(120);
  EXPECT_FALSE(called);
  EXPECT_FALSE(native::CallScriptFunc(id));
  // Id 0 stands for no callback; real ids are above 0, so the two cannot be confused.
  EXPECT_EQ(native::GetScriptFuncId(nullptr), 0);
  EXPECT_FALSE(native::CallScriptFunc(0));
}

TEST_F(EffectTest, ScriptFunctionsRunOnce) {
  int n = 0;
  const int a = native::GetScriptFuncId([&] { ++n; });
  const int b = native::GetScriptFuncId([&] { n += 10; });
  EXPECT_NE(a, b);
  EXPECT_GT(a, 0);
  EXPECT_TRUE(native::CallScriptFunc(b));
  // The first call used the id up. The final n of 10 shows that b ran once and that a was released
  // without running.
  EXPECT_FALSE(native::CallScriptFunc(b));
  native::ReleaseScriptFunc(a);
  EXPECT_FALSE(native::CallScriptFunc(a));
  EXPECT_EQ(n, 10);
}

TEST_F(EffectTest, ModelApiAndPool) {
  auto model = native::Model::Create("anim/missing.ExportJson", "hero", false);
  ASSERT_TRUE(model);
  EXPECT_TRUE(engine::LogContains("anim/missing.ExportJson"));
  // A missing animation file is logged, yet the model still has a sprite, so the calls below have
  // something to act on.
  EXPECT_TRUE(model->GetSprite());
  EXPECT_EQ(model->GetBg(), nullptr);
  // Radians of the opposite sense in, degrees out.
  model->SetRotation(static_cast<float>(M_PI / 2));
  EXPECT_FLOAT_EQ(model->GetRotation(), -90);
  model->RunAnim("UseSkill", -1, 0);
  EXPECT_EQ(model->GetArmatureName(), "UseSkill");
  EXPECT_EQ(model->GetAnimName(), "UseSkill");
  // No frames are stepped in this test, so the end of the movement is reported by hand; that is
  // what brings the base armature name back.
  model->OnMovementComplete();
  EXPECT_EQ(model->GetArmatureName(), "hero");
  model->SetFlip(true);
  EXPECT_LT(model->GetSprite()->GetScaleX(), 0);
  model->AddBg("images/none.png");
  EXPECT_NE(model->GetBg(), nullptr);

  // A pooled model goes back to the pool with its object and comes out again, reset.
  auto& pool = native::ResPool::GetInstance();
  // A plain pointer, used only to compare addresses, so the test does not keep the model alive
  // itself.
  native::Model* raw = nullptr;
  {
    auto obj = native::GameObject::Create(native::EGameObjectType::Object, "anim/star.ExportJson",
                                          "star", true);
    raw = obj->GetModel().get();
    // The scale and the tagged child are leftovers that a reset has to clear before the model is
    // used again.
    obj->GetModel()->SetScale(3);
    obj->GetModel()->AddChild(engine::Node::Create(), 1, 1);
  }
  EXPECT_EQ(pool.Count(), 1u);
  auto again = native::Model::Create("anim/star.ExportJson", "star", true);
  EXPECT_EQ(again.get(), raw);
  EXPECT_EQ(again->GetScale(), 1);
  EXPECT_EQ(again->GetChildByTag(1), nullptr);
  EXPECT_EQ(pool.Count(), 0u);
  // Puts the model back first, so that ClearAll has something to remove.
  pool.Give(again);
  pool.ClearAll();
  EXPECT_EQ(pool.Count(), 0u);
}

// Models on armatures: movements play with the scene's frames, the skill armature name holds
// while "UseSkill" plays, holding stops the movement, and the hero carries its equipment.
TEST_F(EffectTest, ModelsPlayArmatureMovements) {
  app.Boot();
  auto model = native::Model::Create("anim/bear.ExportJson", "bear1", false);
  ASSERT_TRUE(model->GetArmature());
  EXPECT_EQ(model->GetSprite(), model->GetArmature());
  app.Scene()->AddChild(model);
  model->RunAnim("UseSkill", -1, -1);
  EXPECT_EQ(model->GetArmatureName(), "UseSkill");
  // 20 frames are 0.33 s, still inside the movement; the next 20 bring it to 0.67 s.
  app.StepFrames(20);
  EXPECT_EQ(model->GetArmatureName(), "UseSkill");
  app.StepFrames(20);  // past the movement's 0.5 s
  EXPECT_EQ(model->GetArmatureName(), "bear1");

  model->RunAnim("I", -1, -1);
  model->RunAnim("Nope", -1, -1);  // unknown: the loop goes on
  EXPECT_EQ(model->GetAnimName(), "I");
  EXPECT_TRUE(engine::LogContains("Nope"));
  app.StepFrames(3);
  const float t = model->GetArmature()->GetAnimation().GetCurrentTime();
  model->SetHeld(true);
  app.StepFrames(10);
  EXPECT_EQ(model->GetArmature()->GetAnimation().GetCurrentTime(), t);
  model->SetHeld(false);
  model->SetAnimSpeed(2);
  app.StepFrames(6);
  // Six frames at double speed add 6 / 60 * 2 = 0.2 s. The ten held frames add nothing, so the sum
  // starts from t.
  EXPECT_NEAR(model->GetArmature()->GetAnimation().GetCurrentTime(), t + 0.2f, 1e-3);

  auto hero = native::Model::CreateHeroModel("Bear1", "Equip1");
  ASSERT_TRUE(hero->GetArmature());
  // The equipment is an armature of its own, nested in a bone of the hero's armature.
  auto disc = hero->GetArmature()->GetBone("feidie")->GetChildArmature();
  ASSERT_TRUE(disc);
  EXPECT_EQ(disc->GetArmatureName(), "equip1");
}

TEST_F(EffectTest, OneShotWithoutDurationLastsItsMovement) {
  app.Boot();
  int ends = 0;
  auto e = Show(native::Effect::Create("burst", 0, 0, native::GetScriptFuncId([&] { ++ends; })));
  ASSERT_TRUE(e);
  // With no t1 given, the lifetime comes from the movement: 0.75 s is 45 frames, so the checks
  // after 44 and 46 frames enclose the end.
  EXPECT_FLOAT_EQ(e->GetLifetime(), 0.75f);
  app.StepFrames(44);
  EXPECT_EQ(ends, 0);
  app.StepFrames(2);
  EXPECT_EQ(ends, 1);
}

namespace {

// Records the offset and size of each rectangle and ignores transforms, colours and all other
// drawing, so a test can compare plain geometry.
struct RectCanvas : engine::Canvas {
  std::vector<engine::Rect> rects;
  void DrawImage(const engine::ImageDraw&) override {}
  void DrawRect(const engine::Transform&, engine::Vec2 offset, engine::Size size,
                engine::Color4B) override {
    rects.emplace_back(offset.x, offset.y, size.width, size.height);
  }
  void DrawText(const engine::TextDraw&) override {}
  void PushClipRect(const engine::Rect&, bool) override {}
  void PopClip() override {}
};

}  // namespace

TEST_F(EffectTest, HighlightMaskDrawsFourRectanglesAroundTheHole) {
  // The point is the centre of the hole: 100 x 50 around (200, 300) spans x 150 to 250 and y 275
  // to 325. Two strips take the full width of 960, and the other two fill the hole's own rows to
  // its left and right.
  auto mask = native::HighLightRectMask::Create(100, 50, {200, 300});
  RectCanvas canvas;
  mask->Draw(canvas, {}, 255, engine::Color3B::White());
  const std::vector<engine::Rect> expected = {
      {0, 0, 960, 275}, {0, 325, 960, 315}, {0, 275, 150, 50}, {250, 275, 710, 50}};
  EXPECT_EQ(canvas.rects, expected);
  // A hole over the screen's corner leaves only the sides that remain.
  mask->SetHole(100, 100, {0, 0});
  // Centred on (0, 0), the hole reaches from -50 to 50 on both axes, so the strips on two of its
  // sides have no area and are left out.
  EXPECT_EQ(mask->GetMaskRects().size(), 2u);
  EXPECT_EQ(engine::Director::GetInstance().GetEventDispatcher().ListenerCount(), 0u);
}
