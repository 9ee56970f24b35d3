/*
 * Keeps the game objects by id and passes pause and double speed on to their models. Low ids index
 * a flat vector and the rest go to a map, so lookups try the vector first. Removed objects can be
 * parked with KeepUntilStepEnd, which holds them alive until FreeRemoved.
 */
#include "native/ObjMgr.h"

#include <algorithm>

#include "engine/Log.h"
#include "native/Model.h"

namespace native {

GameObjectPtr ObjMgr::GetObject(int id) const {
  if (id <= 0) return nullptr;  // ids start at 1: 0 is "none"
  if (static_cast<size_t>(id) < byId_.size()) return byId_[static_cast<size_t>(id)];
  if (high_.empty()) return nullptr;
  auto it = high_.find(id);
  return it == high_.end() ? nullptr : it->second;
}

GameObject* ObjMgr::FindHigh(int id) const {
  if (high_.empty()) return nullptr;
  auto it = high_.find(id);
  return it == high_.end() ? nullptr : it->second.get();
}

// fn must not register or unregister objects, since that can invalidate the iteration.
template <typename Fn>
void ObjMgr::ForEachObject(Fn&& fn) const {
  for (const GameObjectPtr& obj : byId_)
    if (obj) fn(*obj);
  for (const auto& [id, obj] : high_) fn(*obj);
}

int ObjMgr::GetNextObjectId() {
  // Stops before the largest int, so the increment cannot overflow.
  if (nextId_ == 0x7fffffff) {
    engine::Log("ObjMgr: object ids ran out; starting again at 1");
    nextId_ = 1;
  }
  return nextId_++;
}

void ObjMgr::Register(const GameObjectPtr& obj) {
  if (!obj) return;
  const int id = obj->GetObjectId();
  if (id <= 0) {
    engine::Log("ObjMgr: object id %d cannot be registered", id);
    return;
  }
  GameObjectPtr* slot = nullptr;
  if (id < kFlatIds) {
    // Grows at least twofold up to kFlatIds: size 100 and id 150 give 200 slots.
    if (static_cast<size_t>(id) >= byId_.size())
      byId_.resize(std::min(static_cast<size_t>(kFlatIds),
                            std::max(static_cast<size_t>(id) + 1, byId_.size() * 2)));
    slot = &byId_[static_cast<size_t>(id)];
  } else {
    slot = &high_[id];
  }
  // Registering an id again replaces the object without counting it twice.
  if (!*slot) ++count_;
  *slot = obj;
  if (ModelPtr m = obj->GetModel()) {
    // A newcomer takes on the pause and speed already in force.
    if (paused_) m->SetHeld(true);
    if (speedUp_) m->SetAnimSpeed(2);
  }
}

void ObjMgr::Unregister(int id) {
  if (id <= 0) return;
  if (static_cast<size_t>(id) < byId_.size()) {
    GameObjectPtr& slot = byId_[static_cast<size_t>(id)];
    if (slot) --count_;
    slot.reset();
  } else if (high_.erase(id) > 0) {
    --count_;
  }
}

void ObjMgr::KeepUntilStepEnd(GameObjectPtr obj) {
  if (obj) removed_.push_back(std::move(obj));
}

void ObjMgr::FreeRemoved() {
  // Freeing may remove further objects (their destructors give models back); loop until quiet.
  while (!removed_.empty()) {
    std::vector<GameObjectPtr> dead;
    // Destructors then add to an empty list, not to the one being cleared.
    dead.swap(removed_);
    dead.clear();
  }
}

void ObjMgr::OnPause(bool pause) {
  paused_ = pause;
  ForEachObject([pause](GameObject& obj) {
    if (ModelPtr m = obj.GetModel()) m->SetHeld(pause);
  });
}

void ObjMgr::OnSpeedUp(bool on) {
  speedUp_ = on;
  ForEachObject([on](GameObject& obj) {
    if (ModelPtr m = obj.GetModel()) m->SetAnimSpeed(on ? 2.0f : 1.0f);
  });
}

void ObjMgr::Clear() {
  // Freeing may unregister further objects: the lists are emptied first.
  auto objects = std::move(byId_);
  auto high = std::move(high_);
  byId_.clear();
  high_.clear();
  // An Unregister call during the freeing below finds nothing, so the count stays 0.
  count_ = 0;
  objects.clear();
  high.clear();
  FreeRemoved();
  nextId_ = 1;
  paused_ = false;
  speedUp_ = false;
}

}  // namespace native
