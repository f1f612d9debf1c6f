// The race catalogue as shipped, and the rules that follow from a race record alone.
#include <filesystem>
#include <set>

#include "events/challenge_setup.h"
#include "events_fixture.h"
#include "platform/scene/scene_manager.h"
#include "support/log_capture.h"

namespace eventstest {
namespace {

// Uses EXPECT rather than ASSERT because a function that returns a value cannot use ASSERT. A
// failed load therefore comes back as an empty list, and a caller that only loops over it checks
// nothing more. The result is a copy, so changing it leaves the loaded catalogue as it was.
std::vector<RaceSetup> Catalogue() {
  GameObject* go = Resources::Load(kRaceListResource);
  EXPECT_NE(go, nullptr);
  RaceList* list = go ? go->GetComponent<RaceList>() : nullptr;
  EXPECT_NE(list, nullptr);
  return list ? list->Race : std::vector<RaceSetup>{};
}

// Looks only for the scene's json file under the content root. Whether the scene loads is not
// tested here.
bool SceneExists(const std::string& name) {
  return std::filesystem::exists(std::filesystem::path(Resources::ContentRoot()) / "scenes" / (name + ".json"));
}

// Prizes and time limits that would break a run or the balance are faults of the catalogue file,
// named with the field, and the faulty catalogue is not kept.
TEST_F(EventsTest, ACatalogueWithABadPrizeOrTimeLimitIsRefusedAtLoad) {
  // `tier` is the JSON of the single tier put into the race below, hence index 0 in each message.
  // `fault` need only be a part of the log.
  struct Case {
    const char* tier;
    const char* fault;
  } cases[] = {
      {R"({"Credits": -5})", "Complicacy[0].Credits: must be between 0 and"},
      {R"({"Credits": 3000000000})", "Complicacy[0].Credits: integer out of range"},
      {R"({"Credits": 3e9})", "Complicacy[0].Credits: integer out of range"},
      {R"({"TimeSeconds": 0})", "Complicacy[0].TimeSeconds: must be between 1 and"},
      {R"({"TimeSeconds": -30.0})", "Complicacy[0].TimeSeconds: must be between 1 and"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tier);
    cstest::LogCapture log;
    auto roots = h.loadSceneText(std::string(R"({"objects": [{"name": "Races", "components": [{"type": "RaceList",
        "Race": [{"Challenge_ID": 1, "Complicacy": [)") + c.tier + "]}]}]}]}");
    EXPECT_TRUE(roots.empty());
    EXPECT_TRUE(log.contains(c.fault)) << log.joined();
  }
}

TEST_F(EventsTest, CatalogueHasFourCareersOfRisingTiersOnRealTracks) {
  std::vector<RaceSetup> races = Catalogue();
  // Stops the test on an empty or short list, where the loop below would pass with little or
  // nothing checked.
  ASSERT_GE(races.size(), 40u);
  std::set<int> ids;
  for (const RaceSetup& r : races) {
    SCOPED_TRACE("race " + std::to_string(r.Challenge_ID));
    EXPECT_TRUE(ids.insert(r.Challenge_ID).second) << "duplicate id";
    EXPECT_TRUE(SceneExists(r.SceneName)) << r.SceneName;
    EXPECT_NE(Resources::FindFile(r.TitlePic, {".png"}), "") << r.TitlePic;
    EXPECT_NE(Resources::FindFile(r.ButtonPic, {".png"}), "") << r.ButtonPic;
    // ASSERT, since the loops below index entries 0 to 2. A failure ends the whole test, so later
    // races go unchecked.
    ASSERT_EQ(r.Complicacy.size(), 3u);
    // A tier's place in the list must equal its enum value.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(r.Complicacy[k].Type, static_cast<RaceChallengetype>(k));
    // Compares Normal with Easy, then Hard with Normal. Score and credits must rise strictly,
    // while time and laps may stay equal.
    for (int k = 1; k < 3; ++k) {
      const RaceChallenge& a = r.Complicacy[k - 1];
      const RaceChallenge& b = r.Complicacy[k];
      EXPECT_GT(b.Score, a.Score);
      EXPECT_GE(b.TimeSeconds, a.TimeSeconds);
      EXPECT_GE(b.Laps, a.Laps);
      EXPECT_GT(b.Credits, a.Credits);
    }
    for (const RaceChallenge& c : r.Complicacy) {
      if (!c.SceneName.empty()) {
        EXPECT_TRUE(SceneExists(c.SceneName)) << c.SceneName;
      }
      // Id 0 is a real car; a negative id means the tier has no secret car.
      if (c.SecretCarId >= 0) {
        EXPECT_NE(GameEnvironment::GetCarByIdx(c.SecretCarId), nullptr);
      }
    }
    // A race nobody can enter is a dead end in the menus.
    bool someCar = false;
    // Car indices run from 0 without gaps, and the first null ends the loop.
    for (int id = 0; CarManager* car = GameEnvironment::GetCarByIdx(id); ++id)
      someCar = someCar || ChallengeSetup::CarPasses(*car, r);
    EXPECT_TRUE(someCar) << "no car meets the restrictions";
  }
  // Four careers of at least eight races: ids 1-10, 11-20, 21-30, 31-40.
  for (int career = 0; career < 4; ++career) {
    // For career 2 the loop runs over ids 21 to 30. Up to two ids of each ten may be absent.
    int n = 0;
    for (int id = 1 + 10 * career; id <= 10 + 10 * career; ++id) n += ids.count(id) ? 1 : 0;
    EXPECT_GE(n, 8) << "career " << career;
  }
  ASSERT_NE(GameEnvironment::GetRaceByIdx(39), nullptr);
  EXPECT_TRUE(GameEnvironment::GetRaceByIdx(39)->OnLine);
}

TEST_F(EventsTest, CatalogueSpreadsRestrictionsPrizesAndTierScenes) {
  int origin = 0, aspiration = 0, layout = 0, era = 0, carList = 0, secretCars = 0, secretWheels = 0, noPrize = 0;
  std::set<int> layoutRaces;
  for (const RaceSetup& r : Catalogue()) {
    // Each comparison adds 0 or 1. A race with several restrictions counts once under each of
    // them.
    origin += r.OriginFilter != CarOrigin::Any;
    aspiration += r.AspirationFilter != Aspiration::Any;
    layout += r.CarTypeFilter != CarType::Any;
    era += r.CarEraFilter >= 0;
    carList += !r.CarIdFilters.empty();
    for (const RaceChallenge& c : r.Complicacy) {
      if (c.Type == RaceChallengetype::Hard) {
        secretCars += c.SecretCarId >= 0;
        secretWheels += c.SecretWheelId >= 0;
      }
      // Credits rise strictly from tier to tier and cannot be negative, so only an Easy tier can
      // have none.
      noPrize += c.Credits == 0;
      // A set, so a race with scenes on several tiers counts once.
      if (!c.SceneName.empty()) layoutRaces.insert(r.Challenge_ID);
    }
  }
  EXPECT_GE(origin, 3);
  EXPECT_GE(aspiration, 3);
  EXPECT_GE(layout, 3);
  EXPECT_GE(era, 3);
  EXPECT_GE(carList, 3);
  EXPECT_GE(secretCars, 2);
  EXPECT_GE(secretWheels, 2);
  EXPECT_GE(noPrize, 1);
  EXPECT_GE(layoutRaces.size(), 6u);
}

TEST_F(EventsTest, EveryTierSceneLoadsOverItsTrack) {
  for (const RaceSetup& r : Catalogue())
    for (const RaceChallenge& c : r.Complicacy) {
      if (c.SceneName.empty()) continue;
      SCOPED_TRACE(c.SceneName);
      // The track goes in first because the tier's scene is added on top of it.
      ASSERT_NE(SceneManager::LoadSceneNow(r.SceneName), nullptr);
      ASSERT_NE(SceneManager::LoadSceneNow(c.SceneName, LoadSceneMode::Additive), nullptr);
      GameObject* layout = FindByPath("TierLayout");
      ASSERT_NE(layout, nullptr);
      EXPECT_GE(layout->transform().childCount(), 4);
    }
}

TEST_F(EventsTest, LookupTitleAndCompletionKeys) {
  EXPECT_EQ(GameEnvironment::GetRaceByIdx(100000), nullptr);
  RaceSetup a = ThreeTiers(900);
  a.Title = "Harbour Run";
  AddRace(a);
  RaceSetup b = ThreeTiers(900);  // a second record with the same id is never found
  b.Title = "Shadowed";
  AddRace(b);
  // Looked up after both adds, because AddRace grows a vector and may move its records.
  RaceSetup* found = GameEnvironment::GetRaceByIdx(900);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Title, "Harbour Run");
  EXPECT_EQ(GetTitle(*found), "Harbour Run");
  found->AddNomToTitle = true;
  EXPECT_EQ(GetTitle(*found), "#900 Harbour Run");

  struct Case {
    RaceChallengetype type;
    const char* key;
  } cases[] = {{RaceChallengetype::Easy, "Challenge_7_Complete_state"},
               {RaceChallengetype::Normal, "Challenge_7_Normal_Complete_state"},
               {RaceChallengetype::Hard, "Challenge_7_Hard_Complete_state"}};
  // The keys are spelled out because saved wins are found by them. Easy alone carries no tier
  // name.
  for (const Case& c : cases) EXPECT_EQ(CompletionKey(7, c.type), c.key);
}

}  // namespace
}  // namespace eventstest
