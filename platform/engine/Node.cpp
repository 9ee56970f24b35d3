/*
 * Keeps a tree of nodes in which parents own children by shared pointer and children point back
 * with a plain pointer. Insertion and detaching keep the child list, the sorted draw order and the
 * running state in step, and call the enter and exit hooks on the way. Hooks and callbacks may
 * change the tree or the action list in mid-walk, so walks use snapshots, and erasing actions
 * waits until stepping ends. Reads of derived sizes or child placement first refresh whatever is
 * stale. Actions, timers and listeners are registered with the Director's services and taken out
 * again on cleanup or destruction.
 */
#include "engine/Node.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"

namespace engine {
namespace {
std::atomic<uint64_t> g_nextNodeId{1};
// Shared by all parents and never reused, so no two insertions get the same number and ties in z
// always resolve.
uint64_t g_nextArrival = 1;
}  // namespace

namespace {
// How many nodes carry each name. Never freed, so that nodes that outlive the other statics
// still find it.
std::unordered_map<std::string, int>& NameCounts() {
  static auto* counts = new std::unordered_map<std::string, int>;
  return *counts;
}

// An entry is erased when its count reaches zero, so IsNameCarried need only test for presence.
// Two nodes with one name count 2; when both are gone or renamed, the key is gone too. Unnamed
// nodes are not counted.
void CountName(const std::string& name, int delta) {
  if (name.empty()) return;
  std::unordered_map<std::string, int>& counts = NameCounts();
  if (delta > 0) {
    ++counts[name];
  } else if (auto it = counts.find(name); it != counts.end() && --it->second <= 0) {
    counts.erase(it);
  }
}
}  // namespace

Node::Node() : id_(g_nextNodeId++) {}

// Children that someone else still holds outlive this node, so their back pointers are cleared.
// The Director is asked for only when there are timers or listeners to remove.
Node::~Node() {
  CountName(name_, -1);
  for (auto& a : actions_) a->Stop();
  for (auto& c : children_) c->parent_ = nullptr;
  if (!scheduleIds_.empty()) {
    for (uint64_t id : scheduleIds_) Director::GetInstance().GetScheduler().Unschedule(id);
  }
  if (hasListeners_) Director::GetInstance().GetEventDispatcher().RemoveListenersFor(this);
}

NodePtr Node::GetParentPtr() const { return parent_ ? parent_->shared_from_this() : nullptr; }

void Node::AddChild(const NodePtr& child) {
  if (child) InsertChild(child, child->localZ_);
}
void Node::AddChild(const NodePtr& child, int localZ) { InsertChild(child, localZ); }
void Node::AddChild(const NodePtr& child, int localZ, int tag) {
  if (!child) return;
  child->tag_ = tag;
  InsertChild(child, localZ);
}
void Node::AddChild(const NodePtr& child, int localZ, const std::string& name) {
  if (!child) return;
  // Named before insertion: when this node is running, InsertChild calls the child's OnEnter,
  // which can then already see the name.
  child->SetName(name);
  InsertChild(child, localZ);
}

void Node::SetName(const std::string& name) {
  if (name == name_) return;
  CountName(name_, -1);
  name_ = name;
  CountName(name_, +1);
}

bool Node::IsNameCarried(const std::string& name) { return NameCounts().count(name) != 0; }

// The one way into the tree. A refused child leaves both child lists as they were; a child with a
// parent has to be removed from it first.
void Node::InsertChild(const NodePtr& child, int localZ) {
  if (!child) {
    Log("Node::AddChild: no child given");
    return;
  }
  if (child->parent_) {
    Log("Node::AddChild: node %llu already has a parent", (unsigned long long)child->id_);
    return;
  }
  // IsAncestorOf does not count the node itself, hence the separate test. A cycle would make every
  // walk up the parent pointers endless.
  if (child.get() == this || child->IsAncestorOf(this)) {
    Log("Node::AddChild: node %llu would become its own ancestor", (unsigned long long)child->id_);
    return;
  }
  child->localZ_ = localZ;
  // The z and arrival must be set before AddToDrawOrder, which sorts by them, and the parent
  // before OnEnter, whose hooks may look for it.
  child->arrival_ = g_nextArrival++;
  child->parent_ = this;
  children_.push_back(child);
  AddToDrawOrder(child.get());
  if (running_) child->OnEnter();
}

namespace {
// Draw order: by local z, then by arrival (unique), so the order is total.
bool DrawsBefore(int za, uint64_t aa, int zb, uint64_t ab) { return za != zb ? za < zb : aa < ab; }
}  // namespace

const std::vector<Node*>& Node::DrawOrder() const {
  EnsureChildren();
  // A size that differs from the child list also forces a rebuild, besides the stale mark.
  if (drawOrderStale_ || drawOrder_.size() != children_.size()) {
    drawOrder_.clear();
    drawOrder_.reserve(children_.size());
    for (const auto& c : children_) drawOrder_.push_back(c.get());
    std::sort(drawOrder_.begin(), drawOrder_.end(), [](const Node* a, const Node* b) {
      return DrawsBefore(a->localZ_, a->arrival_, b->localZ_, b->arrival_);
    });
    drawOrderStale_ = false;
  }
  return drawOrder_;
}

// A stale list is left alone, as DrawOrder rebuilds it whole from the children. Otherwise, with
// keys (0,1), (0,4), (2,3) in place, a child with z 0 and arrival 5 goes in third.
void Node::AddToDrawOrder(Node* child) {
  if (drawOrderStale_) return;
  // Kept sorted by inserting where the child's key goes (usually at the end).
  auto at = std::upper_bound(drawOrder_.begin(), drawOrder_.end(), child,
                             [](const Node* a, const Node* b) {
                               return DrawsBefore(a->localZ_, a->arrival_, b->localZ_, b->arrival_);
                             });
  drawOrder_.insert(at, child);
}

// Takes the old key because SetLocalZOrder has already overwritten the child's. The child thus
// sits in the list with a key that may not fit its place, and the search can step past it: with
// three children at z 0, moving the middle one to -5 makes the search end on the third. The list
// is then marked stale and sorted anew.
void Node::DropFromDrawOrder(const Node* child, int localZ, uint64_t arrival) {
  if (drawOrderStale_) return;
  auto at = std::lower_bound(drawOrder_.begin(), drawOrder_.end(), child,
                             [localZ, arrival](const Node* a, const Node*) {
                               return DrawsBefore(a->localZ_, a->arrival_, localZ, arrival);
                             });
  if (at != drawOrder_.end() && *at == child)
    drawOrder_.erase(at);
  else
    drawOrderStale_ = true;  // not where its key says: sort again when next asked
}

NodePtr Node::GetChildByTag(int tag) const {
  // Every untagged node carries kNoTag, so looking for it would return the first untagged child.
  if (tag == kNoTag) return nullptr;
  EnsureChildren();
  for (const auto& c : children_)
    if (c->tag_ == tag) return c;
  return nullptr;
}

NodePtr Node::GetChildByName(const std::string& name) const {
  if (name.empty()) return nullptr;
  EnsureChildren();
  for (const auto& c : children_)
    if (c->name_ == name) return c;
  return nullptr;
}

// A child's whole subtree is searched before its next sibling, so a match deep under the first
// child wins over the second child itself.
NodePtr Node::FindByName(const std::string& name) const {
  if (name.empty()) return nullptr;
  EnsureChildren();
  for (const auto& c : children_) {
    if (c->name_ == name) return c;
    if (NodePtr found = c->FindByName(name)) return found;
  }
  return nullptr;
}

void Node::DetachChild(size_t index, bool cleanup) {
  // This reference keeps the child alive through its hooks and the erase below. OnExit runs while
  // the parent pointer is still set, so exit code can reach the parent.
  NodePtr child = children_[index];
  if (child->running_) child->OnExit();
  if (cleanup) child->Cleanup();
  // The exit hooks may have changed the child list; find the child again (from the end: what
  // goes is mostly what came last).
  auto rit = std::find(children_.rbegin(), children_.rend(), child);
  if (rit != children_.rend()) {
    // The base of a reverse iterator lies one past its element, so it is advanced once first. For
    // the last child, next(rit).base() is end() - 1.
    children_.erase(std::next(rit).base());
    DropFromDrawOrder(child.get(), child->localZ_, child->arrival_);
  }
  child->parent_ = nullptr;
  // Whoever is still running code of the removed node this frame keeps a valid object.
  Director::GetInstance().RetainUntilFrameEnd(child);
}

void Node::RemoveChild(const NodePtr& child, bool cleanup) {
  // A child of another parent is ignored silently, which also makes a second removal harmless.
  if (!child || child->parent_ != this) return;
  auto it = std::find(children_.rbegin(), children_.rend(), child);
  if (it == children_.rend()) return;
  DetachChild(static_cast<size_t>(std::next(it).base() - children_.begin()), cleanup);
}

void Node::RemoveChildByTag(int tag, bool cleanup) {
  if (NodePtr c = GetChildByTag(tag)) RemoveChild(c, cleanup);
}

void Node::RemoveChildByName(const std::string& name, bool cleanup) {
  if (NodePtr c = GetChildByName(name)) RemoveChild(c, cleanup);
}

void Node::RemoveFromParent(bool cleanup) {
  if (!parent_) return;
  // Holds the node while its parent lets go of it. Going through RemoveChild lets a parent that
  // overrides it take part.
  NodePtr self = shared_from_this();
  parent_->RemoveChild(self, cleanup);
}

void Node::RemoveAllChildren(bool cleanup) {
  // RemoveChild edits the list, so a copy is walked. A child that an exit hook already removed is
  // skipped there, and one that a hook adds stays.
  std::vector<NodePtr> old = children_;
  for (const auto& c : old) RemoveChild(c, cleanup);
}

bool Node::IsAncestorOf(const Node* other) const {
  for (const Node* p = other ? other->parent_ : nullptr; p; p = p->parent_)
    if (p == this) return true;
  return false;
}

// A new arrival is taken even when z is unchanged, so setting the same z again moves the node
// behind its ties. The parent's insertion order does not change.
void Node::SetLocalZOrder(int z) {
  const int oldZ = localZ_;
  const uint64_t oldArrival = arrival_;
  localZ_ = z;
  arrival_ = g_nextArrival++;
  if (parent_) {
    parent_->DropFromDrawOrder(this, oldZ, oldArrival);
    parent_->AddToDrawOrder(this);
  }
}

// Like the other geometry setters, stores the value before calling OnTransformChanged, so an
// override reads the new state.
void Node::SetPosition(Vec2 p) {
  position_ = p;
  OnTransformChanged();
}
void Node::SetAnchorPoint(Vec2 a) {
  anchor_ = a;
  OnTransformChanged();
}
void Node::SetContentSize(Size s) {
  contentSize_ = s;
  OnTransformChanged();
}
void Node::SetIgnoreAnchorPointForPosition(bool ignore) {
  ignoreAnchor_ = ignore;
  OnTransformChanged();
}
void Node::SetScale(float sx, float sy) {
  scaleX_ = sx;
  scaleY_ = sy;
  OnTransformChanged();
}
void Node::SetRotation(float deg) {
  rotation_ = deg;
  OnTransformChanged();
}
void Node::SetSkew(float sx, float sy) {
  skewX_ = sx;
  skewY_ = sy;
  OnTransformChanged();
}

void Node::RefreshBoundsNow() {
  // Cleared before the hook runs; otherwise a read of the size or anchor inside RefreshStaleBounds
  // would come back here without end.
  boundsStale_ = false;
  boundsSerial_ = contentSerial_;
  RefreshStaleBounds();
}

void Node::RefreshChildrenNow() {
  childrenStale_ = false;
  childrenSerial_ = contentSerial_;
  RefreshStaleChildren();
}

Transform Node::NodeToParentTransform() const {
  // The raw anchor: a node with stale bounds keeps its transform whatever they become.
  const Vec2 ap(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
  // With the anchor ignored, the bottom-left corner lands on the position of an unscaled, unturned
  // node; scale and rotation still pivot on the anchor.
  Vec2 pos = ignoreAnchor_ ? position_ + ap : position_;
  // Rotation is clockwise in a y-up space.
  // (Most nodes are not turned: their cosine is 1 and their sine the signed zero, no call.)
  const float rad = rotation_ * std::numbers::pi_v<float> / 180.0f;
  const float cr = rad == 0 ? 1.0f : std::cos(rad), sr = rad == 0 ? rad : std::sin(rad);
  Transform r{cr, -sr, sr, cr, 0, 0};
  Transform k{};
  if (skewX_ != 0 || skewY_ != 0) {
    k.c = std::tan(skewX_ * std::numbers::pi_v<float> / 180.0f);
    k.b = std::tan(skewY_ * std::numbers::pi_v<float> / 180.0f);
  }
  Transform s{scaleX_, 0, 0, scaleY_, 0, 0};
  // A point is scaled first, then skewed, then rotated.
  Transform m = r * k * s;
  // Translate so the anchor point lands on the position.
  Vec2 off = m.Apply(-ap);
  // For size 100 x 50, anchor (0.5, 0.5), scale 2 and position (10, 20), the offset is (-100, -50)
  // and the translation (-90, -30). The anchor (50, 25) doubles to (100, 50) and so lands on (10,
  // 20).
  m.tx = pos.x + off.x;
  m.ty = pos.y + off.y;
  return m;
}

Transform Node::NodeToWorldTransform() const {
  // Must come first: refreshing an ancestor's children may move this node or one between them.
  EnsureAncestors();
  Transform t = NodeToParentTransform();
  for (const Node* p = parent_; p; p = p->parent_) t = p->NodeToParentTransform() * t;
  return t;
}

Transform Node::WorldToNodeTransform() const { return NodeToWorldTransform().Inverse(); }

Vec2 Node::ConvertToWorldSpace(Vec2 local) const { return NodeToWorldTransform().Apply(local); }
Vec2 Node::ConvertToNodeSpace(Vec2 world) const { return WorldToNodeTransform().Apply(world); }
// The anchor is added in local units before transforming: on a node 100 wide with anchor x 0.5,
// local x 0 means 50 from the left edge.
Vec2 Node::ConvertToWorldSpaceAR(Vec2 local) const {
  return ConvertToWorldSpace(local + GetAnchorPointInPoints());
}
Vec2 Node::ConvertToNodeSpaceAR(Vec2 world) const {
  return ConvertToNodeSpace(world) - GetAnchorPointInPoints();
}

Rect Node::GetBoundingBox() const {
  // The corners below read the size field directly, so it has to be fresh by then.
  EnsureBounds();
  Transform t = NodeToParentTransform();
  Vec2 pts[4] = {t.Apply({0, 0}), t.Apply({contentSize_.width, 0}),
                 t.Apply({0, contentSize_.height}),
                 t.Apply({contentSize_.width, contentSize_.height})};
  // All four corners count, since rotation or skew can make any of them the extreme one. A 100 x
  // 100 square turned by 45 degrees gives a box about 141 wide.
  float minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
  for (const Vec2& p : pts) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

bool Node::IsVisibleInTree() const {
  EnsureAncestors();
  for (const Node* n = this; n; n = n->parent_)
    if (!n->visible_) return false;
  return true;
}

uint8_t Node::GetDisplayedOpacity() const {
  // The climb stops at the first parent that does not cascade, whatever its own ancestors do. The
  // product is cut to an integer at each level: 128 under 128 gives 64.
  unsigned parent = (parent_ && parent_->cascadeOpacity_) ? parent_->GetDisplayedOpacity() : 255;
  return static_cast<uint8_t>(opacity_ * parent / 255);
}

Color3B Node::GetDisplayedColor() const {
  if (!parent_ || !parent_->cascadeColor_) return color_;
  Color3B p = parent_->GetDisplayedColor();
  return Color3B(static_cast<uint8_t>(color_.r * p.r / 255),
                 static_cast<uint8_t>(color_.g * p.g / 255),
                 static_cast<uint8_t>(color_.b * p.b / 255));
}

namespace {
// The children of a node as they were when the walk began (a callback may change the list); a
// few of them without taking memory. A child taken out meanwhile stays alive until the frame's
// end (Director::RetainUntilFrameEnd), so plain pointers are enough.
class ChildrenSnapshot {
 public:
  // Up to 16 children fit in the array; from 17 on the vector is used instead, and begin() tells
  // the two apart by whether the vector is empty.
  explicit ChildrenSnapshot(const std::vector<NodePtr>& children) : count_(children.size()) {
    Node** out = few_.data();
    if (count_ > few_.size()) {
      many_.resize(count_);
      out = many_.data();
    }
    for (size_t i = 0; i < count_; ++i) out[i] = children[i].get();
  }
  Node* const* begin() const { return many_.empty() ? few_.data() : many_.data(); }
  Node* const* end() const { return begin() + count_; }

 private:
  size_t count_;
  std::array<Node*, 16> few_;
  std::vector<Node*> many_;
};
}  // namespace

void Node::OnEnter() {
  // Set before the callback, so a child added there is entered at once by InsertChild. The running
  // check in the loop then keeps it from entering twice.
  running_ = true;
  if (onEnterCb_) onEnterCb_();
  if (children_.empty()) return;
  const ChildrenSnapshot kids(children_);
  for (const auto& c : kids)
    if (c->parent_ == this && !c->running_) c->OnEnter();
}

// Mirrors OnEnter: the callback and the children's exits run while this node still counts as
// running. Children that left meanwhile fail the parent check.
void Node::OnExit() {
  if (onExitCb_) onExitCb_();
  if (!children_.empty()) {
    const ChildrenSnapshot kids(children_);
    for (const auto& c : kids)
      if (c->parent_ == this && c->running_) c->OnExit();
  }
  running_ = false;
}

// Works whether or not the node is running, and leaves the tree itself intact.
void Node::Cleanup() {
  StopAllActions();
  UnscheduleAll();
  if (hasListeners_) Director::GetInstance().GetEventDispatcher().RemoveListenersFor(this);
  if (children_.empty()) return;
  const ChildrenSnapshot kids(children_);
  for (const auto& c : kids) c->Cleanup();
}

ActionPtr Node::RunAction(const ActionPtr& action) {
  if (!action) {
    Log("Node::RunAction: no action given");
    return nullptr;
  }
  actions_.push_back(action);
  action->StartWithTarget(this);
  if (!registeredForActions_) {
    // Inside a constructor no shared pointer owns the node yet, so this is expired there. The
    // action is kept and started, and a later RunAction on the owned node registers it along with
    // the new one.
    WeakNodePtr self = weak_from_this();
    if (self.expired()) {
      Log("Node::RunAction: node %llu is not held by a shared pointer; its actions never run",
          (unsigned long long)id_);
    } else {
      Director::GetInstance().GetActionManager().Register(self);
      registeredForActions_ = true;
    }
  }
  return action;
}

void Node::StopAction(const ActionPtr& action) {
  auto it = std::find(actions_.begin(), actions_.end(), action);
  if (it == actions_.end()) return;
  (*it)->Stop();
  // During a step the entry is only marked stopped, because StepActions holds a plain pointer into
  // the list and sweeps stopped entries at its end.
  if (steppingActions_ == 0) actions_.erase(it);
}

void Node::StopActionByTag(int tag) {
  for (size_t i = 0; i < actions_.size(); ++i) {
    if (actions_[i]->GetTag() == tag && !actions_[i]->IsStopped()) {
      // Passes a copy, as StopAction erases the element that a reference would point to.
      StopAction(ActionPtr(actions_[i]));
      return;
    }
  }
}

void Node::StopAllActions() {
  for (auto& a : actions_) a->Stop();
  if (steppingActions_ == 0) actions_.clear();
}

ActionPtr Node::GetActionByTag(int tag) const {
  for (const auto& a : actions_)
    if (a->GetTag() == tag && !a->IsStopped()) return a;
  return nullptr;
}

size_t Node::GetNumberOfRunningActions() const {
  size_t n = 0;
  // Stopped actions can linger in the list until a step ends, so they are not counted.
  for (const auto& a : actions_)
    if (!a->IsStopped()) ++n;
  return n;
}

void Node::StepActions(float dt) {
  if (!running_ || paused_ || actions_.empty()) return;
  // A depth rather than a flag, so that a nested step does not sweep the list under the outer one.
  // Pausing from inside an action takes effect with the next step, since the test above runs once.
  ++steppingActions_;
  // Actions started during this step begin advancing next frame.
  size_t count = actions_.size();
  for (size_t i = 0; i < count && i < actions_.size(); ++i) {
    // No erasing happens while stepping, so the list keeps each action alive (a new action may
    // move the elements, never free them): a plain pointer is enough.
    Action* a = actions_[i].get();
    if (a->IsStopped()) continue;
    a->Step(dt);
    if (!a->IsStopped() && a->IsDone()) a->Stop();
  }
  --steppingActions_;
  if (steppingActions_ == 0)
    std::erase_if(actions_, [](const ActionPtr& a) { return a->IsStopped(); });
}

void Node::Pause() {
  paused_ = true;
  OnPauseChanged();
}
void Node::Resume() {
  paused_ = false;
  OnPauseChanged();
}

// Returns 0 when nothing was scheduled. Valid ids are remembered so that UnscheduleAll and the
// destructor can withdraw them.
uint64_t Node::Schedule(std::function<void(float)> fn, float interval, bool battleTimer) {
  WeakNodePtr self = weak_from_this();
  if (self.expired()) {
    Log("Node::Schedule: node %llu is not held by a shared pointer", (unsigned long long)id_);
    return 0;
  }
  uint64_t id =
      Director::GetInstance().GetScheduler().Add(std::move(fn), interval, battleTimer, self, true);
  if (id) scheduleIds_.push_back(id);
  return id;
}

void Node::ScheduleOnce(std::function<void()> fn, float delay) {
  // The function needs its own entry id, known only once Schedule returns, so it reads the id
  // through this shared slot. The node is captured weakly, so a pending timer does not keep it
  // alive.
  auto holder = std::make_shared<uint64_t>(0);
  WeakNodePtr self = weak_from_this();
  *holder = Schedule(
      [holder, self, fn = std::move(fn)](float) {
        if (NodePtr n = self.lock()) n->Unschedule(*holder);
        fn();
      },
      delay);
}

void Node::Unschedule(uint64_t entryId) {
  Director::GetInstance().GetScheduler().Unschedule(entryId);
  std::erase(scheduleIds_, entryId);
}

void Node::UnscheduleAll() {
  std::vector<uint64_t> ids;
  // The list is emptied before the entries are withdrawn, so the loop runs over ids that nothing
  // else can change.
  ids.swap(scheduleIds_);
  for (uint64_t id : ids) Director::GetInstance().GetScheduler().Unschedule(id);
}

void Node::Draw(Canvas&, const Transform&, uint8_t, Color3B) const {}

void VisitInDrawOrder(Node* root, const std::function<void(Node*)>& fn, bool visibleOnly) {
  if (!root || (visibleOnly && !root->IsVisible())) return;
  // A copy: `fn` may change the tree.
  std::vector<Node*> kids = root->DrawOrder();
  // The index carries on into the second loop. This relies on the sort, which puts negative z
  // first: children at -1, 0 and 2 give -1, the root, 0, 2.
  size_t i = 0;
  for (; i < kids.size() && kids[i]->GetLocalZOrder() < 0; ++i)
    VisitInDrawOrder(kids[i], fn, visibleOnly);
  fn(root);
  for (; i < kids.size(); ++i) VisitInDrawOrder(kids[i], fn, visibleOnly);
}

}  // namespace engine
