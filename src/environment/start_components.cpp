/*
 * Gives the start-up scene its behaviour: one kept Settings object, objects that outlive scene
 * loads, a timed event and a delayed jump to the main menu. The loader runs as a routine started
 * in Awake and relies on Settings having published its instance by the time the wait ends.
 */
#include "environment/start_components.h"

#include "environment/game_environment.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/scene/describe.h"
#include "platform/scene/scene_manager.h"

using engine::Log;

void Settings::Start() {
  // A later copy returns before touching Instance, so the first one stays in place.
  if (Instance && Instance.get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  Instance = this;
  engine::DontDestroyOnLoad(gameObject());
}

void Settings::describe(engine::Describer<Settings>& d) {
  d.field("mainMenu", &Settings::mainMenu, "main-menu scene; \"\" = main_menu");
}

void Dont_Destroy::Awake() { engine::DontDestroyOnLoad(gameObject()); }

void WaitLoadingScreen::Update() {
  // Unscaled time keeps the wait independent of the game's time scale.
  t += engine::Time::unscaledDeltaTime;
  if (t >= WaitTime) OnEndWait.Invoke();
}

void WaitLoadingScreen::describe(engine::Describer<WaitLoadingScreen>& d) {
  d.field("WaitTime", &WaitLoadingScreen::WaitTime, "s of real time before OnEndWait")
      .field("OnEndWait", &WaitLoadingScreen::OnEndWait, "raised every frame once the time is up")
      .field("t", &WaitLoadingScreen::t, "s of real time so far");
}

void Loading_The_Game::Awake() { StartRoutine(LoadMainMenu()); }

engine::Routine Loading_The_Game::LoadMainMenu() {
  co_await engine::WaitForSecondsRealtime(kDelay);
  Log::Info("Quality = {0}", GameEnvironment::QualityHi());
  Log::Info("Default Quality = {0}", GameEnvironment::DefaultQuality());
  Log::Info("Load Main menu");
  // Only reported: the load below goes ahead either way.
  if (!Settings::Instance) Log::Error("The start-up scene has no Settings; loading 'main_menu'");
  engine::SceneManager::LoadSceneAsync(GameEnvironment::MainMenuScene(), engine::LoadSceneMode::Single);
}
