// The briefing screen: tier panels with locks, cups, prizes and secrets; the restriction texts
// and the allowed-car pictures; the start with its restriction check; leaving.
#include "environment/pref_keys.h"
#include "events/career_list.h"
#include "events/challenge_setup.h"
#include "events_fixture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/selectable.h"
#include "support/log_capture.h"

namespace eventstest {
namespace {

class BriefingTest : public EventsTest {
 protected:
  GameObject* canvas = nullptr;

  void SetUp() override {
    EventsTest::SetUp();
    canvas = GameObject::CreateUI("Canvas");
    canvas->AddComponent<Canvas>();
  }

  // The default briefing of race `id`, started.
  ChallengeSetup* Open(int id) {
    GameObject* pref = Resources::Load("Events/ChallengeSetup");
    EXPECT_NE(pref, nullptr);
    GameObject* go = Instantiate(pref, &canvas->transform());
    ChallengeSetup* b = go->GetComponent<ChallengeSetup>();
    b->Challenge_ID = id;
    h.frame();
    return b;
  }
  GameObject* Stage(ChallengeSetup* b, int i) { return b->Stages[i]->gameObject(); }
};

TEST_F(BriefingTest, TierLocksAndCupsFollowTheCompletionFlags) {
  AddRace(ThreeTiers(901));
  struct Case {
    int easy, normal, hard;
    bool normalLocked, hardLocked;
  } cases[] = {
      {0, 0, 0, true, true},
      {1, 0, 0, false, true},
      {1, 1, 0, false, false},
      {1, 1, 1, false, false},
      {0, 1, 0, true, false},  // the Hard lock reads only the Normal flag
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.easy) + std::to_string(c.normal) + std::to_string(c.hard));
    MyPlayerPrefs::SetInt("Challenge_901_Complete_state", c.easy);
    MyPlayerPrefs::SetInt("Challenge_901_Normal_Complete_state", c.normal);
    MyPlayerPrefs::SetInt("Challenge_901_Hard_Complete_state", c.hard);
    ChallengeSetup* b = Open(901);
    EXPECT_FALSE(Shown(Stage(b, 0), "Lock"));
    EXPECT_TRUE(Shown(Stage(b, 0), "UnLock"));
    EXPECT_EQ(Shown(Stage(b, 1), "Lock"), c.normalLocked);
    EXPECT_EQ(Shown(Stage(b, 1), "UnLock"), !c.normalLocked);
    EXPECT_EQ(Shown(Stage(b, 2), "Lock"), c.hardLocked);
    EXPECT_EQ(Shown(Stage(b, 0), "Cup"), c.easy == 1);
    EXPECT_EQ(Shown(Stage(b, 1), "Cup"), c.normal == 1);
    EXPECT_EQ(Shown(Stage(b, 2), "Cup"), c.hard == 1);
    EXPECT_TRUE(Shown(Stage(b, 0), "Active"));
    EXPECT_FALSE(Shown(Stage(b, 1), "Active"));
    Destroy(b->gameObject());
    h.frame();
  }
}

TEST_F(BriefingTest, NormalCannotBeChosenUntilEasyIsWon) {
  AddRace(ThreeTiers(902));
  ChallengeSetup* b = Open(902);
  ASSERT_TRUE(h.click(Stage(b, 1)->path()));
  b->Stages[1]->BtnClick();
  EXPECT_EQ(b->CurrentStage, 0);
  EXPECT_EQ(b->Challenge.Type, RaceChallengetype::Easy);

  MyPlayerPrefs::SetInt(CompletionKey(902, RaceChallengetype::Easy), 1);
  b->SetCurentStage(0);  // panels re-read the flags
  b->Stages[1]->BtnClick();
  EXPECT_EQ(b->CurrentStage, 1);
  EXPECT_EQ(b->Challenge.Type, RaceChallengetype::Normal);
  EXPECT_EQ(b->Challenge.Score, 1000);
  EXPECT_TRUE(Shown(Stage(b, 1), "Active"));
  EXPECT_FALSE(Shown(Stage(b, 0), "Active"));
  b->Stages[2]->BtnClick();  // Hard still waits for Normal
  EXPECT_EQ(b->CurrentStage, 1);
}

TEST_F(BriefingTest, TierPanelsShowTargetsTimesLapsAndTheDoubleCreditsBadge) {
  RaceSetup r = ThreeTiers(903);
  r.Complicacy[0].Credits = 0;
  r.Complicacy[1].TimeSeconds = 125;
  r.Complicacy[1].Laps = 2;
  r.Complicacy[2].TimeSeconds = 0;
  AddRace(r);
  ChallengeSetup* b = Open(903);
  EXPECT_FALSE(Shown(Stage(b, 0), "Prize"));
  EXPECT_TRUE(Shown(Stage(b, 0), "DubbleCredits"));
  EXPECT_TRUE(Shown(Stage(b, 1), "Prize"));
  EXPECT_FALSE(Shown(Stage(b, 1), "DubbleCredits"));
  EXPECT_EQ(TextOf(Stage(b, 1), "Prize/Value"), "2000");
  EXPECT_EQ(TextOf(Stage(b, 1), "Score"), "1000");
  EXPECT_EQ(TextOf(Stage(b, 1), "Time/Value"), "02:05:00");
  EXPECT_EQ(TextOf(Stage(b, 1), "Laps/Value"), "2");
  EXPECT_FALSE(Shown(Stage(b, 0), "Laps"));
  EXPECT_FALSE(Shown(Stage(b, 2), "Time"));
}

TEST_F(BriefingTest, SecretCarAndSecretWheelTexts) {
  MakeGameManager();
  ASSERT_GT(gm->WheelsList.size(), 20u);
  ASSERT_TRUE(gm->WheelsList[20].GetHide());
  RaceSetup r = ThreeTiers(904);
  r.Complicacy[0].SecretCarId = 13;                                        // car only
  r.Complicacy[1].SecretCarId = 13, r.Complicacy[1].SecretWheelId = 20;   // both
  r.Complicacy[2].SecretWheelId = 3;                                       // a wheel already in the shop
  AddRace(r);
  ChallengeSetup* b = Open(904);
  EXPECT_EQ(TextOf(Stage(b, 0), "Secret"), GameEnvironment::LocalText("#SecretCar"));
  EXPECT_EQ(TextOf(Stage(b, 1), "Secret"), GameEnvironment::LocalText("SecretPrize"));
  EXPECT_EQ(TextOf(Stage(b, 2), "Secret"), "");
  Destroy(b->gameObject());
  h.frame();

  MyPlayerPrefs::SetInt(PrefKeys::CarOwned(13), 1);
  b = Open(904);
  EXPECT_EQ(TextOf(Stage(b, 0), "Secret"), "");
  EXPECT_EQ(TextOf(Stage(b, 1), "Secret"), GameEnvironment::LocalText("SecretPrize"));
}

TEST_F(BriefingTest, RestrictionTexts) {
  RaceSetup r = ThreeTiers(905);
  r.OriginFilter = CarOrigin::Japan;
  r.CarTypeFilter = CarType::_4WD;
  r.AspirationFilter = Aspiration::Twin_Turbo;
  r.CarEraFilter = 0;
  AddRace(r);
  ChallengeSetup* b = Open(905);
  GameObject* root = b->gameObject();
  EXPECT_EQ(TextOf(root, "Conditions/Country"), GameEnvironment::LocalText("Japan"));
  EXPECT_EQ(TextOf(root, "Conditions/CarType"), "All-wheel drive");
  EXPECT_EQ(TextOf(root, "Conditions/CarAspiration"), "Twin-turbo");
  EXPECT_EQ(TextOf(root, "Conditions/CarEra"), "0");
  EXPECT_TRUE(Shown(root, "Conditions"));
  EXPECT_FALSE(Shown(root, "Cars"));
  EXPECT_EQ(CarFilter::OriginFilter, CarOrigin::Japan);
  EXPECT_EQ(CarFilter::CarEraFilter, 0);

  RaceSetup any = ThreeTiers(907);
  AddRace(any);
  b = Open(907);
  // "No restriction" is a word, read in the player's language on every line.
  for (const char* line : {"Conditions/Country", "Conditions/CarType", "Conditions/CarAspiration", "Conditions/CarEra"})
    EXPECT_EQ(TextOf(b->gameObject(), line), GameEnvironment::LocalText("Any")) << line;
}

// A mark is red exactly when that restriction stops the selected car, and the start refuses
// exactly then: the player never sees red and starts, nor sees no red and is refused.
TEST_F(BriefingTest, RedMarksAndTheStartCheckAgree) {
  MakeGameManager();
  // Car 0: Japan, NA, FR, era 2. Car 2: Japan, Twin_Turbo, 4WD, era 3. Car 6: Britain, NA, FR, era 0.
  struct Case {
    int car;
    CarOrigin origin;
    Aspiration aspiration;
    CarType type;
    int era;
    bool redOrigin, redAspiration, redType, redEra, starts;
  } cases[] = {
      {0, CarOrigin::Japan, Aspiration::Any, CarType::Any, -1, false, false, false, false, true},  // race 2's rule
      {6, CarOrigin::Japan, Aspiration::Any, CarType::Any, -1, true, false, false, false, false},
      {2, CarOrigin::Japan, Aspiration::Twin_Turbo, CarType::_4WD, 3, false, false, false, false, true},
      {0, CarOrigin::Any, Aspiration::Twin_Turbo, CarType::_4WD, -1, false, true, true, false, false},
      {6, CarOrigin::Any, Aspiration::Any, CarType::Any, 0, false, false, false, false, true},  // era 0 is an era
      {0, CarOrigin::Any, Aspiration::Any, CarType::Any, 0, false, false, false, true, false},
  };
  int id = 920;
  for (const Case& c : cases) {
    SCOPED_TRACE("car " + std::to_string(c.car) + ", race " + std::to_string(id));
    RaceEnvironment::Reset();
    gm->Selected_Car_ID = c.car;
    RaceSetup r = ThreeTiers(id);
    r.OriginFilter = c.origin;
    r.AspirationFilter = c.aspiration;
    r.CarTypeFilter = c.type;
    r.CarEraFilter = c.era;
    AddRace(r);
    ChallengeSetup* b = Open(id++);
    EXPECT_EQ(b->CountryTxt->color == b->Restricted, c.redOrigin);
    EXPECT_EQ(b->CarAspirationTxt->color == b->Restricted, c.redAspiration);
    EXPECT_EQ(b->CarTypeTxt->color == b->Restricted, c.redType);
    EXPECT_EQ(b->CarEraTxt->color == b->Restricted, c.redEra);
    b->StartLevel();
    EXPECT_EQ(RaceEnvironment::isRace, c.starts);
    if (c.starts) {
      // The track replaces the menus; a fresh canvas takes the next briefing, and the car the
      // track spawned leaves so the selected car is the one checked.
      ASSERT_TRUE(h.waitUntil([] { return RaceEnvironment::isLoaded; }, 10));
      h.frame(2);
      if (CarManager* spawned = CarManager::Instance.get()) DestroyImmediate(spawned->gameObject());
      canvas = GameObject::CreateUI("Canvas");
      canvas->AddComponent<Canvas>();
    } else {
      h.frame();
      for (auto* p : FindObjectsOfType<RestrictionPnl>()) DestroyImmediate(p->gameObject());
    }
  }

  // Era 0 still restricts when asked directly too.
  RaceSetup eraOnly = ThreeTiers(906);
  eraOnly.CarEraFilter = 0;
  EXPECT_FALSE(ChallengeSetup::CarPasses(*GameEnvironment::GetCarByIdx(0), eraOnly));
  EXPECT_TRUE(ChallengeSetup::CarPasses(*GameEnvironment::GetCarByIdx(6), eraOnly));
}

// The briefing checks the car the save selected, before any car has been spawned (an autoplay
// race starts from the briefing); a saved id that names no car is car 0, with a log line.
TEST_F(BriefingTest, TheSavedCarIsTheOneChecked) {
  MyPlayerPrefs::SetInt(PrefKeys::Selected_Car_ID, 6);  // a British car
  MakeGameManager();
  EXPECT_EQ(gm->Selected_Car_ID, 6);
  ChallengeSetup* b = Open(2);  // Japanese cars only
  EXPECT_EQ(b->CountryTxt->color, b->Restricted);
  b->StartLevel();
  EXPECT_FALSE(RaceEnvironment::isRace);
  h.frame();
  for (auto* p : FindObjectsOfType<RestrictionPnl>()) DestroyImmediate(p->gameObject());
  DestroyImmediate(gm->gameObject());

  MyPlayerPrefs::SetInt(PrefKeys::Selected_Car_ID, 999);
  cstest::LogCapture log;
  MakeGameManager();
  EXPECT_EQ(gm->Selected_Car_ID, 0);
  EXPECT_TRUE(log.contains("999")) << log.joined();
  b = Open(2);
  EXPECT_NE(b->CountryTxt->color, b->Restricted);
}

TEST_F(BriefingTest, AllowedCarsShowAsPicturesFiftyUnitsApart) {
  RaceSetup r = ThreeTiers(908);
  r.CarIdFilters = {12, 40};
  AddRace(r);
  ChallengeSetup* b = Open(908);
  GameObject* root = b->gameObject();
  EXPECT_FALSE(Shown(root, "Conditions"));
  EXPECT_TRUE(Shown(root, "Cars"));
  EXPECT_FALSE(Shown(root, "Cars/CarImg"));
  GameObject* first = Child(root, "Cars/CarImg_12");
  GameObject* second = Child(root, "Cars/CarImg_40");
  ASSERT_TRUE(first && second);
  const Vec2 tmpl = Child(root, "Cars/CarImg")->rectTransform()->anchoredPosition;
  EXPECT_FLOAT_EQ(first->rectTransform()->anchoredPosition.y, tmpl.y);
  EXPECT_FLOAT_EQ(second->rectTransform()->anchoredPosition.y, tmpl.y - 50);
  EXPECT_FLOAT_EQ(second->rectTransform()->anchoredPosition.x, tmpl.x);
  EXPECT_EQ(first->GetComponent<Image>()->sprite, GameEnvironment::GetCarByIdx(12)->CarPic);
  EXPECT_TRUE(b->CheckCarID(12));
  EXPECT_TRUE(b->CheckCarID(40));
  EXPECT_FALSE(b->CheckCarID(13));
  EXPECT_FALSE(ChallengeSetup::CarPasses(*GameEnvironment::GetCarByIdx(13), b->Race));
  EXPECT_TRUE(ChallengeSetup::CarPasses(*GameEnvironment::GetCarByIdx(12), b->Race));
}

TEST_F(BriefingTest, ARefusedCarShowsTheRestrictionPanelAndNeverLoadsTheTrack) {
  MakeGameManager();
  gm->Selected_Car_ID = 13;
  RaceSetup r = ThreeTiers(909);
  r.CarIdFilters = {12, 40};
  AddRace(r);
  int recorderGone = 0;
  RaceMenuLinks::DestroyRecorder.Add([&] { ++recorderGone; });
  ChallengeSetup* b = Open(909);
  b->StartLevel();
  h.frame(3);
  EXPECT_FALSE(ChallengeSetup::Instance);
  EXPECT_EQ(FindObjectOfType<ChallengeSetup>(true), nullptr);
  EXPECT_NE(FindObjectOfType<RestrictionPnl>(), nullptr);
  EXPECT_NE(canvas->transform().Find("RestrictionPanel"), nullptr);
  EXPECT_EQ(recorderGone, 1);
  EXPECT_FALSE(RaceEnvironment::isRace);
  EXPECT_FALSE(RaceEnvironment::isLoading);
  EXPECT_EQ(RaceEnvironment::SceneName, "");
  h.seconds(3);
  EXPECT_EQ(Find("Track"), nullptr);
}

TEST_F(BriefingTest, AStartHandsTheChosenTierToTheRaceContextAndLoadsTrackAndTierScene) {
  MakeGameManager();  // car 0 selected: no restriction in the way
  RaceSetup r = ThreeTiers(910);
  r.HitPenalty = 150;
  r.Complicacy[1].SceneName = "layout_3_normal";
  r.Complicacy[1].SecretWheelId = 21;
  AddRace(r);
  MyPlayerPrefs::SetInt(CompletionKey(910, RaceChallengetype::Easy), 1);
  ChallengeSetup* b = Open(910);
  b->Stages[1]->BtnClick();
  b->StartLevel();
  EXPECT_TRUE(RaceEnvironment::isRace);
  EXPECT_EQ(RaceEnvironment::Challenge_ID, 910);
  EXPECT_EQ(RaceEnvironment::Score, 1000);
  EXPECT_EQ(RaceEnvironment::Credits, 2000);
  EXPECT_EQ(RaceEnvironment::SecretWheelId, 21);
  EXPECT_EQ(RaceEnvironment::HitPenalty, 150);
  ASSERT_TRUE(RaceEnvironment::Setup);
  EXPECT_EQ(RaceEnvironment::Setup->Challenge.Type, RaceChallengetype::Normal);
  EXPECT_EQ(RaceEnvironment::SceneName, "track_1");
  EXPECT_EQ(RaceEnvironment::AddSceneName, "layout_3_normal");
  ASSERT_TRUE(h.waitUntil([] { return RaceEnvironment::isLoaded; }, 10));
  EXPECT_NE(FindByPath("TierLayout"), nullptr);
  EXPECT_NE(Find("Track"), nullptr);
  // The briefing went with the garage scene; the context stays for the drive.
  EXPECT_FALSE(ChallengeSetup::Instance);
  EXPECT_EQ(RaceEnvironment::Setup->Race.Challenge_ID, 910);
}

TEST_F(BriefingTest, AnOnlineRaceShowsTheFetchedDefinitionOrStaysUnfilled) {
  ChallengeSetup* b = Open(39);
  EXPECT_FALSE(b->filled());
  b->StartLevel();
  EXPECT_FALSE(RaceEnvironment::isRace);
  Destroy(b->gameObject());
  h.frame();

  static RaceSetup online = ThreeTiers(39);
  online.Title = "This Week";
  RaceMenuLinks::CurrentOnlineSetup = [] { return &online; };
  b = Open(39);
  EXPECT_TRUE(b->filled());
  EXPECT_EQ(b->Race.Title, "This Week");
}

TEST_F(BriefingTest, CareerListOpensTheBriefingAndBackShowsTheListAgain) {
  GameObject* lists = Instantiate(Resources::Load("Events/CareerLists"), &canvas->transform());
  h.frame();
  std::vector<bool> topBar;
  RaceMenuLinks::TopBar.Add([&](bool on) { topBar.push_back(on); });
  ASSERT_TRUE(h.click(lists->path() + "/Menu/Pages/Beginner/Race_1"));
  h.frame();
  ASSERT_TRUE(ChallengeSetup::Instance);
  EXPECT_EQ(ChallengeSetup::Instance->Challenge_ID, 1);
  EXPECT_FALSE(Shown(lists, "Menu"));
  EXPECT_EQ(TextOf(ChallengeSetup::Instance->gameObject(), "Title"), GetTitle(*GameEnvironment::GetRaceByIdx(1)));
  ChallengeSetup::Instance->Exit();
  h.frame();
  EXPECT_FALSE(ChallengeSetup::Instance);
  EXPECT_TRUE(Shown(lists, "Menu"));
  EXPECT_EQ(topBar, (std::vector<bool>{false, true}));

  // Every career race has a button on some page; the calendar's races (their flags are cleared
  // every week) are on the event pages only.
  for (const RaceSetup& r : Resources::Load(kRaceListResource)->GetComponent<RaceList>()->Race) {
    int buttons = 0;
    for (const char* page : {"Beginner", "Amateur", "Professional", "Special"})
      buttons += lists->transform().Find(std::string("Menu/Pages/") + page + "/Race_" + std::to_string(r.Challenge_ID)) != nullptr;
    EXPECT_EQ(buttons, r.Challenge_ID <= 40 ? 1 : 0) << r.Challenge_ID;
  }
}

// The online race is the weekly event's: without a fetched event its list button is unavailable
// and opens nothing (never an empty briefing); once fetched, it opens the event's briefing.
TEST_F(BriefingTest, TheListOpensTheOnlineRaceOnlyWithItsEvent) {
  GameObject* lists = Instantiate(Resources::Load("Events/CareerLists"), &canvas->transform());
  h.frame();
  const std::string button = lists->path() + "/Menu/Pages/Special/Race_39";
  EXPECT_FALSE(h.get(button).GetComponent<Button>()->interactable);
  EXPECT_TRUE(h.get(lists->path() + "/Menu/Pages/Special/Race_38").GetComponent<Button>()->interactable);
  lists->GetComponent<CareerList>()->StartRace(39);
  h.frame();
  EXPECT_FALSE(ChallengeSetup::Instance);
  EXPECT_TRUE(Shown(lists, "Menu"));

  static RaceSetup online = ThreeTiers(39);
  RaceMenuLinks::CurrentOnlineSetup = [] { return &online; };
  lists->SetActive(false);
  lists->SetActive(true);
  EXPECT_TRUE(h.get(button).GetComponent<Button>()->interactable);
  lists->GetComponent<CareerList>()->ShowCareer(3);
  ASSERT_TRUE(h.click(button));
  h.frame();
  ASSERT_TRUE(ChallengeSetup::Instance);
  EXPECT_TRUE(ChallengeSetup::Instance->filled());
}

TEST_F(BriefingTest, GarageButtonsOpenTheCarBrowserWithTheFilterOn) {
  MakeGameManager();
  std::vector<std::string> calls;
  RaceMenuLinks::ToMainMenu.Add([&] { calls.push_back("main"); });
  RaceMenuLinks::ToCarSelectionMenu.Add([&] { calls.push_back("cars"); });
  RaceMenuLinks::TopBar.Add([&](bool on) { calls.push_back(on ? "top+" : "top-"); });
  RaceSetup r = ThreeTiers(911);
  r.OriginFilter = CarOrigin::Italy;
  AddRace(r);

  // From the briefing: after 1 s, main page, filter on, top bar, car browser; the briefing goes.
  ChallengeSetup* b = Open(911);
  calls.clear();
  b->Garage();
  h.seconds(0.5);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(ChallengeSetup::Instance);
  h.seconds(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"main", "top+", "cars"}));
  EXPECT_TRUE(CarFilter::Use);
  EXPECT_EQ(CarFilter::OriginFilter, CarOrigin::Italy);
  EXPECT_FALSE(ChallengeSetup::Instance);

  // From the restriction panel: the same road; the panel takes the top bar away while it shows.
  CarFilter::Use = false;
  calls.clear();
  GameObject* panel = Instantiate(Resources::Load("Events/RestrictionPanel"), &canvas->transform());
  h.frame();
  panel->GetComponent<RestrictionPnl>()->Garage();
  h.seconds(1.5);
  EXPECT_EQ(calls, (std::vector<std::string>{"top-", "main", "cars", "top+", "top+"}));
  EXPECT_TRUE(CarFilter::Use);
  EXPECT_EQ(FindObjectOfType<RestrictionPnl>(true), nullptr);
}

TEST_F(BriefingTest, EveryRowFitsTheScreenAtEverySize) {
  // Every row a tier can show at once, won, under a long title.
  RaceSetup r = ThreeTiers(912);
  r.Title = "A race title as long as the catalogue's longest";
  for (RaceChallenge& t : r.Complicacy) t.Laps = 3, t.SecretCarId = 13, t.Credits = 123456;
  r.Complicacy[0].Credits = 0;  // the double-credits badge instead of the prize
  r.OriginFilter = CarOrigin::Japan;
  AddRace(r);
  for (const char* tier : {"", "_Normal", "_Hard"})
    MyPlayerPrefs::SetInt(std::string("Challenge_912") + tier + "_Complete_state", 1);
  ChallengeSetup* b = Open(912);
  ASSERT_TRUE(Shown(Stage(b, 2), "Cup"));
  ASSERT_TRUE(Shown(Stage(b, 0), "DubbleCredits"));
  ExpectLaidOutAtThreeSizes(b->gameObject(), 40);
}

}  // namespace
}  // namespace eventstest
