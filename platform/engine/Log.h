// Log lines of the whole program: printf-style text without levels, written to one sink.
// In play the sink is stderr; tests switch to a capture buffer and read the lines back.
#pragma once

#include <string>
#include <vector>

namespace engine {

// Writes one log line (a trailing newline is added when missing).
void Log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void LogLine(const std::string& line);

// Capture mode: lines go to an in-memory buffer instead of stderr (echo keeps stderr too).
void SetLogCapture(bool capture, bool echo = false);
const std::vector<std::string>& CapturedLog();
void ClearCapturedLog();
// True when some captured line contains `needle`.
bool LogContains(const std::string& needle);

}  // namespace engine
