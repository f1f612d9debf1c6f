#include "app/game_modes.h"

#include <cstdio>

#include "platform/core/log.h"
#include "platform/scene/scene_manager.h"

using namespace engine;

void ApplyStartOptions(const AppOptions& opt) {}

bool StartGameMode(const AppOptions& opt, int& exitCode) {
  const auto& build = SceneManager::buildList();
  if (build.empty()) {
    std::fprintf(stderr, "countersteer: the build list content/scenes/build.json names no scene\n");
    exitCode = 1;
    return false;
  }
  if (!SceneManager::LoadSceneNow(build.front())) {
    std::fprintf(stderr, "countersteer: the start-up scene \"%s\" did not load (see the log above)\n",
                 build.front().c_str());
    exitCode = 1;
    return false;
  }
  return true;
}

void FinishGameMode(const AppOptions& opt, int& exitCode) {}
