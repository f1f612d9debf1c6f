// The real garage scene over the game scene fixture (a fresh save, an English device): its
// menus, the showroom with the game manager and the displayed car.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cars/car_manager.h"
#include "cars/game_manager.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "garage/car_browser.h"
#include "garage/menu_manager.h"
#include "garage/register_garage.h"
#include "online/register_online.h"
#include "platform/audio/audio_source.h"
#include "platform/core/objects.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "support/game_scene.h"
#include "ui/register_ui_helpers.h"

namespace garagetest {

using namespace engine;

class GarageTest : public cstest::GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    RegisterOnlineTypes();  // the garage carries the pilot panel
    RegisterUiHelperTypes();
    RegisterGarageTypes();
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
