// The bones of an armature and their displays. Every bone is a child node of its armature (drawn
// in the bones' z order, ties in file order) whose transform is the bone's pose in the armature's
// space: a bone's parent bone moves it through the pose, not through the node tree, so hiding a
// bone never hides another. What a bone shows is its display: one node at a time, chosen from
// the bone's list of displays, hung as the bone's only child. A display can be any node: the
// image of the file (a BoneImage), a label, or another Armature that plays on its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "anim/ArmatureData.h"
#include "engine/Node.h"
#include "engine/TextureCache.h"

namespace anim {

class Armature;

// An image display: draws one image with its pivot on the bone's origin. The image's size comes
// from the texture cache; a missing image logs once per name and draws nothing.
class BoneImage : public engine::Node {
 public:
  static std::shared_ptr<BoneImage> Create(const std::string& path,
                                           engine::Vec2 pivot = {0.5f, 0.5f});
  explicit BoneImage(const std::string& path);
  const char* TypeName() const override { return "BoneImage"; }

  const std::string& GetImagePath() const { return path_; }
  bool HasImage() const { return texture_ != nullptr; }
  void Draw(engine::Canvas& canvas, const engine::Transform& world, uint8_t opacity,
            engine::Color3B color) const override;

  // Lets images that were missing be looked for (and logged) again.
  static void ForgetMissingImages();

 private:
  std::string path_;
  engine::TexturePtr texture_;
};

class Bone : public engine::Node {
 public:
  explicit Bone(const std::string& boneName);
  const char* TypeName() const override { return "Bone"; }

  const std::string& GetBoneName() const { return boneName_; }
  // The armature the bone belongs to (its parent node), or nullptr once taken out of it.
  Armature* GetArmature() const;
  // The parent bone in the skeleton, or nullptr for a root bone.
  std::shared_ptr<Bone> GetParentBone() const { return parentBone_.lock(); }

  // Shows or hides the bone and its display. The movement's own visibility (keys with
  // "visible") is kept apart: the bone shows while both say so, and IsVisible() tells that.
  void SetVisible(bool visible) override;
  bool IsUserVisible() const { return userVisible_; }
  bool IsAnimationVisible() const {
    Posed();
    return animVisible_;
  }

  // ---- displays ----
  size_t GetDisplayCount() const { return displays_.size(); }
  // The index of the shown display, -1 when none is shown.
  int GetCurrentDisplayIndex() const { return current_; }
  // The node the bone shows now, or nullptr.
  const engine::NodePtr& GetDisplayRenderNode() const;
  // The shown display when it is an armature, or nullptr.
  std::shared_ptr<Armature> GetChildArmature() const;
  // Puts `display` in the list at `index`, replacing the display there, or at the end when
  // index is -1 or past the end. Which index is shown does not change; when the replaced display
  // was the shown one, the new one is shown in its place. A null node, a node that already has
  // a parent or is in the list, or an ancestor of the bone: log line, false.
  bool AddDisplay(const engine::NodePtr& display, int index = -1);
  // Shows the display at `index`; -1 shows none. An index out of range: log line, false.
  bool ChangeDisplay(int index);
  // Shows `display` in place of the shown one, which leaves the list (or adds and shows it when
  // none is shown; a display already in the list is simply shown).
  bool ChangeDisplay(const engine::NodePtr& display);

  // ---- pose (kept by the armature, which sets the waiting pose first) ----
  const BonePose& GetLocalPose() const {
    Posed();
    return local_;
  }
  // The pose in the armature's skeleton space (origin at the armature's anchor point).
  const BonePose& GetWorldPose() const {
    Posed();
    return world_;
  }
  void SetPoses(const BonePose& local, const BonePose& world);
  void SetParentBone(const std::shared_ptr<Bone>& parent) { parentBone_ = parent; }

 private:
  friend class Armature;
  void Posed() const;
  bool CanTake(const engine::NodePtr& display) const;
  void Show(int index);
  void Drop(const engine::NodePtr& display);
  void DisplaysChanged();

  std::string boneName_;
  std::weak_ptr<Bone> parentBone_;
  std::vector<engine::NodePtr> displays_;
  int current_ = -1;
  bool userVisible_ = true;
  bool animVisible_ = true;
  BonePose local_, world_;
  // The armature that made the bone; it poses the bone while the bone is its child.
  const Armature* skeleton_ = nullptr;
};

}  // namespace anim
