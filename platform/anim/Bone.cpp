/*
 * Implements what a bone shows and when. BoneImage takes its texture from the cache on creation
 * and draws it whole. A Bone keeps a list of displays but hangs only the current one as a child;
 * additions and changes pass CanTake, Show swaps the child, and Drop cleans up a display that
 * leaves the list. Poses arrive from the armature through SetPoses, and the pose getters call
 * Posed first so that they don't return stale values.
 */
#include "anim/Bone.h"

#include <algorithm>
#include <unordered_set>

#include "anim/Armature.h"
#include "engine/Canvas.h"
#include "engine/Log.h"

namespace anim {
namespace {
// Shared by all bone images, keyed by the path as given. It is never freed, so it outlives any
// static object that still uses it.
std::unordered_set<std::string>& MissingImages() {
  static auto* names = new std::unordered_set<std::string>();
  return *names;
}
}  // namespace

// ---- BoneImage ----

BoneImage::BoneImage(const std::string& path) : path_(path) {}

std::shared_ptr<BoneImage> BoneImage::Create(const std::string& path, engine::Vec2 pivot) {
  auto img = engine::Make<BoneImage>(path);
  img->SetAnchorPoint(pivot);
  // A path that failed before is not asked of the cache again until ForgetMissingImages is called.
  // The node is returned all the same, so the bone keeps a display, just one without a texture or
  // size.
  if (path.empty() || MissingImages().count(path)) return img;
  img->texture_ = engine::TextureCache::GetInstance().AddImage(path);
  if (!img->texture_) {
    MissingImages().insert(path);
    engine::Log("anim: bone image '%s' is missing; the bone draws nothing", path.c_str());
    return img;
  }
  img->SetContentSize(engine::Size(static_cast<float>(img->texture_->width),
                                   static_cast<float>(img->texture_->height)));
  return img;
}

void BoneImage::ForgetMissingImages() { MissingImages().clear(); }

void BoneImage::Draw(engine::Canvas& canvas, const engine::Transform& world, uint8_t opacity,
                     engine::Color3B color) const {
  if (!texture_) return;
  engine::ImageDraw d;
  d.path = texture_->fullPath;
  const float w = static_cast<float>(texture_->width), h = static_cast<float>(texture_->height);
  d.source = engine::Rect(0, 0, w, h);
  d.size = engine::Size(w, h);
  d.world = world;
  d.color = color;
  d.opacity = opacity;
  canvas.DrawImage(d);
}

// ---- Bone ----

Bone::Bone(const std::string& boneName) : boneName_(boneName) {
  SetName(boneName);
  SetCascadeOpacityEnabled(true);
  SetCascadeColorEnabled(true);
}

Armature* Bone::GetArmature() const { return dynamic_cast<Armature*>(GetParent()); }

// `skeleton_` is a raw pointer, so it is compared with the current parent before it is followed. A
// bone taken out of its armature keeps its last poses.
void Bone::Posed() const {
  if (skeleton_ && GetParent() == skeleton_) skeleton_->EnsurePose();
}

void Bone::SetVisible(bool visible) {
  userVisible_ = visible;
  // `animVisible_` may still be from an earlier pose here; SetPoses combines the two flags again
  // when the next one arrives.
  Node::SetVisible(userVisible_ && animVisible_);
}

void Bone::SetPoses(const BonePose& local, const BonePose& world) {
  local_ = local;
  world_ = world;
  animVisible_ = local.visible;
  // Calls the Node version directly: the bone's own SetVisible would record the animation's choice
  // as the user's. A bone hidden by the user thus stays hidden when a key says visible.
  Node::SetVisible(userVisible_ && animVisible_);
}

const engine::NodePtr& Bone::GetDisplayRenderNode() const {
  // Gives the function something to refer to when nothing is shown. Otherwise the reference points
  // into `displays_`, so callers that change the list must copy it first.
  static const engine::NodePtr kNone;
  if (current_ < 0 || current_ >= static_cast<int>(displays_.size())) return kNone;
  return displays_[static_cast<size_t>(current_)];
}

std::shared_ptr<Armature> Bone::GetChildArmature() const {
  return std::dynamic_pointer_cast<Armature>(GetDisplayRenderNode());
}

bool Bone::CanTake(const engine::NodePtr& display) const {
  if (!display) {
    engine::Log("Bone '%s': no display given", boneName_.c_str());
    return false;
  }
  // A display in the list that isn't shown has no parent, so the parent test below would not catch
  // it.
  if (std::find(displays_.begin(), displays_.end(), display) != displays_.end()) {
    engine::Log("Bone '%s': the display is already in its list", boneName_.c_str());
    return false;
  }
  // Hanging an ancestor under the bone would close a loop in the node tree.
  if (display.get() == this || display->IsAncestorOf(this)) {
    engine::Log("Bone '%s': a display cannot be the bone or one of its ancestors",
                boneName_.c_str());
    return false;
  }
  if (display->GetParent()) {
    engine::Log("Bone '%s': the display already has a parent", boneName_.c_str());
    return false;
  }
  return true;
}

void Bone::Drop(const engine::NodePtr& display) {
  // A display that leaves the list for good is cleaned up like any removed node.
  if (!display) return;
  // A shown display is removed as a child with cleanup; one that was waiting in the list has no
  // parent and is cleaned up directly. One hung under another node meanwhile is left alone.
  if (display->GetParent() == this)
    RemoveChild(display, true);
  else if (!display->GetParent())
    display->Cleanup();
}

void Bone::Show(int index) {
  // Both nodes are held by value, so the old one stays alive while it is detached. Any index
  // outside the list, such as -1, means showing nothing.
  engine::NodePtr old = GetDisplayRenderNode();
  current_ = index;
  engine::NodePtr now = GetDisplayRenderNode();
  if (old == now) return;
  // A display that stays in the list keeps its actions for when it is shown again.
  if (old && old->GetParent() == this) RemoveChild(old, false);
  if (now) {
    AddChild(now);
    // Success is judged by the resulting parent. If the node was not taken, the bone shows
    // nothing, as the old display is already off.
    if (now->GetParent() != this) {
      engine::Log("Bone '%s': display %d could not be shown", boneName_.c_str(), index);
      current_ = -1;
    }
  }
}

void Bone::DisplaysChanged() {
  if (Armature* a = GetArmature()) a->InvalidateBounds();
}

bool Bone::AddDisplay(const engine::NodePtr& display, int index) {
  if (!CanTake(display)) return false;
  if (index < 0 || index >= static_cast<int>(displays_.size())) {
    displays_.push_back(display);
  } else {
    const size_t i = static_cast<size_t>(index);
    engine::NodePtr old = displays_[i];
    if (index == current_) {
      // The slot must be empty on screen before it is overwritten. If the new display were stored
      // first, Show(index) would find the same node as old and new and return without hanging it.
      Show(-1);
      displays_[i] = display;
      Show(index);
    } else {
      displays_[i] = display;
    }
    Drop(old);
  }
  DisplaysChanged();
  return true;
}

bool Bone::ChangeDisplay(int index) {
  if (index < -1 || index >= static_cast<int>(displays_.size())) {
    engine::Log("Bone '%s': no display %d (it has %zu)", boneName_.c_str(), index,
                displays_.size());
    return false;
  }
  Show(index);
  DisplaysChanged();
  return true;
}

bool Bone::ChangeDisplay(const engine::NodePtr& display) {
  auto it = std::find(displays_.begin(), displays_.end(), display);
  // A null display skips the lookup and goes on to CanTake, which logs and refuses it.
  if (display && it != displays_.end())
    return ChangeDisplay(static_cast<int>(it - displays_.begin()));
  if (!CanTake(display)) return false;
  if (current_ < 0) {
    displays_.push_back(display);
    Show(static_cast<int>(displays_.size()) - 1);
  } else {
    // With displays A and B and B shown at index 1, passing C leaves A and C, shows C and cleans
    // up B. AddDisplay also refreshes the bounds, so this branch returns at once.
    return AddDisplay(display, current_);
  }
  DisplaysChanged();
  return true;
}

}  // namespace anim
