/*
 * Checks components that act as a scene starts, and the race data and race state that later scenes
 * use. Most tests build a small scene or resource from JSON text, run some frames through the
 * fixture's harness, and then look at the objects that are left. Settings, the content root, the
 * language, the time scale and the race context are process-wide, so a test sets what it needs
 * before loading. Whether a check stands before or after the frame step matters: some effects must
 * be visible right after the load, while removals are given a frame to finish.
 */
#include <gtest/gtest.h>

#include "env_fixture.h"
#include "environment/local_components.h"
#include "environment/start_components.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/scene/describe.h"
#include "platform/scene/loader.h"
#include "platform/ui/graphic.h"
#include "support/log_capture.h"

namespace envtest {
namespace {

using StartTest = EnvTest;

// A null object counts as not kept, so a failed lookup gives false instead of a crash. Scenes are
// compared by address: the object must sit in the world's one don't-destroy scene.
bool KeptAcrossLoads(const engine::GameObject* g) { return g && g->scene() == &engine::World::get().dontDestroyScene(); }

TEST_F(StartTest, TheFirstSettingsStaysAndLaterCopiesRemoveThemselves) {
  h.loadSceneText(R"({"objects": [{"name": "S1", "components": [{"type": "Settings", "mainMenu": "Garage"}]},
                                  {"name": "S2", "components": [{"type": "Settings", "mainMenu": "Other"}]},
                                  {"name": "S3", "components": [{"type": "Settings"}]}]})");
  // Later copies need frames to go, so S2 and S3 are looked up only after these two.
  h.frame(2);
  ASSERT_NE(Settings::Instance.get(), nullptr);
  EXPECT_EQ(Settings::Instance->gameObject()->name, "S1");
  EXPECT_TRUE(KeptAcrossLoads(&h.get("S1")));
  EXPECT_EQ(h.find("S2"), nullptr);
  EXPECT_EQ(h.find("S3"), nullptr);

  // Built directly, with no object and no mainMenu read from text, so MainMenu() has to fall back
  // to its default name.
  Settings unnamed;
  EXPECT_EQ(unnamed.MainMenu(), "main_menu");
}

TEST_F(StartTest, DontDestroyKeepsItsObjectAcrossASingleLoad) {
  // Scene B is an empty list, so anything found once it is active was carried over from A.
  UseContent({{"A", R"([{"name": "Keeper", "components": [{"type": "Dont_Destroy"}]}, {"name": "Plain"}])"},
              {"B", "[]"}});
  engine::SceneManager::LoadSceneNow("A");
  engine::SceneManager::LoadSceneAsync("B");
  // The second load is asynchronous and completes during these frames; checking earlier could
  // still see A.
  h.frame(2);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "B");
  EXPECT_NE(h.find("Keeper"), nullptr);
  EXPECT_EQ(h.find("Plain"), nullptr);
}

// Counts how often the event fires. The name given to describe() is what lets the scene text bind
// "Bump.Hit" to the method.
struct Bump : engine::Component {
  int calls = 0;
  void Hit() { ++calls; }
  static void describe(engine::Describer<Bump>& d) { d.method("Hit", &Bump::Hit); }
};

TEST_F(StartTest, WaitLoadingScreenRaisesItsEventInRealTimeAndKeepsRaisingIt) {
  // The type name must be registered before the load, or the scene text could not create a Bump.
  engine::RegisterComponent<Bump>("Bump");
  h.loadSceneText(R"({"objects": [{"name": "Counter", "components": [{"type": "Bump"}]},
      {"name": "Wait", "components": [{"type": "WaitLoadingScreen", "WaitTime": 0.5,
                                       "OnEndWait": [{"target": "Counter", "call": "Bump.Hit"}]}]}]})");
  auto* bump = h.get("Counter").GetComponent<Bump>();
  auto* wait = h.get("Wait").GetComponent<WaitLoadingScreen>();
  engine::Time::timeScale = 0;  // a paused game still counts real time
  h.seconds(0.45);
  EXPECT_EQ(bump->calls, 0);
  EXPECT_NEAR(wait->t, 0.45f, 0.02f);
  // 0.45 + 0.1 = 0.55 s, just past the WaitTime of 0.5.
  h.seconds(0.1);
  // Several frames may already have passed since the 0.5 s mark, so the count is stored and later
  // checks are relative to it.
  const int first = bump->calls;
  EXPECT_GE(first, 1);
  h.frame(5);
  EXPECT_EQ(bump->calls, first + 5) << "once a frame from then on";
  wait->SetEnabled(false);
  h.frame(5);
  EXPECT_EQ(bump->calls, first + 5);
  // The time scale is static and would otherwise stay at 0 for whatever runs next.
  engine::Time::timeScale = 1;
}

TEST_F(StartTest, LocalTxtTranslatesItsLabelOnceAndGoes) {
  struct Case {
    const char* language;
    const char* text;
    bool upper;
    const char* val;
    const char* val1;
    const char* shown;
  };
  // A key without a translation is shown as itself, both as the label and as a value. Values are
  // keys too: "A" becomes "first", which fills {0} in the already upper-cased "WEEK {0}" and gives
  // "WEEK first".
  const Case cases[] = {
      {"en", "Exit", false, "", "", "Quit the game?"},
      {"en", "Exit", true, "", "", "QUIT THE GAME?"},
      {"en", "Week", false, "A", "", "Week first"},
      {"en", "Week", true, "A", "", "WEEK first"},  // upper case before the values go in
      {"en", "Pair", false, "A", "B", "first and second"},
      {"en", "Pair", false, "", "B", "{0} and {1}"},  // val1 alone is ignored
      {"en", "Missing.Key", false, "", "", "Missing.Key"},
      {"en", "Week", false, "Missing.Key", "", "Week Missing.Key"},
      {"ru", "Exit", true, "", "", "ВЫЙТИ ИЗ ИГРЫ?"},
      {"de", "Exit", false, "", "", "Spiel beenden?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.text + " " + c.val + " " + c.val1);
    // The language has to be set before the load, because the label is translated during it.
    engine::Locale().SetLanguage(c.language);
    auto roots = h.loadSceneText(
        std::string(R"({"objects": [{"name": "Label", "rect": {}, "components": [{"type": "Text", "text": ")") +
        c.text + R"("}, {"type": "LocalTxt", "ToUpper": )" + (c.upper ? "true" : "false") + R"(, "val": ")" + c.val +
        R"(", "val1": ")" + c.val1 + R"("}]}]})");
    ASSERT_EQ(roots.size(), 1u);
    // No frame has run yet, so this proves the untranslated key is never left for a first frame to
    // show.
    EXPECT_EQ(roots[0]->GetComponent<engine::Text>()->text, c.shown);
    h.frame();
    EXPECT_EQ(roots[0]->GetComponent<LocalTxt>(), nullptr) << "it removes itself";
    // Removed at once so that the next case does not load beside an old Label.
    engine::DestroyImmediate(roots[0]);
  }
  // Without a label there is nothing to translate; it still goes.
  auto roots = h.loadSceneText(R"({"objects": [{"name": "Bare", "components": [{"type": "LocalTxt"}]}]})");
  h.frame();
  EXPECT_EQ(roots[0]->GetComponent<LocalTxt>(), nullptr);
}

TEST_F(StartTest, LocalImgShowsTheLanguagesPictureAndKeepsItsOwnWhenThereIsNone) {
  auto scene = [](const std::string& key) {
    return R"({"objects": [{"name": "Flag", "rect": {}, "components": [
      {"type": "Image", "sprite": "flags/design"}, {"type": "LocalImg", "localizedKey": ")" + key + R"("}]}]})";
  };
  engine::Locale().SetLanguage("de");
  // The key "Flag" gives the German picture during the load itself, replacing the designed sprite.
  auto roots = h.loadSceneText(scene("Flag"));
  EXPECT_EQ(roots[0]->GetComponent<engine::Image>()->sprite, "flags/de");
  engine::DestroyImmediate(roots[0]);

  // Capturing starts before the second load, since the missing key is reported while loading.
  cstest::LogCapture log;
  roots = h.loadSceneText(scene("NoSuchPicture"));
  EXPECT_EQ(roots[0]->GetComponent<engine::Image>()->sprite, "flags/design");
  EXPECT_TRUE(log.contains("NoSuchPicture")) << log.joined();
}

// What reads race definitions by field name: the catalogue template and the online service.
struct RaceListProbe : engine::Component {
  // The field name given below must match the "Race" key in the JSON.
  std::vector<RaceSetup> Race;
  static void describe(engine::Describer<RaceListProbe>& d) { d.field("Race", &RaceListProbe::Race); }
};

TEST_F(StartTest, RaceDefinitionsReadByFieldNameWithTheirDefaults) {
  engine::RegisterComponent<RaceListProbe>("RaceListProbe");
  // StartUI refers to another resource by path, so Screens/Brief is supplied too. Enum fields are
  // written both ways here: "Japan" by name, and AspirationFilter 2 by number, which reads as
  // Turbo.
  UseContent({}, {{"Screens/Brief", R"({"name": "Brief"})"},
                  {"RaceList", R"({"name": "RaceList", "components": [{"type": "RaceListProbe", "Race": [
        {"Challenge_ID": 7, "Title": "Race.Docks", "SceneName": "track_3", "StartUI": {"res": "Screens/Brief"},
         "OriginFilter": "Japan", "AspirationFilter": 2, "CarTypeFilter": "_4WD", "CarEraFilter": 2,
         "CarIdFilters": [3, 9], "HitPenalty": 250, "OnlineBonus": "CarID:12",
         "Complicacy": [{"Type": "Hard", "Score": 9000, "Laps": 2, "SceneName": "track_3_hard"}, {"Type": 1}]},
        {"Challenge_ID": 8}]}]})"}});
  cstest::LogCapture log;
  engine::GameObject* list = engine::Resources::Load("RaceList");
  ASSERT_NE(list, nullptr) << log.joined();
  const auto& races = list->GetComponent<RaceListProbe>()->Race;
  ASSERT_EQ(races.size(), 2u);
  const RaceSetup& r = races[0];
  EXPECT_EQ(r.Challenge_ID, 7);
  EXPECT_EQ(r.Title, "Race.Docks");
  ASSERT_TRUE(r.StartUI);
  EXPECT_EQ(r.StartUI->name, "Brief");
  EXPECT_FALSE(r.FinishUI);
  EXPECT_EQ(r.OriginFilter, CarOrigin::Japan);
  EXPECT_EQ(r.AspirationFilter, Aspiration::Turbo);
  EXPECT_EQ(r.CarTypeFilter, CarType::_4WD);
  EXPECT_EQ(r.CarIdFilters, (std::vector<int>{3, 9}));
  EXPECT_EQ(r.HitPenalty, 250);
  ASSERT_EQ(r.Complicacy.size(), 2u);
  EXPECT_EQ(r.Complicacy[0].Type, RaceChallengetype::Hard);
  EXPECT_EQ(r.Complicacy[0].Score, 9000);
  // The first tier gives no time, so this is the default of 180 and not a value from the text.
  EXPECT_EQ(r.Complicacy[0].TimeSeconds, 180);
  EXPECT_EQ(r.Complicacy[0].SceneName, "track_3_hard");
  // Type 1 is Normal; the other fields of this tier are defaults, with -1 for no secret car or
  // wheel.
  EXPECT_EQ(r.Complicacy[1].Type, RaceChallengetype::Normal);
  EXPECT_EQ(r.Complicacy[1].Credits, 5000);
  EXPECT_EQ(r.Complicacy[1].SecretCarId, -1);
  EXPECT_EQ(r.Complicacy[1].SecretWheelId, -1);

  // Only the id was given, so everything checked here is a default. The era default is -1 because
  // 0 is a real era.
  const RaceSetup& d = races[1];
  EXPECT_EQ(d.CarEraFilter, -1);
  EXPECT_EQ(d.HitPenalty, 100);
  EXPECT_EQ(d.OriginFilter, CarOrigin::Any);
  EXPECT_FALSE(d.OnLine);
  EXPECT_TRUE(d.Complicacy.empty());
  // Must come before the faulty file below, which writes to the same log capture.
  EXPECT_EQ(log.errors(), 0) << log.joined();

  // A misspelt member is a fault of the file, named with its place.
  WriteFile(content / "resources/BadList.json", R"({"name": "BadList", "components": [{"type": "RaceListProbe",
      "Race": [{"Challenge_Id": 1}]}]})");
  engine::Resources::SetContentRoot(content.string());
  engine::Resources::Load("BadList");
  EXPECT_TRUE(log.contains("Challenge_Id")) << log.joined();
}

// Reset splits the context in two: race numbers, secrets, flags and the hit penalty return to
// their defaults, while load flags, scene names, OpenOnline and the chosen Setup survive.
TEST_F(StartTest, RaceContextResetClearsTheRaceButKeepsLoadState) {
  // The context starts with id 0, but Reset leaves -1, so the two states are not identical.
  EXPECT_EQ(RaceEnvironment::Challenge_ID, 0);
  EXPECT_EQ(RaceEnvironment::SecretCarId, -1);
  EXPECT_EQ(RaceEnvironment::HitPenalty, 100.f);
  RaceEnvironment::Challenge_ID = 4;
  // 9 differs from the expected 0, so a counter that Reset misses shows up.
  RaceEnvironment::Score = RaceEnvironment::TimeSeconds = RaceEnvironment::Credits = 9;
  RaceEnvironment::Laps = RaceEnvironment::RaceLaps = RaceEnvironment::RaceScore = RaceEnvironment::RaceCredits = 9;
  RaceEnvironment::SecretCarId = RaceEnvironment::SecretWheelId = 3;
  RaceEnvironment::isRace = RaceEnvironment::isStart = RaceEnvironment::isFinish = RaceEnvironment::isWin = true;
  RaceEnvironment::HitPenalty = 250;
  RaceEnvironment::isLoaded = RaceEnvironment::isLoading = RaceEnvironment::OpenOnline = true;
  RaceEnvironment::SceneName = "track_1";
  RaceEnvironment::AddSceneName = "track_1_hard";
  // Setup may be empty, so it is given a value before its members are reached.
  RaceEnvironment::Setup = RaceSelection{};
  RaceEnvironment::Setup->Race.Challenge_ID = 4;

  RaceEnvironment::Reset();
  EXPECT_EQ(RaceEnvironment::Challenge_ID, -1);
  for (int v : {RaceEnvironment::Score, RaceEnvironment::TimeSeconds, RaceEnvironment::Credits, RaceEnvironment::Laps,
                RaceEnvironment::RaceLaps, RaceEnvironment::RaceScore, RaceEnvironment::RaceCredits})
    EXPECT_EQ(v, 0);
  EXPECT_EQ(RaceEnvironment::SecretCarId, -1);
  EXPECT_EQ(RaceEnvironment::SecretWheelId, -1);
  // Fails if even one of the four flags is still set.
  EXPECT_FALSE(RaceEnvironment::isRace || RaceEnvironment::isStart || RaceEnvironment::isFinish || RaceEnvironment::isWin);
  EXPECT_EQ(RaceEnvironment::HitPenalty, 100.f);
  EXPECT_TRUE(RaceEnvironment::isLoaded && RaceEnvironment::isLoading && RaceEnvironment::OpenOnline);
  EXPECT_EQ(RaceEnvironment::SceneName, "track_1");
  EXPECT_EQ(RaceEnvironment::AddSceneName, "track_1_hard");
  ASSERT_TRUE(RaceEnvironment::Setup);
  EXPECT_EQ(RaceEnvironment::Setup->Race.Challenge_ID, 4);
}

}  // namespace
}  // namespace envtest
