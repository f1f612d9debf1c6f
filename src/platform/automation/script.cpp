#include "platform/automation/script.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/automation/ui_driver.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/input/input.h"

namespace engine {

namespace {
UiDriver* gDriver = nullptr;

struct Verb {
  const char* name;
  int minArgs;   // words before the rest of the line
  bool restOfLine;  // the last argument takes the rest of the line
};
const Verb kVerbs[] = {
    {"click", 1, false},       {"type", 1, true},        {"key", 1, false},
    {"axis", 2, false},        {"wait", 1, false},       {"wait-until", 2, false},
    {"expect-text", 1, true},  {"dump-ui", 0, false},    {"screenshot", 1, false},
    {"quit", 0, false},
};

bool ParseNumber(const std::string& s, double& v) {
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return !s.empty() && *end == '\0' && std::isfinite(v);
}
}  // namespace

UiDriver* UiDriver::current() { return gDriver; }
void UiDriver::Set(UiDriver* d) { gDriver = d; }

bool ScriptRunner::parse(const std::string& text, const std::string& label, std::string& error) {
  label_ = label;
  steps_.clear();
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    line = line.substr(start);
    ScriptStep s;
    s.line = n;
    std::istringstream words(line);
    words >> s.verb;
    const Verb* verb = nullptr;
    for (auto& v : kVerbs)
      if (s.verb == v.name) verb = &v;
    if (!verb) {
      error = Format("{0}:{1}: unknown step \"{2}\"", label, n, s.verb);
      return false;
    }
    for (int i = 0; i < verb->minArgs; ++i) {
      std::string w;
      if (!(words >> w)) {
        error = Format("{0}:{1}: {2} needs {3} argument(s)", label, n, s.verb, verb->minArgs + (verb->restOfLine ? 1 : 0));
        return false;
      }
      s.args.push_back(w);
    }
    std::string rest;
    std::getline(words, rest);
    size_t r = rest.find_first_not_of(" \t");
    rest = r == std::string::npos ? "" : rest.substr(r);
    if (verb->restOfLine) {
      if (rest.empty() && s.verb == "type") {
        error = Format("{0}:{1}: type needs PATH and TEXT", label, n);
        return false;
      }
      s.args.push_back(rest);
    } else if (!rest.empty()) {
      error = Format("{0}:{1}: unexpected \"{2}\" after {3}", label, n, rest, s.verb);
      return false;
    }
    double num = 0;
    if (s.verb == "wait" && (!ParseNumber(s.args[0], num) || num < 0)) {
      error = Format("{0}:{1}: wait needs a number of seconds", label, n);
      return false;
    }
    if (s.verb == "axis" && !ParseNumber(s.args[1], num)) {
      error = Format("{0}:{1}: axis needs NAME and a number", label, n);
      return false;
    }
    if (s.verb == "wait-until" && s.args[1] != "active") {
      error = Format("{0}:{1}: wait-until supports \"PATH active\"", label, n);
      return false;
    }
    steps_.push_back(std::move(s));
  }
  next_ = 0;
  return true;
}

bool ScriptRunner::load(const std::string& file, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = "cannot open script " + file;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return parse(ss.str(), file, error);
}

void ScriptRunner::install() {
  Engine::AddHook(HookPoint::EndOfFrame, [this] { tick(); });
}

void ScriptRunner::fail(const ScriptStep& s, const std::string& message) {
  failed_ = true;
  failure_ = Format("{0}:{1}: {2}", label_, s.line, message);
  std::fprintf(stderr, "script failed: %s\n", failure_.c_str());
  next_ = steps_.size();
  waiting_ = false;
  waitFrames_ = 0;
  Engine::Quit(1);
}

void ScriptRunner::tick() {
  if (failed_) return;
  if (!pendingKey_.empty()) {
    // A key is held for exactly one frame.
    Input::SetKey(KeyFromName(pendingKey_), false);
    pendingKey_.clear();
  }
  if (waitFrames_ > 0) {
    if (Time::realtimeSinceStartup + 1e-9 < waitUntil_) return;
    waitFrames_ = 0;
  }
  if (waiting_) {
    const ScriptStep& s = steps_[next_ - 1];
    GameObject* g = FindByPath(s.args[0]);
    if (g && g->activeInHierarchy()) {
      waiting_ = false;
    } else if (Time::realtimeSinceStartup >= waitUntil_) {
      fail(s, Format("wait-until {0} active: timed out after {1} s ({2})", s.args[0], waitUntilTimeout,
                     g ? "the object is inactive" : "no such object"));
      return;
    } else {
      return;
    }
  }
  while (next_ < steps_.size()) {
    const ScriptStep& s = steps_[next_++];
    if (!run(s)) return;
    if (waitFrames_ > 0 || waiting_ || !pendingKey_.empty() || failed_) return;
    // The shot is written when the next frame renders: the steps after it wait
    // for that frame, or a click (or quit) would land in the picture first.
    if (s.verb == "screenshot") return;
  }
}

bool ScriptRunner::run(const ScriptStep& s) {
  auto need = [&](const std::string& path) -> GameObject* {
    GameObject* g = FindByPath(path);
    if (!g) fail(s, Format("{0}: no object at path {1}", s.verb, path));
    return g;
  };
  UiDriver* ui = UiDriver::current();
  if (s.verb == "click" || s.verb == "type" || s.verb == "expect-text" || s.verb == "dump-ui") {
    if (!ui) {
      fail(s, s.verb + ": no UI module is running");
      return false;
    }
  }
  if (s.verb == "click") {
    GameObject* g = need(s.args[0]);
    if (!g) return false;
    if (!g->activeInHierarchy()) {
      fail(s, Format("click {0}: the object is inactive", s.args[0]));
      return false;
    }
    std::string err;
    if (!ui->click(*g, err)) {
      fail(s, Format("click {0}: {1}", s.args[0], err));
      return false;
    }
    waitFrames_ = 1;  // let the click's effects run for a frame
    waitUntil_ = Time::realtimeSinceStartup;
  } else if (s.verb == "type") {
    GameObject* g = need(s.args[0]);
    if (!g) return false;
    std::string err;
    if (!ui->type(*g, s.args[1], err)) {
      fail(s, Format("type {0}: {1}", s.args[0], err));
      return false;
    }
  } else if (s.verb == "key") {
    KeyCode k = KeyFromName(s.args[0]);
    if (k == KeyCode::None) {
      fail(s, "key: unknown key " + s.args[0]);
      return false;
    }
    Input::SetKey(k, true);
    pendingKey_ = s.args[0];
  } else if (s.verb == "axis") {
    Input::SetAxisOverride(s.args[0], std::strtof(s.args[1].c_str(), nullptr));
  } else if (s.verb == "wait") {
    double secs = std::strtod(s.args[0].c_str(), nullptr);
    waitFrames_ = 1;
    waitUntil_ = Time::realtimeSinceStartup + secs;
  } else if (s.verb == "wait-until") {
    waiting_ = true;
    waitUntil_ = Time::realtimeSinceStartup + waitUntilTimeout;
    tick();  // may already hold
    return !failed_;
  } else if (s.verb == "expect-text") {
    GameObject* g = need(s.args[0]);
    if (!g) return false;
    auto t = ui->text(*g);
    if (!t) {
      fail(s, Format("expect-text {0}: the object shows no text", s.args[0]));
      return false;
    }
    if (*t != s.args[1]) {
      fail(s, Format("expect-text {0}: expected \"{1}\", found \"{2}\"", s.args[0], s.args[1], *t));
      return false;
    }
  } else if (s.verb == "dump-ui") {
    std::string d = ui->dump();
    output_ += d;
    std::fputs(d.c_str(), stdout);
    std::fflush(stdout);
  } else if (s.verb == "screenshot") {
    std::string err;
    Backend* b = Engine::backend();
    if (!b || !b->captureScreenshot(s.args[0], err)) {
      fail(s, Format("screenshot {0}: {1}", s.args[0], b ? err : std::string("no backend")));
      return false;
    }
  } else if (s.verb == "quit") {
    next_ = steps_.size();
    Engine::Quit(0);
  }
  return true;
}

}  // namespace engine
