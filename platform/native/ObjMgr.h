// The object manager: the registry of the game objects on the map by id, the source of fresh
// ids, and the graveyard of removed objects.
//
// Ids are above 0 and never reused within a battle (the counter starts again with each battle).
// An object is registered while it is on the map (GameScene::AddObject to RemoveObject). A
// removed object is unregistered at once, so GetObject gives nothing, but it stays alive in the
// graveyard until the end of the current battle step, so a caller still reads it in that step.
#pragma once

#include <unordered_map>
#include <vector>

#include "native/GameObject.h"

namespace native {

class ObjMgr {
 public:
  static ObjMgr& GetInstance() {
    // Never destroyed: objects freed during static destruction may still unregister.
    static ObjMgr* instance = new ObjMgr();
    return *instance;
  }

  // The object on the map with that id, or nothing.
  GameObjectPtr GetObject(int id) const;
  // The same without taking a reference, for reads within the call.
  GameObject* FindObject(int id) const {
    if (id <= 0) return nullptr;  // ids start at 1: 0 is "none"
    if (static_cast<size_t>(id) < byId_.size()) return byId_[static_cast<size_t>(id)].get();
    return FindHigh(id);
  }
  // A number no object uses yet; also serves as a unique node tag.
  int GetNextObjectId();

  void Register(const GameObjectPtr& obj);
  void Unregister(int id);
  // Keeps the object alive until FreeRemoved.
  void KeepUntilStepEnd(GameObjectPtr obj);
  // Frees the removed objects (the end of a battle step).
  void FreeRemoved();
  size_t GetRemovedCount() const { return removed_.size(); }
  size_t GetObjectCount() const { return count_; }

  // Holds (true) or releases (false) every object: their models' actions, scheduled functions
  // and movements stop, and the simulation leaves them alone.
  void OnPause(bool pause);
  bool IsPaused() const { return paused_; }
  // Double speed for the objects: their models' movements play twice as fast.
  void OnSpeedUp(bool on);
  bool IsSpeedUp() const { return speedUp_; }

  // Forgets every object and starts the ids again at 1 (a new battle).
  void Clear();

 private:
  ObjMgr() = default;
  GameObject* FindHigh(int id) const;
  template <typename Fn>
  void ForEachObject(Fn&& fn) const;

  // Ids below kFlatIds are looked up by index (a battle's ids count up from 1); the rare ids
  // above, after very long battles, in a map.
  static constexpr int kFlatIds = 1 << 20;
  std::vector<GameObjectPtr> byId_;
  std::unordered_map<int, GameObjectPtr> high_;
  size_t count_ = 0;
  std::vector<GameObjectPtr> removed_;
  int nextId_ = 1;
  bool paused_ = false;
  bool speedUp_ = false;
};

}  // namespace native
