// Particle emitter descriptions kept in XML property lists (a dict of named numbers, with the
// texture's file name as a string).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Geometry.h"

namespace engine {

// Largest particle pool an emitter description may ask for.
inline constexpr int kMaxParticlesLimit = 10000;

struct ParticleConfig {
  float duration = -1;  // seconds of emission; -1 (any negative value) = forever
  int maxParticles = 0;
  float lifespan = 1, lifespanVariance = 0;  // seconds
  float emissionRate = 0;               // particles per second: maxParticles / lifespan when absent
  float speed = 0, speedVariance = 0;   // pixels per second
  float angle = 90, angleVariance = 0;  // degrees, counter-clockwise from +x (y-up)
  float startSize = 16, endSize = 16;   // pixels; endSize is startSize when absent or -1
  Color4B startColor{255, 255, 255, 255};
  Color4B endColor{255, 255, 255, 255};  // each channel is startColor's when absent
  std::string textureFileName;
  Vec2 sourcePositionVariance;
  float gravityX = 0, gravityY = 0;  // pixels per second squared
  int emitterType = 0;               // 0 = gravity, 1 = radial
  bool IsLooping() const { return duration < 0; }
};

// Reads the description from plist text. Keys: duration, maxParticles, particleLifespan,
// particleLifespanVariance, emissionRate, speed, speedVariance, angle, angleVariance,
// startParticleSize, finishParticleSize, startColorRed/Green/Blue/Alpha and
// finishColorRed/Green/Blue/Alpha (0..1), textureFileName, sourcePositionVariancex/y,
// gravityx/y, emitterType. Absent keys take the defaults above; numbers may be given as
// integer, real or numeric string. A broken plist, a root that is not a dict and a
// maxParticles that is absent or <= 0 are logged with `name` and give nothing; values out of
// range (maxParticles above kMaxParticlesLimit, negative lifespan, unknown emitterType) are
// logged and clamped.
std::optional<ParticleConfig> ParseParticleConfig(std::string_view xml, const std::string& name);

// The same from an already parsed plist.
std::optional<ParticleConfig> ParticleConfigFromJson(const nlohmann::json& dict,
                                                     const std::string& name);

}  // namespace engine
