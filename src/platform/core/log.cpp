#include "platform/core/log.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_set>

namespace engine {

namespace {
bool gEcho = true;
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
  return "Log";
}

Event<const std::string&, const std::string&, LogType>& Log::messageReceived() {
  static Event<const std::string&, const std::string&, LogType> e;
  return e;
}

void Log::SetEcho(bool echo) { gEcho = echo; }
bool Log::echo() { return gEcho; }

std::string Log::CaptureStackTrace(int skipFrames) {
  void* frames[32];
  int n = backtrace(frames, 32);
  std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, n), &std::free);
  std::string out;
  if (!symbols) return out;
  for (int i = skipFrames + 1; i < n; ++i) {
    std::string line = symbols.get()[i];
    // "binary(mangled+0x12) [0x...]": demangle the middle part when we can.
    size_t open = line.find('('), plus = line.find('+', open);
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
  auto& ev = messageReceived();
  if (!ev.empty()) {
    std::string trace = CaptureStackTrace(2);
    ev.Invoke(message, trace, type);
  }
}

void Log::ErrorOnce(const std::string& key, const std::string& message) {
  if (onceKeys().insert(key).second) Write(LogType::Error, message);
}

void Log::ResetOnce() { onceKeys().clear(); }

}  // namespace engine
