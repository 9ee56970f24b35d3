#include "engine/Log.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace engine {
namespace {
// Lines for stderr wait here when stderr is no terminal, so that a busy run does not make one
// write per line; the tee's own buffer (the log file) is flushed on the same occasions. They go
// out when kHeld bytes are waiting, when the oldest has waited kHeldFor (checked with every line
// and every frame), at FlushLog, at exit and when the program dies of a fatal signal.
constexpr size_t kHeld = 16 * 1024;
constexpr auto kHeldFor = std::chrono::milliseconds(250);

struct LogState {
  bool capture = false;
  bool echo = false;
  std::vector<std::string> lines;
  LogTee tee;
  std::function<void()> teeFlush;
  bool hold = !::isatty(STDERR_FILENO);
  std::string held;
  // Since when lines (for stderr or the tee) wait to be written; unset when none waits.
  bool waiting = false;
  std::chrono::steady_clock::time_point waitingSince;
  void WriteHeld() {
    if (!held.empty()) {
      std::fwrite(held.data(), 1, held.size(), stderr);
      held.clear();
    }
    if (waiting && teeFlush) teeFlush();
    waiting = false;
  }
  void Wait(std::chrono::steady_clock::time_point now) {
    if (!waiting) {
      waiting = true;
      waitingSince = now;
    }
  }
  void FlushIfDue(std::chrono::steady_clock::time_point now) {
    if (held.size() >= kHeld || (waiting && now - waitingSince >= kHeldFor)) WriteHeld();
  }
  void ToStderr(const std::string& text) {
    if (!hold) {
      std::fprintf(stderr, "%s\n", text.c_str());
      return;
    }
    held.append(text).push_back('\n');
  }
};

LogState*& StatePtr() {
  static LogState* state = nullptr;
  return state;
}

// On a fatal signal the lines still held are written (best effort: the program is dying anyway),
// then the signal goes on to whoever handled it before (the default, or a sanitizer's report).
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
struct sigaction previousActions[std::size(kFatalSignals)];

void OnFatalSignal(int sig) {
  if (LogState* s = StatePtr()) {
    if (!s->held.empty()) {
      const char* p = s->held.data();
      size_t left = s->held.size();
      while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, p, left);
        if (n <= 0) break;
        p += n;
        left -= static_cast<size_t>(n);
      }
      s->held.clear();
    }
    if (s->teeFlush) s->teeFlush();
  }
  for (size_t i = 0; i < std::size(kFatalSignals); ++i)
    if (kFatalSignals[i] == sig) ::sigaction(sig, &previousActions[i], nullptr);
  // A fault repeats when the handler returns; an abort must be raised again.
  if (sig == SIGABRT) ::raise(sig);
}

void CatchFatalSignals() {
  for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(kFatalSignals[i], &action, &previousActions[i]);
  }
}

// Never destroyed, so that lines logged while the program ends still have somewhere to go; from
// the exit on, stderr lines are written as they come.
LogState& State() {
  static LogState* s = [] {
    auto* state = new LogState;
    StatePtr() = state;
    if (state->hold) CatchFatalSignals();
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
void FlushLogIfDue() {
  LogState& s = State();
  if (s.waiting) s.FlushIfDue(std::chrono::steady_clock::now());
}

void LogLine(const std::string& line) {
  LogState& s = State();
  std::string text = line;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  const auto now = std::chrono::steady_clock::now();
  if (s.tee) {
    s.tee(text);
    if (s.teeFlush) s.Wait(now);
  }
  if (s.capture) s.lines.push_back(text);
  if (!s.capture || s.echo) {
    s.ToStderr(text);
    if (s.hold) s.Wait(now);
  }
  s.FlushIfDue(now);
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
void SetLogTee(LogTee tee, std::function<void()> flush) {
  LogState& s = State();
  s.WriteHeld();
  s.tee = std::move(tee);
  s.teeFlush = std::move(flush);
}
const std::vector<std::string>& CapturedLog() { return State().lines; }
void ClearCapturedLog() { State().lines.clear(); }
bool LogContains(const std::string& needle) {
  for (const auto& l : State().lines)
    if (l.find(needle) != std::string::npos) return true;
  return false;
}

}  // namespace engine
