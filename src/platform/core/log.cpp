/*
 * Sends each message to as many as three places in turn: standard error, the open log file and the
 * listeners of the message event. Write is the path to all three, and ErrorOnce joins it after
 * checking its set of keys; the banner from OpenFile goes to the file alone. One mutex guards the
 * file while it is opened, closed or written. Listeners run after that lock is released, so one
 * that logs does not block on it.
 */
#include "platform/core/log.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <unordered_set>

#include "platform/core/log_file.h"

namespace engine {

namespace {
bool gEcho = true;
std::mutex gFileMutex;
LogFile gFile;

// "2026-12-24T20:31:02.123Z": UTC, so lines from a player in any time zone read the same.
std::string UtcStamp() {
  auto now = std::chrono::system_clock::now();
  std::time_t secs = std::chrono::system_clock::to_time_t(now);
  int millis = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm utc{};
  gmtime_r(&secs, &utc);
  char buf[40];
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 print as 2026-12.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
  return buf;
}

void WriteToFile(LogType type, const std::string& message) {
  std::lock_guard lock(gFileMutex);
  // The stamp is taken with the lock held, so threads write their lines in the order they were
  // stamped.
  if (gFile.isOpen()) gFile.writeLine(UtcStamp() + " [" + LogTypeName(type) + "] " + message);
}
std::unordered_set<std::string>& onceKeys() {
  static std::unordered_set<std::string> keys;
  return keys;
}
}  // namespace

const char* LogTypeName(LogType t) {
  switch (t) {
    case LogType::Error: return "Error";
    case LogType::Assert: return "Assert";
    case LogType::Warning: return "Warning";
    case LogType::Log: return "Log";
    case LogType::Exception: return "Exception";
  }
  // Reached only by a value outside the enumerators.
  return "Log";
}

Event<const std::string&, const std::string&, LogType>& Log::messageReceived() {
  static Event<const std::string&, const std::string&, LogType> e;
  return e;
}

bool Log::OpenFile(const std::string& file, const std::string& banner, std::string* error) {
  std::lock_guard lock(gFileMutex);
  if (!gFile.open(file, error)) return false;
  // Written directly, because WriteToFile would lock the mutex already held here.
  gFile.writeLine(UtcStamp() + " [Log] " + banner);
  return true;
}

void Log::CloseFile() {
  std::lock_guard lock(gFileMutex);
  gFile.close();
}

void Log::SetEcho(bool echo) { gEcho = echo; }
bool Log::echo() { return gEcho; }

std::string Log::CaptureStackTrace(int skipFrames) {
  void* frames[32];
  int n = backtrace(frames, 32);
  // The pointer array and its strings are one malloc block, so a single free releases both.
  std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, n), &std::free);
  std::string out;
  if (!symbols) return out;
  // Frame 0 is this function, hence the + 1. Write passes 2, so output starts at frame 3, past
  // Write and its caller.
  for (int i = skipFrames + 1; i < n; ++i) {
    std::string line = symbols.get()[i];
    // "binary(mangled+0x12) [0x...]": demangle the middle part when we can.
    size_t open = line.find('('), plus = line.find('+', open);
    // The last test rejects an empty name, as in "binary(+0x12)".
    if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
      std::string mangled = line.substr(open + 1, plus - open - 1);
      int status = 0;
      std::unique_ptr<char, decltype(&std::free)> dem(
          abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
      if (status == 0 && dem) line = dem.get();
    }
    out += line;
    out += '\n';
  }
  return out;
}

void Log::Write(LogType type, const std::string& message) {
  if (gEcho) {
    if (type == LogType::Log)
      std::fprintf(stderr, "%s\n", message.c_str());
    else
      std::fprintf(stderr, "[%s] %s\n", LogTypeName(type), message.c_str());
  }
  WriteToFile(type, message);
  auto& ev = messageReceived();
  // Walking and demangling the stack is slow, so it is done only when someone listens.
  if (!ev.empty()) {
    std::string trace = CaptureStackTrace(2);
    ev.Invoke(message, trace, type);
  }
}

void Log::ErrorOnce(const std::string& key, const std::string& message) {
  // A repeated key drops the message even if its text differs, until ResetOnce.
  if (onceKeys().insert(key).second) Write(LogType::Error, message);
}

void Log::ResetOnce() { onceKeys().clear(); }

}  // namespace engine
