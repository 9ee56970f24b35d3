// A particle emitter read from a plist description (engine/ParticleData.h). The simulation is
// small and deterministic: it draws its numbers from engine::GetRandom() in a fixed order, so a
// seed gives the same particles on every run.
//
// Each frame (a scheduler entry bound to the node, not a battle timer) the system
//   1. emits while active: one particle every 1 / emissionRate seconds, never more than
//      maxParticles alive at once;
//   2. stops emitting once `duration` seconds have passed (looping systems never stop);
//   3. ages every particle by the frame's time, removes the dead ones and moves the others
//      (gravity acceleration, then velocity), growing or shrinking and fading them from their
//      start to their end size and colour over their life;
//   4. when auto-removal is on and the system has stopped and has no particle left, removes
//      itself from its parent.
// A particle starts at the emitter (the node's origin) moved by sourcePositionVariance, with a
// speed and a direction (angle, degrees counter-clockwise from +x) from the description and their
// variances. Particles live in the node's space: they follow the node when it moves. Radial
// emitters move their particles straight out (the radius keys are not read).
//
// Each particle draws as its texture (textureFileName, looked up beside the plist first, then
// through the search paths) centred on it, or as a filled square when there is no texture.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Canvas.h"
#include "engine/Node.h"
#include "engine/ParticleData.h"
#include "engine/TextureCache.h"

namespace engine {

class ParticleSystem;
using ParticleSystemPtr = std::shared_ptr<ParticleSystem>;

struct Particle {
  Vec2 position;  // node space
  Vec2 velocity;  // points per second
  float timeToLive = 0;
  float size = 0, deltaSize = 0;         // points, points per second
  float r = 0, g = 0, b = 0, a = 0;      // 0..255
  float dr = 0, dg = 0, db = 0, da = 0;  // per second
};

class ParticleSystem : public Node {
 public:
  const char* TypeName() const override { return "ParticleSystem"; }

  // nullptr and a log line when the file is missing or does not describe an emitter.
  static ParticleSystemPtr Create(const std::string& plistPath);
  // A system from a description made in code; `textureFileName` resolves through the search
  // paths. A description without particles is logged and gives nullptr.
  static ParticleSystemPtr CreateWithConfig(const ParticleConfig& config);

  const ParticleConfig& GetConfig() const { return config_; }
  // Still emitting.
  bool IsActive() const { return active_; }
  size_t GetParticleCount() const { return particles_.size(); }
  const std::vector<Particle>& GetParticles() const { return particles_; }
  // Seconds since the system started emitting.
  float GetElapsed() const { return elapsed_; }

  void SetAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
  bool IsAutoRemoveOnFinish() const { return autoRemove_; }

  // Stops emitting; the living particles run out their lives.
  void StopSystem();
  // Drops every particle and starts emitting again from time 0.
  void ResetSystem();

  // The texture's full path, or "" when particles draw as squares.
  const std::string& GetTexturePath() const;
  // From the description's blendFuncSource / blendFuncDestination (OpenGL factor values) when
  // it has them.
  BlendFunc GetBlendFunc() const { return blend_; }
  void SetBlendFunc(BlendFunc blend) { blend_ = blend; }

  // One step of the simulation; the node's scheduler entry calls it every frame.
  void Update(float dt);

  void OnEnter() override;
  void Draw(Canvas& canvas, const Transform& world, uint8_t opacity, Color3B color) const override;

 private:
  static ParticleSystemPtr Build(ParticleConfig config, const std::string& name);
  void Emit();

  ParticleConfig config_;
  TexturePtr texture_;
  BlendFunc blend_;
  std::vector<Particle> particles_;
  bool active_ = true;
  bool autoRemove_ = false;
  float elapsed_ = 0;
  float emitCounter_ = 0;
  uint64_t updateEntry_ = 0;
};

}  // namespace engine
