// A headless engine with every game type registered, a fresh save folder, an English device,
// the game's real content and its game manager (wheel catalogue, interface sounds).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cars/car_manager.h"
#include "cars/game_manager.h"
#include "cars/register_cars.h"
#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/race_environment.h"
#include "environment/register_environment.h"
#include "events/event_links.h"
#include "events/race_list.h"
#include "events/register_events.h"
#include "online/register_online.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/physics/components/physics.h"
#include "platform/physics/components/register_physics.h"
#include "platform/render/register_render.h"
#include "platform/scene/resources.h"
#include "platform/storage/data_folder.h"
#include "platform/system/language.h"
#include "platform/ui/graphic.h"
#include "platform/ui/register_ui.h"
#include "platform/vehicle/components/register_vehicle.h"
#include "race/car_link.h"
#include "race/register_race.h"
#include "settings/register_settings.h"
#include "support/harness.h"

namespace eventstest {

using namespace engine;

class EventsTest : public ::testing::Test {
 protected:
  cstest::Harness h;
  GameManager* gm = nullptr;

  void SetUp() override {
    SetDataFolderOverride(std::filesystem::path(h.dataDir()) / "save");
    MyPlayerPrefs::ResetForTests();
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
    RegisterOnlineTypes();  // the catalogue's online race ends on the online screens' result cards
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

  // The showroom's game manager (the real wheel catalogue and sounds).
  GameManager* MakeGameManager() {
    GameObject* showroom = Resources::Load("Garage/Showroom");
    EXPECT_NE(showroom, nullptr);
    Transform* t = showroom ? showroom->transform().Find("GameManager") : nullptr;
    EXPECT_NE(t, nullptr);
    if (t) Instantiate(t->gameObject());
    h.frame();
    gm = GameManager::Instance.get();
    EXPECT_NE(gm, nullptr);
    return gm;
  }

  // Adds a race to the loaded catalogue (gone with the next test's fresh resources).
  RaceSetup& AddRace(RaceSetup r) {
    GameObject* go = Resources::Load(kRaceListResource);
    RaceList* list = go->GetComponent<RaceList>();
    list->Race.push_back(std::move(r));
    return list->Race.back();
  }

  static RaceChallenge Tier(RaceChallengetype type, int score, int credits, int time = 120, int laps = 0) {
    RaceChallenge c;
    c.Type = type;
    c.Score = score;
    c.Credits = credits;
    c.TimeSeconds = time;
    c.Laps = laps;
    return c;
  }
  static RaceSetup ThreeTiers(int id) {
    RaceSetup r;
    r.Challenge_ID = id;
    r.Title = "Test Race";
    r.SceneName = "track_1";
    r.Complicacy = {Tier(RaceChallengetype::Easy, 500, 1000), Tier(RaceChallengetype::Normal, 1000, 2000),
                    Tier(RaceChallengetype::Hard, 2000, 4000)};
    return r;
  }

  static std::string TextOf(GameObject* root, const std::string& path) {
    Transform* t = root->transform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    Text* x = t ? t->gameObject()->GetComponent<Text>() : nullptr;
    return x ? x->text : "<none>";
  }
  static GameObject* Child(GameObject* root, const std::string& path) {
    Transform* t = root->transform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t ? t->gameObject() : nullptr;
  }
  static bool Shown(GameObject* root, const std::string& path) {
    GameObject* g = Child(root, path);
    return g && g->activeSelf();
  }
};

}  // namespace eventstest
