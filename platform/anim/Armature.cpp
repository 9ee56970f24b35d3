#include "anim/Armature.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "anim/ArmatureDataManager.h"
#include "engine/Director.h"
#include "engine/Log.h"

namespace anim {
namespace {

ArmatureDataPtr EmptyData() {
  static const ArmatureDataPtr empty = std::make_shared<const ArmatureData>();
  return empty;
}

// The pose of a child bone in the space its parent's pose lives in. Scale is uniform, so
// rotations and scales simply add up and multiply.
// The cosine and sine of `degrees`; most bones are not turned, and those need no call.
void CosSin(float degrees, float& c, float& s) {
  const float rad = degrees * std::numbers::pi_v<float> / 180.0f;
  if (rad == 0) {
    c = 1;
    s = rad;  // the sine of a signed zero is that zero
    return;
  }
  c = std::cos(rad);
  s = std::sin(rad);
}

BonePose Compose(const BonePose& parent, const BonePose& local) {
  float cr, sr;
  CosSin(parent.rotation, cr, sr);
  BonePose w = local;
  // Clockwise rotation in a y-up space, as engine::Node turns.
  w.x = parent.x + parent.scale * (cr * local.x + sr * local.y);
  w.y = parent.y + parent.scale * (-sr * local.x + cr * local.y);
  w.rotation = parent.rotation + local.rotation;
  w.scale = parent.scale * local.scale;
  return w;
}

engine::Transform PoseTransform(const BonePose& p) {
  float cr, sr;
  CosSin(p.rotation, cr, sr);
  return {p.scale * cr, -p.scale * sr, p.scale * sr, p.scale * cr, p.x, p.y};
}

}  // namespace

// The one scheduler entry that advances every armature of the running scene, in the order they
// entered it. An armature that enters while the scheduler runs is first advanced on the next
// frame, as a scheduler entry of its own would be.
class ArmatureTicker {
 public:
  static ArmatureTicker& Get() {
    static auto* ticker = new ArmatureTicker();
    return *ticker;
  }

  void Add(Armature& a) {
    engine::Scheduler& sched = engine::Director::GetInstance().GetScheduler();
    if (!id_ || !sched.IsScheduled(id_))
      id_ = sched.Schedule([this](float dt) { Run(dt); }, 0, false);
    a.tickSlot_ = entries_.size();
    a.ticking_ = true;
    entries_.push_back({&a, sched.IsUpdating() ? sched.GetUpdateSerial() : 0, a.WantsTick()});
  }

  void Remove(Armature& a) {
    Entry* e = EntryOf(a);
    a.ticking_ = false;
    if (e) {
      e->armature = nullptr;
      e->wants = false;
      ++dead_;
    }
    if (running_ == 0 && dead_ > 64 && dead_ * 2 > entries_.size()) Compact();
  }

  // The armature's animation or its node's pause changed whether a tick has work to do.
  void SetWants(Armature& a, bool wants) {
    if (Entry* e = EntryOf(a)) e->wants = wants;
  }

 private:
  // An armature is in the list only while it is running (it enters on OnEnter and leaves on
  // OnExit); `wants` mirrors its node's pause and its animation's state, so that the tick
  // passes over idle armatures without touching them.
  struct Entry {
    Armature* armature;
    uint64_t serial;  // the scheduler update it was added in; 0 when added outside one
    bool wants;       // not paused and playing: not stopped, paused or at a movement's end
  };

  Entry* EntryOf(const Armature& a) {
    if (!a.ticking_ || a.tickSlot_ >= entries_.size() || entries_[a.tickSlot_].armature != &a)
      return nullptr;
    return &entries_[a.tickSlot_];
  }

  void Run(float dt) {
    const uint64_t serial = engine::Director::GetInstance().GetScheduler().GetUpdateSerial();
    // A frame's tick makes every armature's box stale: displays may change size or show
    // without a new pose (a label, an armature of their own).
    Armature::BumpContentSerial();
    ++running_;
    // Armatures that enter during the loop are appended and wait for the next frame. A
    // callback may append (moving the list) or clear entries: each is read afresh.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
      const Entry& e = entries_[i];
      if (!e.wants || e.serial == serial) continue;
      e.armature->animation_.Update(dt);
    }
    --running_;
    if (running_ == 0 && dead_ > 0) Compact();
  }

  void Compact() {
    size_t out = 0;
    for (const Entry& e : entries_) {
      if (!e.armature) continue;
      e.armature->tickSlot_ = out;
      entries_[out++] = e;
    }
    entries_.resize(out);
    dead_ = 0;
  }

  std::vector<Entry> entries_;
  engine::ScheduleId id_ = 0;
  int running_ = 0;
  size_t dead_ = 0;
};

Armature::Armature(ArmatureDataPtr data)
    : data_(data ? std::move(data) : EmptyData()), animation_(*this) {
  SetName(data_->name);
  SetContentFollowsSerial(true);
  SetCascadeOpacityEnabled(true);
  SetCascadeColorEnabled(true);
}

std::shared_ptr<Armature> Armature::CreateFromData(ArmatureDataPtr data) {
  if (!data) {
    engine::Log("Armature: no armature data given");
    return nullptr;
  }
  auto a = engine::Make<Armature>(std::move(data));
  a->Build();
  return a;
}

std::shared_ptr<Armature> Armature::Create(const std::string& name) {
  ArmatureDataPtr data = ArmatureDataManager::GetInstance().GetArmatureData(name);
  if (!data) {
    engine::Log("Armature: no armature named '%s' is registered", name.c_str());
    return nullptr;
  }
  return CreateFromData(std::move(data));
}

std::shared_ptr<Armature> Armature::Create(const std::string& file, const std::string& name) {
  if (!ArmatureDataManager::GetInstance().AddArmatureFileInfo(file)) {
    engine::Log("Armature: '%s' cannot be made, its file '%s' did not register", name.c_str(),
                file.c_str());
    return nullptr;
  }
  return Create(name);
}

void Armature::Build() {
  for (const BoneData& bd : data_->bones) {
    auto bone = engine::Make<Bone>(bd.name);
    bone->skeleton_ = this;
    if (bd.parentIndex >= 0) bone->SetParentBone(bones_[static_cast<size_t>(bd.parentIndex)]);
    if (!bd.image.empty()) {
      bone->AddDisplay(BoneImage::Create(bd.image, bd.pivot));
      bone->ChangeDisplay(0);
    }
    AddChild(bone, bd.z);
    bones_.push_back(std::move(bone));
  }
  ApplyPose(nullptr, 0, nullptr, 1);
}

std::shared_ptr<Bone> Armature::GetBone(const std::string& name) const {
  EnsurePose();
  int i = data_->BoneIndex(name);
  return i < 0 ? nullptr : bones_[static_cast<size_t>(i)];
}

Armature::~Armature() { ArmatureTicker::Get().Remove(*this); }

void Armature::OnEnter() {
  Node::OnEnter();
  ArmatureTicker::Get().Remove(*this);
  ArmatureTicker::Get().Add(*this);
}

void Armature::OnExit() {
  animation_.Interrupt();
  ArmatureTicker::Get().Remove(*this);
  Node::OnExit();
}

void Armature::InvalidateBounds() { MarkBoundsStale(); }

void Armature::MarkPoseStale() {
  animation_.poseWaiting_ = true;
  MarkChildrenStale();
  InvalidateBounds();
}

bool Armature::WantsTick() const { return !IsPaused() && animation_.NeedsUpdate(); }

void Armature::UpdateTickState() {
  if (ticking_) ArmatureTicker::Get().SetWants(*this, WantsTick());
}

void Armature::OnPauseChanged() { UpdateTickState(); }

void Armature::EnsurePose() const {
  if (!animation_.poseWaiting_) return;
  auto* self = const_cast<Armature*>(this);
  self->animation_.poseWaiting_ = false;
  self->animation_.ApplyPose();
}

std::vector<BonePose> Armature::GetLocalPoses() const {
  EnsurePose();
  std::vector<BonePose> poses;
  poses.reserve(bones_.size());
  for (const auto& b : bones_) poses.push_back(b->local_);
  return poses;
}

void Armature::ApplyPose(const MovementData* movement, float time,
                         const std::vector<BonePose>* from, float f) {
  animation_.poseWaiting_ = false;
  const auto& bones = data_->bones;
  for (size_t i = 0; i < bones.size() && i < bones_.size(); ++i) {
    BonePose local = data_->Sample(movement, i, time);
    if (from && i < from->size()) local = Lerp((*from)[i], local, std::clamp(f, 0.0f, 1.0f));
    const int p = bones[i].parentIndex;
    const BonePose world = p >= 0 ? Compose(bones_[static_cast<size_t>(p)]->world_, local) : local;
    bones_[i]->SetPoses(local, world);
  }
  PlaceBones();
  InvalidateBounds();
}

// Each bone's node takes its pose, moved by the box's corner: with the anchor point on the
// skeleton's origin the two cancel out, so a box computed later never moves what is drawn.
void Armature::PlaceBones() {
  for (const auto& bone : bones_) {
    const BonePose& p = bone->world_;
    bone->SetPosition(p.x - offset_.x, p.y - offset_.y);
    bone->SetRotation(p.rotation);
    bone->SetScale(p.scale);
  }
}

void Armature::RefreshBounds() {
  EnsurePose();
  bool any = false;
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (const auto& bone : bones_) {
    if (!bone->IsVisible() || bone->GetParent() != this) continue;
    const engine::NodePtr& display = bone->GetDisplayRenderNode();
    if (!display || !display->IsVisible() || display->GetParent() != bone.get()) continue;
    const engine::Rect r = display->GetBoundingBox();
    if (r.size.width == 0 && r.size.height == 0) continue;
    const engine::Transform t = PoseTransform(bone->world_);
    const engine::Vec2 corners[4] = {t.Apply({r.MinX(), r.MinY()}), t.Apply({r.MaxX(), r.MinY()}),
                                     t.Apply({r.MinX(), r.MaxY()}), t.Apply({r.MaxX(), r.MaxY()})};
    for (const engine::Vec2& c : corners) {
      if (!any) {
        minX = maxX = c.x;
        minY = maxY = c.y;
        any = true;
      }
      minX = std::min(minX, c.x);
      maxX = std::max(maxX, c.x);
      minY = std::min(minY, c.y);
      maxY = std::max(maxY, c.y);
    }
  }
  const float w = any ? maxX - minX : 0, h = any ? maxY - minY : 0;
  // The skeleton's origin is the anchor point, so the box can move without moving the bones.
  const bool useW = w > 0, useH = h > 0;
  const engine::Vec2 offset(useW ? minX : 0, useH ? minY : 0);
  SetContentSize(engine::Size(useW ? w : 0, useH ? h : 0));
  SetAnchorPoint(engine::Vec2(useW ? -minX / w : 0, useH ? -minY / h : 0));
  if (offset.x != offset_.x || offset.y != offset_.y) {
    offset_ = offset;
    PlaceBones();
  }
}

}  // namespace anim
