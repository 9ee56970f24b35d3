// The game's random numbers: xoshiro256** seeded through splitmix64, with our own range
// mapping, so a seed gives the same numbers on every compiler and library. The generator is
// a replaceable service; its methods are virtual so tests can install a scripted one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace engine {

class Random {
 public:
  static constexpr uint64_t kDefaultSeed = 0x70696e65776f6c64ULL;

  explicit Random(uint64_t seed = kDefaultSeed) { SetSeed(seed); }
  virtual ~Random() = default;

  // Restarts the sequence: equal seeds give equal sequences.
  virtual void Seed(uint64_t seed);
  // 64 random bits.
  virtual uint64_t NextU64();
  // In [0, 1), a multiple of 2^-53.
  virtual double Uniform01();
  // In [lo, hi], every value equally likely; lo > hi are swapped.
  virtual int Int(int lo, int hi);
  // In [lo, hi) (lo when they are equal); lo > hi are swapped. Non-finite bounds give lo
  // when it is finite, else 0.
  virtual double Real(double lo, double hi);

 private:
  void SetSeed(uint64_t seed);
  std::array<uint64_t, 4> s_{};
};

// The generator in use; a Random with kDefaultSeed unless replaced. Do not keep the reference
// across SetRandom.
Random& GetRandom();
// Installs `random`; nullptr puts back the built-in generator (its sequence continues where it
// was left).
void SetRandom(std::shared_ptr<Random> random);

}  // namespace engine
