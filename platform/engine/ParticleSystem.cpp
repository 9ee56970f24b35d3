/*
 * Simulates and draws a particle emitter as a scene node. Create and CreateWithConfig both go
 * through Build, which repairs the config, and then attach a texture; Create also reads the blend
 * factors. OnEnter schedules Update, which emits through Emit, ages and moves the particles, and
 * may take the node out of its parent, while Draw just reads the resulting pool. active_, elapsed_
 * and emitCounter_ carry the emission state between steps, and StopSystem and ResetSystem work by
 * changing them.
 */
#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/PlistData.h"
#include "engine/Random.h"

namespace engine {
namespace {

// A non-negative finite value, or `fallback` with a log line.
float Checked(float v, float fallback, const char* what, const std::string& name) {
  if (std::isfinite(v) && v >= 0) return v;
  Log("ParticleSystem '%s': bad %s %g, using %g", name.c_str(), what, v, fallback);
  return fallback;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// OpenGL blend factor values, as particle editors write them.
bool FactorFromGl(int64_t v, BlendFactor& out) {
  // The cases are in hexadecimal where a plist may hold decimal: 770 is 0x302, SrcAlpha. An
  // unknown value leaves `out` untouched, which is how ReadBlend keeps the default.
  switch (v) {
    case 0:
      out = BlendFactor::Zero;
      return true;
    case 1:
      out = BlendFactor::One;
      return true;
    case 0x300:
      out = BlendFactor::SrcColor;
      return true;
    case 0x301:
      out = BlendFactor::OneMinusSrcColor;
      return true;
    case 0x302:
      out = BlendFactor::SrcAlpha;
      return true;
    case 0x303:
      out = BlendFactor::OneMinusSrcAlpha;
      return true;
    case 0x304:
      out = BlendFactor::DstAlpha;
      return true;
    case 0x305:
      out = BlendFactor::OneMinusDstAlpha;
      return true;
    case 0x306:
      out = BlendFactor::DstColor;
      return true;
    case 0x307:
      out = BlendFactor::OneMinusDstColor;
      return true;
    default:
      return false;
  }
}

// An absent key is passed over silently. A value that is not a number stays at -1, which matches
// no factor and so gets logged; a real such as 771.0 is rounded to 771.
void ReadBlend(const nlohmann::json& dict, const char* key, BlendFactor& factor,
               const std::string& name) {
  auto it = dict.find(key);
  if (it == dict.end()) return;
  int64_t v = -1;
  if (it->is_number_integer())
    v = it->get<int64_t>();
  else if (it->is_number_float() && std::isfinite(it->get<double>()))
    v = std::llround(it->get<double>());
  if (!FactorFromGl(v, factor))
    Log("ParticleSystem '%s': unknown %s, keeping the default", name.c_str(), key);
}

TexturePtr FindTexture(const std::string& file, const std::string& besideFolder,
                       const std::string& name) {
  if (file.empty()) return nullptr;
  FileUtils& files = FileUtils::GetInstance();
  TexturePtr tex;
  if (!besideFolder.empty() && files.IsFileExist(besideFolder + file))
    tex = TextureCache::GetInstance().AddImage(besideFolder + file);
  else if (files.IsFileExist(file))
    tex = TextureCache::GetInstance().AddImage(file);
  if (!tex)
    Log("ParticleSystem '%s': texture '%s' not found, drawing squares", name.c_str(), file.c_str());
  return tex;
}

}  // namespace

// Repeats limits of ParticleConfigFromJson because a config made in code does not pass through it.
// The config is taken by value, so the repairs do not touch the caller's copy.
ParticleSystemPtr ParticleSystem::Build(ParticleConfig c, const std::string& name) {
  if (c.maxParticles <= 0) {
    Log("ParticleSystem '%s': no particles (maxParticles %d)", name.c_str(), c.maxParticles);
    return nullptr;
  }
  if (c.maxParticles > kMaxParticlesLimit) {
    Log("ParticleSystem '%s': maxParticles %d above %d, clamped", name.c_str(), c.maxParticles,
        kMaxParticlesLimit);
    c.maxParticles = kMaxParticlesLimit;
  }
  c.lifespan = Checked(c.lifespan, 0, "lifespan", name);
  c.lifespanVariance = Checked(c.lifespanVariance, 0, "lifespan variance", name);
  c.emissionRate = Checked(c.emissionRate, 0, "emission rate", name);
  if (!std::isfinite(c.duration)) c.duration = -1;
  auto finite = [&](float& v, const char* what) {
    if (!std::isfinite(v)) {
      Log("ParticleSystem '%s': bad %s, using 0", name.c_str(), what);
      v = 0;
    }
  };
  finite(c.speed, "speed");
  finite(c.speedVariance, "speed variance");
  finite(c.angle, "angle");
  finite(c.angleVariance, "angle variance");
  finite(c.startSize, "start size");
  finite(c.endSize, "end size");
  finite(c.sourcePositionVariance.x, "position variance");
  finite(c.sourcePositionVariance.y, "position variance");
  finite(c.gravityX, "gravity");
  finite(c.gravityY, "gravity");
  auto ps = Make<ParticleSystem>();
  ps->config_ = std::move(c);
  ps->particles_.reserve(static_cast<size_t>(std::min(ps->config_.maxParticles, 1024)));
  return ps;
}

ParticleSystemPtr ParticleSystem::Create(const std::string& plistPath) {
  FileUtils& files = FileUtils::GetInstance();
  std::string full = files.FullPathForFilename(plistPath);
  if (full.empty()) {
    Log("ParticleSystem: file '%s' not found", plistPath.c_str());
    return nullptr;
  }
  auto text = files.ReadText(full);
  if (!text) return nullptr;
  // The dict is kept after the config is made, because the blend keys are read from it and
  // ParticleConfig has no place for them.
  auto dict = ParsePlist(*text, plistPath);
  if (!dict) {
    Log("ParticleSystem: '%s' is not a particle description", plistPath.c_str());
    return nullptr;
  }
  auto config = ParticleConfigFromJson(*dict, plistPath);
  if (!config) {
    Log("ParticleSystem: '%s' is not a particle description", plistPath.c_str());
    return nullptr;
  }
  auto ps = Build(std::move(*config), plistPath);
  if (!ps) return nullptr;
  if (dict->is_object()) {
    ReadBlend(*dict, "blendFuncSource", ps->blend_.src, plistPath);
    ReadBlend(*dict, "blendFuncDestination", ps->blend_.dst, plistPath);
  }
  ps->texture_ = FindTexture(ps->config_.textureFileName, FolderOf(full), plistPath);
  return ps;
}

ParticleSystemPtr ParticleSystem::CreateWithConfig(const ParticleConfig& config) {
  auto ps = Build(config, "(code)");
  if (ps) ps->texture_ = FindTexture(ps->config_.textureFileName, "", "(code)");
  return ps;
}

const std::string& ParticleSystem::GetTexturePath() const {
  static const std::string kNone;
  return texture_ ? texture_->fullPath : kNone;
}

void ParticleSystem::OnEnter() {
  Node::OnEnter();
  // The entry goes away on cleanup; a system added again gets a new one.
  if (Director::GetInstance().GetScheduler().IsScheduled(updateEntry_)) return;
  // The callback holds a weak pointer, so it does not keep the node alive. While it runs, the
  // locked pointer does, which lets Update remove the node from its parent without destroying it
  // mid-call.
  WeakNodePtr self = weak_from_this();
  updateEntry_ = Schedule([self](float dt) {
    if (auto node = self.lock()) static_cast<ParticleSystem*>(node.get())->Update(dt);
  });
}

void ParticleSystem::StopSystem() {
  active_ = false;
  emitCounter_ = 0;
}

void ParticleSystem::ResetSystem() {
  particles_.clear();
  active_ = true;
  elapsed_ = 0;
  emitCounter_ = 0;
}

// Draws five random numbers in a fixed order: lifetime, x, y, angle, speed. They are drawn even
// when a variance is 0, so adding, skipping or reordering one changes what a given seed produces.
void ParticleSystem::Emit() {
  Random& random = GetRandom();
  auto spread = [&random]() { return static_cast<float>(random.Real(-1, 1)); };
  const ParticleConfig& c = config_;
  Particle p;
  // A variance larger than the lifespan can go below 0: 1 + 2 * -1 gives -1, raised to 0. Such a
  // particle is removed by the ageing pass of the same Update.
  p.timeToLive = std::max(0.0f, c.lifespan + c.lifespanVariance * spread());
  p.position.x = c.sourcePositionVariance.x * spread();
  p.position.y = c.sourcePositionVariance.y * spread();
  float angle = (c.angle + c.angleVariance * spread()) * std::numbers::pi_v<float> / 180.0f;
  float speed = c.speed + c.speedVariance * spread();
  p.velocity = Vec2(std::cos(angle) * speed, std::sin(angle) * speed);
  const float life = p.timeToLive;
  // Change per second that reaches the end value as life runs out: 16 to 0 over 2 seconds is -8. A
  // life of 0 would divide by zero.
  auto rate = [life](float from, float to) { return life > 0 ? (to - from) / life : 0.0f; };
  p.size = std::max(0.0f, c.startSize);
  // Build lets a negative end size through, so "same as start" is resolved here for configs made
  // in code.
  float endSize = c.endSize < 0 ? p.size : c.endSize;
  p.deltaSize = rate(p.size, endSize);
  p.r = c.startColor.r;
  p.g = c.startColor.g;
  p.b = c.startColor.b;
  p.a = c.startColor.a;
  p.dr = rate(p.r, c.endColor.r);
  p.dg = rate(p.g, c.endColor.g);
  p.db = rate(p.b, c.endColor.b);
  p.da = rate(p.a, c.endColor.a);
  particles_.push_back(p);
}

void ParticleSystem::Update(float dt) {
  if (!std::isfinite(dt) || dt < 0) return;
  const size_t max = static_cast<size_t>(config_.maxParticles);
  if (active_) {
    if (config_.emissionRate > 0) {
      const float interval = 1.0f / config_.emissionRate;
      emitCounter_ += dt;
      // With 50 per second the interval is 0.02: a step of 0.05 emits two particles and carries
      // about 0.01 over.
      while (particles_.size() < max && emitCounter_ >= interval) {
        Emit();
        emitCounter_ -= interval;
      }
      // A full pool does not save up particles for later.
      emitCounter_ = std::min(emitCounter_, interval);
    }
    elapsed_ += dt;
    // Checked after emitting, so the step that crosses the duration still emits for its full dt,
    // and a duration of 0 gives one emitting step.
    if (!config_.IsLooping() && elapsed_ >= config_.duration) StopSystem();
  }

  const Vec2 gravity(config_.gravityX, config_.gravityY);
  std::erase_if(particles_, [dt](Particle& p) {
    p.timeToLive -= dt;
    return p.timeToLive <= 0;
  });
  for (Particle& p : particles_) {
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.r = std::clamp(p.r + p.dr * dt, 0.0f, 255.0f);
    p.g = std::clamp(p.g + p.dg * dt, 0.0f, 255.0f);
    p.b = std::clamp(p.b + p.db * dt, 0.0f, 255.0f);
    p.a = std::clamp(p.a + p.da * dt, 0.0f, 255.0f);
  }

  // Reached after the duration ends or after a StopSystem call from outside. It comes last, so no
  // member is used once the node has left its parent.
  if (autoRemove_ && !active_ && particles_.empty() && GetParent()) RemoveFromParent();
}

void ParticleSystem::Draw(Canvas& canvas, const Transform& world, uint8_t opacity,
                          Color3B color) const {
  // Scales a channel by the node's tint with integer division: 200 under 128 is 25600 / 255, so
  // 100, and a tint of 255 changes nothing.
  auto channel = [](float v, uint8_t tint) {
    return static_cast<uint8_t>(std::lround(v) * tint / 255);
  };
  for (const Particle& p : particles_) {
    Size size(p.size, p.size);
    Vec2 offset = p.position - Vec2(p.size / 2, p.size / 2);
    uint8_t alpha = channel(p.a, opacity);
    Color3B rgb(channel(p.r, color.r), channel(p.g, color.g), channel(p.b, color.b));
    // Squares take no blend function; blend_ reaches the canvas only with a texture.
    if (!texture_) {
      canvas.DrawRect(world, offset, size, Color4B(rgb.r, rgb.g, rgb.b, alpha));
      continue;
    }
    ImageDraw d;
    d.path = texture_->fullPath;
    d.source =
        Rect(0, 0, static_cast<float>(texture_->width), static_cast<float>(texture_->height));
    d.size = size;
    d.offset = offset;
    d.world = world;
    d.color = rgb;
    d.opacity = alpha;
    d.blend = blend_;
    canvas.DrawImage(d);
  }
}

}  // namespace engine
