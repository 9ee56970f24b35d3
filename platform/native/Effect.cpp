/*
 * Builds a node for a named configuration entry and ends it by its own clock. The constructor
 * settles delay, lifetime and body; OnEnter starts a per-frame tick, which reveals the body after
 * the delay and calls Finish once delay plus lifetime has passed. The end callback id belongs to
 * the effect until it is either run by Finish or released by the destructor.
 */
#include "native/Effect.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "native/ConfigTrees.h"
#include "native/Model.h"
#include "native/ScriptFunc.h"

namespace native {

Effect::Effect(std::string name, ConfigNodePtr entry, float t1, float t2, int endCallbackId,
               bool flag)
    : name_(std::move(name)), entry_(std::move(entry)), flag_(flag), endCallbackId_(endCallbackId) {
  SetName(name_);
  loop_ = entry_->GetBool("Loop");
  delay_ = t2 > 0 ? t2 : 0;
  // An explicit t1 wins over the entry, for loops too. A looping effect without t1 keeps the
  // initial -1, which Tick reads as no end.
  if (t1 > 0)
    lifetime_ = t1;
  else if (!loop_)
    lifetime_ = std::max(0.0f, entry_->GetFloat("Duration"));
  if (delay_ > 0) SetVisible(false);

  const std::string file = entry_->GetString("File");
  // The size test comes first because file.size() - 6 would wrap around for a shorter name.
  const bool particles = file.size() >= 6 && file.compare(file.size() - 6, 6, ".plist") == 0;
  engine::NodePtr body;
  if (particles) {
    if (!engine::FileUtils::GetInstance().IsFileExist(file))
      engine::Log("Effect %s: particle file %s is missing", name_.c_str(), file.c_str());
    // The body of a particle entry is a plain node that carries the file name.
    body = engine::Node::Create();
    body->SetName(file);
  } else {
    ModelPtr model = Model::Create(file, entry_->GetString("Armature"), flag_);
    const std::string movement = entry_->GetString("Movement");
    if (!movement.empty()) model->RunAnim(movement, -1, loop_ ? 1 : 0);
    // A one-shot effect without a duration lasts as long as its movement.
    if (!loop_ && t1 <= 0 && lifetime_ == 0) {
      // The armature or the movement may be absent; the lifetime then stays 0 and the effect ends
      // on the tick that starts it.
      if (std::shared_ptr<anim::Armature> arm = model->GetArmature())
        if (const anim::MovementData* m = arm->GetArmatureData().FindMovement(movement))
          lifetime_ = m->duration;
    }
    body = model;
  }
  AddChild(body, 0, 0);
}

Effect::~Effect() {
  if (endCallbackId_) ReleaseScriptFunc(endCallbackId_);
}

EffectPtr Effect::Create(const std::string& name, float t1, float t2, int endCallbackId,
                         bool flag) {
  ConfigNodePtr entry = ConfigTrees::GetInstance().GetEffectTree()->GetChildByName(name);
  if (!entry || !entry->IsObject()) {
    engine::Log("Effect::Create: no effect named \"%s\"", name.c_str());
    return nullptr;
  }
  return engine::Make<Effect>(name, std::move(entry), t1, t2, endCallbackId, flag);
}

void Effect::OnEnter() {
  engine::Node::OnEnter();
  if (ended_) return;
  auto& scheduler = engine::Director::GetInstance().GetScheduler();
  // A node can enter a scene more than once; a tick still scheduled is reused, since a second one
  // would advance elapsed_ twice per frame. elapsed_ is not reset on re-entry.
  if (scheduleId_ == 0 || !scheduler.IsScheduled(scheduleId_))
    scheduleId_ = Schedule([this](float dt) { Tick(dt); }, 0);
}

void Effect::Tick(float dt) {
  if (ended_) return;
  elapsed_ += dt;
  if (!started_ && elapsed_ >= delay_) {
    started_ = true;
    SetVisible(true);
  }
  // With a delay of 1 and a lifetime of 2, the body shows at 1 s and ends at 3 s.
  if (started_ && lifetime_ >= 0 && elapsed_ >= delay_ + lifetime_) Finish();
}

void Effect::Finish() {
  ended_ = true;
  // Kept alive through the callback: removal may drop the last owner.
  std::shared_ptr<engine::Node> self = shared_from_this();
  Unschedule(scheduleId_);
  RemoveFromParent(true);
  const int id = endCallbackId_;
  // Cleared before the call, so the destructor does not release an id that is being run.
  endCallbackId_ = 0;
  if (id) CallScriptFunc(id);
}

}  // namespace native
