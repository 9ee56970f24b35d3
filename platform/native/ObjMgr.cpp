#include "native/ObjMgr.h"

#include "engine/Log.h"
#include "native/Model.h"

namespace native {

ObjMgr& ObjMgr::GetInstance() {
  // Never destroyed: objects freed during static destruction may still unregister.
  static ObjMgr* instance = new ObjMgr();
  return *instance;
}

GameObjectPtr ObjMgr::GetObject(int id) const {
  if (id <= 0) return nullptr;  // ids start at 1: 0 is "none"
  auto it = objects_.find(id);
  return it == objects_.end() ? nullptr : it->second;
}

int ObjMgr::GetNextObjectId() {
  if (nextId_ == 0x7fffffff) {
    engine::Log("ObjMgr: object ids ran out; starting again at 1");
    nextId_ = 1;
  }
  return nextId_++;
}

void ObjMgr::Register(const GameObjectPtr& obj) {
  if (!obj) return;
  objects_[obj->GetObjectId()] = obj;
  if (ModelPtr m = obj->GetModel()) {
    if (paused_) m->SetHeld(true);
    if (speedUp_) m->SetAnimSpeed(2);
  }
}

void ObjMgr::Unregister(int id) { objects_.erase(id); }

void ObjMgr::KeepUntilStepEnd(GameObjectPtr obj) {
  if (obj) removed_.push_back(std::move(obj));
}

void ObjMgr::FreeRemoved() {
  // Freeing may remove further objects (their destructors give models back); loop until quiet.
  while (!removed_.empty()) {
    std::vector<GameObjectPtr> dead;
    dead.swap(removed_);
    dead.clear();
  }
}

void ObjMgr::OnPause(bool pause) {
  paused_ = pause;
  for (const auto& [id, obj] : objects_) {
    if (ModelPtr m = obj->GetModel()) m->SetHeld(pause);
  }
}

void ObjMgr::OnSpeedUp(bool on) {
  speedUp_ = on;
  for (const auto& [id, obj] : objects_)
    if (ModelPtr m = obj->GetModel()) m->SetAnimSpeed(on ? 2.0f : 1.0f);
}

void ObjMgr::Clear() {
  auto objects = std::move(objects_);
  objects_.clear();
  objects.clear();
  FreeRemoved();
  nextId_ = 1;
  paused_ = false;
  speedUp_ = false;
}

}  // namespace native
