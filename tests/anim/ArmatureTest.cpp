// Armatures in a running scene: registration and creation, movement and frame events on their
// frames, stopping, bones shown, hidden and replaced by another armature, callbacks that pull
// the armature out mid-step, and the pose: key interpolation, child bones, flip and the box.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "anim/Armature.h"
#include "anim/ArmatureDataManager.h"
#include "engine/Canvas.h"
#include "engine/FileUtils.h"
#include "engine/TextureCache.h"
#include "support/HeadlessApp.h"

using namespace anim;
using engine::Vec2;

namespace {

constexpr const char* kHeroFile = "hero/hero.ExportJson";

// Records the images the tree would draw.
class RecordingCanvas : public engine::Canvas {
 public:
  void DrawImage(const engine::ImageDraw& d) override { images.push_back(d); }
  void DrawRect(const engine::Transform&, Vec2, engine::Size, engine::Color4B) override {}
  void DrawText(const engine::TextDraw&) override {}
  void PushClipRect(const engine::Rect&, bool) override {}
  void PopClip() override {}

  // The centre of the drawn image whose path ends with `name`; nothing when it was not drawn.
  std::optional<Vec2> Centre(const std::string& name) const {
    for (const auto& d : images)
      if (d.path.size() >= name.size() && d.path.ends_with(name))
        return d.world.Apply({d.size.width / 2, d.size.height / 2});
    return std::nullopt;
  }
  std::vector<engine::ImageDraw> images;
};

RecordingCanvas DrawTree(engine::Node* root) {
  RecordingCanvas canvas;
  engine::VisitInDrawOrder(root, [&](engine::Node* n) {
    n->Draw(canvas, n->NodeToWorldTransform(), n->GetDisplayedOpacity(), n->GetDisplayedColor());
  });
  return canvas;
}

const char* TypeName(MovementEventType t) {
  switch (t) {
    case MovementEventType::Start:
      return "Start";
    case MovementEventType::Complete:
      return "Complete";
    case MovementEventType::LoopComplete:
      return "Loop";
  }
  return "?";
}

class ArmatureTest : public pwtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::FileUtils::GetInstance().Reset();
    engine::FileUtils::GetInstance().SetResourceRoot(PW_TEST_DATA "/anim");
    engine::TextureCache::GetInstance().RemoveAllTextures();
    BoneImage::ForgetMissingImages();
    ArmatureDataManager::GetInstance().Clear();
    scene = app.Boot();
    ASSERT_TRUE(ArmatureDataManager::GetInstance().AddArmatureFileInfo(kHeroFile));
  }
  void TearDown() override {
    scene.reset();
    EngineTest::TearDown();
    ArmatureDataManager::GetInstance().Clear();
    engine::TextureCache::GetInstance().RemoveAllTextures();
    engine::FileUtils::GetInstance().Reset();
  }

  // A new armature in the scene at `pos` whose events are written to `events` as
  // "<what>@<frame>", frames counted from now.
  std::shared_ptr<Armature> Add(const std::string& name, Vec2 pos = {200, 100}) {
    auto a = Armature::Create(name);
    if (!a) return nullptr;
    a->SetPosition(pos);
    scene->AddChild(a);
    Listen(*a);
    return a;
  }
  void Listen(Armature& a) {
    ResetClock();
    a.GetAnimation().SetMovementEventCallback(
        [this](Armature* arm, MovementEventType type, const std::string& id) {
          events.push_back(arm->GetArmatureName() + ":" + TypeName(type) + ":" + id + "@" +
                           std::to_string(Frame()));
        });
    a.GetAnimation().SetFrameEventCallback(
        [this](Bone* bone, const std::string& name, const std::string& id, float) {
          events.push_back(name + "(" + (bone ? bone->GetBoneName() : "-") + "):" + id + "@" +
                           std::to_string(Frame()));
        });
  }
  // Frames are counted from here on.
  void ResetClock() { base = engine::Director::GetInstance().GetFrameCount(); }
  uint64_t Frame() const { return engine::Director::GetInstance().GetFrameCount() - base; }

  engine::ScenePtr scene;
  std::vector<std::string> events;
  uint64_t base = 0;
};

using Events = std::vector<std::string>;

TEST_F(ArmatureTest, RegisteringCreatesNothingAndArmaturesAreMadeByName) {
  auto& manager = ArmatureDataManager::GetInstance();
  EXPECT_TRUE(manager.HasArmature("hero"));
  EXPECT_TRUE(manager.HasArmature("equip")) << "one file holds several armatures";
  EXPECT_EQ(engine::TextureCache::GetInstance().Count(), 0u) << "no image is touched";
  EXPECT_EQ(scene->GetChildrenCount(), 0u);
  EXPECT_TRUE(manager.AddArmatureFileInfo(kHeroFile)) << "a second registration is a no-op";

  auto hero = Armature::Create("hero");
  ASSERT_TRUE(hero);
  EXPECT_EQ(hero->GetName(), "hero");
  EXPECT_EQ(hero->GetBones().size(), 4u);
  EXPECT_TRUE(hero->GetBone("arm"));
  EXPECT_EQ(hero->GetBone("leg"), nullptr);
  EXPECT_EQ(hero->GetBone("feidie")->GetDisplayRenderNode(), nullptr) << "a bone without image";
  EXPECT_EQ(hero->GetAnimation().GetMovementCount(), 3u);
  EXPECT_TRUE(hero->GetAnimation().HasMovement("win"));
  EXPECT_EQ(hero->GetAnimation().GetCurrentMovementId(), "");

  EXPECT_EQ(Armature::Create("nobody"), nullptr);
  EXPECT_TRUE(engine::LogContains("no armature named 'nobody'"));

  EXPECT_TRUE(manager.RemoveArmatureFileInfo(kHeroFile));
  EXPECT_FALSE(manager.HasArmature("hero"));
  EXPECT_EQ(Armature::Create("hero"), nullptr);
  EXPECT_TRUE(hero->GetAnimation().Play("win")) << "armatures already made keep their data";

  EXPECT_TRUE(Armature::Create(kHeroFile, "equip")) << "creating from a file registers it";
  EXPECT_TRUE(manager.HasArmature("hero"));
  EXPECT_EQ(Armature::Create("hero/missing.ExportJson", "hero"), nullptr);
  EXPECT_TRUE(engine::LogContains("missing.ExportJson"));
}

TEST_F(ArmatureTest, MovementEventsArriveOnTheirFrames) {
  struct Case {
    const char* movement;
    int loop;
    float speed;
    int frames;
    Events expected;
  };
  const Case cases[] = {
      {"win", -1, 1, 40, {"hero:Start:win@1", "hero:Complete:win@30"}},
      {"I", -1, 1, 90, {"hero:Start:I@1", "hero:Loop:I@30", "hero:Loop:I@60", "hero:Loop:I@90"}},
      {"I", 0, 1, 40, {"hero:Start:I@1", "hero:Complete:I@30"}},
      {"win", 1, 1, 60, {"hero:Start:win@1", "hero:Loop:win@30", "hero:Loop:win@60"}},
      {"win", -1, 2, 20, {"hero:Start:win@1", "hero:Complete:win@15"}},
  };
  // Battle timers being held does not hold skeletal animation.
  engine::Director::GetInstance().GetScheduler().SetBattlePause(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.movement) + " loop " + std::to_string(c.loop));
    events.clear();
    auto hero = Add("hero");
    ASSERT_TRUE(hero);
    Animation& anim = hero->GetAnimation();
    anim.SetFrameEventCallback(nullptr);
    anim.SetSpeedScale(c.speed);
    ASSERT_TRUE(anim.Play(c.movement, -1, c.loop));
    EXPECT_TRUE(anim.IsPlaying());
    app.StepFrames(c.frames);
    EXPECT_EQ(events, c.expected);
    const bool once = c.expected.back().find("Complete") != std::string::npos;
    EXPECT_EQ(anim.IsComplete(), once);
    EXPECT_EQ(anim.IsPlaying(), !once);
    EXPECT_EQ(anim.GetCurrentMovementId(), c.movement) << "the id stays after completion";
    hero->RemoveFromParent();
  }
}

TEST_F(ArmatureTest, FrameEventsInTimeOrderWithTheirBones) {
  auto hero = Add("hero");
  ASSERT_TRUE(hero);
  hero->GetAnimation().Play("win");
  app.StepFrames(40);
  // "c" sits at the very end: it comes before the completion.
  EXPECT_EQ(events, (Events{"hero:Start:win@1", "a(arm):win@6", "b(-):win@6", "c(-):win@30",
                            "hero:Complete:win@30"}));

  events.clear();
  Listen(*hero);
  hero->GetAnimation().Play("I");
  app.StepFrames(60);
  EXPECT_EQ(events, (Events{"hero:Start:I@1", "tick(-):I@15", "hero:Loop:I@30", "tick(-):I@45",
                            "hero:Loop:I@60"}));
}

TEST_F(ArmatureTest, AnUnknownMovementLogsAndChangesNothing) {
  auto hero = Add("hero");
  ASSERT_TRUE(hero);
  Animation& anim = hero->GetAnimation();
  EXPECT_FALSE(anim.Play("fly"));
  EXPECT_TRUE(engine::LogContains("no movement 'fly'; nothing plays"));
  EXPECT_FALSE(anim.IsPlaying());
  app.StepFrames(40);
  EXPECT_TRUE(events.empty());

  ResetClock();
  ASSERT_TRUE(anim.Play("I"));
  app.StepFrames(10);
  EXPECT_FALSE(anim.Play("fly", 0, 0));
  EXPECT_TRUE(engine::LogContains("'I' keeps playing"));
  EXPECT_EQ(anim.GetCurrentMovementId(), "I");
  EXPECT_TRUE(anim.IsLooping());
  app.StepFrames(20);
  EXPECT_EQ(events, (Events{"hero:Start:I@1", "tick(-):I@15", "hero:Loop:I@30"}))
      << "the playing movement went on undisturbed";
}

TEST_F(ArmatureTest, StopPauseAndLeavingTheSceneHoldPlayback) {
  auto hero = Add("hero");
  ASSERT_TRUE(hero);
  Animation& anim = hero->GetAnimation();
  anim.SetFrameEventCallback(nullptr);

  anim.Play("win");
  app.StepFrames(10);
  anim.Stop();
  EXPECT_FALSE(anim.IsPlaying());
  EXPECT_FALSE(anim.IsComplete());
  EXPECT_EQ(anim.GetCurrentMovementId(), "");
  app.StepFrames(40);
  EXPECT_EQ(events, (Events{"hero:Start:win@1"})) << "nothing after Stop";

  events.clear();
  Listen(*hero);
  anim.SetFrameEventCallback(nullptr);
  anim.Play("win");
  app.StepFrames(10);
  anim.Pause();
  EXPECT_FALSE(anim.IsPlaying());
  app.StepFrames(40);
  EXPECT_FLOAT_EQ(anim.GetCurrentTime(), 10 * pwtest::kFrame);
  anim.Resume();
  // Out of the scene the time stands still too, and goes on when the armature is back.
  hero->RemoveFromParent(false);
  app.StepFrames(40);
  EXPECT_FLOAT_EQ(anim.GetCurrentTime(), 10 * pwtest::kFrame);
  scene->AddChild(hero);
  app.StepFrames(20);
  EXPECT_EQ(events, (Events{"hero:Start:win@1", "hero:Complete:win@110"}));
}

TEST_F(ArmatureTest, KeysInterpolateChildBonesFollowAndTheBoxCoversTheDisplays) {
  auto hero = Add("hero", {200, 100});
  ASSERT_TRUE(hero);
  // Setup pose: body 20x40 standing on the origin, arm 10x4 at (10, 30), hat 8x8 at (0, 44).
  EXPECT_EQ(hero->GetContentSize(), engine::Size(25, 48));
  EXPECT_EQ(hero->GetBoundingBox(), engine::Rect(190, 100, 25, 48));
  auto arm = hero->GetBone("arm");
  auto hat = hero->GetBone("hz1");
  EXPECT_EQ(arm->ConvertToWorldSpace({0, 0}), Vec2(210, 130));

  // "move" slides the body from x 0 to 100 while turning it 0 to 90 degrees over one second.
  hero->GetAnimation().Play("move");
  app.StepFrames(29);
  EXPECT_TRUE(hat->IsVisible());
  app.StepFrames(1);
  EXPECT_NEAR(hero->GetBone("body")->GetLocalPose().x, 50, 1e-3);
  EXPECT_NEAR(hero->GetBone("body")->GetLocalPose().rotation, 45, 1e-3);
  EXPECT_FALSE(hat->IsVisible()) << "the hat's key hides it from 0.5 s";
  // The arm's offset (10, 30) turned 45 degrees clockwise around the body's origin.
  const float h = 0.70710678f;
  const Vec2 armAt(200 + 50 + (10 + 30) * h, 100 + (30 - 10) * h);
  Vec2 world = arm->ConvertToWorldSpace({0, 0});
  EXPECT_NEAR(world.x, armAt.x, 1e-3);
  EXPECT_NEAR(world.y, armAt.y, 1e-3);

  RecordingCanvas drawn = DrawTree(scene.get());
  ASSERT_TRUE(drawn.Centre("arm.png"));
  EXPECT_NEAR(drawn.Centre("arm.png")->x, armAt.x, 1e-3) << "the image sits on its bone";
  EXPECT_FALSE(drawn.Centre("hat.png")) << "a hidden bone draws nothing";
  for (const auto& d : drawn.images) {
    Vec2 c = d.world.Apply({d.size.width / 2, d.size.height / 2});
    EXPECT_TRUE(hero->GetBoundingBox().Contains(c)) << d.path;
  }

  // A negative scale x mirrors the skeleton around the armature's position.
  hero->SetScaleX(-1);
  world = arm->ConvertToWorldSpace({0, 0});
  EXPECT_NEAR(world.x, 200 - (armAt.x - 200), 1e-3);
  EXPECT_NEAR(world.y, armAt.y, 1e-3);
}

TEST_F(ArmatureTest, BlendingEasesFromThePoseThere) {
  auto hero = Add("hero");
  ASSERT_TRUE(hero);
  hero->GetAnimation().Play("move");
  app.StepFrames(60);
  EXPECT_NEAR(hero->GetBone("body")->GetLocalPose().x, 100, 1e-3);
  // "I" leaves the body at its setup x 0; half a second of easing is halfway after 0.25 s.
  hero->GetAnimation().Play("I", 0.5f);
  app.StepFrames(15);
  EXPECT_NEAR(hero->GetBone("body")->GetLocalPose().x, 50, 1e-2);
  app.StepFrames(15);
  EXPECT_NEAR(hero->GetBone("body")->GetLocalPose().x, 0, 1e-3);
}

TEST_F(ArmatureTest, AHiddenBoneAndANestedArmaturePlayAndStopAsAsked) {
  auto hero = Add("hero", {200, 100});
  ASSERT_TRUE(hero);
  auto equip = Armature::Create("equip");
  ASSERT_TRUE(equip);
  Listen(*equip);

  // A costume bone hidden through its display, as the game hides its "hz" bones.
  hero->GetBone("hz1")->GetDisplayRenderNode()->SetVisible(false);
  auto feidie = hero->GetBone("feidie");
  ASSERT_TRUE(feidie->ChangeDisplay(equip));
  EXPECT_EQ(feidie->GetDisplayRenderNode(), equip);
  EXPECT_EQ(feidie->GetChildArmature(), equip);
  EXPECT_TRUE(equip->IsRunning());
  app.StepFrames(1);
  RecordingCanvas drawn = DrawTree(scene.get());
  EXPECT_FALSE(drawn.Centre("hat.png"));
  ASSERT_TRUE(drawn.Centre("disc.png"));
  EXPECT_EQ(*drawn.Centre("disc.png"), Vec2(180, 120)) << "at the bone (-20, 20)";
  // The box lost the hat (top 40) and covers the disc (16x16 around (-20, 20)).
  EXPECT_EQ(hero->GetBoundingBox(), engine::Rect(172, 100, 43, 40));

  // Both play the same movement, each on its own clock: the equipment's "win" is shorter.
  hero->GetAnimation().SetMovementEventCallback(
      [this](Armature* a, MovementEventType t, const std::string& id) {
        events.push_back(a->GetArmatureName() + ":" + TypeName(t) + ":" + id + "@" +
                         std::to_string(Frame()));
      });
  hero->GetAnimation().SetFrameEventCallback(nullptr);
  ResetClock();
  hero->GetAnimation().Play("win");
  feidie->GetChildArmature()->GetAnimation().Play("win");
  app.StepFrames(30);
  EXPECT_EQ(events, (Events{"hero:Start:win@1", "equip:Start:win@1", "equip:Complete:win@15",
                            "hero:Complete:win@30"}));

  // Stopping one leaves the other playing.
  equip->GetAnimation().Play("I");
  hero->GetAnimation().Play("I");
  hero->GetAnimation().Stop();
  app.StepFrames(6);
  EXPECT_TRUE(equip->GetAnimation().IsPlaying());
  EXPECT_FLOAT_EQ(equip->GetAnimation().GetCurrentTime(), 6 * pwtest::kFrame);
  equip->GetAnimation().Stop();
  EXPECT_FALSE(equip->GetAnimation().IsPlaying());

  // Another display takes the armature's place; the armature leaves the scene with it.
  equip->GetAnimation().Play("I");
  ASSERT_TRUE(feidie->ChangeDisplay(BoneImage::Create("hero/hat.png")));
  EXPECT_FALSE(equip->IsRunning());
  EXPECT_EQ(feidie->GetDisplayCount(), 1u);
  app.StepFrames(6);
  EXPECT_FLOAT_EQ(equip->GetAnimation().GetCurrentTime(), 0) << "out of the scene it holds";
  EXPECT_FALSE(feidie->ChangeDisplay(hero)) << "an armature cannot show itself";
  EXPECT_FALSE(feidie->ChangeDisplay(3));
}

TEST_F(ArmatureTest, CallbacksMayRemoveTheArmatureOrPlayAnother) {
  auto hero = Add("hero");
  ASSERT_TRUE(hero);
  std::weak_ptr<Armature> weak = hero;
  hero->GetAnimation().SetFrameEventCallback(
      [this](Bone* bone, const std::string& name, const std::string&, float) {
        events.push_back(name);
        // Pull the armature out of the scene from inside its own event.
        bone->GetArmature()->RemoveFromParent();
      });
  hero->GetAnimation().Play("win");
  hero.reset();  // the scene held the last reference
  app.StepFrames(40);
  EXPECT_EQ(events, (Events{"hero:Start:win@1", "a"})) << "nothing more once it left";
  EXPECT_TRUE(weak.expired());

  // A completion that starts the next movement, replacing its own listener.
  events.clear();
  auto star = Add("hero");
  ASSERT_TRUE(star);
  star->GetAnimation().SetFrameEventCallback(nullptr);
  star->GetAnimation().SetMovementEventCallback(
      [this](Armature* a, MovementEventType t, const std::string& id) {
        events.push_back(std::string(TypeName(t)) + ":" + id + "@" + std::to_string(Frame()));
        if (t != MovementEventType::Complete) return;
        a->GetAnimation().SetMovementEventCallback(
            [this](Armature*, MovementEventType t2, const std::string& id2) {
              events.push_back(std::string("next ") + TypeName(t2) + ":" + id2 + "@" +
                               std::to_string(Frame()));
            });
        a->GetAnimation().Play("I");
      });
  star->GetAnimation().Play("win");
  app.StepFrames(60);
  EXPECT_EQ(events,
            (Events{"Start:win@1", "Complete:win@30", "next Start:I@31", "next Loop:I@60"}));
}

TEST_F(ArmatureTest, AMissingImageLogsOnceAndDrawsNothing) {
  auto a = Add("ghost");
  auto b = Add("ghost");
  ASSERT_TRUE(a && b);
  int lines = 0;
  for (const auto& l : engine::CapturedLog())
    if (l.find("bone image 'hero/nothere.png' is missing") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1);
  EXPECT_TRUE(DrawTree(scene.get()).images.empty());
  EXPECT_EQ(a->GetContentSize(), engine::Size(0, 0));
  a->GetAnimation().Play("I");
  app.StepFrames(5);
  EXPECT_TRUE(a->GetAnimation().IsPlaying());
}

}  // namespace

// The box is worked out when it is read, from the pose of that moment, and when it is worked
// out never moves what is drawn: a frame drawn before and after reading it is the same.
TEST_F(ArmatureTest, TheBoxIsWorkedOutWhenReadAndNeverMovesWhatIsDrawn) {
  auto hero = Add("hero", {200, 100});
  ASSERT_TRUE(hero);
  hero->GetAnimation().Play("move");
  app.StepFrames(15);
  const RecordingCanvas before = DrawTree(scene.get());
  const engine::Rect box = hero->GetBoundingBox();
  const RecordingCanvas after = DrawTree(scene.get());
  ASSERT_EQ(before.images.size(), after.images.size());
  for (size_t i = 0; i < before.images.size(); ++i) {
    const engine::ImageDraw &a = before.images[i], &b = after.images[i];
    const Vec2 ca = a.world.Apply({a.size.width / 2, a.size.height / 2});
    const Vec2 cb = b.world.Apply({b.size.width / 2, b.size.height / 2});
    EXPECT_NEAR(ca.x, cb.x, 1e-3) << a.path;
    EXPECT_NEAR(ca.y, cb.y, 1e-3) << a.path;
    EXPECT_TRUE(box.Contains(cb)) << a.path;
  }
  // A pose set between frames shows in the box at once, without a frame step.
  hero->ApplyPose(nullptr, 0, nullptr, 1);
  EXPECT_EQ(hero->GetBoundingBox(), engine::Rect(190, 100, 25, 48)) << "the setup pose's box";
  EXPECT_EQ(hero->GetBone("arm")->ConvertToWorldSpace({0, 0}), Vec2(210, 130));
}

// Every armature advances by one tick a frame that the scheduler runs as one entry, in the order
// the armatures entered the scene; one that enters while the scheduler runs starts on the next
// frame, one that is paused holds.
TEST_F(ArmatureTest, OneTickAdvancesEveryArmatureInTheOrderTheyEntered) {
  engine::Scheduler& sched = engine::Director::GetInstance().GetScheduler();
  const size_t entries = sched.Count();
  auto first = Add("hero");
  auto second = Add("equip");
  auto third = Add("hero", {300, 100});
  ASSERT_TRUE(first && second && third);
  EXPECT_EQ(sched.Count(), entries + 1) << "one entry for all armatures";
  // Movement names are the same for both files; the order of the Start events is the order of
  // entering.
  second->GetAnimation().Play("win");
  third->GetAnimation().Play("win");
  first->GetAnimation().Play("win");
  for (auto* a : {first.get(), second.get(), third.get()})
    a->GetAnimation().SetFrameEventCallback(nullptr);
  ResetClock();
  app.StepFrames(1);
  EXPECT_EQ(events, (Events{"hero:Start:win@1", "equip:Start:win@1", "hero:Start:win@1"}));

  // Re-entering puts an armature last.
  first->RemoveFromParent(false);
  scene->AddChild(first);
  events.clear();
  for (auto* a : {first.get(), second.get(), third.get()}) a->GetAnimation().Play("I");
  ResetClock();
  app.StepFrames(1);
  EXPECT_EQ(events, (Events{"equip:Start:I@1", "hero:Start:I@1", "hero:Start:I@1"}));
  EXPECT_EQ(sched.Count(), entries + 1);

  // Entering from a scheduled function: the first step comes a frame later.
  std::shared_ptr<Armature> late;
  scene->ScheduleOnce(
      [&] {
        late = Armature::Create("hero");
        scene->AddChild(late);
        late->GetAnimation().Play("win");
      },
      0);
  app.StepFrames(1);
  ASSERT_TRUE(late);
  EXPECT_FLOAT_EQ(late->GetAnimation().GetCurrentTime(), 0);
  app.StepFrames(1);
  EXPECT_FLOAT_EQ(late->GetAnimation().GetCurrentTime(), pwtest::kFrame);
  late->Pause();
  app.StepFrames(3);
  EXPECT_FLOAT_EQ(late->GetAnimation().GetCurrentTime(), pwtest::kFrame);
  late->Resume();
  app.StepFrames(1);
  EXPECT_FLOAT_EQ(late->GetAnimation().GetCurrentTime(), 2 * pwtest::kFrame);
}

// The bones are posed when read, not on every tick: an armature read only now and then shows
// exactly what one read on every frame shows, through every way in (the box, drawing, a bone
// held from before, the bone list), across eases, stops, pauses and a movement's end.
TEST_F(ArmatureTest, BonesReadNowAndThenShowThePoseOfEveryFrame) {
  auto watched = Add("hero", {200, 100});
  auto idle = Add("hero", {200, 100});
  ASSERT_TRUE(watched && idle);
  auto heldArm = idle->GetBone("arm");
  const auto same = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(idle->GetBoundingBox(), watched->GetBoundingBox());
    const auto &a = watched->GetBones(), &b = idle->GetBones();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      SCOPED_TRACE(a[i]->GetBoneName());
      EXPECT_EQ(b[i]->GetPosition(), a[i]->GetPosition());
      EXPECT_EQ(b[i]->GetRotation(), a[i]->GetRotation());
      EXPECT_EQ(b[i]->GetScale(), a[i]->GetScale());
      EXPECT_EQ(b[i]->IsVisible(), a[i]->IsVisible());
      EXPECT_EQ(b[i]->GetLocalPose().x, a[i]->GetLocalPose().x);
      EXPECT_EQ(b[i]->GetWorldPose().rotation, a[i]->GetWorldPose().rotation);
    }
  };
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      app.StepFrames(1);
      watched->GetBoundingBox();
      for (const auto& bone : watched->GetBones()) bone->GetPosition();
    }
  };
  const auto both = [&](auto&& fn) {
    fn(*watched);
    fn(*idle);
  };

  both([](Armature& a) { a.GetAnimation().Play("move"); });
  frames(20);
  // Drawing reads the bones through the tree.
  const RecordingCanvas drawn = DrawTree(scene.get());
  ASSERT_EQ(drawn.images.size(), 6u);
  for (size_t i = 0; i < 3; ++i) {
    const Vec2 a = drawn.images[i].world.Apply({0, 0}), b = drawn.images[i + 3].world.Apply({0, 0});
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
  }
  same("moving");

  // An ease from the pose there, a stop half-way, a pause and a movement played to its end.
  both([](Armature& a) { a.GetAnimation().Play("I", 0.5f); });
  frames(10);
  const Vec2 armAt = watched->GetBone("arm")->ConvertToWorldSpace({0, 0});
  const Vec2 heldAt = heldArm->ConvertToWorldSpace({0, 0});
  EXPECT_NEAR(heldAt.x, armAt.x, 1e-3) << "a bone held from before";
  EXPECT_NEAR(heldAt.y, armAt.y, 1e-3);
  same("easing");
  frames(5);
  both([](Armature& a) { a.GetAnimation().Stop(); });
  frames(10);
  same("stopped half-way through the ease");
  both([](Armature& a) { a.GetAnimation().Play("win", 0); });
  frames(10);
  both([](Armature& a) { a.GetAnimation().Pause(); });
  frames(5);
  same("paused");
  both([](Armature& a) { a.GetAnimation().Resume(); });
  frames(40);
  EXPECT_TRUE(idle->GetAnimation().IsComplete());
  same("at the end of a movement played once");
}

// The shared tick passes over armatures with nothing to advance; whatever changes that (a play,
// stop, pause or resume of the animation, a pause of the node, a movement's end and a new play
// from its callback, leaving and entering the scene) the time advances exactly on the frames
// where the armature is running, not paused and playing.
TEST_F(ArmatureTest, TheTickFollowsEveryChangeOfWhatPlays) {
  auto hero = Add("hero");
  ASSERT_TRUE(hero);
  Animation& anim = hero->GetAnimation();
  anim.SetFrameEventCallback(nullptr);
  const auto at = [&](int frames) { return static_cast<float>(frames) * pwtest::kFrame; };

  hero->Pause();
  anim.Play("I");
  app.StepFrames(5);
  EXPECT_FLOAT_EQ(anim.GetCurrentTime(), 0) << "played while the node is paused";
  anim.Pause();
  hero->Resume();
  app.StepFrames(5);
  EXPECT_FLOAT_EQ(anim.GetCurrentTime(), 0) << "the animation is still paused";
  anim.Resume();
  app.StepFrames(4);
  EXPECT_FLOAT_EQ(anim.GetCurrentTime(), at(4));

  // A movement played once ends, and its Complete callback plays it again.
  int completes = 0;
  anim.SetMovementEventCallback([&](Armature*, MovementEventType type, const std::string&) {
    if (type == MovementEventType::Complete && ++completes == 1) anim.Play("win");
  });
  anim.Play("win");
  app.StepFrames(30);
  EXPECT_EQ(completes, 1);
  app.StepFrames(10);
  EXPECT_FLOAT_EQ(anim.GetCurrentTime(), at(10)) << "the play from the callback runs on";
  app.StepFrames(30);
  EXPECT_EQ(completes, 2);
  EXPECT_TRUE(anim.IsComplete());
  app.StepFrames(5);
  anim.Play("I");
  app.StepFrames(3);
  EXPECT_FLOAT_EQ(anim.GetCurrentTime(), at(3)) << "played again after resting at the end";

  // Stopped and played while out of the scene: it waits until it is back.
  anim.Stop();
  app.StepFrames(3);
  hero->RemoveFromParent(false);
  anim.Play("I");
  app.StepFrames(3);
  EXPECT_FLOAT_EQ(anim.GetCurrentTime(), 0);
  scene->AddChild(hero);
  app.StepFrames(2);
  EXPECT_FLOAT_EQ(anim.GetCurrentTime(), at(2));
  hero->Pause();
  app.StepFrames(3);
  EXPECT_FLOAT_EQ(anim.GetCurrentTime(), at(2)) << "the node paused while it plays";
  hero->Resume();
  app.StepFrames(1);
  EXPECT_FLOAT_EQ(anim.GetCurrentTime(), at(3));
}

// An armature with nothing playing still sees its displays change by themselves: the box read
// after a frame equals one worked out afresh, whether the armature plays, is stopped or paused.
TEST_F(ArmatureTest, TheBoxFollowsADisplayThatChangesByItself) {
  auto hero = Add("hero", {200, 100});
  ASSERT_TRUE(hero);
  const engine::NodePtr& arm = hero->GetBone("arm")->GetDisplayRenderNode();
  ASSERT_TRUE(arm);
  const auto fresh = [&] {
    hero->RefreshBounds();
    return hero->GetBoundingBox();
  };
  struct Case {
    const char* what;
    std::function<void()> set;
  };
  const Case cases[] = {
      {"never played", [] {}},
      {"playing", [&] { hero->GetAnimation().Play("I"); }},
      {"stopped", [&] { hero->GetAnimation().Stop(); }},
      {"animation paused",
       [&] {
         hero->GetAnimation().Play("I");
         hero->GetAnimation().Pause();
       }},
      {"at a movement's end",
       [&] {
         hero->GetAnimation().Play("win");
         app.StepFrames(40);
       }},
  };
  float width = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.set();
    app.StepFrames(1);
    const engine::Rect before = hero->GetBoundingBox();
    arm->SetContentSize(engine::Size(width, 4));
    width += 20;
    app.StepFrames(1);
    const engine::Rect after = hero->GetBoundingBox();
    EXPECT_GT(after.size.width, before.size.width) << "the wider arm shows in the box";
    EXPECT_EQ(after, fresh());
  }
}
