// One drive on the HUD: the car held for the start counter, the time limit with its beeps, the
// finish and its outcome, laps, pause.
#include "race/results/race_finish.h"
#include "race/track_dressing.h"
#include "race/track_look.h"
#include "race_fixture.h"

namespace racetest {
namespace {

// Drives the HUD through a whole run with the fake car: waiting, counter, driving, finish and
// results. Race sets the tier in the global race state, and it has to be called before hud(),
// which reads that state as it starts; without it the run is free practice. Tests then step
// simulated time, or set the score and report line crossings directly, and check the outcome left
// in RaceEnvironment and on the HUD.
void Race(int timeSeconds, int score, int laps) {
  RaceEnvironment::isRace = true;
  RaceEnvironment::TimeSeconds = timeSeconds;
  RaceEnvironment::Score = score;
  RaceEnvironment::Laps = laps;
}

// Null until the results panel has been created, so tests can also use it to wait for the end of a
// run.
GameObject* results(GameGUI* g) {
  Transform* t = g->transform().Find("Results");
  return t ? t->gameObject() : nullptr;
}

// The HUD's three lamps as the dressing colours them: 'r' red, 'g' green, '-' dark.
std::string HudLamps(GameGUI* g) {
  // Builds one letter per lamp, from Light1 to Light3. A lamp that cannot be found gives
  // "missing", which matches no expected pattern.
  std::string out;
  for (const char* name : {"Light1", "Light2", "Light3"}) {
    Transform* t = g->Counter->transform().Find(name);
    Image* img = t ? t->gameObject()->GetComponent<Image>() : nullptr;
    if (!img) return "missing";
    out += img->color == track_look::StartLamp(1) ? 'r' : img->color == track_look::StartLamp(2) ? 'g' : '-';
  }
  return out;
}

TEST_F(RaceTest, TheCarIsHeldForTheFourSecondCounter) {
  GameGUI* g = hud();
  // Without this component in the scene nothing would colour the lamps.
  GameObject::Create("Dressing")->AddComponent<TrackDressing>();
  h.frame(3);
  EXPECT_EQ(car.spawned, 1);
  EXPECT_FALSE(car.canControl);
  h.seconds(0.9);
  EXPECT_FALSE(g->Counter->activeSelf());
  // The counter appears about 1 s after the HUD starts: still hidden after 0.9 s, visible after
  // 1.1 s.
  h.seconds(0.2);
  EXPECT_TRUE(g->Counter->activeSelf());
  h.frame(1);
  // The small lights count with the gantry's: never green before the start.
  EXPECT_EQ(HudLamps(g), "r--");
  h.seconds(1.2);  // 2.3 s
  EXPECT_EQ(HudLamps(g), "rr-");
  h.seconds(1.3);  // 3.6 s
  EXPECT_EQ(HudLamps(g), "rrr");
  h.seconds(0.2);  // 3.8 s
  EXPECT_FALSE(RaceEnvironment::isStart);
  EXPECT_FALSE(car.canControl);
  // Reaches about 4.1 s. The start falls between this point and the check at 3.8 s.
  h.seconds(0.3);
  EXPECT_TRUE(RaceEnvironment::isStart);
  h.frame(1);
  EXPECT_EQ(HudLamps(g), "ggg");
  EXPECT_TRUE(car.canControl);
  EXPECT_TRUE(RaceEnvironment::isLoaded);
  EXPECT_TRUE(g->Counter->activeSelf());  // lingers 2 s into the run
  h.seconds(2.1);
  EXPECT_FALSE(g->Counter->activeSelf());
  EXPECT_EQ(AudioLog::Count("Start_Counter"), 1);
}

TEST_F(RaceTest, TheFreePracticeCarSpawnsOnItsLaneAndARaceCarBesideIt) {
  hud();
  h.frame(2);
  EXPECT_EQ(car.lastSpawnOffset, (Vec3{0, 0, 0}));
  Engine::ResetWorld();
  // The reset destroyed the first car, so both pointers need a new one before the second HUD
  // spawns it.
  car.object = carObject = GameObject::Create("Car");
  Race(0, 0, 0);
  hud();
  h.frame(2);
  EXPECT_EQ(car.lastSpawnOffset, (Vec3{3, 0, 0}));
}

TEST_F(RaceTest, TheSpeedIsShownInTheUnitItsLabelNames) {
  struct Case {
    const char* units;
    float kmh;
    const char* shown;
  } cases[] = {{"KMH", 100, "100"}, {"MPH", 100, "62"}, {"MPH", 160.9344f, "100"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    car.units = c.units;
    car.kmh = c.kmh;
    GameGUI* g = hud();
    h.frame(2);
    EXPECT_EQ(g->SpeedUnit->text, c.units);
    EXPECT_EQ(g->Speed->text, c.shown);
    // Each case creates its own HUD, so the old one has to be gone before the next.
    DestroyImmediate(g->gameObject());
  }
}

// The last field is hundredths, padded to two digits: 0.05 s gives 05 and 61.25 s gives 25. This
// differs from the results screen, which shows milliseconds. A negative time is shown as zero.
TEST_F(RaceTest, TimeTextsAreMinutesSecondsAndHundredths) {
  struct Case {
    double seconds;
    const char* text;
  } cases[] = {{180, "03:00:00"}, {0.05, "00:00:05"}, {61.25, "01:01:25"}, {-1, "00:00:00"}};
  for (const Case& c : cases) EXPECT_EQ(Challenge_Level::TimeText(TimeSpan::FromSeconds(c.seconds)), c.text);
}

TEST_F(RaceTest, AThreeMinuteTierShowsItsTimeUntilTheStartThenCountsDown) {
  // The target of 100000 is out of reach here, so the run cannot end early as a win.
  Race(180, 100000, 0);
  GameGUI* g = hud();
  h.seconds(3);
  EXPECT_TRUE(g->TimeLeft->transform().parent()->gameObject()->activeSelf());
  EXPECT_EQ(text(g, "TimePanel/TimeLeft"), "03:00:00");
  runUntilStart();
  h.seconds(1);
  // The hundredths depend on the exact frame, so only minutes and seconds are compared.
  EXPECT_EQ(text(g, "TimePanel/TimeLeft").substr(0, 5), "02:59");
}

TEST_F(RaceTest, TheLastSecondsBeepThenTheResultsOpenAfterTheFinalBeep) {
  Race(7, 100000, 0);
  GameGUI* g = hud();
  runUntilStart();
  const double start = Time::time;
  // Stops on the frame that finds the panel, so Time::time below is the moment the results opened.
  ASSERT_TRUE(h.waitUntil([&] { return results(g) != nullptr; }, 10));
  std::vector<double> left;
  double lastBeep = 0;
  for (const AudioLogEntry& e : AudioLog::entries())
    if (e.clip == "Last_Seconds_Beep") {
      // Turns the time of the beep into the time left: a beep 2 s after the start of a 7 s run has
      // 5 s left.
      left.push_back(7 - (e.time - start));
      lastBeep = e.time;
    }
  ASSERT_EQ(left.size(), 6u);
  // The six beeps fall at 5, 4, 3, 2, 1 and 0 seconds left, within two and a half frames at 60 per
  // second.
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(left[i], 5 - i, 2.5 / 60) << i;
  const float beep = g->EndBlip->ClipLength();
  EXPECT_GT(beep, 0.1f);
  // The results wait for the whole length of the last beep, so it is not cut off.
  EXPECT_NEAR(Time::time - lastBeep, beep, 2.0 / 60);
  EXPECT_TRUE(RaceEnvironment::isFinish);
  EXPECT_FALSE(RaceEnvironment::isWin);  // far from the target
  EXPECT_EQ(text(g, "TimePanel/TimeLeft"), "00:00:00");
}

TEST_F(RaceTest, ReachingTheTargetEndsATimedRaceWithoutLapsAsAWin) {
  Race(60, 1000, 0);
  GameGUI* g = hud();
  runUntilStart();
  h.seconds(1);
  // Shows that the run was still open before the score reached the target.
  EXPECT_FALSE(RaceEnvironment::isFinish);
  Drift_Score::Instance->Overall_Score = 1000;
  h.frame(2);
  EXPECT_TRUE(RaceEnvironment::isFinish);
  EXPECT_TRUE(RaceEnvironment::isWin);
  EXPECT_EQ(RaceEnvironment::RaceScore, 1000);
  EXPECT_EQ(RaceEnvironment::RaceCredits, 500);
  EXPECT_NE(results(g), nullptr);
  // A finished run is not finished again.
  g->Finish();
  int panels = 0;
  // Adds one for each child named Results, so a second panel would give 2.
  for (Transform* c : g->transform().children()) panels += c->gameObject()->name == "Results";
  EXPECT_EQ(panels, 1);
}

TEST_F(RaceTest, FreePracticeBanksThePendingDriftAndAlwaysWins) {
  GameGUI* g = hud();
  runUntilStart();
  Drift_Score::Instance->Overall_Score = 10;
  Drift_Score::Instance->Current_Drift_Score = 5.5f;
  g->Finish();
  // 10 banked points and 5.5 still pending make 15.5, stored as 16. Half of that gives the 8
  // credits.
  EXPECT_EQ(RaceEnvironment::RaceScore, 16);
  EXPECT_EQ(RaceEnvironment::RaceCredits, 8);
  EXPECT_TRUE(RaceEnvironment::isWin);
  EXPECT_FALSE(RaceEnvironment::isStart);
  EXPECT_FALSE(g->transform().Find("TimePanel")->gameObject()->activeSelf());
  // The practice's own results screen pays the run when it is left.
  h.frame(2);
  ASSERT_NE(results(g), nullptr);
  RaceFinish* screen = results(g)->GetComponent<RaceFinish>();
  ASSERT_NE(screen, nullptr);
  // Practice has no prize, so the payout is the drift credits alone.
  EXPECT_EQ(screen->WinMoney, 8);
  screen->addMoney();
  EXPECT_EQ(MyPlayerPrefs::GetInt("Player_Money", 0), 8);
}

TEST_F(RaceTest, AThreeLapRaceCountsForwardCrossingsAndEndsOnTheFourth) {
  // With no time limit and no target score, only the laps can end this race.
  Race(0, 0, 3);
  auto* finish = GameObject::Create("Finish");
  auto* lc = finish->AddComponent<LapCounter>();
  lc->SetEnabled(false);  // the race flow enables it
  GameGUI* g = hud();
  h.frame(6);
  EXPECT_TRUE(lc->enabled());
  EXPECT_EQ(text(g, "LapPanel/Laps"), "1/3");
  EXPECT_TRUE(g->Laps->transform().parent()->gameObject()->activeSelf());
  runUntilStart();
  // Only the direction along z matters here: positive counts a lap, negative takes one back.
  const Vec3 forward{0, 0, 20}, back{0, 0, -5};
  lc->Crossed(carObject, back);  // reversing at 0 stays at 0
  EXPECT_EQ(lc->lap, 0);
  const char* shown[] = {"1/3", "2/3", "3/3"};
  // The first crossing only begins lap one, so the text stays at 1/3 while the counter goes from 0
  // to 1.
  for (const char* s : shown) {
    lc->Crossed(carObject, forward);
    EXPECT_EQ(text(g, "LapPanel/Laps"), s);
  }
  // Takes the counter from 3 back to 2, and the next forward crossing restores it to 3.
  lc->Crossed(carObject, back);
  EXPECT_EQ(text(g, "LapPanel/Laps"), "2/3");
  lc->Crossed(carObject, forward);
  EXPECT_FALSE(RaceEnvironment::isFinish);
  auto* other = GameObject::Create("Other");  // not on the player's layer
  lc->Crossed(other, forward);
  EXPECT_EQ(lc->lap, 3);
  lc->Crossed(carObject, forward);
  EXPECT_EQ(text(g, "LapPanel/Laps"), "3/3");  // the finishing crossing shows the last lap, not "4/3"
  EXPECT_TRUE(RaceEnvironment::isFinish);
  EXPECT_TRUE(RaceEnvironment::isWin);
  // The count includes the crossing that began lap one, so three full laps take four.
  EXPECT_EQ(RaceEnvironment::RaceLaps, 4);
}

TEST_F(RaceTest, ALapRaceThatTimesOutInItsLastLapIsLost) {
  Race(6, 10, 3);
  auto* lc = GameObject::Create("Finish")->AddComponent<LapCounter>();
  hud();
  runUntilStart();
  // Three crossings put the car in lap three without completing it.
  for (int i = 0; i < 3; ++i) lc->Crossed(carObject, {0, 0, 10});
  // 500 is well above the target of 10, so the loss can only come from the unfinished laps.
  Drift_Score::Instance->Overall_Score = 500;
  ASSERT_TRUE(h.waitUntil([] { return RaceEnvironment::isFinish; }, 10));
  EXPECT_FALSE(RaceEnvironment::isWin);
  EXPECT_EQ(RaceEnvironment::RaceLaps, 3);
}

TEST_F(RaceTest, PauseFreezesTheClockAndMainMenuClearsTheTier) {
  Race(60, 100, 0);
  // A value other than 100, so the reset to 100 on leaving can be seen.
  RaceEnvironment::HitPenalty = 40;
  GameGUI* g = hud();
  runUntilStart();
  g->ButtonPause();
  EXPECT_TRUE(GameGUI::Pause);
  EXPECT_EQ(Time::timeScale, 0);
  EXPECT_EQ(AudioListener::volume, 0);
  EXPECT_FALSE(g->Top->activeSelf());
  EXPECT_NE(g->transform().Find("PausePanel"), nullptr);
  // Leaving from the pause must also undo it, or the menu would run with a stopped clock.
  g->ButtonToMainMenu();
  EXPECT_FALSE(GameGUI::Pause);
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_EQ(RaceEnvironment::Challenge_ID, -1);
  EXPECT_EQ(RaceEnvironment::HitPenalty, 100);
  EXPECT_FALSE(RaceEnvironment::isRace);
}

TEST_F(RaceTest, TheCameraButtonStoresTheViewCounter) {
  GameGUI* g = hud();
  h.frame(3);
  g->ButtonChangeCamera();
  g->ButtonChangeCamera();
  // The preference holds the number of presses, starting from the fresh save: two presses give 2.
  EXPECT_EQ(MyPlayerPrefs::GetInt("HUDCamera"), 2);
}

}  // namespace
}  // namespace racetest
