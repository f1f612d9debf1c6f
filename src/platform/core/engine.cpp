#include "platform/core/engine.h"

#include <algorithm>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/routine_scheduler.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/scene/scene_manager.h"

namespace engine {

namespace {
std::vector<std::function<void()>>& hooks(HookPoint p) {
  static std::vector<std::function<void()>> h[6];
  return h[static_cast<int>(p)];
}
void RunHooks(HookPoint p) {
  for (auto& f : hooks(p)) f();
}
double gFixedAccumulator = 0;
}  // namespace

void Engine::AddHook(HookPoint at, std::function<void()> fn) { hooks(at).push_back(std::move(fn)); }

void Engine::Quit(int exitCode) {
  quit_ = true;
  exitCode_ = exitCode;
}

void Engine::ResetWorld() {
  World::Reset();
  Time::Reset();
  gFixedAccumulator = 0;
  quit_ = false;
  exitCode_ = 0;
}

void Engine::Frame(double realDt) {
  World& w = World::get();
  realDt = std::max(0.0, realDt);
  // 1. Input and application events.
  Time::frameCount += 1;
  Time::unscaledDeltaTime = static_cast<float>(realDt);
  Time::unscaledTime += realDt;
  Time::realtimeSinceStartup += realDt;
  if (backend_ && !backend_->pollEvents()) Quit(0);
  Input::ApplyQueued();  // keys a script pressed between frames, as the devices' own
  RunHooks(HookPoint::BeforeFrame);
  double gameDt = std::min(realDt, static_cast<double>(Time::maximumDeltaTime)) * Time::timeScale;
  Time::deltaTime = static_cast<float>(gameDt);

  // 2. Fixed steps for the game time this frame adds.
  gFixedAccumulator += gameDt;
  const double fixed = Time::fixedDeltaTime;
  double frameStartTime = Time::time;
  int steps = 0;
  while (fixed > 0 && gFixedAccumulator + 1e-9 >= fixed && steps < 64) {
    gFixedAccumulator -= fixed;
    ++steps;
    Time::fixedTime += fixed;
    // FixedUpdate sees the fixed step as its delta time.
    Time::time = Time::fixedTime;
    Time::deltaTime = static_cast<float>(fixed);
    w.runFixedUpdate();
    RunHooks(HookPoint::PhysicsStep);
    RunHooks(HookPoint::AfterPhysicsStep);
  }
  Time::time = frameStartTime + gameDt;
  Time::deltaTime = static_cast<float>(gameDt);

  // 3. Start, then Update.
  w.runStart();
  w.runUpdate();
  // 4. Routines and timed calls.
  w.routines().resumeFrame();
  w.timers().runDue();
  // 5. LateUpdate, visibility.
  w.runLateUpdate();
  RunHooks(HookPoint::AfterLateUpdate);
  // 6. Rendering.
  RunHooks(HookPoint::BeforeRender);
  if (backend_) backend_->render();
  // 7. End of frame: routines, removals, scene loads.
  w.routines().resumeEndOfFrame();
  w.flushDestroyed();
  SceneManager::ProcessLoads();
  RunHooks(HookPoint::EndOfFrame);
  // Input written from now on belongs to the next frame.
  Input::BeginFrame();
}

void Engine::SendApplicationPause(bool paused) {
  auto& all = World::get().allComponents();
  for (size_t i = 0, n = all.size(); i < n; ++i)
    if (Component* c = all[i]; c && c->isActiveAndEnabled()) c->OnApplicationPause(paused);
}
void Engine::SendApplicationFocus(bool focused) {
  auto& all = World::get().allComponents();
  for (size_t i = 0, n = all.size(); i < n; ++i)
    if (Component* c = all[i]; c && c->isActiveAndEnabled()) c->OnApplicationFocus(focused);
}
void Engine::SendApplicationQuit() {
  auto& all = World::get().allComponents();
  for (size_t i = 0, n = all.size(); i < n; ++i)
    if (Component* c = all[i]; c && c->isActiveAndEnabled()) c->OnApplicationQuit();
}

}  // namespace engine
