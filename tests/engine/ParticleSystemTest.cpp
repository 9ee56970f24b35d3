/*
 * Runs particle systems through their life: loading, emitting, drawing, dying out and leaving the
 * scene. Time moves only when a test advances the app or calls Update, and the shared random
 * generator is seeded beforehand, so particle counts and positions repeat from run to run. The
 * fixture undoes its changes to the generator, the texture cache and the file settings, which
 * outlive a single test.
 */
#include <gtest/gtest.h>

#include "engine/FileUtils.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/RecordingCanvas.h"
#include "engine/RenderTree.h"
#include "engine/TextureCache.h"
#include "support/HeadlessApp.h"

using namespace engine;

class ParticleSystemTest : public pwtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    FileUtils::GetInstance().Reset();
    FileUtils::GetInstance().SetResourceRoot(PW_TEST_DATA "/drawables");
    // Births and lifetimes draw on this generator, so a fixed seed keeps the counts below
    // repeatable.
    GetRandom().Seed(1234);
  }
  void TearDown() override {
    // Later tests share the generator and should find it at its default seed.
    GetRandom().Seed(Random::kDefaultSeed);
    TextureCache::GetInstance().RemoveAllTextures();
    FileUtils::GetInstance().Reset();
    EngineTest::TearDown();
  }
};

TEST_F(ParticleSystemTest, FileThatDoesNotLoadGivesNoSystem) {
  EXPECT_EQ(ParticleSystem::Create("particles/none.plist"), nullptr);
  EXPECT_TRUE(LogContains("particles/none.plist"));
  ClearCapturedLog();
  EXPECT_EQ(ParticleSystem::Create("particles/broken.plist"), nullptr);
  EXPECT_TRUE(LogContains("particles/broken.plist"));
  EXPECT_EQ(ParticleSystem::CreateWithConfig(ParticleConfig{}), nullptr) << "no particles";
}

TEST_F(ParticleSystemTest, FiniteSystemRemovesItselfOnceTheLastParticleDied) {
  // Emits for 0.5 s; particles live 0.3 .. 0.5 s.
  auto scene = app.Boot();
  auto ps = ParticleSystem::Create("particles/burst.plist");
  ASSERT_TRUE(ps);
  EXPECT_NE(ps->GetTexturePath().find("particles/spark.png"), std::string::npos);
  EXPECT_EQ(ps->GetBlendFunc(), BlendFunc::Additive());
  ps->SetAutoRemoveOnFinish(true);
  ps->SetPosition(300, 200);
  scene->AddChild(ps);

  app.Advance(0.25f);
  EXPECT_TRUE(ps->IsActive());
  EXPECT_GT(ps->GetParticleCount(), 3u);
  RecordingCanvas canvas;
  RenderTree(ps.get(), canvas);
  auto images = canvas.Images();
  ASSERT_EQ(images.size(), ps->GetParticleCount()) << "one image per particle";
  EXPECT_EQ(images[0].path, ps->GetTexturePath());
  EXPECT_EQ(images[0].blend, BlendFunc::Additive());

  app.Advance(0.35f);  // 0.6 s: no longer emitting, particles still alive
  EXPECT_FALSE(ps->IsActive());
  // Emission ended at 0.5 s, and a particle born shortly before that lives until about 0.8 s at
  // least. The last one is gone by about 1.0 s.
  EXPECT_GT(ps->GetParticleCount(), 0u);
  EXPECT_EQ(ps->GetParent(), scene.get());

  app.Advance(0.45f);  // 1.05 s: past duration + longest life
  EXPECT_EQ(ps->GetParticleCount(), 0u);
  // Automatic removal waits for both conditions, the end of emission and an empty pool; at 0.6 s
  // only the first held.
  EXPECT_EQ(ps->GetParent(), nullptr);
  EXPECT_FALSE(ps->IsRunning());
}

TEST_F(ParticleSystemTest, LoopingSystemRunsUntilStoppedAndKeepsToItsPool) {
  auto scene = app.Boot();
  auto ps = ParticleSystem::Create("particles/loop.plist");  // no texture: squares
  ASSERT_TRUE(ps);
  EXPECT_EQ(ps->GetTexturePath(), "");
  ps->SetAutoRemoveOnFinish(true);
  scene->AddChild(ps);
  // Three seconds are enough to fill the pool, after which the count has to stay at its limit.
  app.Advance(3);
  EXPECT_TRUE(ps->IsActive());
  EXPECT_EQ(ps->GetParticleCount(), 10u) << "capped at maxParticles";
  EXPECT_EQ(ps->GetParent(), scene.get());

  RecordingCanvas canvas;
  RenderTree(ps.get(), canvas);
  // Without a texture each particle is drawn as a plain rectangle instead of an image.
  EXPECT_EQ(canvas.Count(RecordedCall::Kind::Rect), 10u);
  EXPECT_EQ(canvas.Calls()[0].size, Size(4, 4));

  // Taken out with cleanup and put back, it keeps simulating.
  ps->RemoveFromParent();
  scene->AddChild(ps);
  // Stopping only ends the emission. Living particles play out their time, and only then does the
  // automatic removal take the system out of the scene.
  ps->StopSystem();
  app.Advance(0.6f);
  EXPECT_EQ(ps->GetParticleCount(), 0u);
  EXPECT_EQ(ps->GetParent(), nullptr) << "stopped and empty: removed";
}

TEST_F(ParticleSystemTest, SameSeedSameParticles) {
  // The system needs no scene here: it is stepped by hand for 20 frames. Reseeding inside the
  // function gives both runs the same draws.
  auto run = [] {
    GetRandom().Seed(99);
    auto ps = ParticleSystem::Create("particles/burst.plist");
    for (int i = 0; i < 20; ++i) ps->Update(pwtest::kFrame);
    return ps->GetParticles();
  };
  auto a = run(), b = run();
  ASSERT_EQ(a.size(), b.size());
  ASSERT_FALSE(a.empty());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].position, b[i].position);
    EXPECT_EQ(a[i].timeToLive, b[i].timeToLive);
  }
  // The oldest particle has shrunk and faded further towards the end size and colour.
  ASSERT_GT(a.size(), 2u);
  EXPECT_LT(a.front().size, a.back().size);
  EXPECT_LT(a.front().a, a.back().a);
  EXPECT_LT(a.front().size, 8);
}
