// The scene graph's node: a reference-counted object in a tree where the parent owns its children.
// A node has a tag, a name, a local draw order (ties kept in insertion order), a transform
// (position, anchor point, content size, scale, rotation in degrees clockwise, skew), visibility,
// opacity and colour tint with optional cascade to children, and a user-data slot. A node is
// "running" while it is part of the running scene: only then do its actions, scheduled functions
// and listeners work.
//
// Nodes are always held by std::shared_ptr; create them with engine::Make<T>(...) or T::Create().
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/Geometry.h"

namespace engine {

class Node;
class Action;
class Canvas;
using NodePtr = std::shared_ptr<Node>;
using WeakNodePtr = std::weak_ptr<Node>;
using ActionPtr = std::shared_ptr<Action>;

// The tag of a node that was given none. Every other int, negative ones included, is a real tag.
inline constexpr int kNoTag = std::numeric_limits<int>::min();

template <typename T, typename... Args>
std::shared_ptr<T> Make(Args&&... args) {
  return std::make_shared<T>(std::forward<Args>(args)...);
}

class Node : public std::enable_shared_from_this<Node> {
 public:
  Node();
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  static NodePtr Create() { return Make<Node>(); }

  // A process-wide unique id; weak lookups and logs use it.
  uint64_t GetId() const { return id_; }
  virtual const char* TypeName() const { return "Node"; }

  int GetTag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }
  const std::string& GetName() const { return name_; }
  void SetName(const std::string& name);
  // Whether some node carries `name` now (in a scene or not): a search by that name can stop
  // at once when none does.
  static bool IsNameCarried(const std::string& name);

  // ---- tree ----
  virtual void AddChild(const NodePtr& child);
  virtual void AddChild(const NodePtr& child, int localZ);
  virtual void AddChild(const NodePtr& child, int localZ, int tag);
  virtual void AddChild(const NodePtr& child, int localZ, const std::string& name);
  Node* GetParent() const { return parent_; }
  NodePtr GetParentPtr() const;
  // Children in insertion order (the order they were added).
  const std::vector<NodePtr>& GetChildren() const {
    EnsureChildren();
    return children_;
  }
  size_t GetChildrenCount() const { return children_.size(); }
  // Children in draw order: by local z, ties in insertion order.
  std::vector<Node*> GetChildrenInDrawOrder() const { return DrawOrder(); }
  // The same list kept by the node: sorted again only when a child came, went or changed its z
  // order, and valid until then.
  const std::vector<Node*>& DrawOrder() const;
  // Direct children only; the first match in insertion order.
  virtual NodePtr GetChildByTag(int tag) const;
  virtual NodePtr GetChildByName(const std::string& name) const;
  // Depth-first search of the whole subtree (not the node itself).
  NodePtr FindByName(const std::string& name) const;
  // `cleanup` stops the removed subtree's actions, scheduled functions and listeners.
  virtual void RemoveChild(const NodePtr& child, bool cleanup = true);
  void RemoveChildByTag(int tag, bool cleanup = true);
  void RemoveChildByName(const std::string& name, bool cleanup = true);
  void RemoveFromParent(bool cleanup = true);
  virtual void RemoveAllChildren(bool cleanup = true);
  bool IsAncestorOf(const Node* other) const;

  // ---- draw order ----
  int GetLocalZOrder() const { return localZ_; }
  // Changing the draw order puts the node after its new z-ties, as if it had just been added.
  void SetLocalZOrder(int z);
  uint64_t GetOrderOfArrival() const { return arrival_; }

  // ---- geometry ----
  Vec2 GetPosition() const { return position_; }
  float GetPositionX() const { return position_.x; }
  float GetPositionY() const { return position_.y; }
  void SetPosition(Vec2 p);
  void SetPosition(float x, float y) { SetPosition(Vec2(x, y)); }
  void SetPositionX(float x) { SetPosition(Vec2(x, position_.y)); }
  void SetPositionY(float y) { SetPosition(Vec2(position_.x, y)); }
  // Any anchor is allowed, negative and above 1 included.
  Vec2 GetAnchorPoint() const {
    EnsureBounds();
    return anchor_;
  }
  virtual void SetAnchorPoint(Vec2 a);
  Vec2 GetAnchorPointInPoints() const {
    EnsureBounds();
    return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
  }
  Size GetContentSize() const {
    EnsureBounds();
    return contentSize_;
  }
  virtual void SetContentSize(Size s);
  // Scenes and layers place their bottom-left corner at their position whatever the anchor.
  bool IsIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
  void SetIgnoreAnchorPointForPosition(bool ignore);
  // GetScale gives scale x (the two are equal unless set apart).
  float GetScale() const { return scaleX_; }
  float GetScaleX() const { return scaleX_; }
  float GetScaleY() const { return scaleY_; }
  void SetScale(float s) { SetScale(s, s); }
  void SetScale(float sx, float sy);
  void SetScaleX(float sx) { SetScale(sx, scaleY_); }
  void SetScaleY(float sy) { SetScale(scaleX_, sy); }
  float GetRotation() const { return rotation_; }
  void SetRotation(float degreesClockwise);
  float GetSkewX() const { return skewX_; }
  float GetSkewY() const { return skewY_; }
  void SetSkew(float skewXDeg, float skewYDeg);
  // The content rectangle in the parent's space (axis-aligned bounds).
  Rect GetBoundingBox() const;

  Transform NodeToParentTransform() const;
  Transform NodeToWorldTransform() const;
  Transform WorldToNodeTransform() const;
  Vec2 ConvertToWorldSpace(Vec2 local) const;
  Vec2 ConvertToNodeSpace(Vec2 world) const;
  // The same, measured from the anchor point instead of the bottom-left corner.
  Vec2 ConvertToWorldSpaceAR(Vec2 local) const;
  Vec2 ConvertToNodeSpaceAR(Vec2 world) const;

  // ---- appearance ----
  bool IsVisible() const { return visible_; }
  virtual void SetVisible(bool v) { visible_ = v; }
  // True when the node and all its ancestors are visible.
  bool IsVisibleInTree() const;
  uint8_t GetOpacity() const { return opacity_; }
  virtual void SetOpacity(uint8_t o) { opacity_ = o; }
  // Own opacity times the ancestors' that cascade theirs.
  uint8_t GetDisplayedOpacity() const;
  bool IsCascadeOpacityEnabled() const { return cascadeOpacity_; }
  void SetCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
  Color3B GetColor() const { return color_; }
  virtual void SetColor(Color3B c) { color_ = c; }
  Color3B GetDisplayedColor() const;
  bool IsCascadeColorEnabled() const { return cascadeColor_; }
  void SetCascadeColorEnabled(bool on) { cascadeColor_ = on; }

  std::any& UserData() { return userData_; }
  const std::any& UserData() const { return userData_; }

  // ---- life ----
  // Part of the running scene.
  bool IsRunning() const { return running_; }
  // Subclasses that override these must call the base first (enter) or last (exit).
  virtual void OnEnter();
  virtual void OnExit();
  void SetOnEnterCallback(std::function<void()> fn) { onEnterCb_ = std::move(fn); }
  void SetOnExitCallback(std::function<void()> fn) { onExitCb_ = std::move(fn); }
  // Stops actions, scheduled functions and listeners of this node and its subtree.
  void Cleanup();

  // ---- actions ----
  // Starts an action on this node. It advances while the node is running and not paused.
  ActionPtr RunAction(const ActionPtr& action);
  void StopAction(const ActionPtr& action);
  void StopActionByTag(int tag);
  void StopAllActions();
  ActionPtr GetActionByTag(int tag) const;
  size_t GetNumberOfRunningActions() const;
  // Holds (and releases) this node's own actions and scheduled functions.
  void Pause();
  void Resume();
  bool IsPaused() const { return paused_; }

  // ---- scheduled functions bound to this node ----
  // Runs `fn(dt)` every `interval` seconds (0: every frame) while the node is running; removed on
  // cleanup. Returns the scheduler entry id.
  uint64_t Schedule(std::function<void(float)> fn, float interval = 0, bool battleTimer = false);
  void ScheduleOnce(std::function<void()> fn, float delay);
  void Unschedule(uint64_t entryId);
  void UnscheduleAll();

  // ---- drawing ----
  // Draws the node's own content (children are visited by the caller). Plain nodes draw nothing.
  virtual void Draw(Canvas& canvas, const Transform& world, uint8_t opacity, Color3B color) const;
  // A node that clips its children gives the world rectangle they show in (or, inverted, outside
  // of); the render visit wraps the children's drawing in Canvas::PushClipRect / PopClip.
  virtual bool GetChildClip(Rect& worldRect, bool& inverted) const {
    (void)worldRect;
    (void)inverted;
    return false;
  }

  // Internal: the action manager steps a node's actions through this.
  void StepActions(float dt);
  bool HasActions() const { return !actions_.empty(); }
  void MarkActionsUnregistered() { registeredForActions_ = false; }

 protected:
  virtual void OnTransformChanged() {}
  // A node whose content size and anchor point follow from its content (an armature's box
  // around what it shows) marks them stale instead of computing them every frame; the next
  // read of its content size, anchor point or bounding box calls RefreshStaleBounds first. Its
  // transform must not depend on when that happens.
  void MarkBoundsStale() { boundsStale_ = true; }
  bool AreBoundsStale() const { return boundsStale_; }
  virtual void RefreshStaleBounds() {}
  // A node whose children are placed from its own state (an armature's bones from its pose)
  // marks them stale instead of placing them every frame; reading them through the node (its
  // child lists and lookups, drawing, a descendant's world transform or visibility in the tree)
  // calls RefreshStaleChildren first.
  void MarkChildrenStale() { childrenStale_ = true; }
  virtual void RefreshStaleChildren() {}
  // A node whose content may change on every frame (an armature: its box each frame, its pose
  // whenever its animation advances) can follow the shared content serial instead of being
  // marked: its bounds and children count as stale whenever the serial moved since they were
  // last refreshed, so one BumpContentSerial() stands for marking every such node.
  void SetContentFollowsSerial(bool on) { followsSerial_ = on; }
  static void BumpContentSerial() { ++contentSerial_; }
  // Called after Pause() and Resume().
  virtual void OnPauseChanged() {}

 private:
  void InsertChild(const NodePtr& child, int localZ);
  void DetachChild(size_t index, bool cleanup);
  // Takes `child` (with the order key it had) out of the kept draw order.
  void DropFromDrawOrder(const Node* child, int localZ, uint64_t arrival);
  void AddToDrawOrder(Node* child);
  void EnsureBounds() const {
    if (boundsStale_ || (followsSerial_ && boundsSerial_ != contentSerial_))
      const_cast<Node*>(this)->RefreshBoundsNow();
  }
  void RefreshBoundsNow();
  void EnsureChildren() const {
    if (childrenStale_ || (followsSerial_ && childrenSerial_ != contentSerial_))
      const_cast<Node*>(this)->RefreshChildrenNow();
  }
  void RefreshChildrenNow();
  // Every ancestor's children are placed (a node's own transform may be one of them).
  void EnsureAncestors() const {
    for (const Node* p = parent_; p; p = p->parent_) p->EnsureChildren();
  }

  // What the action manager and the actions touch every frame comes first, to share cache lines.
  bool running_ = false;
  bool paused_ = false;
  bool registeredForActions_ = false;
  bool hasListeners_ = false;
  int steppingActions_ = 0;
  Node* parent_ = nullptr;
  std::vector<ActionPtr> actions_;
  Vec2 position_;
  float scaleX_ = 1, scaleY_ = 1;
  float rotation_ = 0;
  uint8_t opacity_ = 255;
  Color3B color_;
  bool visible_ = true;
  bool boundsStale_ = false;
  bool childrenStale_ = false;
  bool followsSerial_ = false;
  // The content serial when the bounds and the children were last refreshed.
  uint64_t boundsSerial_ = 0, childrenSerial_ = 0;
  inline static uint64_t contentSerial_ = 0;

  uint64_t id_;
  int tag_ = kNoTag;
  std::string name_;
  std::vector<NodePtr> children_;
  mutable std::vector<Node*> drawOrder_;
  mutable bool drawOrderStale_ = false;
  int localZ_ = 0;
  uint64_t arrival_ = 0;

  Vec2 anchor_;
  Size contentSize_;
  bool ignoreAnchor_ = false;
  float skewX_ = 0, skewY_ = 0;

  bool cascadeOpacity_ = false;
  bool cascadeColor_ = false;
  std::any userData_;

  std::function<void()> onEnterCb_, onExitCb_;
  std::vector<uint64_t> scheduleIds_;
  friend class EventDispatcher;
};

// Visits `root` and its subtree in draw order: children with z < 0, the node, then the rest.
// With `visibleOnly`, hidden nodes and their subtrees are left out.
void VisitInDrawOrder(Node* root, const std::function<void(Node*)>& fn, bool visibleOnly = true);

}  // namespace engine
