/*
 * Turns a plain-text script into checked steps, then plays them against the running game from an
 * end-of-frame hook. Parsing rejects malformed lines up front, so the running code converts
 * numbers and pad names without checking them again; object paths and the names in key steps are
 * looked up only when their step runs. Each tick first settles what an earlier step left in
 * progress (a key, a hold, a drag, a wait), then runs steps until one needs a later frame. A
 * failing step goes through fail, which drops the rest and quits with code 1. Widget steps need a
 * driver registered through UiDriver::Set beforehand.
 */
#include "platform/automation/script.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/automation/ui_driver.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/input/gamepads.h"
#include "platform/input/input.h"

namespace engine {

namespace {
// Not owned. It stays null until Set is called, and run fails the widget steps while it is.
UiDriver* gDriver = nullptr;

// How a line splits into arguments: "type A/B hello there" has one leading word and a rest, giving
// {"A/B", "hello there"}.
struct Verb {
  const char* name;
  int minArgs;   // words before the rest of the line
  bool restOfLine;  // the last argument takes the rest of the line
};
const Verb kVerbs[] = {
    {"click", 1, false},       {"type", 1, true},        {"key", 1, false},
    {"axis", 2, false},        {"wait", 1, false},       {"wait-until", 2, false},
    {"expect-text", 1, true},  {"dump-ui", 0, false},    {"screenshot", 1, false},
    {"quit", 0, false},        {"press", 1, true},       {"hold", 2, false},
    {"pad", 1, true},          {"drag", 3, false},
};

// strtod stops at the first character it can't use, so the end pointer must have reached the
// terminator: "1.5" passes and "1.5x" does not. The empty string needs its own test because it
// also ends at the terminator, and "inf" and "nan" parse but are refused as not finite. v is
// written even when the result is false.
bool ParseNumber(const std::string& s, double& v) {
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return !s.empty() && *end == '\0' && std::isfinite(v);
}

// Frames a drag spends moving, after the frame the pointer arrives and the frame it presses.
constexpr int kDragMoveFrames = 6;

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Splits KEY+KEY at each plus sign. One unknown name voids the whole list, so an empty result
// means a bad spec, which is how parse tests it.
std::vector<KeyCode> HoldKeys(const std::string& spec) {
  std::vector<KeyCode> keys;
  size_t start = 0;
  while (true) {
    size_t plus = spec.find('+', start);
    KeyCode k = KeyFromName(spec.substr(start, plus == std::string::npos ? std::string::npos : plus - start));
    if (k == KeyCode::None) return {};
    keys.push_back(k);
    if (plus == std::string::npos) return keys;
    start = plus + 1;
  }
}

// Checks a pad step and leaves its words in args: {sub-step, name or part, value}.
bool ParsePad(ScriptStep& s, std::string& why) {
  // A copy, not a reference: s.args is replaced below while sub is still in use.
  const std::string sub = s.args[0];
  std::string rest = s.args[1];
  std::vector<std::string> w = Words(rest);
  double v = 0;
  if (sub == "connect") {
    if (rest.empty()) why = "pad connect needs a NAME";
    s.args = {sub, rest};
  } else if (sub == "disconnect") {
    if (!rest.empty()) why = "pad disconnect takes nothing after it";
    s.args = {sub};
  } else if (sub == "button") {
    if (w.size() != 2 || (w[1] != "down" && w[1] != "up"))
      why = "pad button needs NAME down|up";
    else if (!PadButtonFromName(w[0]))
      why = "pad button: unknown button \"" + w[0] +
            "\" (a, b, x, y, back, start, guide, leftstick, rightstick, leftshoulder, rightshoulder, dpup, "
            "dpdown, dpleft, dpright)";
    // Missing words become empty strings, so the step has three entries even when why is already
    // set.
    s.args = {sub, w.empty() ? "" : w[0], w.size() > 1 ? w[1] : ""};
  } else if (sub == "axis") {
    std::optional<PadAxis> a = w.empty() ? std::nullopt : PadAxisFromName(w[0]);
    // The order of these tests matters: the word count comes first because the messages use w[0]
    // and w[1], and the unknown-name test comes before the range test, which dereferences a.
    // Triggers run 0..1 and the other axes -1..1, so -0.5 passes for leftx but not for
    // lefttrigger.
    if (w.size() != 2 || !ParseNumber(w[1], v))
      why = "pad axis needs NAME and a number";
    else if (!a)
      why = "pad axis: unknown axis \"" + w[0] + "\" (leftx, lefty, rightx, righty, lefttrigger, righttrigger)";
    else if (v > 1 || v < (IsTrigger(*a) ? 0 : -1))
      why = Format("pad axis {0}: {1} is out of range ({2}..1)", w[0], w[1], IsTrigger(*a) ? 0 : -1);
    s.args = {sub, w.empty() ? "" : w[0], w.size() > 1 ? w[1] : ""};
  } else {
    why = "pad needs connect NAME, disconnect, button NAME down|up or axis NAME VALUE";
  }
  return why.empty();
}

}  // namespace

UiDriver* UiDriver::current() { return gDriver; }
void UiDriver::Set(UiDriver* d) { gDriver = d; }

// Stops at the first bad line and reports it as label:line. It must not be called while a script
// is running, because a drag keeps a pointer into steps_ and tick holds references to its
// elements.
bool ScriptRunner::parse(const std::string& text, const std::string& label, std::string& error) {
  label_ = label;
  steps_.clear();
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so reported numbers match the script as an editor shows
    // it.
    ++n;
    // getline leaves the carriage return of a CRLF file, which would otherwise end up in the last
    // argument.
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
    // The rest still starts with the blank after the last word, so leading blanks are cut.
    // Trailing ones stay, and expect-text compares them.
    std::string rest;
    std::getline(words, rest);
    size_t r = rest.find_first_not_of(" \t");
    rest = r == std::string::npos ? "" : rest.substr(r);
    if (verb->restOfLine) {
      // Only type refuses an empty rest here. For press the argument is optional, for expect-text
      // it means the text must be empty, and ParsePad judges pad for itself.
      if (rest.empty() && s.verb == "type") {
        error = Format("{0}:{1}: type needs PATH and TEXT", label, n);
        return false;
      }
      // Pushed even when empty, so press, pad and expect-text can read args[1] unconditionally.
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
    std::string why;
    if (s.verb == "hold" && (HoldKeys(s.args[0]).empty() || !ParseNumber(s.args[1], num) || num <= 0))
      why = "hold needs KEY (or KEY+KEY) and a positive number of seconds";
    if (s.verb == "drag" && (!ParseNumber(s.args[1], num) || !ParseNumber(s.args[2], num)))
      why = "drag needs PATH DX DY (screen pixels)";
    if (s.verb == "pad") ParsePad(s, why);
    if (!why.empty()) {
      error = Format("{0}:{1}: {2}", label, n, why);
      return false;
    }
    if (s.verb == "press") {
      // The first dot needs text on both sides: "Shop.Buy" passes, ".Buy" and "Shop." do not.
      size_t dot = s.args[0].find('.');
      if (dot == std::string::npos || dot == 0 || dot + 1 == s.args[0].size()) {
        error = Format("{0}:{1}: press needs COMPONENT.OPERATION, got \"{2}\"", label, n, s.args[0]);
        return false;
      }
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

// The hook captures this, so the runner must stay alive and at the same address for as long as
// frames run.
void ScriptRunner::install() {
  Engine::AddHook(HookPoint::EndOfFrame, [this] { tick(); });
}

// Leaves nothing in progress: the step index jumps to the end, waits and drags are dropped and
// held keys are released. After this tick returns at once.
void ScriptRunner::fail(const ScriptStep& s, const std::string& message) {
  failed_ = true;
  failure_ = Format("{0}:{1}: {2}", label_, s.line, message);
  std::fprintf(stderr, "script failed: %s\n", failure_.c_str());
  next_ = steps_.size();
  waiting_ = false;
  waitFrames_ = 0;
  for (KeyCode k : held_) Input::QueueKey(k, false);
  held_.clear();
  dragFrame_ = -1;
  Engine::Quit(1);
}

// Finds the widget by the operation it calls instead of by path, and clicks only when exactly one
// usable widget matches. With none or several it fails and lists the candidates' paths.
bool ScriptRunner::press(const ScriptStep& s, UiDriver& ui) {
  std::optional<std::string> arg;
  // An empty argument becomes no filter at all, so "press Shop.Buy" matches calls with any
  // constant argument while "press Shop.Buy 3" matches only those with 3.
  if (!s.args[1].empty()) arg = s.args[1];
  const std::string what = s.args[0] + (arg ? "(" + *arg + ")" : "");
  std::vector<BoundWidget> all = ui.boundTo(s.args[0], arg);
  std::vector<GameObject*> usable;
  std::string others;
  for (const BoundWidget& w : all) {
    if (w.usable) usable.push_back(w.object);
    else others += (others.empty() ? "" : ", ") + w.object->path();
  }
  if (usable.empty()) {
    fail(s, Format("press {0}: no active, interactable button or toggle calls it{1}", what,
                   others.empty() ? std::string() : " (inactive or disabled: " + others + ")"));
    return false;
  }
  if (usable.size() > 1) {
    std::string paths;
    for (GameObject* g : usable) paths += (paths.empty() ? "" : ", ") + g->path();
    fail(s, Format("press {0}: {1} buttons or toggles call it ({2}); name one with click PATH or give the argument",
                   what, usable.size(), paths));
    return false;
  }
  std::string err;
  if (!ui.click(*usable[0], err)) {
    fail(s, Format("press {0}: {1}: {2}", what, usable[0]->path(), err));
    return false;
  }
  waitFrames_ = 1;  // as after a click: its effects run for a frame
  waitUntil_ = Time::realtimeSinceStartup;
  return true;
}

bool ScriptRunner::pad(const ScriptStep& s) {
  Backend* b = Engine::backend();
  VirtualPad* pad = b ? b->virtualPad() : nullptr;
  if (!pad) {
    fail(s, "pad: this backend has no virtual pad");
    return false;
  }
  const std::string& sub = s.args[0];
  std::string err;
  if (sub == "connect" || sub == "disconnect") {
    if (!(sub == "connect" ? pad->connect(s.args[1], err) : pad->disconnect(err))) {
      fail(s, "pad " + sub + ": " + err);
      return false;
    }
    // The arrival or removal is seen at the next input sampling: give it that frame.
    waitFrames_ = 1;
    waitUntil_ = Time::realtimeSinceStartup;
    return true;
  }
  if (!pad->connected()) {
    fail(s, "pad " + sub + ": no virtual pad is connected (pad connect NAME first)");
    return false;
  }
  // parse has already checked the names and the value, so both lookups can be dereferenced.
  // Neither call sets a wait, so several button and axis steps in a row take effect in the same
  // frame.
  if (sub == "button")
    pad->setButton(*PadButtonFromName(s.args[1]), s.args[2] == "down");
  else
    pad->setAxis(*PadAxisFromName(s.args[1]), std::strtof(s.args[2].c_str(), nullptr));
  return true;
}

// Only brings the pointer to the object's centre, with the button up; stepDrag does the rest over
// the following frames. The centre is taken once, so the path stays fixed even if the object
// moves.
bool ScriptRunner::drag(const ScriptStep& s) {
  GameObject* g = FindByPath(s.args[0]);
  RectTransform* rt = g ? g->rectTransform() : nullptr;
  if (!g || !g->activeInHierarchy() || !rt) {
    fail(s, Format("drag {0}: {1}", s.args[0],
                   !g ? "no such object" : !g->activeInHierarchy() ? "the object is inactive" : "the object is not UI"));
    return false;
  }
  dragFrom_ = rt->screenRect().center();
  dragBy_ = {std::strtof(s.args[1].c_str(), nullptr), std::strtof(s.args[2].c_str(), nullptr)};
  // Points into steps_, which stays unchanged while the script runs.
  dragStep_ = &s;
  dragFrame_ = 0;
  Input::SetMousePresent(true);
  Input::QueueMouseButton(0, false);
  Input::QueueMousePosition(dragFrom_);
  return true;
}

// Counts frames from the pointer's arrival: frame 1 checks the target and presses, frames 2 to 7
// move, frame 8 releases.
void ScriptRunner::stepDrag() {
  const ScriptStep& s = *dragStep_;
  ++dragFrame_;
  if (dragFrame_ == 1) {
    // The pointer has arrived: what it is over must be the object, or the
    // drag would move whatever covers it.
    UiDriver* ui = UiDriver::current();
    GameObject* over = ui ? ui->objectAt(dragFrom_) : nullptr;
    // Looked up again because a frame has passed and the object may be gone. A null target matches
    // nothing in the walk below, so the drag then fails.
    GameObject* target = FindByPath(s.args[0]);
    bool inside = false;
    // Walks up from the object that was hit, so landing on a child, such as a label inside the
    // target, counts as landing on the target.
    for (GameObject* o = over; o && !inside; o = o->transform().parent() ? o->transform().parent()->gameObject() : nullptr)
      inside = o == target;
    if (!inside) {
      dragFrame_ = -1;
      fail(s, Format("drag {0}: the pointer at its centre lands on {1}", s.args[0], over ? over->path() : "nothing"));
      return;
    }
    Input::QueueMouseButton(0, true);
    return;
  }
  if (dragFrame_ <= 1 + kDragMoveFrames) {
    // t goes from 1/6 on frame 2 to 1 on frame 7, so a DX of 60 moves the pointer 10 pixels a
    // frame and reaches the full offset before the release.
    float t = static_cast<float>(dragFrame_ - 1) / kDragMoveFrames;
    Input::QueueMousePosition(dragFrom_ + dragBy_ * t);
    return;
  }
  Input::QueueMouseButton(0, false);
  dragFrame_ = -1;
  // The release is seen next frame: wait for it before the next step.
  waitFrames_ = 1;
  waitUntil_ = Time::realtimeSinceStartup;
}

// Runs once per frame from the hook, and also from inside run when a wait-until starts. Unfinished
// work is settled before any new step, and each kind that is not done yet returns early.
void ScriptRunner::tick() {
  if (failed_) return;
  if (!pendingKey_.empty()) {
    // A key is held for exactly one frame.
    Input::QueueKey(KeyFromName(pendingKey_), false);
    pendingKey_.clear();
  }
  if (!held_.empty()) {
    // Measured on the game clock. The small tolerance keeps rounding from stretching a hold by one
    // more frame when its end falls on a frame boundary.
    if (Time::time + 1e-7 < holdUntil_) return;
    for (KeyCode k : held_) Input::QueueKey(k, false);
    held_.clear();
  }
  if (dragFrame_ >= 0) {
    stepDrag();
    return;
  }
  // Acts as a flag. The step that set it ended its tick, so at least one frame has passed by now;
  // after that only the real-time deadline counts. A click sets the deadline to the current time
  // and passes here on the next tick, as does "wait 0".
  if (waitFrames_ > 0) {
    if (Time::realtimeSinceStartup + 1e-9 < waitUntil_) return;
    waitFrames_ = 0;
  }
  if (waiting_) {
    // next_ already points past the wait-until, so the step being waited on is the one before it.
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
    // next_ moves on before the step runs, because the nested tick of wait-until reads next_ - 1,
    // and quit and fail set next_ to the end.
    const ScriptStep& s = steps_[next_++];
    if (!run(s)) return;
    // A step that sets none of these, such as axis or expect-text, lets the next one run in the
    // same frame.
    if (waitFrames_ > 0 || waiting_ || !pendingKey_.empty() || !held_.empty() || dragFrame_ >= 0 || failed_) return;
    // The shot is written when the next frame renders: the steps after it wait
    // for that frame, or a click (or quit) would land in the picture first.
    if (s.verb == "screenshot") return;
  }
}

// Returns false only after fail has been called. Steps that take time return true and leave their
// state in the members that tick looks at.
bool ScriptRunner::run(const ScriptStep& s) {
  // Reports the failure itself, so callers only have to return false on null.
  auto need = [&](const std::string& path) -> GameObject* {
    GameObject* g = FindByPath(path);
    if (!g) fail(s, Format("{0}: no object at path {1}", s.verb, path));
    return g;
  };
  UiDriver* ui = UiDriver::current();
  if (s.verb == "click" || s.verb == "type" || s.verb == "expect-text" || s.verb == "dump-ui" || s.verb == "press") {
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
  } else if (s.verb == "press") {
    return press(s, *ui);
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
    Input::QueueKey(k, true);
    // Makes tick stop after this step and queue the release at the end of the next frame.
    pendingKey_ = s.args[0];
  } else if (s.verb == "hold") {
    if (Time::timeScale <= 0) {
      fail(s, "hold: the game clock is stopped (timeScale=0), so the hold would never end; use key");
      return false;
    }
    held_ = HoldKeys(s.args[0]);
    for (KeyCode k : held_) Input::QueueKey(k, true);
    // Game time, unlike wait: at a timeScale of 0.5, a hold of 2 seconds takes about 4 real ones.
    holdUntil_ = Time::time + std::strtod(s.args[1].c_str(), nullptr);
  } else if (s.verb == "pad") {
    return pad(s);
  } else if (s.verb == "drag") {
    return drag(s);
  } else if (s.verb == "axis") {
    // The runner does not take the override back, not even when the script fails or ends.
    Input::SetAxisOverride(s.args[0], std::strtof(s.args[1].c_str(), nullptr));
  } else if (s.verb == "wait") {
    double secs = std::strtod(s.args[0].c_str(), nullptr);
    waitFrames_ = 1;
    // Real time, so a wait also ends while the game clock is stopped.
    waitUntil_ = Time::realtimeSinceStartup + secs;
  } else if (s.verb == "wait-until") {
    waiting_ = true;
    waitUntil_ = Time::realtimeSinceStartup + waitUntilTimeout;
    // If the object is already active, this call also runs the steps that follow, so the result
    // has to reflect a failure in any of them. Otherwise waiting_ stays set and the outer loop
    // stops.
    tick();  // may already hold
    return !failed_;
  } else if (s.verb == "expect-text") {
    GameObject* g = need(s.args[0]);
    if (!g) return false;
    // No value means the object has no text to show, which is a different failure from showing an
    // empty string. The comparison below is exact, including case and blanks.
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
    // Dumps accumulate here over the whole run, for callers that read output() instead of stdout.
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
    // Drops the steps after the quit. quit_ makes finished() true even with input still queued,
    // since no later sampling will consume it.
    next_ = steps_.size();
    quit_ = true;
    Engine::Quit(0);
  }
  return true;
}

}  // namespace engine
