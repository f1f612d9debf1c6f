// A headless engine with the game environment installed, a fresh save folder, a screen of its
// own, a pinned device (Linux desktop, English, benchmark score 30, version 1.4.2) and small
// text tables. Scenes and templates a test needs are written into its own content folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "environment/game_environment.h"
#include "environment/fresh_save.h"
#include "environment/my_player_prefs.h"
#include "environment/race_environment.h"
#include "environment/register_environment.h"
#include "platform/core/engine.h"
#include "platform/core/objects.h"
#include "platform/locale/localization.h"
#include "platform/scene/describe.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/stores.h"
#include "platform/system/benchmark.h"
#include "platform/system/language.h"
#include "platform/system/network.h"
#include "platform/system/paths.h"
#include "platform/system/platform_info.h"
#include "platform/system/screen.h"
#include "platform/ui/register_ui.h"
#include "support/harness.h"

namespace envtest {

namespace fs = std::filesystem;

inline void WriteFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

class EnvTest : public ::testing::Test {
 protected:
  cstest::Harness h;
  engine::HeadlessScreen screen;
  fs::path content = fs::path(h.dataDir()) / "content";

  void SetUp() override {
    UseFreshSave(fs::path(h.dataDir()) / "save");
    GameEnvironment::ResetForTests();
    RaceEnvironment::ResetAllForTests();
    engine::SetScreen(&screen);
    engine::SetApplicationVersion("1.4.2");
    engine::SetDeviceBenchmarkScore(30.f);
    engine::SetSystemLanguage(engine::SystemLanguage::English);
    engine::SetRuntimePlatform(engine::RuntimePlatform::LinuxPlayer);
    engine::SetReachabilityOverride(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    engine::SetHostResolverForTests([](const std::string&) { return true; });

    WriteFile(content / "locale/en.json", R"({"language": "en", "name": "English", "complete": true,
      "texts": {"Exit": "Quit the game?", "Week": "Week {0}", "Pair": "{0} and {1}", "A": "first", "B": "second"},
      "textures": {"Flag": "flags/en"}})");
    WriteFile(content / "locale/de.json", R"({"language": "de", "name": "German", "complete": true,
      "texts": {"Exit": "Spiel beenden?"}, "textures": {"Flag": "flags/de"}})");
    WriteFile(content / "locale/ru.json", R"({"language": "ru", "name": "Russian", "complete": true,
      "texts": {"Exit": "Выйти из игры?"}})");
    engine::SetContentDirOverride(content);
    engine::ResetLocale();

    engine::RegisterUiTypes();
    RegisterEnvironmentTypes();
    InstallGameEnvironment();
  }

  void TearDown() override {
    // The world goes first so nothing left running reads the stores after they close.
    engine::Engine::ResetWorld();
    MyPlayerPrefs::SetProblemSink({});
    MyPlayerPrefs::ResetForTests();
    GameEnvironment::ResetForTests();
    RaceEnvironment::ResetAllForTests();
    engine::SetScreen(nullptr);
    engine::SetApplicationVersion("");
    engine::SetDeviceBenchmarkScore(std::nullopt);
    engine::ResetSystemLanguage();
    engine::ResetRuntimePlatform();
    engine::SetReachabilityOverride(std::nullopt);
    engine::SetHostResolverForTests({});
    engine::SetContentDirOverride({});
    engine::ResetLocale();
    engine::SetDataFolderOverride({});
    engine::Resources::SetContentRoot(CS_TEST_CONTENT_DIR);
    engine::SceneManager::ReloadBuildList();
  }

  // Writes the scenes (name -> objects array text) in build order, and the templates
  // (resource path -> object text), and points the engine at them.
  void UseContent(const std::vector<std::pair<std::string, std::string>>& scenes,
                  const std::map<std::string, std::string>& templates = {}) {
    std::string build;
    for (const auto& [name, objects] : scenes) {
      build += (build.empty() ? "\"" : ", \"") + name + "\"";
      WriteFile(content / "scenes" / (name + ".json"), "{\"objects\": " + objects + "}");
    }
    WriteFile(content / "scenes/build.json", "{\"scenes\": [" + build + "]}");
    for (const auto& [path, object] : templates) WriteFile(content / "resources" / (path + ".json"), object);
    engine::Resources::SetContentRoot(content.string());
    engine::SceneManager::ReloadBuildList();
  }

  // As if the game quit and started again on the same save folder.
  static void Restart() {
    engine::Engine::ResetWorld();
    MyPlayerPrefs::ResetForTests();
    GameEnvironment::ResetForTests();
  }
};

}  // namespace envtest
