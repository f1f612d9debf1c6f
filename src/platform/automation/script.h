// Automation scripts: a plain-text list of steps run against the game,
// headless or windowed, one step at a time between frames.
//
//   click PATH            wait SECONDS           dump-ui
//   type PATH TEXT        wait-until PATH active screenshot FILE
//   key NAME              expect-text PATH TEXT  quit
//   axis NAME VALUE
//
// PATH is the object path from a scene root (Canvas/Main/BtnPlay). Blank
// lines and lines starting with '#' are skipped. A failed step prints what it
// expected and what it found and ends the run with exit code 1.
#pragma once

#include <string>
#include <vector>

namespace engine {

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
  bool finished() const { return next_ >= steps_.size() && waitFrames_ <= 0 && !waiting_; }
  bool failed() const { return failed_; }
  const std::string& failure() const { return failure_; }
  const std::string& output() const { return output_; }

 private:
  bool run(const ScriptStep& s);
  void fail(const ScriptStep& s, const std::string& message);
  std::vector<ScriptStep> steps_;
  std::string label_;
  size_t next_ = 0;
  int waitFrames_ = 0;
  double waitUntil_ = 0;  // real time deadline of wait/wait-until
  bool waiting_ = false;  // a wait-until in progress
  bool failed_ = false;
  std::string failure_;
  std::string output_;
  std::string pendingKey_;
};

}  // namespace engine
