// Captures log lines while alive so tests can check them and keep expected
// error lines out of the output.
#pragma once

#include <string>
#include <vector>

#include "platform/core/log.h"

namespace cstest {
using namespace engine;

class LogCapture {
 public:
  struct Line {
    LogType type;
    std::string text;
  };
  LogCapture() {
    sub_ = Log::messageReceived().Add([this](const std::string& m, const std::string&, LogType t) {
      lines.push_back({t, m});
    });
  }
  ~LogCapture() { Log::messageReceived().Remove(sub_); }
  bool contains(const std::string& part) const {
    for (auto& l : lines)
      if (l.text.find(part) != std::string::npos) return true;
    return false;
  }
  int errors() const {
    int n = 0;
    for (auto& l : lines) n += l.type == LogType::Error || l.type == LogType::Exception || l.type == LogType::Assert;
    return n;
  }
  std::string joined() const {
    std::string s;
    for (auto& l : lines) s += l.text + "\n";
    return s;
  }
  std::vector<Line> lines;

 private:
  Subscription sub_;
};

}  // namespace cstest
