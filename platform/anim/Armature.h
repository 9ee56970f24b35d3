// An armature: a node made from registered armature data (see ArmatureDataManager), with one
// Bone child per bone of the data and an Animation that plays the data's movements.
//
// The armature's own transform places, flips (negative scale x), scales and turns the whole
// skeleton; visibility, opacity, colour (both cascade to the bones) and actions work as for any
// node. The skeleton's origin sits at the armature's position: the armature's content size is
// the box around the shown displays and its anchor point the skeleton's origin inside that box,
// so GetBoundingBox() covers what is drawn. The box is computed when it is read (content size,
// anchor point, bounding box) after the pose or the displays changed, not every frame; where the
// box lies never moves what is drawn. Set no anchor point by hand: the next read replaces it.
//
// The bones take the pose of a frame when something reads them (the bones, the box, drawing, a
// bone's or its display's place in the world), not on every frame's tick: what is read is the
// pose of the animation's time at that read, as if it had been set on every tick.
//
// Every armature in the running scene advances by one shared tick a frame (one scheduler entry
// for all of them, in the order they entered the scene), not a battle timer: skeletal animation
// keeps moving while the battle holds its timers. The tick passes over armatures with nothing
// to advance (paused, stopped, at the end of a movement played once) without touching them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "anim/Animation.h"
#include "anim/ArmatureData.h"
#include "anim/Bone.h"
#include "engine/Node.h"

namespace anim {

class Armature : public engine::Node {
 public:
  // A new armature of a registered name; nullptr with a log line when none is registered.
  static std::shared_ptr<Armature> Create(const std::string& name);
  // Registers `file` first (when it is not yet) and then makes the armature `name` of it.
  static std::shared_ptr<Armature> Create(const std::string& file, const std::string& name);
  static std::shared_ptr<Armature> CreateFromData(ArmatureDataPtr data);

  // Use Create; public for engine::Make.
  explicit Armature(ArmatureDataPtr data);
  const char* TypeName() const override { return "Armature"; }

  // The node name starts as the armature's name (GetName()); this one never changes.
  const std::string& GetArmatureName() const { return data_->name; }
  const ArmatureData& GetArmatureData() const { return *data_; }

  Animation& GetAnimation() { return animation_; }
  const Animation& GetAnimation() const { return animation_; }
  // The same as GetAnimation().Set...Callback.
  void SetMovementEventCallback(MovementEventCallback fn) {
    animation_.SetMovementEventCallback(std::move(fn));
  }
  void SetFrameEventCallback(FrameEventCallback fn) {
    animation_.SetFrameEventCallback(std::move(fn));
  }

  // The bone of that name, or nullptr. The bones are posed first (as for GetBones).
  std::shared_ptr<Bone> GetBone(const std::string& name) const;
  // Every bone, in the data's order.
  const std::vector<std::shared_ptr<Bone>>& GetBones() const {
    EnsurePose();
    return bones_;
  }

  void OnEnter() override;
  void OnExit() override;

  // Internal, used by Animation and Bone.
  // Sets every bone's pose: the movement's at `time` (nullptr: the setup pose), eased from
  // `from` (one pose per bone) by f in [0, 1] when `from` is given.
  void ApplyPose(const MovementData* movement, float time, const std::vector<BonePose>* from,
                 float f);
  std::vector<BonePose> GetLocalPoses() const;
  // The animation's pose is to be set on the bones when they are next read.
  void MarkPoseStale();
  // The same after the animation's time moved on a step.
  void PoseAdvanced() { BumpContentSerial(); }
  // The animation's state or the node's pause changed: the shared tick learns whether this
  // armature has anything to advance.
  void UpdateTickState();
  // Sets the animation's pose now when one is waiting.
  void EnsurePose() const;
  // The box around the shown displays is to be computed again when next read (the pose or the
  // displays changed; every frame's tick says so too, for displays that change by themselves).
  void InvalidateBounds();
  // Recomputes the content size and anchor point from the shown displays and places the bones.
  void RefreshBounds();

  ~Armature() override;

 protected:
  void RefreshStaleBounds() override { RefreshBounds(); }
  void RefreshStaleChildren() override { EnsurePose(); }
  void OnPauseChanged() override;

 private:
  friend class ArmatureTicker;
  void Build();
  bool WantsTick() const;
  void PlaceBones();

  ArmatureDataPtr data_;
  Animation animation_;
  std::vector<std::shared_ptr<Bone>> bones_;
  // The skeleton point at the bottom-left corner of the box the bones are placed for.
  engine::Vec2 offset_;
  // Where the armature stands in the shared tick's list, while it is in it.
  size_t tickSlot_ = 0;
  bool ticking_ = false;
};

}  // namespace anim
