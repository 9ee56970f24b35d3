/*
 * Turns a call by name into a call of a typed member of the callback table. CallGameFromHost looks
 * the name up on the caller's thread and queues the rest; Deliver later runs on the main loop,
 * converts the first argument to what the entry takes and invokes the member. Because conversion
 * happens that late, a bad argument shows up only in the log, and a true result means queued, not
 * handled.
 */
#include "host/GameCallbacks.h"

#include "engine/Director.h"
#include "engine/Log.h"

namespace host {
namespace {

// What a global takes.
enum class Takes { Text, Int, Nothing };

// Runs the member when the game filled it; answers false when it is empty.
template <typename Fn, typename... A>
bool Run(const Fn& fn, const A&... a) {
  if (!fn) return false;
  fn(a...);
  return true;
}

// One signature serves all entries, so invoke is handed both a text and a number and uses at most
// one of them.
struct Entry {
  const char* name;
  Takes takes;
  bool (*invoke)(const GameCallbacks& cb, const std::string& text, int number);
};

// Find and CallbackNames both read this array, so a member of GameCallbacks can be reached by name
// only once it has an entry here.
const Entry kEntries[] = {
    {"LangBridge_CallBack", Takes::Text,
     [](const GameCallbacks& cb, const std::string& t, int) {
       return Run(cb.LangBridge_CallBack, t);
     }},
    {"showAnmt", Takes::Text,
     [](const GameCallbacks& cb, const std::string& t, int) { return Run(cb.showAnmt, t); }},
    {"ActiveCallBack", Takes::Text,
     [](const GameCallbacks& cb, const std::string& t, int) { return Run(cb.ActiveCallBack, t); }},
    {"GameScene_GetHeroLvl", Takes::Int,
     [](const GameCallbacks& cb, const std::string&, int n) {
       return Run(cb.GameScene_GetHeroLvl, n);
     }},
    {"GameScene_GetEquipLvl", Takes::Int,
     [](const GameCallbacks& cb, const std::string&, int n) {
       return Run(cb.GameScene_GetEquipLvl, n);
     }},
    {"GameScene_GetPassCount", Takes::Nothing,
     [](const GameCallbacks& cb, const std::string&, int) {
       return Run(cb.GameScene_GetPassCount);
     }},
    {"GameScene_GetTotalStar", Takes::Nothing,
     [](const GameCallbacks& cb, const std::string&, int) {
       return Run(cb.GameScene_GetTotalStar);
     }},
    {"GameScene_GetChapterType", Takes::Text,
     [](const GameCallbacks& cb, const std::string& t, int) {
       return Run(cb.GameScene_GetChapterType, t);
     }},
};

// The match is exact and case-sensitive, and the result points into the static array.
const Entry* Find(const std::string& name) {
  for (const Entry& e : kEntries)
    if (name == e.name) return &e;
  return nullptr;
}

void Deliver(const Entry& entry, const std::vector<HostValue>& args) {
  std::string text;
  int number = 0;
  // Only args[0] is read: further arguments are ignored, and an entry that takes nothing ignores
  // them all.
  if (entry.takes != Takes::Nothing) {
    if (args.empty()) {
      engine::Log("host: %s called without its argument; not run", entry.name);
      return;
    }
    if (entry.takes == Takes::Text) {
      auto t = ToText(args[0]);
      if (!t) {
        engine::Log("host: %s wants a text, got %s; not run", entry.name,
                    Describe(args[0]).c_str());
        return;
      }
      text = std::move(*t);
    } else {
      auto n = ToInt(args[0]);
      if (!n) {
        engine::Log("host: %s wants an integer, got %s; not run", entry.name,
                    Describe(args[0]).c_str());
        return;
      }
      number = *n;
    }
  }
  // A copy: the member may replace the table while it runs.
  const GameCallbacks cb = GetCallbacks();
  // False means the member was empty; the handler's own outcome is not reported.
  if (!entry.invoke(cb, text, number))
    engine::Log("host: the game has no handler for %s", entry.name);
}

}  // namespace

GameCallbacks& GetCallbacks() {
  static GameCallbacks table;
  return table;
}

const std::vector<std::string>& CallbackNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const Entry& e : kEntries) out.emplace_back(e.name);
    return out;
  }();
  return names;
}

bool CallGameFromHost(const std::string& name, std::vector<HostValue> args) {
  const Entry* entry = Find(name);
  if (!entry) {
    // The log sink is main-loop only, so the line is written there.
    engine::Director::GetInstance().RunOnMainLoop(
        [name] { engine::Log("host: no game global named \"%s\"", name.c_str()); });
    return false;
  }
  // The entry pointer stays valid until the next frame because kEntries is static; the arguments
  // are moved into the closure so that they live as long as the queued call.
  engine::Director::GetInstance().RunOnMainLoop(
      [entry, args = std::move(args)] { Deliver(*entry, args); });
  return true;
}

}  // namespace host
