// A headless game with every type registered, a fresh save and no pad; helpers to plug in a
// pad and let the service's 2 s poll see it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/register_all.h"
#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/race_environment.h"
#include "input/gamepad_service.h"
#include "platform/core/engine.h"
#include "platform/core/objects.h"
#include "platform/input/gamepads.h"
#include "platform/input/input.h"
#include "platform/scene/resources.h"
#include "platform/storage/data_folder.h"
#include "platform/system/platform_info.h"
#include "platform/vehicle/components/vehicle_settings.h"
#include "support/harness.h"

namespace inputtest {

using namespace engine;

class InputTest : public ::testing::Test {
 protected:
  cstest::Harness h;

  void SetUp() override {
    SetDataFolderOverride(std::filesystem::path(h.dataDir()) / "save");
    MyPlayerPrefs::ResetForTests();
    GameEnvironment::ResetForTests();
    RaceEnvironment::ResetAllForTests();
    GamePadService::ResetForTests();
    Gamepads::Reset();
    DriveSettings::Reset();
    RegisterAllTypes();
  }
  void TearDown() override {
    Engine::ResetWorld();
    Gamepads::Reset();
    GamePadService::ResetForTests();
    DriveSettings::Reset();
    ResetRuntimePlatform();
    MyPlayerPrefs::ResetForTests();
    GameEnvironment::ResetForTests();
  }
  // The service as the start-up scene places it.
  GamePadService* service() {
    GameObject* s = Instantiate(Resources::Load("Input/GamePadService"));
    h.frame();
    return s->GetComponent<GamePadService>();
  }
  // Plugs a pad in and waits for the next poll.
  int plug(const std::string& name) {
    int id = Gamepads::Connect(name);
    h.seconds(2.1);
    return id;
  }
};

}  // namespace inputtest
