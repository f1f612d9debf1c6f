// The platform log: plain lines with a severity, "{0}"-style format strings,
// and a process-wide message event (text, stack-trace text, severity) that
// in-game consoles and tests listen to.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/event.h"
#include "platform/core/format.h"

namespace engine {

enum class LogType { Error, Assert, Warning, Log, Exception };

const char* LogTypeName(LogType t);

class Log {
 public:
  template <class... A>
  static void Info(std::string_view fmt, const A&... a) { Write(LogType::Log, Format(fmt, a...)); }
  template <class... A>
  static void Warning(std::string_view fmt, const A&... a) { Write(LogType::Warning, Format(fmt, a...)); }
  template <class... A>
  static void Error(std::string_view fmt, const A&... a) { Write(LogType::Error, Format(fmt, a...)); }
  template <class... A>
  static void Exception(std::string_view fmt, const A&... a) { Write(LogType::Exception, Format(fmt, a...)); }

  static void Write(LogType type, const std::string& message);

  // Logs `message` only the first time `key` is seen in this process, so bad
  // data met every frame is reported once.
  static void ErrorOnce(const std::string& key, const std::string& message);
  static void ResetOnce();

  // message, stack trace, severity
  static Event<const std::string&, const std::string&, LogType>& messageReceived();

  // Also writes every line, with its UTC time and severity, to `file` (rotated at 1 MiB, three
  // old files kept; see log_file.h), starting with `banner`. False with the reason in `error`;
  // standard error is unaffected either way.
  static bool OpenFile(const std::string& file, const std::string& banner, std::string* error);
  static void CloseFile();

  // Whether lines are echoed to standard error (on by default).
  static void SetEcho(bool echo);
  static bool echo();

  static std::string CaptureStackTrace(int skipFrames = 1);
};

}  // namespace engine
