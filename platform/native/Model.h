// The model of a game object: an engine node holding the animated body (child tag 0), an
// optional background image (tag 211), the HP bar (tag 1, made by the game) and effects (tags
// 10..200).
//
// The body is an anim::Armature of an ".ExportJson" file, an image for a .png/.jpg file, or a
// plain node named after the armature when the file is missing or holds no such armature (with a
// log line). RunAnim plays a movement on the armature; the blend is given in frames of 1/60 s.
//
// Name clash: SetRotation(radians) hides engine::Node::SetRotation(degrees clockwise); it takes
// radians of the opposite sense (callers pass degrees * pi / -180). GetRotation stays the node's,
// in degrees. Actions and engine code that go through engine::Node are not affected.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "anim/Armature.h"
#include "engine/Node.h"

namespace native {

class Model;
using ModelPtr = std::shared_ptr<Model>;

class Model : public engine::Node {
 public:
  Model();
  const char* TypeName() const override { return "Model"; }

  // A model of the armature `armature` in `file`. A pooled model is taken from the resource pool
  // when one of that file and armature is free there, and goes back to it when its object is
  // freed. A file that does not exist gives a log line and a model with an empty body.
  static ModelPtr Create(const std::string& file, const std::string& armature, bool pooled = false);
  // A hero's model (tower configuration of `hero`) with the equipment's armature attached as the
  // body's child named "feidie".
  static ModelPtr CreateHeroModel(const std::string& hero, const std::string& equip);

  // Rebuilds the body from another file and armature (children other than the body stay).
  void CreateModel(const std::string& file, const std::string& armature, bool pooled);

  // Plays a movement; blend (frames) and loop of -1 take the animation data's own values, loop 0
  // plays once, above 0 loops. A movement the armature lacks changes nothing (log line).
  void RunAnim(const std::string& name, int blend = -1, int loop = -1);
  // Ends the movement that plays (the armature calls this when a one-shot movement is over).
  void OnMovementComplete();
  // A model without an armature has no movement to play: a movement it is asked to play ends
  // when this is called (the battle step of a hero does). False when none was pending.
  bool CompletePlainMovement();
  // Runs after a movement that this model was asked to play has completed (a one-shot movement
  // of the armature, or a pending movement of a plain model through CompletePlainMovement), with
  // the movement's name. It may play another movement. A pooled model that is reused starts
  // without one.
  using MovementEndHook = std::function<void(Model& model, const std::string& movement)>;
  void SetMovementEndHook(MovementEndHook hook) { endHook_ = std::move(hook); }
  bool HasMovementEndHook() const { return static_cast<bool>(endHook_); }

  // Holds (true) or releases the model and its body, the armature's movement included.
  void SetHeld(bool held);
  // Speed factor of the armature's movements (2 at double speed).
  void SetAnimSpeed(float scale);
  void SetFlip(bool flip);
  bool IsFlip() const { return flip_; }

  // The body (the armature node, or the image or plain node that stands in for it).
  engine::NodePtr GetSprite() const { return GetChildByTag(kBodyTag); }
  // The body's armature, or null when the body is no armature.
  std::shared_ptr<anim::Armature> GetArmature() const { return armature_node_; }
  // The background image node, or null.
  engine::NodePtr GetBg() const { return GetChildByTag(kBgTag); }
  // Puts an image under the model (replacing an earlier background).
  void AddBg(const std::string& image);
  // "UseSkill" while the movement "UseSkill" plays, else the armature's own name.
  std::string GetArmatureName() const;

  void SetRotation(float radiansCounterClockwise);

  // Removes the HP bar (child tag 1).
  void ClearHpNode();

  // The id of the game object that shows this model (0 for none). The "UseSkill" movement of a
  // hero's model reports its hits (frame events, else its end) to that object's tower.
  int GetOwnerId() const { return ownerId_; }
  void SetOwnerId(int id) { ownerId_ = id; }

  const std::string& GetFileName() const { return file_; }
  const std::string& GetBaseArmatureName() const { return armature_; }
  // The movement that plays last, "" before the first.
  const std::string& GetAnimName() const { return anim_; }
  bool IsUseResPool() const { return pooled_; }

  // Internal (resource pool): back to the state of a new model of the same file and armature.
  void ResetForReuse();

  static constexpr int kBodyTag = 0;
  static constexpr int kHpTag = 1;
  static constexpr int kBgTag = 211;

 private:
  void BuildBody();
  void OnSkillHit();
  void RunEndHook(const std::string& movement);

  std::string file_;
  std::string armature_;
  std::shared_ptr<anim::Armature> armature_node_;
  float animSpeed_ = 1;
  std::string anim_;
  bool animPlaying_ = false;
  bool flip_ = false;
  bool pooled_ = false;
  bool plainPending_ = false;
  int ownerId_ = 0;
  int skillHits_ = 0;  // frame events of the "UseSkill" movement that plays
  MovementEndHook endHook_;
};

}  // namespace native
