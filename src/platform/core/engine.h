// The main loop. One call of Engine::Frame runs one frame in the fixed order
// written in docs/frame-order.md; the backends (headless or window) call it
// and provide input, rendering and the real clock.
#pragma once

#include <functional>
#include <string>

namespace engine {

class VirtualPad;

// What a backend offers the loop.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* name() const = 0;
  // Step 1: sample input, deliver focus/pause events. Returns false to quit.
  virtual bool pollEvents() = 0;
  // Step 6: draw the frame (nothing headless).
  virtual void render() {}
  // Writes the last frame as PNG; false with a reason when it cannot.
  virtual bool captureScreenshot(const std::string& path, std::string& error) {
    error = "this backend draws nothing";
    return false;
  }
  virtual bool headless() const { return true; }
  // The controller automation plugs in, or null when the backend has none.
  virtual VirtualPad* virtualPad() { return nullptr; }
};

enum class HookPoint {
  BeforeFrame,     // after input sampling
  PhysicsStep,     // each fixed step, after FixedUpdate: the physics world advances
  AfterPhysicsStep,// trigger and collision callbacks
  AfterLateUpdate, // camera visibility
  BeforeRender,
  EndOfFrame,
};

class Engine {
 public:
  // Runs one frame of `realDeltaSeconds` of real time.
  static void Frame(double realDeltaSeconds);
  static void SetBackend(Backend* b) { backend_ = b; }
  static Backend* backend() { return backend_; }
  // Registers an engine module's work at a point of the frame.
  static void AddHook(HookPoint at, std::function<void()> fn);
  // Asks the loop to end after this frame (Application.Quit).
  static void Quit(int exitCode = 0);
  static bool quitRequested() { return quit_; }
  // Forgets a quit request (a harness running several scripts in one run).
  static void CancelQuit() { quit_ = false; exitCode_ = 0; }
  static int exitCode() { return exitCode_; }
  // Fresh engine state: objects, scenes, clocks, hooks kept.
  static void ResetWorld();
  // Application events, delivered to every active component.
  static void SendApplicationPause(bool paused);
  static void SendApplicationFocus(bool focused);
  static void SendApplicationQuit();

 private:
  static inline Backend* backend_ = nullptr;
  static inline bool quit_ = false;
  static inline int exitCode_ = 0;
};

}  // namespace engine
