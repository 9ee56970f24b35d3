#include "native/Callbacks.h"

#include <algorithm>

#include "native/GameObject.h"
#include "native/Tower.h"

namespace native {

namespace {

struct State {
  Callbacks table;
  bool tracing = false;
  std::vector<TraceEntry> trace;
};

State& Get() {
  static State* state = new State();
  return *state;
}

}  // namespace

Callbacks& GetCallbacks() { return Get().table; }
void SetCallbacks(Callbacks callbacks) { Get().table = std::move(callbacks); }

std::string TraceEntry::ToString() const {
  std::string s = name + "(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) s += ", ";
    s += args[i];
  }
  return s + ")";
}

void SetCallTrace(bool on) { Get().tracing = on; }
bool IsCallTraceOn() { return Get().tracing; }
const std::vector<TraceEntry>& GetCallTrace() { return Get().trace; }
void ClearCallTrace() { Get().trace.clear(); }

std::vector<std::string> GetCallTraceLines(const std::vector<std::string>& only) {
  std::vector<std::string> lines;
  for (const TraceEntry& e : Get().trace)
    if (only.empty() || std::find(only.begin(), only.end(), e.name) != only.end())
      lines.push_back(e.ToString());
  return lines;
}

namespace detail {

std::string TraceArg(const GameScene&) { return "scene"; }
std::string TraceArg(const Tower& t) {
  std::string s = "tower#";
  s += std::to_string(t.GetObjectId());
  return s;
}
std::string TraceArg(const GameObject* o) {
  if (!o) return "null";
  std::string s = "#";
  s += std::to_string(o->GetObjectId());
  return s;
}
std::string TraceArg(const engine::Node&) { return "node"; }
std::string TraceArg(const engine::Node* n) { return n ? "node" : "null"; }
std::string TraceArg(const std::string& s) { return s; }
std::string TraceArg(const char* s) { return s ? s : ""; }
std::string TraceArg(bool b) { return b ? "true" : "false"; }
std::string TraceArg(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

void Record(const char* name, std::vector<std::string> args) {
  Get().trace.push_back({name, std::move(args)});
}

}  // namespace detail

}  // namespace native
