// The real content boots: start-up scene, Init, 3 s, the garage with its showroom.
#include <gtest/gtest.h>

#include "app/register_all.h"
#include "environment/env_fixture.h"
#include "environment/start_components.h"
#include "platform/core/world.h"
#include "support/log_capture.h"

namespace envtest {
namespace {

// Adds the registration of the game's types on top of the base fixture. The base set-up has to
// come first, and both must be done before a test loads a scene.
struct BootTest : EnvTest {
  void SetUp() override {
    EnvTest::SetUp();
    RegisterAllTypes();
  }
};

// Objects that survive scene loads live in one special scene, so comparing addresses is enough.
// Null gives false.
bool KeptAcrossLoads(const engine::GameObject* g) { return g && g->scene() == &engine::World::get().dontDestroyScene(); }

TEST_F(BootTest, TheGameBootsIntoTheGarageAfterThreeSeconds) {
  // The root has to change before the build list is reloaded, so that the indices below describe
  // the real content.
  engine::Resources::SetContentRoot(CS_TEST_CONTENT_DIR);
  engine::SceneManager::ReloadBuildList();
  ASSERT_EQ(engine::SceneManager::BuildIndexOf("Startup"), 0);
  ASSERT_EQ(engine::SceneManager::BuildIndexOf("Garage"), 1);
  ASSERT_GE(engine::SceneManager::BuildIndexOf("Empty"), 0);
  // Capturing starts before the load, because Init is logged while the scene loads.
  cstest::LogCapture log;

  ASSERT_NE(engine::SceneManager::LoadSceneNow("Startup"), nullptr);
  EXPECT_TRUE(log.contains("Init"));
  // 2.9 s and then 0.2 s more bracket the switch: it must come after 2.9 s and by 3.1 s.
  h.seconds(2.9);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Startup");
  EXPECT_FALSE(log.contains("Load Main menu"));
  h.seconds(0.2);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Garage");

  // The named lines in this order (others may come between).
  size_t at = 0;
  for (const char* line : {"Init", "System language = English", "Quality = True", "Default Quality = 1", "Load Main menu"}) {
    while (at < log.lines.size() && log.lines[at].text != line) ++at;
    // The search position is not reset between names, so a line logged too early is passed over
    // and counts as missing.
    EXPECT_LT(at, log.lines.size()) << "missing or out of order: " << line << "\n" << log.joined();
  }
  EXPECT_EQ(log.errors(), 0) << log.joined();
  ASSERT_NE(Settings::Instance.get(), nullptr);
  EXPECT_EQ(Settings::Instance->MainMenu(), "Garage");
  EXPECT_TRUE(KeptAcrossLoads(Settings::Instance->gameObject()));
  EXPECT_EQ(GameEnvironment::MainMenuScene(), "Garage");
}

}  // namespace
}  // namespace envtest
