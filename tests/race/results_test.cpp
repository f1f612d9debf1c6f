// The results screen: what it shows, the prizes it gives at once, and the payment every leaving
// button makes exactly once.
#include <climits>

#include "environment/pref_keys.h"
#include "race/results/race_finish.h"
#include "events/events_fixture.h"
#include "platform/ui/canvas.h"
#include "race/game_gui.h"

namespace eventstest {
namespace {

// Tests the results screen without driving: Ran writes the outcome of a run into the global race
// state, and Open then creates the screen under a disabled HUD. The screen works out its texts and
// prizes on opening, so Ran has to come before Open. Leaving through a button, or calling addMoney
// directly, moves the money into the balance. Online exchanges are played by replacing the menu
// links and invoking their events by hand.
class ResultsTest : public EventsTest {
 protected:
  FakeCarLink car;
  GameGUI* hud = nullptr;

  // The car link is set before the HUD is added, because the HUD's start spawns the car through
  // it.
  void SetUp() override {
    EventsTest::SetUp();
    RaceCarLink::Use(&car);
    GameObject* h0 = GameObject::CreateUI("HUD");
    h0->AddComponent<Canvas>();
    hud = h0->AddComponent<GameGUI>();
    h.frame(5);  // the HUD's start has run (its stand-in time keeper has come and gone)
    hud->SetEnabled(false);  // the run is over: the clock of the run stands still
    MakeGameManager();
  }

  // A race run that ended with `score` points (half of them as credits) on tier `type`.
  void Ran(RaceChallengetype type, int score, int target, int prize, bool won, float elapsed, int timeLimit = 120,
           int laps = 0) {
    RaceSetup race = ThreeTiers(5);
    // This is a copy, so the changes below reach the selected tier but not the tier list inside
    // the race.
    RaceChallenge tier = race.Complicacy[static_cast<int>(type)];
    tier.Score = target;
    tier.Credits = prize;
    tier.TimeSeconds = timeLimit;
    tier.Laps = laps;
    // The outcome is stored twice, in the selection and in the separate fields below, and the two
    // have to agree.
    RaceEnvironment::Setup = RaceSelection{race, tier};
    RaceEnvironment::isRace = true;
    RaceEnvironment::Challenge_ID = 5;
    RaceEnvironment::Score = target;
    RaceEnvironment::Credits = prize;
    RaceEnvironment::TimeSeconds = timeLimit;
    RaceEnvironment::Laps = laps;
    RaceEnvironment::RaceScore = score;
    // Integer division: 2400 points give 1200 credits, and an odd score loses its half credit.
    RaceEnvironment::RaceCredits = score / 2;
    RaceEnvironment::isWin = won;
    RaceEnvironment::isFinish = true;
    hud->ElapsetTime = elapsed;
  }

  // The frame lets the new screen start up before its texts are read. The screen hangs under the
  // HUD, as it does in a real run.
  RaceFinish* Open(const std::string& pref = "Events/Results") {
    GameObject* go = Instantiate(Resources::Load(pref), &hud->transform());
    h.frame();
    return go->GetComponent<RaceFinish>();
  }
  // Reads the balance held by the manager. Tests that also care about the saved balance read the
  // Player_Money preference.
  int Money() const { return GameManager::Instance->Player_Money(); }
};

TEST_F(ResultsTest, AWonNormalShowsScoreAndCreditsAndPaysThemOnceOnLeaving) {
  Ran(RaceChallengetype::Normal, 2400, 2000, 5000, true, 75.5f);
  const int before = Money();
  RaceFinish* f = Open();
  GameObject* root = f->gameObject();
  EXPECT_EQ(TextOf(root, "Score"), "2400" + GameEnvironment::LocalText("pts"));
  // Half of 2400 points is 1200, and the prize of 5000 for the win makes 6200.
  EXPECT_EQ(TextOf(root, "Credits"), "6200 " + GameEnvironment::LocalText("CR") + ".");
  EXPECT_EQ(TextOf(root, "Title"), GameEnvironment::LocalText("Track.ChallengeOver"));
  EXPECT_TRUE(Shown(root, "Win"));
  EXPECT_FALSE(Shown(root, "Lose"));
  EXPECT_EQ(Time::timeScale, 0);
  // Nothing is paid while the screen is open.
  EXPECT_EQ(Money(), before);
  // Each tier has its own completion flag, and it is written together with the payment, not on
  // opening.
  EXPECT_EQ(MyPlayerPrefs::GetInt("Challenge_5_Normal_Complete_state", 0), 0);

  f->Exit();
  f->Restart();  // a second button press must not pay again
  h.frame();
  EXPECT_EQ(Money(), before + 6200);
  // The new balance has to reach the preferences as well as the manager.
  EXPECT_EQ(MyPlayerPrefs::GetInt("Player_Money", 0), before + 6200);
  EXPECT_EQ(MyPlayerPrefs::GetInt("Challenge_5_Normal_Complete_state", 0), 1);
  // Only the flag of the tier that was driven changes. The other two keys stay at 0.
  EXPECT_EQ(MyPlayerPrefs::GetInt("Challenge_5_Complete_state", 0), 0);
  EXPECT_EQ(MyPlayerPrefs::GetInt("Challenge_5_Hard_Complete_state", 0), 0);
}

TEST_F(ResultsTest, ALostRacePaysOnlyTheDriftCreditsAndSetsNoFlag) {
  Ran(RaceChallengetype::Easy, 800, 1000, 5000, false, 120.f);
  const int before = Money();
  RaceFinish* f = Open();
  GameObject* root = f->gameObject();
  // 800 points give 400 credits. The prize of 5000 is left out because the run was lost.
  EXPECT_EQ(TextOf(root, "Credits"), "400 " + GameEnvironment::LocalText("CR") + ".");
  EXPECT_FALSE(Shown(root, "Win"));
  EXPECT_TRUE(Shown(root, "Lose"));
  EXPECT_EQ(f->ScoreTxt->color, f->Red);
  f->addMoney();
  EXPECT_EQ(Money(), before + 400);
  // A loss must leave the flags of all three tiers unset, not just the one that was driven.
  for (RaceChallengetype t : {RaceChallengetype::Easy, RaceChallengetype::Normal, RaceChallengetype::Hard})
    EXPECT_EQ(MyPlayerPrefs::GetInt(CompletionKey(5, t), 0), 0);
}

TEST_F(ResultsTest, AWinNearTheLargestBalanceStopsThereInsteadOfWrapping) {
  // Leaves room for only 100 credits, while the win is worth 750 + 5000 = 5750. A plain int
  // addition would overflow, so the balance has to be capped at INT_MAX.
  GameManager::Instance->Player_Money(INT_MAX - 100);
  Ran(RaceChallengetype::Easy, 1500, 1000, 5000, true, 60.f);
  RaceFinish* f = Open();
  f->addMoney();
  EXPECT_EQ(Money(), INT_MAX);
  EXPECT_EQ(MyPlayerPrefs::GetInt("Player_Money", 0), INT_MAX);
}

// 61.25 s is one minute, one second and 250 ms, shown as 01:01:250 or, without the milliseconds,
// as 01:01:00. Practice shows them unless a time keeper is in the scene. A race shows them only
// when it was won and either had laps or had no time limit.
TEST_F(ResultsTest, TheTimeShowsMillisecondsOnlyWhereTheRunWasNotAgainstTheClock) {
  struct Case {
    const char* name;
    bool race, won;
    int timeLimit, laps;
    bool keeper;  // a time-limit keeper in the scene (free practice with a limit)
    const char* shown;
  } cases[] = {
      {"practice without a limit", false, true, 0, 0, false, "01:01:250"},
      {"practice with a limit", false, true, 0, 0, true, "01:01:00"},
      {"won timed race without laps", true, true, 120, 0, false, "01:01:00"},
      {"won lap race", true, true, 120, 2, false, "01:01:250"},
      {"won race without a limit", true, true, 0, 0, false, "01:01:250"},
      {"lost lap race", true, false, 120, 2, false, "01:01:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ran(RaceChallengetype::Easy, 1500, 1000, 1000, c.won, 61.25f, c.timeLimit, c.laps);
    // Ran always marks the run as a race, so the practice cases have to override that afterwards
    // and before the screen opens.
    RaceEnvironment::isRace = c.race;
    GameObject* keeper = nullptr;
    if (c.keeper) {
      // The keeper's presence in the scene is what marks practice as limited, so it must exist
      // before Open.
      keeper = GameObject::Create("Challenge_Level");
      keeper->AddComponent<Challenge_Level>()->Minutes = 1;
    }
    RaceFinish* f = Open();
    EXPECT_EQ(TextOf(f->gameObject(), "Time"), c.shown);
    if (!c.race) {
      EXPECT_EQ(TextOf(f->gameObject(), "Title"), GameEnvironment::LocalText("Track.PracticeMode"));
    }
    // Removed at once, so neither this screen nor its keeper can affect the next case.
    DestroyImmediate(f->gameObject());
    if (keeper) DestroyImmediate(keeper);
  }
  // The last field is not padded to three digits: 50 ms appears as 50. Without milliseconds it is
  // a fixed 00.
  EXPECT_EQ(RaceFinish::TimeText(5.05f, true), "00:05:50");
  EXPECT_EQ(RaceFinish::TimeText(125.f, false), "02:05:00");
}

TEST_F(ResultsTest, ReplayPaysOnceAndStartsTheReplay) {
  Ran(RaceChallengetype::Easy, 1200, 1000, 3000, true, 50.f);
  int replays = 0;
  RaceMenuLinks::GoReplay = [&] { ++replays; };
  const int before = Money();
  RaceFinish* f = Open();
  f->Replay();
  EXPECT_EQ(replays, 1);
  // 600 credits for 1200 points plus the prize of 3000. The payment is made by Replay itself,
  // before any exit.
  EXPECT_EQ(Money(), before + 3600);
  // The replay's own exit leaves through the menu without paying again.
  f->Exit();
  h.frame(2);
  EXPECT_EQ(Money(), before + 3600);
}

TEST_F(ResultsTest, ASecretCarIsOwnedAsSoonAsTheScreenOpens) {
  Ran(RaceChallengetype::Hard, 5000, 4000, 8000, true, 90.f);
  RaceEnvironment::SecretCarId = 13;
  std::vector<std::string> popups;
  RaceMenuLinks::ShowNewCar.Add([&](std::string pic) { popups.push_back(pic); });
  const int before = Money();
  RaceFinish* f = Open();
  // Ownership and the "new" marks are saved on opening, so they do not depend on which button
  // closes the screen.
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::CarOwned(13), 0), 1);
  EXPECT_EQ(MyPlayerPrefs::GetInt("Car_ID_13_Show_State", 0), 1);
  EXPECT_EQ(MyPlayerPrefs::GetInt("MainMenu_Show_State", 0), 1);
  EXPECT_TRUE(Shown(f->gameObject(), "Win/SecretCar"));
  EXPECT_EQ(Money(), before);  // credits only on leaving
  EXPECT_TRUE(popups.empty());
  h.seconds(1.2);  // real time: the game clock is stopped
  // The pop-up is delayed: the list was empty right after opening and holds exactly this car's
  // picture 1.2 s later.
  EXPECT_EQ(popups, std::vector<std::string>{GameEnvironment::GetCarByIdx(13)->CarPic});
  DestroyImmediate(f->gameObject());

  // Already owned: no note, no second pop-up.
  f = Open();
  EXPECT_FALSE(Shown(f->gameObject(), "Win/SecretCar"));
  h.seconds(1.2);
  EXPECT_EQ(popups.size(), 1u);
}

TEST_F(ResultsTest, ASecretWheelLeavesTheHiddenListOnceAndIsMarkedNew) {
  Ran(RaceChallengetype::Hard, 5000, 4000, 8000, true, 90.f);
  RaceEnvironment::SecretWheelId = 21;
  int popups = 0;
  RaceMenuLinks::ShowNewWheel.Add([&](std::string) { ++popups; });
  // The wheel must start out hidden, or the check after opening would prove nothing.
  ASSERT_TRUE(gm->WheelsList[21].GetHide());
  RaceFinish* f = Open();
  EXPECT_FALSE(gm->WheelsList[21].GetHide());
  // Three marks are set: one for the wheel itself and two for the menu levels that lead to it.
  EXPECT_EQ(MyPlayerPrefs::GetInt("Wheel_ID_21_Show_State", 0), 1);
  EXPECT_EQ(MyPlayerPrefs::GetInt("MainMenu_Custom_Show_State", 0), 1);
  EXPECT_EQ(MyPlayerPrefs::GetInt("Custom_Wheel_Show_State", 0), 1);
  h.seconds(2.2);
  EXPECT_EQ(popups, 1);
  DestroyImmediate(f->gameObject());
  // The wheel is no longer hidden, so opening the screen again must not announce it a second time.
  Open();
  h.seconds(2.2);
  EXPECT_EQ(popups, 1);
}

TEST_F(ResultsTest, AnOnlineRaceSubmitsTheRunAndShowsTheNewPosition) {
  Ran(RaceChallengetype::Easy, 3000, 1000, 1000, true, 60.f);
  RaceEnvironment::Setup->Race.OnLine = true;
  // Differs on purpose from the 5 that Ran puts in RaceEnvironment::Challenge_ID. The recording's
  // path must contain 39, which shows that the id is taken from the selection.
  RaceEnvironment::Setup->Race.Challenge_ID = 39;
  std::string savedTo;
  std::vector<std::pair<int, std::string>> sent;
  // storedMe starts at -2, which is no list index, so a call that never came cannot pass for a
  // result.
  int topRequests = 0, storedMe = -2;
  // Stands in for the recorder: it notes the path and returns a fixed text, which must then be
  // sent unchanged with the score.
  RaceMenuLinks::SaveRecord = [&](const std::string& path) {
    savedTo = path;
    return std::string("QUJD");
  };
  RaceMenuLinks::SendTrack = [&](int score, const std::string& rec) { sent.push_back({score, rec}); };
  RaceMenuLinks::GetTopList = [&] { ++topRequests; };
  RaceMenuLinks::StoreTopList = [&](const std::vector<TopEntry>&, int me) { storedMe = me; };
  RaceFinish* f = Open("Events/ResultsOnline");
  EXPECT_NE(savedTo.find("Race_39"), std::string::npos) << savedTo;
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (std::pair<int, std::string>{3000, "QUJD"}));

  RaceMenuLinks::OnSendTrack.Invoke();
  h.seconds(1);
  EXPECT_EQ(topRequests, 0);  // asked 2 s after the submission
  // 1 s + 1.2 s = 2.2 s after the answer, just past the wait of 2 s.
  h.seconds(1.2);
  EXPECT_EQ(topRequests, 1);
  EXPECT_FALSE(Shown(f->gameObject(), "Online/PlayBtn"));
  std::vector<TopEntry> top(3);
  // Index 1 and position 7 differ, so the test can tell them apart: the index is stored and the
  // position is shown.
  top[1].I_am = true;
  top[1].position = 7;
  RaceMenuLinks::OnGetTopList.Invoke(top);
  EXPECT_EQ(storedMe, 1);
  EXPECT_EQ(TextOf(f->gameObject(), "Online/NewPosition"), GameEnvironment::LocalText("#Position") + " 7");
  // The button stays hidden until the top list arrives.
  EXPECT_TRUE(Shown(f->gameObject(), "Online/PlayBtn"));
  // Unsubscribed after the answer: a later error leaves the position shown.
  RaceMenuLinks::OnError.Invoke("late");
  EXPECT_EQ(TextOf(f->gameObject(), "Online/NewPosition"), GameEnvironment::LocalText("#Position") + " 7");
}

TEST_F(ResultsTest, AnOnlineSubmissionErrorIsShownAndTheRunIsStillPaid) {
  Ran(RaceChallengetype::Easy, 3000, 1000, 1000, true, 60.f);
  RaceEnvironment::Setup->Race.OnLine = true;
  const int before = Money();
  RaceFinish* f = Open("Events/ResultsOnline");  // no online client: nothing is sent
  RaceMenuLinks::OnError.Invoke("No connection");
  EXPECT_EQ(TextOf(f->gameObject(), "Online/NewPosition"), "No connection");
  f->addMoney();
  // 1500 credits for 3000 points plus the prize of 1000. The failed submission changes only the
  // position text.
  EXPECT_EQ(Money(), before + 2500);
}

TEST_F(ResultsTest, ClosingTheScreenRestartsTheClockAndTheSound) {
  GameEnvironment::SoundVolume = 0.8f;
  Ran(RaceChallengetype::Easy, 1200, 1000, 3000, true, 50.f);
  RaceFinish* f = Open();
  EXPECT_EQ(Time::timeScale, 0);
  DestroyImmediate(f->gameObject());
  EXPECT_EQ(Time::timeScale, 1);
  // The listener gets half of the volume setting: 0.8 becomes 0.4.
  EXPECT_FLOAT_EQ(AudioListener::volume, 0.4f);
}

TEST_F(ResultsTest, BothScreensFitTheScreenAtEverySize) {
  for (const char* pref : {"Events/Results", "Events/ResultsOnline"}) {
    SCOPED_TRACE(pref);
    // Chosen for width: the credits come to 617283 + 123456 = 740739, and 3599 s is 59 minutes 59
    // seconds.
    Ran(RaceChallengetype::Easy, 1234567, 1000, 123456, true, 3599.f);
    RaceFinish* f = Open(pref);
    // The win with a car, as the longest texts the screen takes.
    Child(f->gameObject(), "Win/SecretCar")->SetActive(true);
    h.frame();  // the win panel's column is laid out again before the frame is drawn
    ExpectLaidOutAtThreeSizes(f->gameObject(), 8);
    // Destroy is not immediate, so a frame runs before the second screen is opened.
    Destroy(f->gameObject());
    h.frame();
  }
}

}  // namespace
}  // namespace eventstest
