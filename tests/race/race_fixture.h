// A headless engine with the race and sound types registered, a fresh save folder and a stand-in
// car the race code reads through its car link.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/race_environment.h"
#include "environment/register_environment.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/physics/components/register_physics.h"
#include "platform/physics/components/rigidbody.h"
#include "platform/render/particles.h"
#include "platform/render/register_render.h"
#include "platform/scene/resources.h"
#include "platform/storage/data_folder.h"
#include "platform/ui/graphic.h"
#include "race/car_link.h"
#include "race/drift_score.h"
#include "race/game_gui.h"
#include "race/sound_player.h"
#include "race/track_triggers.h"
#include "settings/register_settings.h"
#include "support/harness.h"

namespace racetest {

using namespace engine;

// Gives each race test a clean engine, save folder and set of global race values, plus a car
// object that the race code reaches through the fake link. Derived fixtures call this SetUp first
// and may then replace the link, as those that want the real car do. TearDown clears the same
// global state, because it outlives the fixture object.
class RaceTest : public ::testing::Test {
 protected:
  cstest::Harness h;
  FakeCarLink car;
  GameObject* carObject = nullptr;

  void SetUp() override {
    // The override comes first, so preferences written by the later steps or by the test land in
    // the harness's own folder.
    SetDataFolderOverride(std::filesystem::path(h.dataDir()) / "save");
    MyPlayerPrefs::ResetForTests();
    GameEnvironment::ResetForTests();
    RaceEnvironment::ResetAllForTests();
    RegisterAudioTypes();
    RegisterRenderTypes();
    RegisterPhysicsTypes();
    RegisterEnvironmentTypes();
    RegisterSettingsTypes();
    AudioSystem::Reset();
    carObject = GameObject::Create("Car");
    // The lap test relies on this layer: a crossing by an object without it is not counted.
    carObject->layer = 8;
    carObject->tag = "Player";
    car.object = carObject;
    // The link gets the address of a fixture member, so TearDown has to clear it before the
    // fixture is destroyed.
    RaceCarLink::Use(&car);
  }

  void TearDown() override {
    // The world goes first, while the link still points at a live car.
    Engine::ResetWorld();
    RaceCarLink::Use(nullptr);
    GameGUI::Pause = false;
    // A pause or an open results screen stops the clock, which would otherwise stay stopped for
    // the next test.
    Time::timeScale = 1;
    MyPlayerPrefs::ResetForTests();
    GameEnvironment::ResetForTests();
    RaceEnvironment::ResetAllForTests();
  }

  // The HUD template, created at the root of the scene.
  GameGUI* hud() {
    GameObject* pref = Resources::Load("Race/HUD");
    EXPECT_NE(pref, nullptr);
    GameObject* go = Instantiate(pref);
    return go ? go->GetComponent<GameGUI>() : nullptr;
  }
  std::string text(GameGUI* g, const std::string& path) {
    GameObject* go = g->gameObject()->transform().Find(path) ? g->gameObject()->transform().Find(path)->gameObject()
                                                              : nullptr;
    EXPECT_NE(go, nullptr) << path;
    Text* t = go ? go->GetComponent<Text>() : nullptr;
    return t ? t->text : std::string("<none>");
  }
  // Steps frames until the run has started (at most 10 s).
  void runUntilStart() { ASSERT_TRUE(h.waitUntil([] { return RaceEnvironment::isStart; }, 10)); }
};

}  // namespace racetest
