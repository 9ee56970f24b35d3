#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>

namespace engine {
namespace {
struct LogState {
  bool capture = false;
  bool echo = false;
  std::vector<std::string> lines;
  LogTee tee;
};
LogState& State() {
  static LogState s;
  return s;
}
}  // namespace

void LogLine(const std::string& line) {
  LogState& s = State();
  std::string text = line;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (s.tee) s.tee(text);
  if (s.capture) {
    s.lines.push_back(text);
    if (!s.echo) return;
  }
  std::fprintf(stderr, "%s\n", text.c_str());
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
