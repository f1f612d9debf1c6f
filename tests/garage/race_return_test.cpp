// A won race's "Garage" button brings the player back to the car browser of a freshly loaded
// garage, with the prize marks of the results screen.
#include "environment/start_components.h"
#include "garage_fixture.h"
#include "platform/scene/resources.h"
#include "race/game_gui.h"
#include "race/results/race_finish.h"

namespace garagetest {
namespace {

// Plays one round trip: the garage opens, a track scene replaces it, a won race is written
// straight into RaceEnvironment, and the results screen's Garage button loads the garage again.
// The static race state carries the outcome to RaceFinish, so it has to be filled in before the
// results prefab is created.
TEST_F(GarageTest, AWonRaceReturnsToTheCarBrowser) {
  OpenGarage();
  GameObject* settings = GameObject::Create("Settings");
  settings->AddComponent<Settings>()->mainMenu = "Garage";
  h.frame();
  GameEnvironment::LoadLevel("track_1", "", nullptr);
  ASSERT_TRUE(h.waitUntil([] { return static_cast<bool>(GameGUI::Instance); }, 20));
  // The old menu must be gone here, otherwise the wait after Garage() could be met by the first
  // garage's Menu_Manager.
  EXPECT_FALSE(Menu_Manager::Instance);
  h.seconds(1);

  RaceSetup race;
  race.Challenge_ID = 1;
  race.SceneName = "track_1";
  RaceChallenge tier;
  tier.Type = RaceChallengetype::Easy;
  tier.Score = 800;
  tier.Credits = 1500;
  RaceEnvironment::Setup = RaceSelection{race, tier};
  RaceEnvironment::isRace = true;
  RaceEnvironment::Challenge_ID = 1;
  RaceEnvironment::Score = 800;
  RaceEnvironment::Credits = 1500;
  RaceEnvironment::RaceScore = 1000;
  RaceEnvironment::RaceCredits = 500;
  RaceEnvironment::isWin = true;
  RaceEnvironment::isFinish = true;
  GameObject* results = Instantiate(Resources::Load("Events/Results"), &GameGUI::Instance->transform());
  h.frame();
  RaceFinish* finish = results->GetComponent<RaceFinish>();
  ASSERT_NE(finish, nullptr);
  finish->Garage();
  // Instance is tested before Menu_ID because it is null until the garage scene has loaded.
  ASSERT_TRUE(h.waitUntil(
      [] { return Menu_Manager::Instance && Menu_Manager::Instance->Menu_ID == Menu_Manager::kCarSelection; }, 30));
  h.frame(2);
  EXPECT_TRUE(Menu_Manager::Instance->Car_Selection_Menu->activeSelf());
  EXPECT_FALSE(Menu_Manager::Instance->New_Menu->activeSelf());
  EXPECT_EQ(MyPlayerPrefs::GetInt("Challenge_1_Complete_state", 0), 1);
  // The 5000 the garage opened with, 500 from RaceCredits and 1500 from the tier's Credits give
  // 7000.
  EXPECT_EQ(GameManager::Instance->Player_Money(), 5000 + 500 + 1500);
  ASSERT_NE(Menu_Buttons::DisplayedCar(), nullptr);
  EXPECT_EQ(Menu_Buttons::DisplayedCar()->Car_ID, 0);
}

}  // namespace
}  // namespace garagetest
