// Callback ids: the game hands a function to GetScriptFuncId and passes the id to the battle layer
// (an effect's end callback, for instance). The layer runs the function once through
// CallScriptFunc and forgets it; a holder that dies before calling drops it with
// ReleaseScriptFunc. Ids start at 1 and are never reused; 0 means "no callback".
#pragma once

#include <functional>

namespace native {

// 0 for an empty function.
int GetScriptFuncId(std::function<void()> fn);
// Runs the function of `id` once and forgets it; false when there is none (0, unknown, already
// run or released).
bool CallScriptFunc(int id);
void ReleaseScriptFunc(int id);
bool HasScriptFunc(int id);
// Forgets every registered function.
void ClearScriptFuncs();

}  // namespace native
