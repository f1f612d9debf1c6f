// The race HUD at the sizes players run it: with every panel showing and long values in its
// labels, no two text rectangles overlap (from the layout, not from pixels).
#include "race_fixture.h"

#include "cars/register_cars.h"
#include "environment/local_components.h"
#include "platform/ui/canvas.h"
#include "platform/vehicle/components/register_vehicle.h"
#include "race/autoplay.h"

namespace racetest {
namespace {

// Starts free practice on a real track scene with the real car, switches on the HUD panels and
// fills their labels, then tests the resulting text rectangles at three display sizes. At each
// size the active, non-empty texts must stay on the screen and clear of one another. The display
// size is global state, so TearDown puts back 1280x720 before the base class cleans up.
class HudLayoutTest : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    RaceCarLink::Use(nullptr);
    RegisterVehicleTypes();
    RegisterCarsTypes();
  }
  void TearDown() override {
    Display::width = 1280;
    Display::height = 720;
    RaceTest::TearDown();
  }
};

// Measures the shared area along each axis. The result is negative when the rectangles are apart
// and zero when they touch. Both sides must exceed half a pixel, so spans 0 to 100 and 99.6 to 200
// share only 0.4 and do not count as overlapping.
bool Overlap(const Rect& a, const Rect& b) {
  float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w > 0.5f && h > 0.5f;
}

TEST_F(HudLayoutTest, NoTwoTextsOverlapAtThreeScreenSizes) {
  std::string error;
  ASSERT_TRUE(BeginFreePractice("track_3", true, error)) << error;
  h.frame(2);
  GameGUI* gui = GameGUI::Instance.get();
  ASSERT_NE(gui, nullptr);
  GameObject* hud = gui->gameObject();
  // Everything a race can show at once, with values as long as they get.
  for (const char* panel : {"DriftPanel", "TimePanel", "LapPanel", "TargetPanel", "Counter"})
    if (Transform* t = hud->transform().Find(panel)) t->gameObject()->SetActive(true);
  // An unset label is skipped without a failure.
  auto set = [](const Ref<Text>& t, const char* v) {
    if (Text* x = t.get()) x->text = v;
  };
  set(gui->OveralScore, "1 234 567");
  set(gui->Credits, "123 456 CR");
  set(gui->Score, "99 999");
  set(gui->DriftText, "GREAT DRIFT");
  set(gui->HitPenalty, "-500");
  set(gui->Multiplier, "x10");
  set(gui->TimeLeft, "00:00:00");
  set(gui->Laps, "10/10");
  set(gui->ScoreToBeat, "1 500 000");
  set(gui->Speed, "288");
  set(gui->SpeedUnit, "KMH");
  for (auto [w, hgt] : {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{1024, 768}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(hgt));
    Display::width = w;
    Display::height = hgt;
    std::vector<Text*> texts;
    for (Text* t : hud->GetComponentsInChildren<Text>(false))
      if (t->isActiveAndEnabled() && !t->text.empty()) texts.push_back(t);
    // The checks below would pass trivially on an empty list, so at least 16 texts must have been
    // found.
    ASSERT_GT(texts.size(), 15u);
    for (size_t i = 0; i < texts.size(); ++i) {
      Rect a = texts[i]->screenRect();
      EXPECT_GE(a.x, -0.5f) << texts[i]->gameObject()->path();
      EXPECT_LE(a.x + a.width, w + 0.5f) << texts[i]->gameObject()->path();
      EXPECT_GE(a.y, -0.5f) << texts[i]->gameObject()->path();
      EXPECT_LE(a.y + a.height, hgt + 0.5f) << texts[i]->gameObject()->path();
      // Starting at i + 1 compares each pair once and never a text with itself.
      for (size_t j = i + 1; j < texts.size(); ++j)
        EXPECT_FALSE(Overlap(a, texts[j]->screenRect()))
            << texts[i]->gameObject()->path() << " overlaps " << texts[j]->gameObject()->path();
    }
  }
}

}  // namespace
}  // namespace racetest
