// The headless test harness: a fresh engine in a fresh temporary data
// folder, a fixed frame time (1/60 s), a virtual real-time clock and a wall
// clock pinned to a known moment. Tests step frames or seconds and drive
// input and UI by object path.
#pragma once

#include <string>
#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/input/input.h"

namespace cstest {
using namespace engine;

struct HarnessOptions {
  double frameTime = 1.0 / 60.0;
  // Wall clock at the start (a Wednesday morning).
  DateTime clock = DateTime::Make(2026, 12, 23, 9, 0, 0);
  bool echoLog = false;  // log lines to stderr
};

class Harness {
 public:
  explicit Harness(HarnessOptions options = {});
  ~Harness();
  Harness(const Harness&) = delete;

  // --- time ---
  void frame(int n = 1);
  void seconds(double s);
  // Steps frames until `pred` holds, at most `timeoutSeconds`; returns whether it held.
  bool waitUntil(const std::function<bool()>& pred, double timeoutSeconds = 10);

  // --- content ---
  // Builds a scene from JSON text into the active scene and starts it.
  std::vector<GameObject*> loadSceneText(const std::string& json);
  // Loads a scene of content/scenes at once (single).
  Scene* loadScene(const std::string& name);

  // --- objects and input ---
  GameObject* find(const std::string& path) const;  // active or not
  GameObject& get(const std::string& path) const;   // fails the test when missing
  void press(const std::string& key);               // down for one frame, then up
  void hold(const std::string& key, bool down);
  void axis(const std::string& name, float value);
  void mouse(Vec2 pixels, bool leftDown);
  void touch(int finger, Vec2 pixels, TouchPhase phase);

  // --- the automation steps (as in --script files) ---
  // Each fails the test with the reason when the step cannot be done.
  bool click(const std::string& path);
  bool type(const std::string& path, const std::string& text);
  std::string text(const std::string& path);  // "" (and a failure) when it shows none
  std::string dumpUi();
  // Runs a whole script to its end (at most `timeoutSeconds`); returns "" or the failure.
  std::string runScript(const std::string& script, double timeoutSeconds = 60);

  const std::string& dataDir() const { return dataDir_; }
  HeadlessBackend& backend() { return backend_; }

 private:
  std::string dataDir_;
  HeadlessBackend backend_;
};

}  // namespace cstest
