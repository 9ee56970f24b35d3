/*
 * Checks the texture cache by itself, without sprites: sizes, sharing, failed loads and the
 * release of unused entries. File lookup and the cache are shared by the whole process, so the
 * fixture resets both before and after each test.
 */
#include <gtest/gtest.h>

#include "engine/FileUtils.h"
#include "engine/TextureCache.h"
#include "support/HeadlessApp.h"

using namespace engine;

class TextureCacheTest : public pwtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    FileUtils::GetInstance().Reset();
    FileUtils::GetInstance().SetResourceRoot(PW_TEST_DATA "/readers");
    TextureCache::GetInstance().RemoveAllTextures();
  }
  void TearDown() override {
    TextureCache::GetInstance().RemoveAllTextures();
    FileUtils::GetInstance().Reset();
    EngineTest::TearDown();
  }
};

TEST_F(TextureCacheTest, SizesFromTheHeaderSharedEntriesAndUnusedRemoval) {
  auto& cache = TextureCache::GetInstance();
  TexturePtr a = cache.AddImage("tiny.png");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->width, 3);
  EXPECT_EQ(a->height, 2);
  EXPECT_EQ(cache.AddImage("tiny.png"), a);
  EXPECT_EQ(cache.AddImage("missing.png"), nullptr);
  EXPECT_TRUE(engine::LogContains("missing.png"));
  // The second request for the same image reused its entry, and the failed load left none behind.
  EXPECT_EQ(cache.Count(), 1u);
  cache.RemoveUnusedTextures();
  EXPECT_EQ(cache.Count(), 1u) << "still held";
  // Drops the test's own reference, after which the cache is the entry's last holder and may
  // remove it.
  a.reset();
  cache.RemoveUnusedTextures();
  EXPECT_EQ(cache.Count(), 0u);
}
