/*
 * Drives the game's start-up, stored settings, language choice and internet check on the headless
 * engine, and reads the outcome from preferences, screen, render settings, log and events.
 * GameEnvironment keeps its state in statics, so a test sets the platform, score, version,
 * language or resolver first, then calls the method, then looks at the statics. Where Init has to
 * run again within one test, Restart comes before it to forget the earlier run while the save
 * folder stays. Statics that the fixture doesn't put back, such as the render quality and the
 * master volume, are restored by the tests that change them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "env_fixture.h"
#include "environment/pref_keys.h"
#include "platform/audio/audio_source.h"
#include "platform/render/light.h"
#include "support/event_watcher.h"
#include "support/log_capture.h"

namespace envtest {
namespace {

using engine::RuntimePlatform;
using engine::SystemLanguage;

using GameEnvironmentTest = EnvTest;

// Languages without a code of their own, such as Italian or Unknown, give "en". The codes are
// compared with their case, so plain Chinese ("zh-chs") and simplified Chinese ("zh-CHS") are two
// different results.
TEST_F(GameEnvironmentTest, SystemLanguagesMapToTheCodesOfTheTextTables) {
  const std::pair<SystemLanguage, const char*> cases[] = {
      {SystemLanguage::Chinese, "zh-chs"},     {SystemLanguage::ChineseSimplified, "zh-CHS"},
      {SystemLanguage::ChineseTraditional, "zh-CHT"}, {SystemLanguage::French, "fr"},
      {SystemLanguage::German, "de"},          {SystemLanguage::Japanese, "ja"},
      {SystemLanguage::Korean, "ko"},          {SystemLanguage::Russian, "ru"},
      {SystemLanguage::Spanish, "es"},         {SystemLanguage::Thai, "th"},
      {SystemLanguage::English, "en"},         {SystemLanguage::Portuguese, "en"},
      {SystemLanguage::Turkish, "en"},         {SystemLanguage::Ukrainian, "en"},
      {SystemLanguage::Vietnamese, "en"},      {SystemLanguage::Italian, "en"},
      {SystemLanguage::Unknown, "en"},
  };
  for (auto [language, code] : cases) {
    engine::SetSystemLanguage(language);
    // A new capture for each case, so the line found was logged for this language and not for an
    // earlier one.
    cstest::LogCapture log;
    EXPECT_EQ(GameEnvironment::SysLanguage(), code) << engine::SystemLanguageName(language);
    EXPECT_TRUE(log.contains("System language = " + std::string(engine::SystemLanguageName(language))));
  }
}

TEST_F(GameEnvironmentTest, TimeStringsAndServerVersionTags) {
  // The fields are minutes, seconds and a constant "00": 125 s is 2 min 5 s, so "02:05:00".
  // Minutes don't roll over into hours, so 6000 s gives "100:00:00".
  const std::pair<int, const char*> times[] = {
      {0, "00:00:00"}, {59, "00:59:00"}, {125, "02:05:00"}, {3599, "59:59:00"}, {6000, "100:00:00"}};
  for (auto [seconds, text] : times) EXPECT_EQ(GameEnvironment::SecondToTimeStr(seconds), text) << seconds;

  struct Case {
    RuntimePlatform platform;
    const char* version;
    const char* tag;
  };
  // The tag is "$", a platform letter, then the version with its dots removed and one dot put
  // after the first digit. "10.1.3" becomes 1013 and then "1.013"; "3" becomes "3.". Android, the
  // Mac player and Switch have letters of their own, and the other platforms listed share "i".
  const Case versions[] = {
      {RuntimePlatform::Android, "1.4.2", "$a1.42"},      {RuntimePlatform::WindowsPlayer, "2.0", "$i2.0"},
      {RuntimePlatform::WindowsPlayer, "10.1.3", "$i1.013"}, {RuntimePlatform::OSXPlayer, "1.4.2", "$m1.42"},
      {RuntimePlatform::Switch, "1.4.2", "$n1.42"},        {RuntimePlatform::IPhonePlayer, "1.4.2", "$i1.42"},
      {RuntimePlatform::OSXEditor, "1.4.2", "$i1.42"},     {RuntimePlatform::LinuxPlayer, "3", "$i3."},
  };
  for (const Case& c : versions) {
    engine::SetRuntimePlatform(c.platform);
    engine::SetApplicationVersion(c.version);
    EXPECT_EQ(GameEnvironment::ServerVersion(), c.tag) << engine::PlatformName(c.platform) << " " << c.version;
  }
  engine::SetRuntimePlatform(RuntimePlatform::Switch);
  EXPECT_EQ(GameEnvironment::GetPlatform(), 32);
}

TEST_F(GameEnvironmentTest, DefaultQualityIsHighOnlyAboveEighteenAndLogsTheScore) {
  // The limit is strict: a score of exactly 18 still gives low quality, and 18.5 gives high.
  const std::pair<float, int> cases[] = {{18.f, 0}, {18.5f, 1}, {12.f, 0}};
  for (auto [score, quality] : cases) {
    engine::SetDeviceBenchmarkScore(score);
    cstest::LogCapture log;
    EXPECT_EQ(GameEnvironment::DefaultQuality(), quality) << score;
    // The expected line is built with the engine's own Format, so a float such as 18.5 is printed
    // the same way on both sides.
    EXPECT_TRUE(log.contains(engine::Format("Device score = {0}", score))) << log.joined();
  }
  // With no stored choice the property follows the benchmark; a stored one wins.
  engine::SetDeviceBenchmarkScore(12.f);
  EXPECT_FALSE(GameEnvironment::QualityHi());
  // The score is still 12 here, so the high quality read back can come from nowhere but the stored
  // choice.
  GameEnvironment::SetQualityHi(true);
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::QualityHi), 1);
  EXPECT_TRUE(GameEnvironment::QualityHi());
}

// Phones and the console: frame-rate target and resolution by the two quality settings.
TEST_F(GameEnvironmentTest, MobileStartSetsFrameRateAndHalvesTheResolutionAtLowQuality) {
  struct Case {
    const char* what;
    RuntimePlatform platform;
    float score;
    int storedFPSHi, storedQualityHi;  // -1 = not stored
    int fps;
    engine::Resolution screenAfter;
  };
  // A score of 12 is below the quality limit, so a fresh install halves 2400x1080 to 1200x540,
  // while 30 keeps the full size. The last two rows set the stored quality against the score, and
  // the stored one decides. The frame rate follows its own setting: 60 when nothing is stored, 30
  // when 0 is.
  const Case cases[] = {
      {"fresh install, slow phone", RuntimePlatform::Android, 12, -1, -1, 60, {1200, 540, 0}},
      {"fresh install, fast phone", RuntimePlatform::Android, 30, -1, -1, 60, {2400, 1080, 60}},
      {"30 fps, full quality chosen", RuntimePlatform::IPhonePlayer, 12, 0, 1, 30, {2400, 1080, 60}},
      {"console, low quality chosen", RuntimePlatform::Switch, 30, 1, 0, 60, {1200, 540, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Restart forgets the previous case's Init but keeps the save folder, so DeleteAll is needed
    // as well to drop the choices that case stored.
    Restart();
    MyPlayerPrefs::DeleteAll();
    engine::SetRuntimePlatform(c.platform);
    engine::SetDeviceBenchmarkScore(c.score);
    if (c.storedFPSHi >= 0) MyPlayerPrefs::SetInt(PrefKeys::FPSHi, c.storedFPSHi);
    if (c.storedQualityHi >= 0) MyPlayerPrefs::SetInt(PrefKeys::QualityHi, c.storedQualityHi);
    // The screen is set before Init, which records this size in StartRes. StartRes must stay at
    // the full 2400x1080 even in the cases where the screen itself is halved.
    screen.SetCurrent({2400, 1080, 60}, true);
    cstest::EventWatcher events;
    // Watching has to begin before Init, which raises the event. The watcher is new for each case,
    // so the expected count is 1 and not a running total.
    events.watch(GameEnvironment::OnApplyCameraQuality, "camera");

    GameEnvironment::Init();

    EXPECT_EQ(GameEnvironment::StartRes, (engine::Resolution{2400, 1080, 60}));
    EXPECT_EQ(screen.targetFrameRate(), c.fps);
    EXPECT_EQ(screen.currentResolution(), c.screenAfter);
    EXPECT_TRUE(screen.fullScreen());
    EXPECT_EQ(events.count("camera"), 1);
    EXPECT_FALSE(MyPlayerPrefs::HasKey(PrefKeys::PCSettings)) << "phones have no desktop preset";
  }
}

// Desktop: the preset, then the stored resolution applied under its odd all-three rule.
TEST_F(GameEnvironmentTest, DesktopStartAppliesPresetResolutionAndWindowMode) {
  struct Case {
    const char* what;
    bool startFull;
    const char* storedRes;  // nullptr = not stored
    int storedWin;          // -1 = not stored
    bool applied;
    engine::Resolution res;
    bool winMode;
  };
  // A stored size is applied when width, height and window mode all differ from the 1280x720
  // start. 1600x900 windowed is applied over full screen, but not over a window, where the mode is
  // equal; 1280x900 isn't applied because the width is equal. With nothing readable stored,
  // 1920x1080 is applied and the window mode is kept as it started.
  const Case cases[] = {
      {"first start, windowed", false, nullptr, -1, true, {1920, 1080, 60}, true},
      {"first start, full screen", true, nullptr, -1, true, {1920, 1080, 60}, false},
      {"stored, size and mode differ", true, "1600x900", 1, true, {1600, 900, 0}, true},
      {"stored, only the size differs", false, "1600x900", 1, false, {1600, 900, 0}, true},
      {"stored, same width", true, "1280x900", 1, false, {1280, 900, 0}, true},
      {"stored value unreadable", false, "1600 by 900", -1, true, {1920, 1080, 60}, true},
      {"stored value half written", false, "1600x", -1, true, {1920, 1080, 60}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    MyPlayerPrefs::DeleteAll();
    if (c.storedRes) MyPlayerPrefs::SetString(PrefKeys::PCResolution, c.storedRes);
    if (c.storedWin >= 0) MyPlayerPrefs::SetInt(PrefKeys::PCWinMode, c.storedWin);
    screen.SetCurrent({1280, 720, 60}, c.startFull);
    // Set to a value Init doesn't leave behind, so the -1 checked later shows that Init changed
    // it.
    screen.SetTargetFrameRate(30);
    // The screen is shared by the cases and its count keeps growing, so the difference is
    // compared.
    const int applies = screen.applyCount();

    GameEnvironment::Init();

    // No case stores a preset, so each gets Medium with its 2 samples and half the particles.
    EXPECT_EQ(GameEnvironment::PC_Setting, PCQSettings::Medium);
    EXPECT_EQ(screen.antiAliasing(), 2);
    EXPECT_EQ(GameEnvironment::ParticleSettings, 0.5f);
    EXPECT_EQ(screen.targetFrameRate(), -1);
    // The statics hold the chosen size and mode even when the screen was left alone, as with
    // "1280x900".
    EXPECT_EQ(GameEnvironment::PC_Resolution, c.res);
    EXPECT_EQ(GameEnvironment::WinMode, c.winMode);
    EXPECT_EQ(screen.applyCount() - applies, c.applied ? 1 : 0);
    if (c.applied) {
      EXPECT_EQ(screen.currentResolution().width, c.res.width);
      EXPECT_EQ(screen.currentResolution().height, c.res.height);
      EXPECT_EQ(screen.fullScreen(), !c.winMode);
    }
  }
}

TEST_F(GameEnvironmentTest, DesktopPresetsSetAntiAliasingParticlesAndRenderCost) {
  struct Case {
    PCQSettings preset;
    int samples;
    float particles;
    int shadowTexels, shadowTaps;
    float renderScale;
    int lights;
    float highlightGloss;
    bool perVertex;
  };
  // SwitchMedium is Medium without anti-aliasing. The last row casts a number that no preset has:
  // it gets the same costs as Ultra, yet PC_Setting keeps the value as given.
  const Case cases[] = {{PCQSettings::Ultra, 8, 1.f, 2048, 4, 1.f, 8, 0.f, false},
                        {PCQSettings::Hi, 4, 0.75f, 2048, 4, 1.f, 8, 0.f, false},
                        {PCQSettings::Medium, 2, 0.5f, 1024, 4, 0.75f, 8, 0.5f, false},
                        {PCQSettings::Low, 0, 0.25f, 1024, 1, 0.5f, 4, 0.f, true},
                        {PCQSettings::SwitchMedium, 0, 0.5f, 1024, 4, 0.75f, 8, 0.5f, false},
                        {static_cast<PCQSettings>(9), 8, 1.f, 2048, 4, 1.f, 8, 0.f, false}};
  // One watcher spans the whole table, so the six presets must add up to six camera events.
  cstest::EventWatcher events;
  events.watch(GameEnvironment::OnApplyCameraQuality, "camera");
  for (const Case& c : cases) {
    GameEnvironment::SetPCSetting(c.preset);
    const int p = static_cast<int>(c.preset);
    EXPECT_EQ(GameEnvironment::PC_Setting, c.preset);
    EXPECT_EQ(screen.antiAliasing(), c.samples) << p;
    EXPECT_EQ(GameEnvironment::ParticleSettings, c.particles) << p;
    EXPECT_EQ(engine::QualitySettings::shadowResolution, c.shadowTexels) << p;
    EXPECT_EQ(engine::QualitySettings::shadowSamples, c.shadowTaps) << p;
    EXPECT_EQ(engine::QualitySettings::renderScale, c.renderScale) << p;
    EXPECT_EQ(engine::QualitySettings::pixelLightCount, c.lights) << p;
    EXPECT_EQ(engine::QualitySettings::highlightMinGloss, c.highlightGloss) << p;
    EXPECT_EQ(engine::QualitySettings::vertexLighting, c.perVertex) << p;
  }
  EXPECT_EQ(events.count("camera"), 6);
  // The render settings are static and the fixture's TearDown doesn't reset them, so the last
  // preset would otherwise carry over into later tests.
  engine::QualitySettings::Reset();
}

TEST_F(GameEnvironmentTest, SettingsAreReadBackAndVolumesStored) {
  engine::SetRuntimePlatform(RuntimePlatform::Android);  // keeps the stored particle factor
  MyPlayerPrefs::SetFloat(PrefKeys::MusicVolume, 0.25f);
  MyPlayerPrefs::SetFloat(PrefKeys::SoundVolume, 0.6f);
  MyPlayerPrefs::SetFloat(PrefKeys::GyroSens, 1.5f);
  MyPlayerPrefs::SetFloat(PrefKeys::WheelSens, 0.8f);
  MyPlayerPrefs::SetFloat(PrefKeys::ParticleSetting, 0.3f);
  // The race state is given values other than its resting ones, so the reset to -1 and false is
  // visible.
  RaceEnvironment::Challenge_ID = 5;
  RaceEnvironment::isRace = true;

  GameEnvironment::LoadSettings();
  EXPECT_EQ(GameEnvironment::MusicVolume, 0.25f);
  EXPECT_EQ(GameEnvironment::SoundVolume, 0.6f);
  EXPECT_EQ(GameEnvironment::GyroSens, 1.5f);
  EXPECT_EQ(GameEnvironment::WheelSens, 0.8f);
  EXPECT_EQ(GameEnvironment::ParticleSettings, 0.3f);
  EXPECT_EQ(RaceEnvironment::Challenge_ID, -1) << "loading settings ends any race";
  EXPECT_FALSE(RaceEnvironment::isRace);

  // With the keys gone, loading must replace the values read above with the defaults rather than
  // keep them.
  MyPlayerPrefs::DeleteAll();
  GameEnvironment::LoadSettings();
  EXPECT_EQ(GameEnvironment::ParticleSettings, 0.5f) << "the stored default differs from the start value";
  EXPECT_EQ(GameEnvironment::MusicVolume, 1.f);

  cstest::EventWatcher events;
  events.watch(GameEnvironment::OnSetMusic, "music");
  // Setting the music volume tells listeners at once, with the value as text, but writes no
  // preference.
  GameEnvironment::SetMusicVolume(0.4f);
  EXPECT_EQ(events.last("music"), "0.4");
  EXPECT_FALSE(MyPlayerPrefs::HasKey(PrefKeys::MusicVolume)) << "only SaveVolume stores";
  // The effects volume is assigned to the static directly and reaches the store through
  // SaveVolume, which also sets the master volume: 0.7 * 0.5 = 0.35.
  GameEnvironment::SoundVolume = 0.7f;
  GameEnvironment::SaveVolume();
  EXPECT_EQ(MyPlayerPrefs::GetFloat(PrefKeys::MusicVolume), 0.4f);
  EXPECT_EQ(MyPlayerPrefs::GetFloat(PrefKeys::SoundVolume), 0.7f);
  EXPECT_EQ(engine::AudioListener::volume, 0.35f) << "the master volume is half the effects volume";
  // The listener volume is static and TearDown leaves it alone, so it is put back here.
  engine::AudioListener::volume = 1;
}

TEST_F(GameEnvironmentTest, InitRunsOnceWhenTheFirstSceneHasLoaded) {
  UseContent({{"Boot", "[]"}, {"Menu", "[]"}});
  cstest::LogCapture log;
  EXPECT_FALSE(GameEnvironment::initialized());
  // Init isn't called by the test: the hook installed in SetUp must run it when a scene loads.
  // Loading a second scene must not run it again.
  engine::SceneManager::LoadSceneNow("Boot");
  EXPECT_TRUE(GameEnvironment::initialized());
  EXPECT_EQ(MyPlayerPrefs::GetString(PrefKeys::AppVer), "1.4.2");
  engine::SceneManager::LoadSceneAsync("Menu");
  h.frame(2);
  int inits = 0;
  // Counts log lines that are exactly "Init", so a longer line that contains the word doesn't
  // raise the number.
  for (const auto& line : log.lines) inits += line.text == "Init";
  EXPECT_EQ(inits, 1);
}

TEST_F(GameEnvironmentTest, PreferenceProblemsReachTheLog) {
  // Three entries separated by "|": the first is good, "damaged" has no type after a semicolon,
  // and the third repeats the first, so two are skipped. The list is written straight to the
  // store, beneath MyPlayerPrefs, which would not write such a list itself.
  engine::PrefsStore().SetString("KeysList", "Player_Money;I|damaged|Player_Money;I");
  // The registry in memory is forgotten, so that Init reads the list just written.
  Restart();
  cstest::LogCapture log;
  GameEnvironment::Init();
  EXPECT_TRUE(log.contains("Preferences: KeysList: skipped 2")) << log.joined();
  EXPECT_EQ(MyPlayerPrefs::TakeProblems(), "") << "logged, not kept";
}

TEST_F(GameEnvironmentTest, FirstStartResetsControlPositionsOnceAndUpgradesKeepThem) {
  // An older build left custom positions, and a password in the plain store.
  MyPlayerPrefs::SetString(PrefKeys::ControlPos(1, "Gas"), "10,20,0");
  // Positions under two different control numbers are stored, so a reset that handled just the
  // first would fail. The default position and the money must survive it.
  MyPlayerPrefs::SetString(PrefKeys::ControlPos(3, "Wheel"), "5,5,0");
  MyPlayerPrefs::SetString(PrefKeys::DefPos("Gas"), "1,2,0");
  MyPlayerPrefs::SetInt(PrefKeys::Player_Money, 5000);
  MyPlayerPrefs::SetInt(PrefKeys::ShowCount, 4);
  // Written past MyPlayerPrefs into the plain store. Init must move it: gone from there, but still
  // readable through MyPlayerPrefs.
  engine::PrefsStore().SetString(PrefKeys::CurentPassword, "hunter2");

  GameEnvironment::Init();
  EXPECT_FALSE(MyPlayerPrefs::HasKey(PrefKeys::ControlPos(1, "Gas")));
  EXPECT_FALSE(MyPlayerPrefs::HasKey(PrefKeys::ControlPos(3, "Wheel")));
  EXPECT_EQ(MyPlayerPrefs::GetString(PrefKeys::DefPos("Gas")), "1,2,0");
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::Player_Money), 5000);
  // This mark makes the reset happen once: the later starts find it and leave the positions alone.
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::ResetBtn), 1);
  // No version was stored before, so this start counts as a new one and the notices begin again
  // from 0.
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::ShowCount), 0);
  EXPECT_EQ(MyPlayerPrefs::GetString(PrefKeys::AppVer), "1.4.2");
  EXPECT_FALSE(engine::PrefsStore().HasKey(PrefKeys::CurentPassword));
  EXPECT_EQ(MyPlayerPrefs::GetString(PrefKeys::CurentPassword), "hunter2");

  // The player places a control, plays, and the same version starts again.
  MyPlayerPrefs::SetString(PrefKeys::ControlPos(1, "Gas"), "30,40,0");
  MyPlayerPrefs::SetInt(PrefKeys::ShowCount, 2);
  // Restart drops what MyPlayerPrefs holds in memory, so the values are saved first, as they would
  // be before the game quits.
  MyPlayerPrefs::Save();
  Restart();
  GameEnvironment::Init();
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::ShowCount), 2);

  // An upgrade counts the notices again but keeps the positions.
  Restart();
  // The new version is set before Init, which compares it with the stored "1.4.2", resets the
  // notice count and stores "1.5.0".
  engine::SetApplicationVersion("1.5.0");
  GameEnvironment::Init();
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::ShowCount), 0);
  EXPECT_EQ(MyPlayerPrefs::GetString(PrefKeys::AppVer), "1.5.0");
  EXPECT_EQ(MyPlayerPrefs::GetString(PrefKeys::ControlPos(1, "Gas")), "30,40,0");
}

TEST_F(GameEnvironmentTest, StartUpChoosesTheLanguageAndLocalTextFallsBackToTheKey) {
  engine::SetSystemLanguage(SystemLanguage::German);
  GameEnvironment::Init();
  EXPECT_EQ(GameEnvironment::LocalText("Exit"), "Spiel beenden?");
  // The English table does have "Week", but the fallback goes straight to the key and doesn't
  // borrow the English text.
  EXPECT_EQ(GameEnvironment::LocalText("Week"), "Week") << "a text the table lacks is its key";
  EXPECT_EQ(GameEnvironment::LocalText("AU.Err.400"), "AU.Err.400");

  Restart();
  // Set after Restart, which clears GameEnvironment's state, and before Init, which reads it. The
  // system language is still German, so the override must win over it.
  GameEnvironment::LanguageOverride = "ru";  // --lang
  GameEnvironment::Init();
  EXPECT_EQ(engine::Locale().Language(), "ru");

  // A language without a table reads English, and says so.
  Restart();
  // Restart has cleared the override, so the system language decides again and gives "ja", for
  // which the fixture writes no table.
  engine::SetSystemLanguage(SystemLanguage::Japanese);
  cstest::LogCapture log;
  GameEnvironment::Init();
  EXPECT_EQ(GameEnvironment::LocalText("Exit"), "Quit the game?");
  EXPECT_TRUE(log.contains("No texts for language 'ja'")) << log.joined();
}

TEST_F(GameEnvironmentTest, InternetCheckTriesTheSecondHostAndTellsThePanel) {
  struct Case {
    const char* what;
    bool reachable, first, second;
    bool result;
    int lookups;
  };
  // The number of lookups shows where the check stops: after one when the first host answers,
  // after two when it doesn't, and before any when no network is reachable.
  const Case cases[] = {
      {"first host answers", true, true, false, true, 1},
      {"second host answers", true, false, true, true, 2},
      {"neither answers", true, false, false, false, 2},
      {"no network at all", false, true, true, false, 0},
  };
  GameEnvironment::InternetHost = "first.test";
  GameEnvironment::InternetHostAlt = "second.test";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::SetReachabilityOverride(c.reachable ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                                                : engine::NetworkReachability::NotReachable);
    // The counter is shared and atomic, and the lambda below copies the case, because a lookup may
    // run on another thread and outlive the call that started it.
    auto lookups = std::make_shared<std::atomic<int>>(0);
    engine::SetHostResolverForTests([c, lookups](const std::string& host) {
      ++*lookups;
      return host == "first.test" ? c.first : c.second;
    });
    cstest::EventWatcher events;
    events.watch(GameEnvironment::OnInternetChecked, "checked");
    EXPECT_EQ(GameEnvironment::InternetConnected(), c.result);
    EXPECT_EQ(lookups->load(), c.lookups);
    // The event is raised in all four cases, even when the answer came without a lookup.
    EXPECT_EQ(events.last("checked"), c.result ? "1" : "0");
  }
}

TEST_F(GameEnvironmentTest, InternetCheckNeverHoldsTheGameLongerThanTheLimit) {
  // A resolver that hangs far longer than the limit, as a dead DNS server does.
  engine::SetHostResolverForTests([](const std::string&) {
    // The lambda captures nothing, so a lookup still sleeping when the test has ended refers to
    // none of its variables.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    return true;
  });
  // The steady clock isn't moved by changes to the system time, which could otherwise upset the
  // measurement.
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(GameEnvironment::InternetConnected());
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The lower bound shows that the check really waited for about two seconds and didn't give up at
  // once. Staying under 3.5 s also means that two hosts don't get two seconds each.
  EXPECT_GE(seconds, 1.9);
  EXPECT_LT(seconds, 3.5) << "the resolver alone would hold it 4 s; the rest is room for a busy machine";
}

// A minimal component registered under the name the template asks for. describe ties the
// template's "List" value to the member, so the test can tell that the template was really read.
struct AdsPlanStandIn : engine::Component {
  int List = 0;
  static void describe(engine::Describer<AdsPlanStandIn>& d) { d.field("List", &AdsPlanStandIn::List); }
};

TEST_F(GameEnvironmentTest, AdsPlaneIsLoadedOnceAndCached) {
  engine::RegisterComponent<AdsPlanStandIn>("AdsShowPlane");
  cstest::LogCapture log;
  // An empty content folder: the first call finds no template and returns null. That failure must
  // not be remembered, since the next call, with the template written, has to succeed.
  UseContent({}, {});
  EXPECT_EQ(GameEnvironment::AdsPlane(), nullptr);
  EXPECT_TRUE(log.contains("AdsShowPlane")) << "a missing template is reported";

  UseContent({}, {{"AdsShowPlane", R"({"name": "AdsShowPlane", "components": [{"type": "AdsShowPlane", "List": 3}]})"}});
  engine::Component* plan = GameEnvironment::AdsPlane();
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ(dynamic_cast<AdsPlanStandIn*>(plan)->List, 3);
  // With the file removed, a second load would fail, so getting the same pointer again shows that
  // the component was kept.
  fs::remove(content / "resources/AdsShowPlane.json");
  EXPECT_EQ(GameEnvironment::AdsPlane(), plan) << "kept for the process";
  EXPECT_EQ(GameEnvironment::adsPlane.get(), plan);
}

}  // namespace
}  // namespace envtest
