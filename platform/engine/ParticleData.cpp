/*
 * Turns a property list into a checked ParticleConfig. ParseParticleConfig parses the XML text and
 * passes the result to ParticleConfigFromJson, which reads fields by key through a Getter bound to
 * the dict and to the name used in log lines. Unusable values are replaced or clamped, so a parsed
 * description is refused just when it is not a dict or allows less than one particle. Some
 * defaults derive from fields read earlier, so the order of the reads matters.
 */
#include "engine/ParticleData.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/Log.h"
#include "engine/PlistData.h"

namespace engine {
namespace {

// Holds references to the dict and the name, so both must outlive it.
class Getter {
 public:
  Getter(const nlohmann::json& dict, const std::string& name) : dict_(dict), name_(name) {}

  bool Has(const char* key) const { return dict_.contains(key); }

  // The number under `key`, or `fallback` when absent or not a finite number.
  float Number(const char* key, float fallback) const {
    auto it = dict_.find(key);
    if (it == dict_.end()) return fallback;
    double v = 0;
    if (it->is_number()) {
      v = it->get<double>();
    } else if (it->is_boolean()) {
      v = it->get<bool>() ? 1 : 0;
    } else if (it->is_string()) {
      const std::string& s = it->get_ref<const std::string&>();
      const char* b = s.data();
      const char* e = s.data() + s.size();
      while (b < e && *b == ' ') ++b;
      // std::from_chars does not accept a leading '+', so it is stepped over first.
      if (b < e && *b == '+') ++b;
      auto [ptr, ec] = std::from_chars(b, e, v);
      // The whole string has to be consumed: "12px" stops at 'p' and becomes NAN, which the check
      // below turns into the fallback.
      if (ec != std::errc() || ptr != e) v = NAN;
    } else {
      v = NAN;
    }
    if (!std::isfinite(v) || std::abs(v) > 1e9) {
      Log("particles %s: '%s' is not a usable number, using %g", name_.c_str(), key, fallback);
      return fallback;
    }
    return static_cast<float>(v);
  }

  // Maps 0..1 to a byte with rounding: 0.5 gives 127.5 and so 128, and 1.7 is clamped to 255. An
  // unusable number reads as fallback / 255, which scales back to `fallback` itself.
  uint8_t Channel(const char* key, uint8_t fallback) const {
    if (!Has(key)) return fallback;
    float v = std::clamp(Number(key, fallback / 255.0f), 0.0f, 1.0f);
    return static_cast<uint8_t>(std::lround(v * 255.0f));
  }

  std::string String(const char* key) const {
    auto it = dict_.find(key);
    if (it == dict_.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    Log("particles %s: '%s' is not a string", name_.c_str(), key);
    return {};
  }

 private:
  const nlohmann::json& dict_;
  const std::string& name_;
};

}  // namespace

std::optional<ParticleConfig> ParticleConfigFromJson(const nlohmann::json& dict,
                                                     const std::string& name) {
  if (!dict.is_object()) {
    Log("particles %s: the description is not a dict", name.c_str());
    return std::nullopt;
  }
  const Getter g(dict, name);
  ParticleConfig c;
  const float maxParticles = g.Number("maxParticles", 0);
  // An absent key reads as 0 and fails here, as does 0.5, which would truncate to an empty pool.
  if (!(maxParticles >= 1)) {
    Log("particles %s: maxParticles is missing or not positive", name.c_str());
    return std::nullopt;
  }
  if (maxParticles > kMaxParticlesLimit) {
    Log("particles %s: maxParticles %g is above the limit, using %d", name.c_str(), maxParticles,
        kMaxParticlesLimit);
    c.maxParticles = kMaxParticlesLimit;
  } else {
    c.maxParticles = static_cast<int>(maxParticles);
  }
  c.duration = g.Number("duration", c.duration);
  c.lifespan = g.Number("particleLifespan", c.lifespan);
  if (c.lifespan < 0) {
    Log("particles %s: negative particleLifespan, using 0", name.c_str());
    c.lifespan = 0;
  }
  c.lifespanVariance = g.Number("particleLifespanVariance", c.lifespanVariance);
  // 100 particles living 2 seconds give 50 per second, the rate that just keeps the pool full.
  // This needs the lifespan already clamped above, and a lifespan of 0 skips the division.
  const float defaultRate = c.lifespan > 0 ? static_cast<float>(c.maxParticles) / c.lifespan
                                           : static_cast<float>(c.maxParticles);
  c.emissionRate = g.Number("emissionRate", defaultRate);
  if (c.emissionRate < 0) {
    Log("particles %s: negative emissionRate, using %g", name.c_str(), defaultRate);
    c.emissionRate = defaultRate;
  }
  c.speed = g.Number("speed", c.speed);
  c.speedVariance = g.Number("speedVariance", c.speedVariance);
  c.angle = g.Number("angle", c.angle);
  c.angleVariance = g.Number("angleVariance", c.angleVariance);
  c.startSize = std::max(0.0f, g.Number("startParticleSize", c.startSize));
  c.endSize = g.Number("finishParticleSize", -1);
  if (c.endSize < 0) c.endSize = c.startSize;
  c.startColor = {g.Channel("startColorRed", 255), g.Channel("startColorGreen", 255),
                  g.Channel("startColorBlue", 255), g.Channel("startColorAlpha", 255)};
  // Has to follow startColor: a missing channel takes the start value stored just above and so
  // stays constant over a particle's life.
  c.endColor = {
      g.Channel("finishColorRed", c.startColor.r), g.Channel("finishColorGreen", c.startColor.g),
      g.Channel("finishColorBlue", c.startColor.b), g.Channel("finishColorAlpha", c.startColor.a)};
  c.textureFileName = g.String("textureFileName");
  c.sourcePositionVariance = {g.Number("sourcePositionVariancex", 0),
                              g.Number("sourcePositionVariancey", 0)};
  c.gravityX = g.Number("gravityx", 0);
  c.gravityY = g.Number("gravityy", 0);
  const float type = g.Number("emitterType", 0);
  // The comparison is exact, so 0.5 counts as unknown instead of being truncated to 0.
  if (type == 0 || type == 1) {
    c.emitterType = static_cast<int>(type);
  } else {
    Log("particles %s: unknown emitterType %g, using gravity (0)", name.c_str(), type);
    c.emitterType = 0;
  }
  return c;
}

std::optional<ParticleConfig> ParseParticleConfig(std::string_view xml, const std::string& name) {
  std::optional<nlohmann::json> plist = ParsePlist(xml, name);
  if (!plist) return std::nullopt;
  return ParticleConfigFromJson(*plist, name);
}

}  // namespace engine
