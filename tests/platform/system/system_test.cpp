/*
 * Tests the services between the game and the operating system: language, platform identity,
 * folders, host lookup, opening URLs, the benchmark score and the screen. Most tests pose
 * process-wide state, through environment variables or override setters, and read the answer back
 * through the public getter. Overrides are undone before a test ends, because later tests in the
 * same process expect the defaults. Where a callback or screen object is a local of the test,
 * undoing it also keeps a dangling reference from staying behind.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "support/env_var.h"
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/system/benchmark.h"
#include "platform/system/language.h"
#include "platform/system/network.h"
#include "platform/system/paths.h"
#include "platform/system/platform_info.h"
#include "platform/system/screen.h"
#include "platform/system/url.h"

namespace fs = std::filesystem;
using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

using cstest::EnvVar;

// The encoding after the dot does not affect the result. Chinese is split by region or script: CN,
// SG and Hans give Simplified, TW, HK and Hant give Traditional, and a bare zh stays generic. C
// and POSIX count as English, while an empty or unlisted locale is Unknown.
TEST(SystemLanguage, LocaleNamesMapToLanguages) {
  struct Case {
    const char* locale;
    SystemLanguage language;
  } cases[] = {
      {"de_DE.UTF-8", SystemLanguage::German},        {"fr_CA", SystemLanguage::French},
      {"pt_BR.UTF-8", SystemLanguage::Portuguese},    {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
      {"zh_SG", SystemLanguage::ChineseSimplified},   {"zh@Hans", SystemLanguage::ChineseSimplified},
      {"zh_TW.Big5", SystemLanguage::ChineseTraditional}, {"zh_HK", SystemLanguage::ChineseTraditional},
      {"zh-Hant", SystemLanguage::ChineseTraditional}, {"zh", SystemLanguage::Chinese},
      {"ja_JP.eucJP", SystemLanguage::Japanese},      {"ko_KR", SystemLanguage::Korean},
      {"th_TH", SystemLanguage::Thai},                {"ru_RU.KOI8-R", SystemLanguage::Russian},
      {"es_MX", SystemLanguage::Spanish},             {"uk_UA", SystemLanguage::Ukrainian},
      {"nb_NO", SystemLanguage::Norwegian},           {"sr_RS@latin", SystemLanguage::SerboCroatian},
      {"C", SystemLanguage::English},                 {"C.UTF-8", SystemLanguage::English},
      {"POSIX", SystemLanguage::English},             {"", SystemLanguage::Unknown},
      {"xx_YY", SystemLanguage::Unknown},
  };
  // Compared as names so that a failure prints words instead of enum numbers.
  for (const auto& c : cases)
    EXPECT_EQ(SystemLanguageName(SystemLanguageFromLocale(c.locale)), SystemLanguageName(c.language)) << c.locale;
}

TEST(SystemLanguage, LcAllBeatsLcMessagesBeatsLangAndTheOverrideBeatsAll) {
  // The stronger variables are cleared first, as a value from the tester's own session would hide
  // LANG. Each step then adds a stronger one while the weaker ones stay set.
  EnvVar all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr), lang("LANG", "fr_FR.UTF-8");
  EXPECT_EQ(GetSystemLanguage(), SystemLanguage::French);
  ::setenv("LC_MESSAGES", "de_DE", 1);
  EXPECT_EQ(GetSystemLanguage(), SystemLanguage::German);
  ::setenv("LC_ALL", "ja_JP", 1);
  EXPECT_EQ(GetSystemLanguage(), SystemLanguage::Japanese);
  SetSystemLanguage(SystemLanguage::Thai);
  EXPECT_EQ(GetSystemLanguage(), SystemLanguage::Thai);
  ResetSystemLanguage();
  EXPECT_EQ(GetSystemLanguage(), SystemLanguage::Japanese);
}

TEST(RuntimePlatform, CodesNamesAndPosing) {
  struct Case {
    RuntimePlatform platform;
    int code;
    const char* name;
  } cases[] = {
      {RuntimePlatform::OSXEditor, 0, "OSXEditor"},         {RuntimePlatform::OSXPlayer, 1, "OSXPlayer"},
      {RuntimePlatform::WindowsPlayer, 2, "WindowsPlayer"}, {RuntimePlatform::WindowsEditor, 7, "WindowsEditor"},
      {RuntimePlatform::IPhonePlayer, 8, "IPhonePlayer"},   {RuntimePlatform::Android, 11, "Android"},
      {RuntimePlatform::LinuxPlayer, 13, "LinuxPlayer"},    {RuntimePlatform::LinuxEditor, 16, "LinuxEditor"},
      {RuntimePlatform::Switch, 32, "Switch"},
  };
  // The codes have gaps, such as 2 to 7 and 16 to 32, so they are pinned by value. Names must
  // convert both ways.
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<int>(c.platform), c.code) << c.name;
    EXPECT_EQ(PlatformName(c.platform), c.name);
    EXPECT_EQ(PlatformFromName(c.name), c.platform) << c.name;
  }
  // Lookup accepts another letter case and the alias iOS; an unknown name gives an empty result,
  // not a default platform.
  EXPECT_EQ(PlatformFromName("android"), RuntimePlatform::Android);
  EXPECT_EQ(PlatformFromName("iOS"), RuntimePlatform::IPhonePlayer);
  EXPECT_FALSE(PlatformFromName("amiga"));
  EXPECT_TRUE(IsMobilePlatform(RuntimePlatform::Android));
  EXPECT_TRUE(IsMobilePlatform(RuntimePlatform::IPhonePlayer));
  EXPECT_FALSE(IsMobilePlatform(RuntimePlatform::Switch));

  EXPECT_EQ(GetRuntimePlatform(), RuntimePlatform::LinuxPlayer);
  SetRuntimePlatform(RuntimePlatform::Switch);
  EXPECT_EQ(GetRuntimePlatform(), RuntimePlatform::Switch);
  ResetRuntimePlatform();
  EXPECT_EQ(GetRuntimePlatform(), RuntimePlatform::LinuxPlayer);
}

TEST(RuntimePlatform, VersionComesFromTheBuildUnlessSet) {
  // Remembered so that the last check can show an empty string removes the override and does not
  // become the version.
  std::string built = ApplicationVersion();
  EXPECT_FALSE(built.empty());
  EXPECT_NE(built.find('.'), std::string::npos) << built;
  SetApplicationVersion("10.1.3");
  EXPECT_EQ(ApplicationVersion(), "10.1.3");
  SetApplicationVersion("");
  EXPECT_EQ(ApplicationVersion(), built);
}

TEST(ContentDir, EnvironmentThenTreeLookup) {
  {
    EnvVar env("COUNTERSTEER_CONTENT", "/opt/elsewhere/content");
    EXPECT_EQ(ContentDir(), fs::path("/opt/elsewhere/content"));
    // The override outranks the environment variable, which is still set. It must be cleared
    // again, or it would also win over the tree lookup below.
    SetContentDirOverride("/override");
    EXPECT_EQ(ContentDir(), fs::path("/override"));
    SetContentDirOverride({});
  }
  EnvVar env("COUNTERSTEER_CONTENT", nullptr);
  // From the build tree the lookup climbs to the source tree's content folder.
  EXPECT_TRUE(fs::exists(ContentDir() / "locale" / "en.json")) << ContentDir();
}

TEST(ContentDir, FoundBesideTheInstalledExecutableOrUpTheBuildTree) {
  fs::path root = fs::path(::testing::TempDir()) / ("cs-paths-" + std::to_string(::getpid()));
  fs::remove_all(root);
  // Makes a folder that qualifies as content by giving it scenes/build.json.
  auto content = [](const fs::path& folder) {
    fs::create_directories(folder / "scenes");
    std::ofstream(folder / "scenes" / "build.json") << "[]";
  };
  content(root / "usr" / "share" / "countersteer");
  fs::create_directories(root / "usr" / "bin");
  content(root / "src" / "content");
  fs::create_directories(root / "src" / "build" / "tests" / "app");
  // A "content" folder without scenes is someone else's and is passed over.
  fs::create_directories(root / "src" / "build" / "content");
  fs::create_directories(root / "elsewhere" / "bin");
  struct Case {
    fs::path exeFolder, expected;
  } cases[] = {
      {root / "usr" / "bin", root / "usr" / "share" / "countersteer"},
      {root / "src" / "build" / "tests" / "app", root / "src" / "content"},
      {root / "elsewhere" / "bin", {}},
      {{}, {}},
  };
  // From usr/bin the search finds the sibling share/countersteer. From src/build/tests/app it
  // climbs past src/build/content, which has no scenes, to src/content. With nothing to find, or
  // no executable folder at all, the result is an empty path.
  for (const Case& c : cases) EXPECT_EQ(FindContentNear(c.exeFolder), c.expected) << c.exeFolder;
  fs::remove_all(root);
}

TEST(UserFolders, XdgVariablesWhenAbsoluteElseHome) {
  EnvVar home("HOME", "/home/player");
  struct Case {
    const char* variable;
    // A function pointer lets the same three checks run for both folders.
    fs::path (*folder)();
    const char* fallback;
  } cases[] = {
      {"XDG_STATE_HOME", StateFolder, "/home/player/.local/state/countersteer"},
      {"XDG_CACHE_HOME", CacheFolder, "/home/player/.cache/countersteer"},
  };
  for (const Case& c : cases) {
    {
      EnvVar set(c.variable, "/var/tmp/xdg");
      EXPECT_EQ(c.folder(), fs::path("/var/tmp/xdg/countersteer")) << c.variable;
    }
    {
      EnvVar relative(c.variable, "relative/xdg");  // invalid by the XDG rules: ignored
      EXPECT_EQ(c.folder(), fs::path(c.fallback)) << c.variable;
    }
    EnvVar unset(c.variable, nullptr);
    EXPECT_EQ(c.folder(), fs::path(c.fallback)) << c.variable;
  }
}

TEST(UserFolders, PicturesFromTheEnvironmentThenUserDirsThenHome) {
  fs::path config = fs::path(::testing::TempDir()) / ("cs-config-" + std::to_string(::getpid()));
  fs::create_directories(config);
  EnvVar home("HOME", "/home/player");
  EnvVar configHome("XDG_CONFIG_HOME", config.c_str());
  EnvVar pictures("XDG_PICTURES_DIR", nullptr);
  EXPECT_EQ(PicturesFolder(), fs::path("/home/player/Pictures/Countersteer"));  // no user-dirs.dirs
  // The temporary stream closes at the end of the statement, so the text is on disk before
  // PicturesFolder reads it. Opening it again further down truncates the file, so the earlier
  // entries do not linger.
  std::ofstream(config / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                              "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                              "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(PicturesFolder(), fs::path("/home/player/Bilder/Countersteer"));
  std::ofstream(config / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"/media/photos\"\n";
  EXPECT_EQ(PicturesFolder(), fs::path("/media/photos/Countersteer"));
  {
    EnvVar set("XDG_PICTURES_DIR", "/srv/pictures");
    // The variable wins although user-dirs.dirs still names /media/photos.
    EXPECT_EQ(PicturesFolder(), fs::path("/srv/pictures/Countersteer"));
  }
  std::ofstream(config / "user-dirs.dirs") << "XDG_PICTURES_DIR=unquoted\n";
  // A value without quotes is not accepted, so the result is the same as with no file.
  EXPECT_EQ(PicturesFolder(), fs::path("/home/player/Pictures/Countersteer"));
  fs::remove_all(config);
}

TEST(HostResolution, ResolvesLocalNamesAndRejectsInvalidOnes) {
  EXPECT_TRUE(ResolveHost("localhost", 2000));
  // The .invalid top-level domain is reserved and does not resolve, whatever network the machine
  // is on.
  EXPECT_FALSE(ResolveHost("no-such-host.invalid", 2000));
}

TEST(HostResolution, ASlowResolverCannotHoldTheCaller) {
  // Answers true after 2.6 s, so a false result can come only from the time limit. It captures
  // nothing, which matters because a call may still be sleeping after ResolveHost has returned.
  SetHostResolverForTests([](const std::string&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2600));
    return true;
  });
  auto start = Clock::now();
  EXPECT_FALSE(ResolveHost("slow.example", 100));
  // Bounds leave room for a busy machine; the resolver itself would take 2.6 s.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1200));
  start = Clock::now();
  // The limit asked for is far longer than the resolver needs, so without the clamp this would
  // return true after 2.6 s. The check therefore relies on kMaxResolveMs staying below 2600.
  EXPECT_FALSE(ResolveHost("slow.example", 60000));  // clamped to the hard limit
  auto took = Clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(kMaxResolveMs - 50));
  EXPECT_LT(took, std::chrono::milliseconds(kMaxResolveMs + 550));
  SetHostResolverForTests({});
}

TEST(HostResolution, ReachabilityCanBePosed) {
  SetReachabilityOverride(NetworkReachability::NotReachable);
  EXPECT_EQ(GetInternetReachability(), NetworkReachability::NotReachable);
  SetReachabilityOverride(std::nullopt);
}

TEST(OpenURL, RefusesOtherSchemes) {
  std::string opened;
  SetUrlOpenerForTests([&](const std::string& url) {
    opened = url;
    return true;
  });
  // Besides foreign schemes, the list has a word that would be read as an option, a bare path, an
  // empty string, and httpx, which a plain prefix test for "http" would let through.
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "--help", "", "/usr/bin/xterm", "httpx://a"}) {
    std::string error;
    EXPECT_FALSE(OpenURL(bad, &error)) << bad;
    EXPECT_FALSE(error.empty());
  }
  // Nothing reached the opener, so the refusal comes before it is called.
  EXPECT_TRUE(opened.empty());
  // The scheme matches in any letter case, and the URL is passed on as written, space included.
  EXPECT_TRUE(OpenURL("HTTPS://example.org/a b"));
  EXPECT_EQ(opened, "HTTPS://example.org/a b");
  // The opener holds a reference to the local string, so it must go before the test returns.
  SetUrlOpenerForTests({});
}

// The URL reaches xdg-open as one argument, untouched, with no shell to interpret it.
TEST(OpenURL, PassesTheUrlAsOneArgumentWithoutAShell) {
  fs::path dir = fs::path(::testing::TempDir()) / ("xdg-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path out = dir / "argv";
  {
    // The block closes the script before it is run; executing a file that is still open for
    // writing fails on Linux.
    std::ofstream script(dir / "xdg-open");
    script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out.string() << ".tmp'\nmv '" << out.string()
           << ".tmp' '" << out.string() << "'\n";
  }
  fs::permissions(dir / "xdg-open", fs::perms::owner_all);
  std::string path = dir.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  EnvVar pathVar("PATH", path.c_str());

  // Through a shell, the space and ampersand would split this text and the touch command would
  // create the file checked for below.
  const std::string url = "https://example.org/?q=a b&x=$(touch " + (dir / "pwned").string() + ");`id`'\"";
  std::string error;
  ASSERT_TRUE(OpenURL(url, &error)) << error;
  // OpenURL may return before the script has run, so wait up to 200 times 10 ms, about 2 s.
  for (int i = 0; i < 200 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(out);
  std::string count, arg;
  std::getline(in, count);
  std::getline(in, arg);
  EXPECT_EQ(count, "1");
  EXPECT_EQ(arg, url);
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  fs::remove_all(dir);
}

// Its duration is measured by bench/, not here: a loaded machine would make a bound flaky.
TEST(DeviceBenchmark, ScoresThisMachineHigh) {
  // The best of three runs: tests running beside it on a small machine only ever slow it down.
  float score = 0;
  for (int i = 0; i < 3; ++i) score = std::max(score, MeasureDeviceBenchmark());
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "sanitizer build: score " << score << " says nothing";
#elif !defined(__OPTIMIZE__)
  GTEST_SKIP() << "unoptimised build: score " << score << " says nothing";
#else
  EXPECT_GT(score, 18.f) << "a desktop must clear the high-quality threshold";
#endif
}

TEST(DeviceBenchmark, PosedScoreWins) {
  SetDeviceBenchmarkScore(18.f);
  EXPECT_EQ(DeviceBenchmarkScore(), 18.f);
  SetDeviceBenchmarkScore(std::nullopt);
  // With the posed score withdrawn, the getter must supply a positive score of its own.
  EXPECT_GT(DeviceBenchmarkScore(), 0.f);
}

TEST(HeadlessScreen, HeadlessKeepsWhatTheGameApplies) {
  HeadlessScreen screen;
  // Given out of order on purpose, since resolutions() has to return them sorted.
  screen.SetModes({{1920, 1080, 60}, {800, 600, 60}, {2560, 1440, 144}, {1280, 720, 60}});
  auto modes = screen.resolutions();
  ASSERT_EQ(modes.size(), 4u);
  EXPECT_EQ(modes.front(), (Resolution{800, 600, 60}));
  EXPECT_EQ(modes.back(), (Resolution{2560, 1440, 144}));  // largest last

  // SetCurrent poses the starting state without counting as a change made by the game;
  // SetResolution does count. The size applied next is not in the mode list and is kept all the
  // same, with a refresh rate of 0 because none was given.
  screen.SetCurrent({1920, 1080, 60}, true);
  EXPECT_EQ(screen.applyCount(), 0);
  screen.SetResolution(960, 540, true);
  EXPECT_EQ(screen.applyCount(), 1);
  EXPECT_EQ(screen.currentResolution(), (Resolution{960, 540, 0}));
  EXPECT_TRUE(screen.fullScreen());

  SetScreen(&screen);
  GetScreen().SetTargetFrameRate(30);
  GetScreen().SetAntiAliasing(4);
  GetScreen().SetCursorVisible(false);
  EXPECT_EQ(screen.targetFrameRate(), 30);
  EXPECT_EQ(screen.antiAliasing(), 4);
  EXPECT_FALSE(screen.cursorVisible());
  // The screen is a local object, so it must be unhooked before it goes out of scope.
  SetScreen(nullptr);
  EXPECT_EQ(&GetScreen(), &DefaultHeadlessScreen());
  // Still -1: the 30 set above went to the local screen and not to the default one.
  EXPECT_EQ(GetScreen().targetFrameRate(), -1);
}

}  // namespace
