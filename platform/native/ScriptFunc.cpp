/*
 * Maps callback ids to functions and takes a function out of the map before running it.
 */
#include "native/ScriptFunc.h"

#include <unordered_map>

namespace native {

namespace {

struct Registry {
  std::unordered_map<int, std::function<void()>> funcs;
  int next = 1;
};

Registry& Get() {
  static Registry* registry = new Registry();
  return *registry;
}

}  // namespace

int GetScriptFuncId(std::function<void()> fn) {
  if (!fn) return 0;
  Registry& r = Get();
  if (r.next == 0x7fffffff) r.next = 1;
  const int id = r.next++;
  r.funcs[id] = std::move(fn);
  return id;
}

bool CallScriptFunc(int id) {
  Registry& r = Get();
  auto it = r.funcs.find(id);
  if (it == r.funcs.end()) return false;
  // Moved out and erased before the call, so `fn` may itself register, release or clear callbacks;
  // calling its own id again returns false.
  std::function<void()> fn = std::move(it->second);
  r.funcs.erase(it);
  fn();
  return true;
}

void ReleaseScriptFunc(int id) { Get().funcs.erase(id); }

bool HasScriptFunc(int id) { return Get().funcs.count(id) != 0; }

void ClearScriptFuncs() { Get().funcs.clear(); }

}  // namespace native
