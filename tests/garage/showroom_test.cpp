// The showroom as a player first sees it: studio light whatever the last race left, one credit
// figure, and no rate prompt over a fresh install's first screen.
#include "garage_fixture.h"

#include "platform/render/light.h"
#include "promo/rate_schedule.h"

namespace garagetest {
namespace {

TEST_F(GarageTest, TheShowroomIsAStudioWithOneCreditFigureAndNoPromptOnAFreshInstall) {
  // What a night race leaves in the scene-wide light.
  RenderSettings::fogMode = FogMode::Linear;
  RenderSettings::exposure = 1.35f;
  RenderSettings::skyTopColor = {0.02f, 0.04f, 0.08f, 1};
  OpenGarage();
  EXPECT_EQ(RenderSettings::fogMode, FogMode::Off);
  EXPECT_FLOAT_EQ(RenderSettings::exposure, 1.f);
  EXPECT_GT(RenderSettings::skyTopColor.r, 0.5f) << "the paint reflects the studio, not the night";
  Light* key = Light::sun();
  ASSERT_NE(key, nullptr);
  EXPECT_NE(key->shadows, LightShadows::None) << "the key light gives the car its contact shadow";

  Text* shown = Find("PlayerMoneyText")->GetComponent<Text>();
  Text* kept = Find("Current_Money_Text")->GetComponent<Text>();
  EXPECT_TRUE(shown->isActiveAndEnabled());
  EXPECT_FALSE(kept->enabled()) << "a second credit figure in another format";
  EXPECT_EQ(kept->text, "5000 CR.") << "the money manager still finds its label";

  h.seconds(2);
  EXPECT_EQ(h.find("RateUs"), nullptr);
  RenderSettings::Reset();
}

TEST_F(GarageTest, AfterThreeWinsThePromptAppearsWithTheFocusOnNotNow) {
  RatePromptSchedule::ResetForTests();
  for (const char* key : {"Challenge_1_Complete_state", "Challenge_2_Complete_state", "Challenge_2_Hard_Complete_state"})
    MyPlayerPrefs::SetInt(key, 1);
  OpenGarage();
  h.seconds(1.5);
  GameObject* panel = h.find("RateUs/Panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->activeInHierarchy());
  GameObject* focused = EventSystem::current()->currentSelectedGameObject();
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(focused->name, "BtnLater") << "Enter must answer the prompt, not press the menu under it";
  RatePromptSchedule::ResetForTests();
}

}  // namespace
}  // namespace garagetest
