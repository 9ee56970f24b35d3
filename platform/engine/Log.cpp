#include "engine/Log.h"

#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {
// Lines for stderr wait here when stderr is no terminal, so that a busy run does not make one
// write per line. They go out when kHeld bytes are waiting, when the oldest has waited kHeldFor,
// at FlushLog and at exit.
constexpr size_t kHeld = 16 * 1024;
constexpr auto kHeldFor = std::chrono::milliseconds(250);

struct LogState {
  bool capture = false;
  bool echo = false;
  std::vector<std::string> lines;
  LogTee tee;
  bool hold = !::isatty(STDERR_FILENO);
  std::string held;
  std::chrono::steady_clock::time_point heldSince;
  void WriteHeld() {
    if (held.empty()) return;
    std::fwrite(held.data(), 1, held.size(), stderr);
    held.clear();
  }
  void ToStderr(const std::string& text) {
    if (!hold) {
      std::fprintf(stderr, "%s\n", text.c_str());
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (held.empty()) heldSince = now;
    held.append(text).push_back('\n');
    if (held.size() >= kHeld || now - heldSince >= kHeldFor) WriteHeld();
  }
};
// Never destroyed, so that lines logged while the program ends still have somewhere to go; from
// the exit on, stderr lines are written as they come.
LogState& State() {
  static LogState* s = [] {
    auto* state = new LogState;
    std::atexit([] {
      State().WriteHeld();
      State().hold = false;
    });
    return state;
  }();
  return *s;
}
}  // namespace

void FlushLog() { State().WriteHeld(); }

void LogLine(const std::string& line) {
  LogState& s = State();
  std::string text = line;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (s.tee) s.tee(text);
  if (s.capture) {
    s.lines.push_back(text);
    if (!s.echo) return;
  }
  s.ToStderr(text);
}

void Log(const char* fmt, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof buf) {
    LogLine(std::string(buf, static_cast<size_t>(n)));
    return;
  }
  std::string big(static_cast<size_t>(n) + 1, '\0');
  va_start(ap, fmt);
  std::vsnprintf(big.data(), big.size(), fmt, ap);
  va_end(ap);
  big.resize(static_cast<size_t>(n));
  LogLine(big);
}

void SetLogCapture(bool capture, bool echo) {
  State().capture = capture;
  State().echo = echo;
}
void SetLogTee(LogTee tee) { State().tee = std::move(tee); }
const std::vector<std::string>& CapturedLog() { return State().lines; }
void ClearCapturedLog() { State().lines.clear(); }
bool LogContains(const std::string& needle) {
  for (const auto& l : State().lines)
    if (l.find(needle) != std::string::npos) return true;
  return false;
}

}  // namespace engine
