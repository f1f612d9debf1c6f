// Free practice end to end: a real track scene, the real car, physics and the autopilot drifting.
#include "race_fixture.h"

#include "cars/register_cars.h"
#include "platform/vehicle/components/register_vehicle.h"
#include "platform/scene/scene_manager.h"
#include "race/autoplay.h"

namespace racetest {
namespace {

class FreePracticeTest : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    RaceCarLink::Use(nullptr);  // the real car this time
    RegisterVehicleTypes();
    RegisterCarsTypes();
  }
};

TEST_F(FreePracticeTest, EveryTrackSceneLoadsWithItsRacePieces) {
  for (int i = 1; i <= 11; ++i) {
    const std::string name = "track_" + std::to_string(i);
    SCOPED_TRACE(name);
    ASSERT_NE(SceneManager::LoadSceneNow(name), nullptr);
    h.frame();
    EXPECT_TRUE(GameGUI::Instance);
    EXPECT_TRUE(Drift_Score::Instance);
    EXPECT_TRUE(ApplyDriftPoints::Instance);
    h.frame(3);
    // Free practice without a time limit: no time panel, no time keeper.
    EXPECT_FALSE(GameGUI::Instance->TimeLeft->transform().parent()->gameObject()->activeSelf());
    EXPECT_EQ(FindObjectOfType<Challenge_Level>(true), nullptr);
    GameObject* finish = Find("Finish");
    ASSERT_NE(finish, nullptr);
    EXPECT_NE(finish->GetComponent<LapCounter>(), nullptr);
    if (i == 1) {
      ASSERT_NE(Find("Cones"), nullptr);
      EXPECT_EQ(Find("Cones")->transform().childCount(), 11);
    }
  }
}

TEST_F(FreePracticeTest, TheAutopilotDriftsTrackOneForPoints) {
  FreePracticeResult r = RunAutoplayFreePractice("track_1", 90);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_GT(r.overall_score, 0);
  EXPECT_EQ(r.credits_earned, r.overall_score / 2);
  EXPECT_TRUE(RaceEnvironment::isFinish);
  EXPECT_TRUE(RaceEnvironment::isWin);
  // Smoke on the rear wheels of the spawned car only.
  GameObject* carObj = RaceCarLink::Current().CarObject();
  ASSERT_NE(carObj, nullptr);
  for (const char* w : {"RL/Smoke", "RR/Smoke"}) {
    Transform* t = carObj->transform().Find(w);
    ASSERT_NE(t, nullptr) << w;
    EXPECT_NE(t->gameObject()->GetComponent<SlipRater>(), nullptr);
    EXPECT_GT(t->gameObject()->GetComponent<SlipRater>()->rate, 0);
  }
  EXPECT_EQ(carObj->transform().Find("FL"), nullptr);  // free practice always counts as a win
  const std::string json = FreePracticeJson(r);
  std::printf("%s\n", json.c_str());
  EXPECT_EQ(json.rfind("{\"track\": \"track_1\", \"overall_score\": ", 0), 0u) << json;
}

}  // namespace
}  // namespace racetest
