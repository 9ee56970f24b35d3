// The model of a game object: an engine node holding the animated body (child tag 0, an armature
// from an ".ExportJson" file), an optional background image (tag 211), the HP bar (tag 1, made by
// the game) and effects (tags 10..200).
//
// Until the skeletal animation layer is linked, the body is a plain node named after the armature
// (or an image when the file is a .png/.jpg) and RunAnim only records the movement; the API is the
// one the armature-backed model keeps.
//
// Name clash: SetRotation(radians) hides engine::Node::SetRotation(degrees clockwise); it takes
// radians of the opposite sense (callers pass degrees * pi / -180). GetRotation stays the node's,
// in degrees. Actions and engine code that go through engine::Node are not affected.
#pragma once

#include <memory>
#include <string>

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

  // Plays a movement; blend and loop of -1 take the animation data's own values.
  void RunAnim(const std::string& name, int blend = -1, int loop = -1);
  // Ends the movement that plays (the armature calls this when a one-shot movement is over).
  void OnMovementComplete();
  void SetFlip(bool flip);
  bool IsFlip() const { return flip_; }

  // The body (the armature node).
  engine::NodePtr GetSprite() const { return GetChildByTag(kBodyTag); }
  engine::NodePtr GetArmature() const { return GetSprite(); }
  // The background image node, or null.
  engine::NodePtr GetBg() const { return GetChildByTag(kBgTag); }
  // Puts an image under the model (replacing an earlier background).
  void AddBg(const std::string& image);
  // "UseSkill" while the movement "UseSkill" plays, else the armature's own name.
  std::string GetArmatureName() const;

  void SetRotation(float radiansCounterClockwise);

  // Removes the HP bar (child tag 1).
  void ClearHpNode();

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

  std::string file_;
  std::string armature_;
  std::string anim_;
  bool animPlaying_ = false;
  bool flip_ = false;
  bool pooled_ = false;
};

}  // namespace native
