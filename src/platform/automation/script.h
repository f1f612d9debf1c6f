// Automation scripts: a plain-text list of steps run against the game,
// headless or windowed, one step at a time between frames. Every step, with
// an example, is in docs/automation.md.
//
//   click PATH            wait SECONDS           dump-ui
//   type PATH TEXT        wait-until PATH active screenshot FILE
//   key NAME              expect-text PATH TEXT  quit
//   axis NAME VALUE       press COMPONENT.OPERATION [ARG]
//   hold KEY SECONDS      drag PATH DX DY
//   pad connect NAME | disconnect | button NAME down|up | axis NAME VALUE
//
// PATH is the object path from a scene root (Canvas/Main/BtnPlay). Blank
// lines and lines starting with '#' are skipped. A failed step prints what it
// expected and what it found and ends the run with exit code 1.
#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/input/input.h"

namespace engine {

class UiDriver;

struct ScriptStep {
  int line = 0;
  std::string verb;
  std::vector<std::string> args;  // PATH / NAME first, the rest of the line last
};

class ScriptRunner {
 public:
  // s a `wait-until` waits before it fails
  double waitUntilTimeout = 30;

  bool parse(const std::string& text, const std::string& label, std::string& error);
  bool load(const std::string& file, std::string& error);
  // Adds the runner to the frame loop; it advances at the end of every frame.
  void install();
  // Runs steps until one has to wait for frames.
  void tick();
  bool finished() const {
    // Keys released at the end wait for the next input sampling, which a quit never reaches.
    return quit_ || (next_ >= steps_.size() && waitFrames_ <= 0 && !waiting_ && held_.empty() && dragFrame_ < 0 &&
                     !Input::HasQueued());
  }
  bool failed() const { return failed_; }
  const std::string& failure() const { return failure_; }
  const std::string& output() const { return output_; }

 private:
  bool run(const ScriptStep& s);
  bool press(const ScriptStep& s, UiDriver& ui);
  bool pad(const ScriptStep& s);
  bool drag(const ScriptStep& s);
  // Advances a drag by one frame.
  void stepDrag();
  void fail(const ScriptStep& s, const std::string& message);
  std::vector<ScriptStep> steps_;
  std::string label_;
  size_t next_ = 0;
  int waitFrames_ = 0;
  double waitUntil_ = 0;  // real time deadline of wait/wait-until
  bool waiting_ = false;  // a wait-until in progress
  bool failed_ = false;
  bool quit_ = false;  // a quit step ran
  std::string failure_;
  std::string output_;
  std::string pendingKey_;
  std::vector<KeyCode> held_;  // keys of a hold in progress
  double holdUntil_ = 0;      // game-time end of the hold
  int dragFrame_ = -1;        // frame of a drag in progress, -1: none
  const ScriptStep* dragStep_ = nullptr;
  Vec2 dragFrom_, dragBy_;    // screen pixels, origin lower-left
};

}  // namespace engine
