// The headless harness with the game's own types registered (through the race and the events)
// over a fresh save folder and an English device, and every game-wide state put back after the
// test. The garage's and the events' fixtures build on it. Header only: its users link the game
// libraries it names (cs_events and cs_settings bring the rest).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "cars/car_manager.h"
#include "cars/register_cars.h"
#include "environment/fresh_save.h"
#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/race_environment.h"
#include "environment/register_environment.h"
#include "events/event_links.h"
#include "events/register_events.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/physics/components/physics.h"
#include "platform/physics/components/register_physics.h"
#include "platform/render/register_render.h"
#include "platform/storage/data_folder.h"
#include "platform/system/language.h"
#include "platform/ui/register_ui.h"
#include "platform/vehicle/components/register_vehicle.h"
#include "race/car_link.h"
#include "race/register_race.h"
#include "settings/register_settings.h"
#include "support/harness.h"

namespace cstest {

class GameSceneTest : public ::testing::Test {
 protected:
  Harness h;

  void SetUp() override {
    UseFreshSave(std::filesystem::path(h.dataDir()) / "save");
    GameEnvironment::ResetForTests();
    RaceEnvironment::ResetAllForTests();
    RaceMenuLinks::ResetForTests();
    EventMenu::League.reset();
    EventMenu::Special.reset();
    CarFilter::Reset();
    SetSystemLanguage(SystemLanguage::English);
    RegisterUiTypes();
    RegisterRenderTypes();
    RegisterAudioTypes();
    RegisterPhysicsTypes();
    RegisterVehicleTypes();
    RegisterEnvironmentTypes();
    RegisterCarsTypes();
    RegisterRaceTypes();
    RegisterSettingsTypes();
    RegisterEventsTypes();
    AudioSystem::Reset();
  }

  void TearDown() override {
    Engine::ResetWorld();
    Physics::Reset();
    RaceCarLink::Use(nullptr);
    Time::timeScale = 1;
    RaceMenuLinks::ResetForTests();
    EventMenu::League.reset();
    EventMenu::Special.reset();
    CarFilter::Reset();
    MyPlayerPrefs::ResetForTests();
    GameEnvironment::ResetForTests();
    RaceEnvironment::ResetAllForTests();
    ResetSystemLanguage();
    SetDataFolderOverride({});
  }
};

}  // namespace cstest
