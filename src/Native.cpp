#include "Native.h"

#include "Main.h"
#include "engine/Director.h"
#include "engine/Sprite.h"

GameScene* GsMgr::GetGameScene() { return nullptr; }

bool GsMgr::CreateLevel(int chapterId, int levelId, int goal) {
  gamelog("GsMgr::CreateLevel(%d, %d, %d): no battle layer is linked", chapterId, levelId, goal);
  return false;
}

ObjMgr& ObjMgr::GetInstance() {
  static ObjMgr m;
  return m;
}

GameObject* ObjMgr::GetObject(int id) const {
  (void)id;
  return nullptr;
}

void ObjMgr::Reset() { *this = ObjMgr(); }

ResPool& ResPool::GetInstance() {
  static ResPool p;
  return p;
}

void ResPool::ClearAll() { ++clears_; }

namespace Util {
void SetSpriteGray(engine::Node* node, bool gray) {
  if (!node) return;
  if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) sprite->SetGray(gray);
  for (const auto& c : node->GetChildren()) SetSpriteGray(c.get(), gray);
}
}  // namespace Util

bool IsDebug() {
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

void SchedulerSetPause(bool pause) {
  engine::Director::GetInstance().GetScheduler().SetBattlePause(pause);
}

namespace {
struct ScriptFuncs {
  std::unordered_map<int, std::function<void()>> fns;
  int next = 1;
};
ScriptFuncs& Funcs() {
  static ScriptFuncs f;
  return f;
}
}  // namespace

int GetScriptFuncId(std::function<void()> fn) {
  if (!fn) return 0;
  ScriptFuncs& f = Funcs();
  int id = f.next++;
  if (f.next <= 0) f.next = 1;  // wrapped around: ids stay above 0
  f.fns[id] = std::move(fn);
  return id;
}

bool CallScriptFunc(int id) {
  auto it = Funcs().fns.find(id);
  if (it == Funcs().fns.end()) return false;
  std::function<void()> fn = it->second;  // the callback may release itself
  fn();
  return true;
}

void ReleaseScriptFunc(int id) { Funcs().fns.erase(id); }

void ClearScriptFuncs() {
  Funcs().fns.clear();
  Funcs().next = 1;
}
