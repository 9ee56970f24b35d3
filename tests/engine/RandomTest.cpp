/*
 * Checks the seeded random generator behind the engine: that a seed fixes its sequence, that
 * results keep to their ranges even with extreme or reversed bounds, and that small ranges come
 * out evenly spread. The generators use fixed seeds, so even the statistical tests give the same
 * answer on every run. The last test swaps the global generator for a scripted one and back again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "engine/Random.h"

namespace {

using engine::Random;

TEST(Random, SeedFixesTheSequence) {
  // Pinned outputs: a change here changes every recorded battle.
  Random r(42);
  EXPECT_EQ(r.NextU64(), 0x15780b2e0c2ec716ULL);
  EXPECT_EQ(r.NextU64(), 0x6104d9866d113a7eULL);
  EXPECT_EQ(r.NextU64(), 0xae17533239e499a1ULL);
  r.Seed(42);
  EXPECT_EQ(r.NextU64(), 0x15780b2e0c2ec716ULL);

  // Mixing the three kinds of draw also compares how far each of them moves the sequence on.
  auto draw = [](Random& g) {
    std::vector<double> out;
    for (int i = 0; i < 50; ++i) {
      out.push_back(g.Uniform01());
      out.push_back(g.Int(-100, 100));
      out.push_back(g.Real(-1.5, 2.5));
    }
    return out;
  };
  Random a(7), b(1), c(8);
  b.Seed(7);
  EXPECT_EQ(draw(a), draw(b));
  Random fresh(7);
  EXPECT_NE(draw(fresh), draw(c));
  EXPECT_EQ(Random().NextU64(), Random(Random::kDefaultSeed).NextU64());
}

TEST(Random, IntStaysInRange) {
  struct Case {
    int lo, hi;
  } cases[] = {{0, 0},
               {5, 5},
               {-3, 3},
               {-10, -5},
               {3, -3},
               {0, 1},
               {INT_MIN, INT_MAX},
               {INT_MAX - 1, INT_MAX},
               {INT_MIN, INT_MIN + 2}};
  Random r(123);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
    // Bounds may come in reverse order, as in {3, -3}, and then mean the same range.
    const int lo = std::min(c.lo, c.hi), hi = std::max(c.lo, c.hi);
    std::map<int, int> seen;
    for (int i = 0; i < 2000; ++i) {
      int v = r.Int(c.lo, c.hi);
      ASSERT_GE(v, lo);
      ASSERT_LE(v, hi);
      ++seen[v];
    }
    // Small ranges reach both ends.
    if (static_cast<int64_t>(hi) - lo < 10) {
      EXPECT_TRUE(seen.count(lo));
      EXPECT_TRUE(seen.count(hi));
    }
  }
}

TEST(Random, RealAndUniformStayInRange) {
  struct Case {
    double lo, hi;
  } cases[] = {{0, 1}, {-2.5, -2.0}, {3, -3}, {1e-300, 2e-300}, {-DBL_MAX, DBL_MAX}};
  Random r(5);
  for (int i = 0; i < 10000; ++i) {
    double u = r.Uniform01();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
  for (const auto& c : cases) {
    const double lo = std::min(c.lo, c.hi), hi = std::max(c.lo, c.hi);
    for (int i = 0; i < 2000; ++i) {
      // For -DBL_MAX to DBL_MAX the width itself overflows a double, yet the result must still be
      // finite and below the upper bound.
      double v = r.Real(c.lo, c.hi);
      ASSERT_GE(v, lo) << c.lo << ".." << c.hi;
      ASSERT_LT(v, hi) << c.lo << ".." << c.hi;
    }
  }
  // One representable value between the bounds: it is the only answer.
  const double next = std::nextafter(1.0, 2.0);
  // The upper bound is excluded, so a result rounded up to it would show here.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(r.Real(1.0, next), 1.0);
  // Equal bounds return that value, an infinite upper bound gives the lower one, and a NaN bound
  // gives 0.
  EXPECT_EQ(r.Real(4.0, 4.0), 4.0);
  EXPECT_EQ(r.Real(1.0, INFINITY), 1.0);
  EXPECT_EQ(r.Real(NAN, 1.0), 0.0);
}

TEST(Random, SmallRangeIsRoughlyUniform) {
  Random r(99);
  constexpr int kDraws = 60000;
  int counts[6] = {};
  for (int i = 0; i < kDraws; ++i) ++counts[r.Int(1, 6) - 1];
  // Each face is expected 10000 times and may lie between 9000 and 11000, far wider than chance
  // alone would need.
  for (int n : counts) {
    EXPECT_GT(n, kDraws / 6 * 0.9);
    EXPECT_LT(n, kDraws / 6 * 1.1);
  }
  int halves[2] = {};
  for (int i = 0; i < kDraws; ++i) ++halves[r.Uniform01() < 0.5 ? 0 : 1];
  EXPECT_NEAR(halves[0], kDraws / 2, kDraws * 0.02);
}

// Answers from a script, as a test of game code would install.
class ScriptedRandom : public Random {
 public:
  explicit ScriptedRandom(std::vector<int> ints) : ints_(std::move(ints)) {}
  int Int(int lo, int hi) override {
    // The script starts over when it runs out. It must hold at least one number, as the remainder
    // by its size would otherwise divide by zero.
    int v = ints_[next_++ % ints_.size()];
    // Clamping keeps the promise of the range: a scripted 100 asked for as 1..6 comes out as 6.
    return std::clamp(v, std::min(lo, hi), std::max(lo, hi));
  }

 private:
  std::vector<int> ints_;
  size_t next_ = 0;
};

TEST(Random, GlobalGeneratorCanBeReplaced) {
  // Taken before the swap, so that the end of the test can show a null pointer brings back this
  // very object.
  Random& builtIn = engine::GetRandom();
  engine::SetRandom(std::make_shared<ScriptedRandom>(std::vector<int>{3, 1, 100}));
  EXPECT_EQ(engine::GetRandom().Int(1, 6), 3);
  EXPECT_EQ(engine::GetRandom().Int(1, 6), 1);
  EXPECT_EQ(engine::GetRandom().Int(1, 6), 6);
  engine::SetRandom(nullptr);
  EXPECT_EQ(&engine::GetRandom(), &builtIn);
  EXPECT_EQ(dynamic_cast<ScriptedRandom*>(&engine::GetRandom()), nullptr);
}

}  // namespace
