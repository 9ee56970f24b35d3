// Log lines of the whole program: printf-style text without levels, written to one sink.
// In play the sink is stderr (lines are held back a moment when stderr is no terminal; FlushLog
// writes them at once); tests switch to a capture buffer and read the lines back. A tee
// (the game's log file) also gets every line, from the platform's layers and the game alike.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// Writes one log line (a trailing newline is added when missing).
void Log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void LogLine(const std::string& line);
// Writes the lines held back for stderr now, and flushes the tee.
void FlushLog();
// The same, when the oldest held line has waited its while (the director asks every frame).
void FlushLogIfDue();

// Capture mode: lines go to an in-memory buffer instead of stderr (echo keeps stderr too).
void SetLogCapture(bool capture, bool echo = false);
const std::vector<std::string>& CapturedLog();
void ClearCapturedLog();
// True when some captured line contains `needle`.
bool LogContains(const std::string& needle);

// Every line (without its newline) also goes to `tee`, whatever the sink; nothing stops that.
// `flush`, when given, writes out what the tee buffers; it runs when held stderr lines do.
using LogTee = std::function<void(const std::string& line)>;
void SetLogTee(LogTee tee, std::function<void()> flush = {});

}  // namespace engine
