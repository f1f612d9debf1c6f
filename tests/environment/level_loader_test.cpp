/*
 * Drives GameEnvironment::LoadLevel through a small made-up world and checks the order, timing and
 * flags of a load. The fixture boots a scene with the settings and a component that registers
 * itself as the loading host, then records the scenes the engine reports as loaded, with mode and
 * real time. A test starts a load, lets frames run, and compares that record and the static
 * RaceEnvironment fields with what should be left behind.
 */
#include <gtest/gtest.h>

#include "env_fixture.h"
#include "environment/start_components.h"
#include "platform/audio/audio_source.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/ui/animator.h"
#include "support/event_watcher.h"
#include "support/log_capture.h"

namespace envtest {
namespace {

// Stands in for the game manager: lives across loads and runs them.
struct LoadHost : engine::Component {
  // Leaving the Boot scene is what keeps the host alive: Empty is loaded in a mode that replaces
  // Boot, and a host destroyed with it could not carry the load on.
  void Awake() override {
    engine::DontDestroyOnLoad(gameObject());
    GameEnvironment::SetLoadingHost(this);
  }
};

class LevelLoaderTest : public EnvTest {
 protected:
  // The scene is recorded by a copied name, since Empty is already replaced by the time a test
  // compares the list.
  struct Loaded {
    std::string scene;
    engine::LoadSceneMode mode;
    double at;  // s of real time
  };
  std::vector<Loaded> loads;
  // Kept for TearDown, because the handler captures this fixture and must not outlive it.
  engine::Subscription sub;

  void SetUp() override {
    EnvTest::SetUp();
    engine::RegisterComponent<LoadHost>("LoadHost");
    // The first map holds scenes by name, the second prefabs by resource path. The screen prefab
    // starts at (30, 40) with scale 2, so an instance that was reset to 0 and 1 can be told from
    // its template.
    UseContent({{"Boot", R"([{"name": "Settings", "components": [{"type": "Settings", "mainMenu": "Menu"}]},
                             {"name": "Host", "components": [{"type": "LoadHost"}]}])"},
                {"Menu", R"([{"name": "MenuRoot"}])"},
                {"Empty", "[]"},
                {"Track", R"([{"name": "TrackRoot"}])"},
                {"Layout", R"([{"name": "LayoutRoot"}])"}},
               {{"Screens/Loading", R"({"name": "Loading", "rect": {"pos": [30, 40], "scale": [2, 2, 2]},
                   "components": [{"type": "Canvas"},
                                  {"type": "Animator", "parameters": [{"name": "show", "value": true,
                                                                       "kind": "Alpha", "duration": 0.5}]}]})"}});
    engine::SceneManager::LoadSceneNow("Boot");
    h.frame();
    // Subscribed only after Boot is up, so the record begins with the first scene that LoadLevel
    // brings in.
    sub = engine::SceneManager::sceneLoaded().Add([this](engine::Scene& s, engine::LoadSceneMode m) {
      loads.push_back({s.name(), m, engine::Time::unscaledTime});
    });
  }
  void TearDown() override {
    engine::SceneManager::sceneLoaded().Remove(sub);
    EnvTest::TearDown();
  }

  // Marks additive loads with a plus, so one comparison covers order and mode: Track then Layout
  // added to it reads "Track", "Layout+".
  std::vector<std::string> loadedNames() const {
    std::vector<std::string> out;
    for (const auto& l : loads) out.push_back(l.scene + (l.mode == engine::LoadSceneMode::Additive ? "+" : ""));
    return out;
  }
  // Searches only the roots of the scene that survives loads, and skips an object already marked
  // for destruction, so a screen counts as gone from the moment it is destroyed. Gives null when
  // there is none.
  static engine::GameObject* screenInstance() {
    for (engine::GameObject* g : engine::World::get().dontDestroyScene().GetRootGameObjects())
      if (g->name == "Loading" && !g->destroyPending()) return g;
    return nullptr;
  }
};

TEST_F(LevelLoaderTest, WithoutScreenOrAdditiveSceneGoesThroughEmptyAfterOneSecond) {
  cstest::EventWatcher events;
  events.watch(GameEnvironment::OnCursorSwitch, "cursor");
  const double start = engine::Time::unscaledTime;
  GameEnvironment::LoadLevel("Track", "", nullptr);
  EXPECT_EQ(RaceEnvironment::SceneName, "Track");
  EXPECT_EQ(RaceEnvironment::AddSceneName, "");
  EXPECT_TRUE(RaceEnvironment::isLoading);
  EXPECT_FALSE(RaceEnvironment::isLoaded);
  EXPECT_EQ(events.last("cursor"), "0") << "the cursor goes off while loading";

  ASSERT_TRUE(h.waitUntil([] { return !RaceEnvironment::isLoading; }, 5));
  EXPECT_TRUE(RaceEnvironment::isLoaded);
  EXPECT_EQ(loadedNames(), (std::vector<std::string>{"Empty", "Track"}));
  // The 0.95 allows for frame steps around the nominal second. The 1.2 on the next line leaves
  // Track little time after it; another second of fade-out would put Track near 2.
  EXPECT_GE(loads[0].at - start, 0.95) << "the first second is the loading screen's";
  EXPECT_LT(loads[1].at - start, 1.2) << "no fade-out wait without a screen";
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Track");
  EXPECT_EQ(h.find("MenuRoot"), nullptr);
  EXPECT_NE(h.find("Host"), nullptr) << "the host lives across the loads it causes";
  ASSERT_NE(Settings::Instance.get(), nullptr);
  // Settings came with Boot, so it is still there only because its object was moved out of that
  // scene.
  EXPECT_EQ(Settings::Instance->gameObject()->scene(), &engine::World::get().dontDestroyScene());
}

TEST_F(LevelLoaderTest, ScreenAndAdditiveSceneThenTheScreenFadesAndGoes) {
  engine::GameObject* tmpl = engine::Resources::Load("Screens/Loading");
  ASSERT_NE(tmpl, nullptr);
  GameEnvironment::LoadLevel("Track", "Layout", tmpl);
  // No frame has run since LoadLevel, so the screen must have been created inside the call itself.
  engine::GameObject* screen = screenInstance();
  ASSERT_NE(screen, nullptr) << "created at once and kept across the loads";
  EXPECT_EQ(screen->transform().localScale.x, 1.f);
  EXPECT_EQ(screen->rectTransform()->anchoredPosition.x, 0.f);
  EXPECT_EQ(screen->rectTransform()->anchoredPosition.y, 0.f);
  EXPECT_EQ(tmpl->transform().localScale.x, 2.f) << "the template itself is left alone";
  // Fetched while the screen can still be found by name. The reference is tested again before
  // later uses, because the screen is destroyed while frames run.
  engine::Ref<engine::Animator> animator = screen->GetComponent<engine::Animator>();

  ASSERT_TRUE(h.waitUntil([] { return !RaceEnvironment::isLoading; }, 5));
  EXPECT_EQ(loadedNames(), (std::vector<std::string>{"Empty", "Track", "Layout+"}));
  EXPECT_NE(engine::SceneManager::GetSceneByName("Track"), nullptr);
  EXPECT_NE(engine::SceneManager::GetSceneByName("Layout"), nullptr);
  EXPECT_EQ(RaceEnvironment::AddSceneName, "Layout");
  ASSERT_TRUE(animator);
  EXPECT_TRUE(animator->GetBool("show")) << "the screen stays up one more frame";
  h.frame(2);
  ASSERT_TRUE(animator);
  EXPECT_FALSE(animator->GetBool("show"));
  // The two waits bracket the fade: at about 0.9 s the screen must still exist, at about 1.1 s it
  // must be gone.
  h.seconds(0.9);
  EXPECT_NE(screenInstance(), nullptr) << "a second to fade out";
  h.seconds(0.2);
  EXPECT_EQ(screenInstance(), nullptr);
}

TEST_F(LevelLoaderTest, OpeningAnOnlineEventHoldsTheScreenTwoSecondsMore) {
  RaceEnvironment::OpenOnline = true;
  GameEnvironment::LoadLevel("Track", "", engine::Resources::Load("Screens/Loading"));
  engine::Ref<engine::Animator> animator = screenInstance()->GetComponent<engine::Animator>();
  ASSERT_TRUE(h.waitUntil([] { return !RaceEnvironment::isLoading; }, 5));
  // Brackets the extra hold in the same way: still shown at 1.9 s after loading ended, hidden at
  // 2.1 s.
  h.seconds(1.9);
  ASSERT_TRUE(animator);
  EXPECT_TRUE(animator->GetBool("show"));
  h.seconds(0.2);
  ASSERT_TRUE(animator);
  EXPECT_FALSE(animator->GetBool("show"));
}

TEST_F(LevelLoaderTest, MainMenuSwitchesTheHostsAudioListener) {
  auto* listener = h.get("Host").AddComponent<engine::AudioListener>();
  GameEnvironment::LoadLevel("Track", "", nullptr);
  ASSERT_TRUE(h.waitUntil([] { return !RaceEnvironment::isLoading; }, 5));
  EXPECT_FALSE(listener->enabled()) << "only the main menu hears through the host";
  // "Menu" is the scene that the Boot settings name as mainMenu, so this second load has to turn
  // the listener back on. The raw pointer stays usable because the host survives both loads.
  GameEnvironment::LoadLevel("Menu", "", nullptr);
  ASSERT_TRUE(h.waitUntil([] { return !RaceEnvironment::isLoading; }, 5));
  EXPECT_TRUE(listener->enabled());
}

TEST_F(LevelLoaderTest, AMissingSceneStopsTheLoadingWhereItIs) {
  cstest::LogCapture log;
  GameEnvironment::LoadLevel("Nowhere", "", nullptr);
  // A fixed wait, since isLoading never drops here. Three seconds is well past the one second
  // before Empty, so the attempt to load the missing scene has been made by then.
  h.seconds(3);
  EXPECT_TRUE(RaceEnvironment::isLoading) << "stays set, as the game knows it";
  EXPECT_FALSE(RaceEnvironment::isLoaded);
  EXPECT_EQ(loadedNames(), (std::vector<std::string>{"Empty"}));
  EXPECT_TRUE(log.contains("Nowhere")) << log.joined();
}

TEST_F(LevelLoaderTest, WithoutAHostAStandInRunsTheLoad) {
  // Destroyed at once rather than at the end of a frame, so LoadLevel already finds no host two
  // lines further on.
  engine::DestroyImmediate(&h.get("Host"));
  cstest::LogCapture log;
  GameEnvironment::LoadLevel("Track", "", nullptr);
  ASSERT_TRUE(h.waitUntil([] { return !RaceEnvironment::isLoading; }, 5));
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Track");
  EXPECT_TRUE(log.contains("no game manager")) << log.joined();
}

}  // namespace
}  // namespace envtest
