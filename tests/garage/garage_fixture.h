// The real garage scene, headless, on a fresh save with an English device: its menus, the
// showroom with the game manager and the displayed car.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cars/car_manager.h"
#include "cars/game_manager.h"
#include "cars/register_cars.h"
#include "environment/fresh_save.h"
#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "environment/race_environment.h"
#include "environment/register_environment.h"
#include "events/event_links.h"
#include "events/register_events.h"
#include "garage/car_browser.h"
#include "garage/menu_manager.h"
#include "garage/register_garage.h"
#include "online/register_online.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/physics/components/physics.h"
#include "platform/physics/components/register_physics.h"
#include "platform/render/register_render.h"
#include "platform/system/language.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/register_ui.h"
#include "platform/ui/selectable.h"
#include "platform/vehicle/components/register_vehicle.h"
#include "race/register_race.h"
#include "settings/register_settings.h"
#include "support/harness.h"
#include "ui/register_ui_helpers.h"

namespace garagetest {

using namespace engine;

class GarageTest : public ::testing::Test {
 protected:
  cstest::Harness h;

  void SetUp() override {
    UseFreshSave(std::filesystem::path(h.dataDir()) / "save");
    GameEnvironment::ResetForTests();
    RaceEnvironment::ResetAllForTests();
    RaceMenuLinks::ResetForTests();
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
    RegisterOnlineTypes();  // the garage carries the pilot panel
    RegisterUiHelperTypes();
    RegisterGarageTypes();
    AudioSystem::Reset();
  }

  void TearDown() override {
    Engine::ResetWorld();
    Physics::Reset();
    Time::timeScale = 1;
    RaceMenuLinks::ResetForTests();
    CarFilter::Reset();
    MyPlayerPrefs::ResetForTests();
    GameEnvironment::ResetForTests();
    RaceEnvironment::ResetAllForTests();
    ResetSystemLanguage();
    SetDataFolderOverride({});
  }

  // The garage with `credits` (a fresh install's credits when negative), settled.
  void OpenGarage(int credits = -1) {
    if (credits >= 0) {
      MyPlayerPrefs::SetInt(PrefKeys::Player_Money, credits);
    }
    ASSERT_NE(h.loadScene("Garage"), nullptr);
    h.frame(3);
    ASSERT_TRUE(Menu_Manager::Instance);
    ASSERT_TRUE(GameManager::Instance);
  }

  Menu_Manager& mm() { return *Menu_Manager::Instance; }
  GameManager& gm() { return *GameManager::Instance; }
  Menu_Buttons& mb() { return *Menu_Buttons::Instance; }
  CarManager* shown() { return Menu_Buttons::DisplayedCar(); }

  // Shows car `id` as a tapped tile does, and lets it arrive.
  void ShowCar(int id) {
    mb().Show_Car(id);
    h.seconds(0.4);
    h.frame(2);
    ASSERT_NE(shown(), nullptr);
    ASSERT_EQ(shown()->Car_ID, id);
  }

  bool Active(const std::string& path) {
    GameObject* g = h.find(path);
    EXPECT_NE(g, nullptr) << path;
    return g && g->activeSelf();
  }
  std::string TextAt(const std::string& path) {
    GameObject* g = h.find(path);
    Text* t = g ? g->GetComponent<Text>() : nullptr;
    EXPECT_NE(t, nullptr) << path;
    return t ? t->text : "<none>";
  }
  int Blinks() const { return AudioLog::Count("Garage/Sounds/Error"); }
};

}  // namespace garagetest
