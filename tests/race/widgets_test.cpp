// Count-down widgets, the on-screen control layout and the simple points counter.
#include "race_fixture.h"

#include "environment/my_player_prefs.h"
#include "platform/scene/describe.h"
#include "platform/ui/canvas.h"
#include "race/rcc.h"
#include "race/ui_timer.h"

namespace racetest {
namespace {

// Gives a scene's event something to call and counts the calls. The count is static, so the test
// can read it without finding the component, but it also outlives a scene and has to be reset
// before use.
class EndCounter : public Component {
 public:
  static inline int calls = 0;
  void Hit() { ++calls; }
  // Publishes the method under the name that the scene text uses in "EndCounter.Hit".
  static void describe(Describer<EndCounter>& d) { d.method("Hit", &EndCounter::Hit); }
};

TEST_F(RaceTest, CountdownTextsRoundMinutesUpWithoutSecondsAndShowDays) {
  struct Case {
    TimeSpan left;
    bool sec;
    const char* text;
  } cases[] = {
      {TimeSpan::Make(0, 1, 59, 30), false, "02:00"}, {TimeSpan::Make(0, 0, 0, 59), false, "00:01"},
      {TimeSpan::Make(0, 26, 3, 4), true, "1 d 02:03:04"}, {TimeSpan::Make(0, 0, 59, 1), false, "01:00"},
      {TimeSpan::Make(0, 3, 15, 9), true, "03:15:09"},
  };
  for (const Case& c : cases) EXPECT_EQ(UI_Timer::Format(c.left, c.sec), c.text);
}

TEST_F(RaceTest, ATimerGivenAnEndInThePastShowsZeroAndRaisesItsEndOnce) {
  // Has to come before the scene is loaded, because the scene text names this type.
  RegisterComponent<EndCounter>("EndCounter");
  EndCounter::calls = 0;
  h.loadSceneText(R"({"objects": [
    {"name": "Receiver", "components": [{"type": "EndCounter"}]},
    {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
      {"name": "Left", "rect": {}, "components": [{"type": "Text"}]},
      {"name": "Timer", "components": [{"type": "UI_Timer", "noStart": true, "ZeroTime": "done",
        "TimeString": {"ref": "Canvas/Left"},
        "EndCount": [{"target": "Receiver", "call": "EndCounter.Hit"}]}]}]}]})");
  auto* timer = h.get("Canvas/Timer").GetComponent<UI_Timer>();
  timer->SetEndTime(Clock::Now().AddSeconds(-30));
  // Several frames, so that an end raised on every frame would count more than one call.
  h.frame(3);
  EXPECT_EQ(h.text("Canvas/Left"), "done");
  EXPECT_EQ(EndCounter::calls, 1);
  EXPECT_TRUE(timer->Stop);
}

TEST_F(RaceTest, ASelfStartedTimerCountsDownInWallClockTimeAndBlinks) {
  h.loadSceneText(R"({"objects": [{"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
      {"name": "Left", "rect": {}, "components": [{"type": "Text"}]},
      {"name": "Dot", "rect": {}},
      {"name": "Timer", "components": [{"type": "UI_Timer", "Minutes": 1, "Seconds": 5, "DelOnEnd": true,
        "TimeString": {"ref": "Canvas/Left"}, "blink": [{"ref": "Canvas/Dot"}]}]}]}]})");
  h.frame();
  EXPECT_EQ(h.text("Canvas/Left"), "00:01:05");
  // The dot changes about every half second: off at 0.55 s, on again at 1.05 s.
  h.seconds(0.55);
  EXPECT_FALSE(h.get("Canvas/Dot").activeSelf());
  h.seconds(0.5);
  EXPECT_TRUE(h.get("Canvas/Dot").activeSelf());
  // Brings the total to 65.15 s, just past the 65 s the timer was given. The dot must be left on
  // at the end, and DelOnEnd takes the timer's own object away.
  h.seconds(64.1);
  EXPECT_EQ(h.text("Canvas/Left"), "00:00:00");
  EXPECT_TRUE(h.get("Canvas/Dot").activeSelf());
  EXPECT_EQ(h.find("Canvas/Timer"), nullptr);
}

TEST_F(RaceTest, TheControlLayoutRestoresThePlayersPositionsForTheCurrentType) {
  // Saved positions are keyed by control type and button name. Only Brake has one for type 1, the
  // type in use here, so the position saved for Gas under type 2 must be ignored. Both are stored
  // before the scene loads, as the layout is read when it starts.
  MyPlayerPrefs::SetString("Control 2-Gas_setPOS", "500,500,0");
  MyPlayerPrefs::SetString("Control 1-Brake_setPOS", "-300,80,0");
  h.loadSceneText(R"({"objects": [{"name": "RCC", "rect": {}, "components": [{"type": "Canvas"},
      {"type": "RCC", "CarControlUI": {"ref": "RCC/Controls"}}], "children": [
      {"name": "Controls", "rect": {}, "children": [
        {"name": "Gas", "rect": {"pos": [120.7, -45.2]}},
        {"name": "Brake", "rect": {"pos": [10, 10]}}]}]}]})");
  h.frame();
  // The scene's own position is kept as the default with its fractions cut toward zero: 120.7
  // becomes 120 and -45.2 becomes -45, not -46. Gas, with nothing saved for this type, is then
  // placed at that cut position.
  EXPECT_EQ(MyPlayerPrefs::GetString("Gas_defPOS"), "120,-45,0");
  EXPECT_EQ(h.get("RCC/Controls/Gas").rectTransform()->anchoredPosition, (Vec2{120, -45}));
  EXPECT_EQ(h.get("RCC/Controls/Brake").rectTransform()->anchoredPosition, (Vec2{-300, 80}));
  EXPECT_EQ(RCC::StrToVector(""), (Vec3{0, 0, 0}));
  EXPECT_EQ(RCC::StrToVector("1.5,-2,3"), (Vec3{1.5f, -2, 3}));
}

TEST_F(RaceTest, ThePointsCounterAddsEveryRowTheAngleIsPast) {
  struct Case {
    float angle;
    int points;
    float volume, pitch;
  } cases[] = {{0.5f, 16, 1, 1.05f}, {0.1f, 1, 0, 1}, {-0.9f, 37, 1, 1.15f}, {0.3f, 1, 1, 1}};
  auto* go = GameObject::Create("Manager");
  auto* src = go->AddComponent<AudioSource>();
  auto* pgm = go->AddComponent<Player_Game_Manager>();
  pgm->Score_Sound = Ref<AudioSource>(src);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    // Points add up and the sound keeps its last settings, so all three are put back for each case
    // to show the effect of one call.
    pgm->Drift_Score = 0;
    src->volume = 1;
    src->pitch = 1;
    pgm->Accrue(c.angle);
    EXPECT_EQ(pgm->Drift_Score, c.points);
    EXPECT_FLOAT_EQ(src->volume, c.volume);
    EXPECT_FLOAT_EQ(src->pitch, c.pitch);
  }
}

TEST_F(RaceTest, TheDamagePropSwitchesOnceAndTheHeadlightsFollowTheScene) {
  // The scene starts with the two parts the wrong way round, so the first check proves that the
  // prop sets them itself when it starts.
  h.loadSceneText(R"({"objects": [{"name": "Prop", "components": [
      {"type": "Gta_Damage", "Part_Normal": {"ref": "Prop/Normal"}, "Part_Damaged": {"ref": "Prop/Damaged"}}],
      "children": [{"name": "Normal", "active": false}, {"name": "Damaged"}]},
    {"name": "Lights", "components": [{"type": "Level_Manager", "Lights_State": 1}]}]})");
  h.frame(2);
  EXPECT_TRUE(h.get("Prop/Normal").activeSelf());
  EXPECT_FALSE(h.get("Prop/Damaged").activeSelf());
  h.get("Prop").GetComponent<Gta_Damage>()->Damage();
  EXPECT_TRUE(h.get("Prop/Damaged").activeSelf());
  EXPECT_TRUE(car.lowBeam);
}

}  // namespace
}  // namespace racetest
