/*
 * Runs the engine without a window for tests, in a temporary data folder and with time that moves
 * only when a test steps it. The constructor puts the engine's shared state back to a known start
 * and installs the harness's own backend; the destructor takes both away again, so only one
 * harness should live at a time. Waiting, key presses, clicks and scripts all advance through
 * frame(), which hands over to that backend. UI steps find their object by path and pass it to the
 * current UI driver, and a step that cannot be done is reported as a test failure.
 */
#include "support/harness.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/automation/script.h"
#include "platform/automation/ui_adapter.h"
#include "platform/automation/ui_driver.h"
#include "platform/core/engine.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/components/physics.h"
#include "platform/render/register_render.h"
#include "platform/ui/register_ui.h"
#include "platform/vehicle/components/register_vehicle.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/input/gamepads.h"
#include "platform/scene/loader.h"
#include "platform/scene/register_types.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_manager.h"

namespace cstest {
using namespace engine;

Harness::Harness(HarnessOptions options) {
  // mkdtemp writes the unique name over the X's, so this has to be a writable array. It returns
  // null on failure, and plain /tmp is used then.
  char tmpl[] = "/tmp/countersteer-test-XXXXXX";
  char* dir = mkdtemp(tmpl);
  dataDir_ = dir ? dir : "/tmp";
  // Everything that looks for the user's data folder finds the fresh one.
  setenv("XDG_DATA_HOME", dataDir_.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dataDir_ + "/config").c_str(), 1);
  Log::SetEcho(options.echoLog);
  Log::ResetOnce();
  Engine::ResetWorld();
  Engine::SetBackend(&backend_);
  SceneManager::Reset();
  Resources::Reset();
  Input::Reset();
  Gamepads::Reset();
  // A fixed seed, so random choices repeat from run to run.
  Random::InitState(12345);
  Physics::Reset();
  RegisterCoreTypes();
  RegisterUiTypes();
  RegisterRenderTypes();
  RegisterAudioTypes();
  RegisterVehicleTypes();
  InstallUiDriver();
  backend_.frameTime = options.frameTime;
  Clock::Set(options.clock);
}

Harness::~Harness() {
  // The world is cleared while the backend is still installed. The engine must then let go of the
  // backend, which is a member and dies right after this body.
  Engine::ResetWorld();
  Physics::Reset();
  Engine::SetBackend(nullptr);
  Input::Reset();
  Gamepads::Reset();
  Clock::UseSystemClock();
  Log::SetEcho(true);
  std::error_code ec;
  // The prefix check keeps the /tmp fallback from being deleted as a whole. The error code takes
  // up a failed removal, since an exception leaving a destructor would end the program.
  if (dataDir_.rfind("/tmp/countersteer-test-", 0) == 0) std::filesystem::remove_all(dataDir_, ec);
}

void Harness::frame(int n) { backend_.runFrames(n); }
void Harness::seconds(double s) { backend_.runFor(s); }

bool Harness::waitUntil(const std::function<bool()>& pred, double timeoutSeconds) {
  // The limit counts game time, not real time: 10 seconds at 1/60 is about 600 frames. A condition
  // that already holds costs no frame, and the check after the loop covers the last one stepped.
  int frames = static_cast<int>(timeoutSeconds / backend_.frameTime);
  for (int i = 0; i < frames; ++i) {
    if (pred()) return true;
    frame();
  }
  return pred();
}

std::vector<GameObject*> Harness::loadSceneText(const std::string& json) {
  std::vector<GameObject*> roots;
  World& w = World::get();
  // Text that does not load gives an empty list and no test failure of its own.
  if (!SceneLoader::LoadSceneText(json, "test scene", w.activeScene(), roots)) return {};
  // Finished only after the whole text is built, so every object of the scene exists by the time
  // the first root is finished.
  for (GameObject* r : roots) w.finishBuild(r);
  return roots;
}

Scene* Harness::loadScene(const std::string& name) { return SceneManager::LoadSceneNow(name); }

GameObject* Harness::find(const std::string& path) const { return FindByPath(path); }

GameObject& Harness::get(const std::string& path) const {
  GameObject* g = FindByPath(path);
  if (!g) {
    ADD_FAILURE() << "no object at path " << path;
    static GameObject* none = GameObject::Create("__missing__");
    return *none;
  }
  return *g;
}

void Harness::press(const std::string& key) {
  KeyCode k = KeyFromName(key);
  Input::SetKey(k, true);
  frame();
  // The release is set after the frame, so the game sees the key go up only in the next frame the
  // test steps.
  Input::SetKey(k, false);
}
void Harness::hold(const std::string& key, bool down) { Input::SetKey(KeyFromName(key), down); }
void Harness::axis(const std::string& name, float value) { Input::SetAxisOverride(name, value); }
void Harness::mouse(Vec2 pixels, bool leftDown) {
  Input::SetMousePresent(true);  // a test that moves the mouse has one
  Input::SetMousePosition(pixels);
  Input::SetMouseButton(0, leftDown);
}
void Harness::touch(int finger, Vec2 pixels, TouchPhase phase) {
  // SetTouches replaces the whole set, so the other fingers are copied over first. The finger's
  // old entry is left out, which keeps one entry per finger, the changed one last.
  std::vector<Touch> t;
  for (int i = 0; i < Input::touchCount(); ++i)
    if (Input::GetTouch(i).fingerId != finger) t.push_back(Input::GetTouch(i));
  Touch n;
  n.fingerId = finger;
  n.position = pixels;
  n.phase = phase;
  t.push_back(n);
  Input::SetTouches(t);
}

bool Harness::click(const std::string& path) {
  GameObject* g = find(path);
  // Preset for the missing object; when the object exists, the driver gets the same string to fill
  // in its own reason.
  std::string err = "no object at path " + path;
  if (g && UiDriver::current()->click(*g, err)) {
    // One frame lets the game react before the test looks. type() steps none, so its caller does
    // that where needed.
    frame();
    return true;
  }
  ADD_FAILURE() << "click " << path << ": " << err;
  return false;
}

bool Harness::type(const std::string& path, const std::string& text) {
  GameObject* g = find(path);
  std::string err = "no object at path " + path;
  if (g && UiDriver::current()->type(*g, text, err)) return true;
  ADD_FAILURE() << "type " << path << ": " << err;
  return false;
}

std::string Harness::text(const std::string& path) {
  GameObject* g = find(path);
  if (!g) {
    ADD_FAILURE() << "no object at path " << path;
    return {};
  }
  auto t = UiDriver::current()->text(*g);
  if (!t) ADD_FAILURE() << path << " shows no text";
  return t.value_or("");
}

std::string Harness::dumpUi() { return UiDriver::current()->dump(); }

std::string Harness::runScript(const std::string& script, double timeoutSeconds) {
  // A quit request left from an earlier script would end the loop below before its first frame.
  Engine::CancelQuit();
  ScriptRunner runner;
  std::string err;
  if (!runner.parse(script, "test script", err)) return err;
  // The first tick comes before any frame, so steps that need no waiting are done in the current
  // state.
  runner.tick();
  int frames = static_cast<int>(timeoutSeconds / backend_.frameTime);
  for (int i = 0; i < frames && !runner.finished() && !runner.failed() && !Engine::quitRequested(); ++i) {
    frame();
    runner.tick();
  }
  if (runner.failed()) return runner.failure();
  // A script that quits the game counts as a success even with steps left; only running out of
  // frames is a timeout.
  if (!runner.finished() && !Engine::quitRequested()) return "script timed out";
  return {};
}

}  // namespace cstest
