#include "engine/Random.h"

#include <cmath>
#include <utility>

namespace engine {
namespace {

uint64_t SplitMix64(uint64_t& state) {
  uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

constexpr uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

void Random::Seed(uint64_t seed) { SetSeed(seed); }

void Random::SetSeed(uint64_t seed) {
  uint64_t sm = seed;
  for (auto& word : s_) word = SplitMix64(sm);
  // splitmix64 never yields four zero words in a row, but keep the all-zero state impossible.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint64_t Random::NextU64() {
  const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

double Random::Uniform01() { return static_cast<double>(NextU64() >> 11) * 0x1.0p-53; }

int Random::Int(int lo, int hi) {
  if (lo > hi) std::swap(lo, hi);
  // At most 2^32 values, so the span fits in 64 bits without overflow.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
  // Draws below `threshold` would favour the low residues; 2^64 - threshold is a multiple of
  // span, so the remaining draws map evenly.
  const uint64_t threshold = (0 - span) % span;
  uint64_t r;
  do {
    r = NextU64();
  } while (r < threshold);
  return static_cast<int>(static_cast<int64_t>(lo) + static_cast<int64_t>(r % span));
}

double Random::Real(double lo, double hi) {
  if (!std::isfinite(lo) || !std::isfinite(hi)) return std::isfinite(lo) ? lo : 0.0;
  if (lo > hi) std::swap(lo, hi);
  if (lo == hi) return lo;
  const double u = Uniform01();
  double span = hi - lo;
  double r = std::isfinite(span) ? lo + span * u : lo * (1.0 - u) + hi * u;
  // Rounding can land on hi itself; the range is half-open.
  if (r >= hi) r = std::nextafter(hi, lo);
  if (r < lo) r = lo;
  return r;
}

namespace {
std::shared_ptr<Random>& BuiltIn() {
  static std::shared_ptr<Random> r = std::make_shared<Random>();
  return r;
}
std::shared_ptr<Random>& RandomSlot() {
  static std::shared_ptr<Random> slot = BuiltIn();
  return slot;
}
}  // namespace

Random& GetRandom() { return *RandomSlot(); }

void SetRandom(std::shared_ptr<Random> random) {
  RandomSlot() = random ? std::move(random) : BuiltIn();
}

}  // namespace engine
