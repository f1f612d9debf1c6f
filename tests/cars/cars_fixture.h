// A headless engine with every type the cars need registered, a fresh save folder, an English
// device and a content folder of the test's own (small cars, a small paint and wheel
// catalogue) or the game's real content.
#pragma once

#include "garage/register_garage.h"
#include "ui/register_ui_helpers.h"
#include "events/register_events.h"
#include "online/register_online.h"
#include "settings/register_settings.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "cars/balance.h"
#include "cars/car_manager.h"
#include "cars/game_manager.h"
#include "cars/register_cars.h"
#include "environment/game_environment.h"
#include "environment/fresh_save.h"
#include "environment/my_player_prefs.h"
#include "environment/register_environment.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/physics/components/physics.h"
#include "platform/render/material.h"
#include "platform/render/register_render.h"
#include "platform/scene/loader.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/stores.h"
#include "platform/system/language.h"
#include "platform/ui/register_ui.h"
#include "platform/vehicle/components/register_vehicle.h"
#include "platform/vehicle/components/vehicle_settings.h"
#include "support/harness.h"

namespace carstest {

namespace fs = std::filesystem;
using engine::GameObject;

inline void WriteFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

// A car template: a body box painted by the car ("Car_<id>_Body"), four wheel mounts, brake
// lights and a name-plate mount. `extra` adds fields to its CarManager (", \"NotCustomize\": true").
inline std::string TestCar(int id, int ownedByDefault = 0, int price = 1000, const std::string& extra = "") {
  std::string body = "\"Car_" + std::to_string(id) + "_Body\"";
  return R"({"name": "Car_ID_)" + std::to_string(id) + R"(", "tag": "Player",
    "components": [{"type": "CarManager", "Car_ID": )" + std::to_string(id) +
         R"(, "Default_Owned_State": )" + std::to_string(ownedByDefault) +
         R"(, "Google_Car_Price": )" + std::to_string(price) + R"(, "Default_Paint_ID": 1, "Default_Wheel_ID": 0,
      "Car_Body_Material": {"name": )" + body + R"(},
      "Wheel_Position_FL": {"ref": "Wheels/FL"}, "Wheel_Position_FR": {"ref": "Wheels/FR"},
      "Wheel_Position_RL": {"ref": "Wheels/RL"}, "Wheel_Position_RR": {"ref": "Wheels/RR"},
      "StopLight": {"ref": "Stop"}, "NameObj": {"ref": "Plate"})" +
         extra + R"(}],
    "children": [
      {"name": "Body", "components": [{"type": "MeshFilter", "primitive": "Box"},
                                      {"type": "MeshRenderer", "materials": [{"name": )" + body + R"(}]}]},
      {"name": "Stop"}, {"name": "Plate"},
      {"name": "Wheels", "children": [{"name": "FL"}, {"name": "FR"}, {"name": "RL"}, {"name": "RR"}]}]})";
}

// Three paints (red, green, blue) and two wheel sets.
inline std::string TestGameManager(int startingCar = 0, const std::string& extra = "") {
  return R"({"name": "GameManager", "components": [{"type": "GameManager", "Default_Player_Money": 5000,
      "Selected_Car_ID": )" + std::to_string(startingCar) + R"(,
      "Car_Colors": [{"name": "Red", "color": [1, 0, 0, 1]}, {"name": "Green", "color": [0, 1, 0, 1]},
                     {"name": "Blue", "color": [0, 0, 1, 1], "floats": {"_Metallic": 0.8}}],
      "WheelsList": [{"Id": "0", "Model": {"res": "Wheels/Plain"}, "Price": 0, "Hide": false},
                     {"Id": "1", "Model": {"res": "Wheels/Star"}, "Price": 900}])" + extra + "}]}";
}

class CarsTest : public ::testing::Test {
 protected:
  cstest::Harness h;
  fs::path content = fs::path(h.dataDir()) / "content";

  void SetUp() override {
    UseFreshSave(fs::path(h.dataDir()) / "save");
    GameEnvironment::ResetForTests();
    engine::SetSystemLanguage(engine::SystemLanguage::English);
    engine::Material::ClearRegistry();
    engine::DriveSettings::Reset();
    engine::Physics::Reset();
    CarFilter::Reset();
    engine::RegisterRenderTypes();
    engine::RegisterAudioTypes();
    engine::RegisterVehicleTypes();
    engine::RegisterUiTypes();
    RegisterEnvironmentTypes();
    RegisterCarsTypes();
    // The real garage scene also carries the career lists, the menus and the pilot panel of the
    // folders above.
    RegisterSettingsTypes();
    RegisterEventsTypes();
    RegisterOnlineTypes();
    RegisterUiHelperTypes();
    RegisterGarageTypes();
  }

  void TearDown() override {
    engine::Engine::ResetWorld();
    engine::Physics::Reset();
    engine::DriveSettings::Reset();
    MyPlayerPrefs::ResetForTests();
    GameEnvironment::ResetForTests();
    engine::ResetSystemLanguage();
    engine::SetDataFolderOverride({});
    engine::Time::timeScale = 1;
    engine::Resources::SetContentRoot(CS_TEST_CONTENT_DIR);
    engine::SceneManager::ReloadBuildList();
  }

  // Test templates (resource path -> object text); the wheel models "Wheels/Plain" and
  // "Wheels/Star" are always there.
  void UseTemplates(const std::map<std::string, std::string>& templates) {
    std::map<std::string, std::string> all = {
        {"Wheels/Plain", R"({"name": "Plain", "components": [{"type": "MeshFilter", "primitive": "Cylinder"}]})"},
        {"Wheels/Star", R"({"name": "Star", "components": [{"type": "MeshFilter", "primitive": "Cylinder"}]})"}};
    for (const auto& [p, t] : templates) all[p] = t;
    for (const auto& [path, object] : all) WriteFile(content / "resources" / (path + ".json"), object);
    engine::Resources::SetContentRoot(content.string());
  }

  void UseGameContent() {
    engine::Resources::SetContentRoot(CS_TEST_CONTENT_DIR);
    engine::SceneManager::ReloadBuildList();
  }

  // Builds the objects (a JSON array text) into the active scene and starts them.
  void Load(const std::string& objects) {
    auto roots = h.loadSceneText("{\"objects\": " + objects + "}");
    ASSERT_FALSE(roots.empty()) << "scene did not load (" << engine::SceneLoader::lastErrorCount() << " faults)";
    h.frame();
  }

  GameObject* Spawn(const std::string& resource, engine::Vec3 at = {}) {
    GameObject* t = engine::Resources::LoadTemplate(resource);
    EXPECT_NE(t, nullptr) << resource;
    return t ? engine::Instantiate(t, at, engine::Quat{}) : nullptr;
  }

  static GameManager& GM() {
    EXPECT_TRUE(GameManager::Instance) << "no game manager";
    return *GameManager::Instance;
  }

  // As if the game quit and started again on the same save folder.
  static void Restart() {
    engine::Engine::ResetWorld();
    MyPlayerPrefs::ResetForTests();
    GameEnvironment::ResetForTests();
  }
};

}  // namespace carstest
