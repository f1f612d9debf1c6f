/*
 * Keeps the game's shared settings and runs start-up, level loads and the network check.
 * InstallGameEnvironment hooks the scene-loaded event, which leads to Init; that settles the
 * language, then LoadSettings copies stored preferences into the statics and pushes quality and
 * resolution to the engine. LoadLevel hands a routine to a host component, which steps it over
 * many frames while RaceEnvironment's flags show its progress. Other components are told of
 * changes through static events. The shared state has no locks, so calls belong on one thread.
 */
#include "environment/game_environment.h"

#include <charconv>
#include <chrono>
#include <cstdint>

#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "environment/race_environment.h"
#include "environment/start_components.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/locale/localization.h"
#include "platform/render/light.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/stores.h"
#include "platform/system/benchmark.h"
#include "platform/system/language.h"
#include "platform/system/network.h"
#include "platform/system/platform_info.h"
#include "platform/ui/animator.h"

using engine::Log;

namespace {

constexpr const char* kDefaultMainMenu = "main_menu";
constexpr const char* kEmptyScene = "Empty";
constexpr float kDefaultQualityScore = 18;  // benchmark total above which quality is high

// Runs level loads when no game manager has registered: an object of its own, kept across
// loads, so a load never depends on which scene asked for it.
class LevelLoaderStandIn : public engine::Component {};

// A function-local static is built on the first call, so a component that registers early in the
// process never meets an unbuilt reference.
engine::Ref<engine::Component>& Host() {
  static engine::Ref<engine::Component> host;
  return host;
}

// Sums real frame time until `seconds` have passed; the frame it starts in counts.
engine::Routine WaitRealAccumulated(float seconds) {
  // Unscaled time keeps the wait running while game time is slowed or stopped. The wait ends on a
  // whole frame: with frames of 0.4 s, a wait of 1 s adds up 0.4, 0.8, 1.2 and ends after three.
  float t = 0;
  while (t < seconds) {
    t += engine::Time::unscaledDeltaTime;
    co_await engine::NextFrame();
  }
}

// True when the load went through; a failed one stops the loading where it is.
bool Loaded(const engine::AsyncOperation& op, const std::string& scene) {
  if (!op.failed) return true;
  Log::Error("Loading stopped: scene '{0}' did not load", scene);
  return false;
}

// The loads are polled rather than awaited with WaitUntil and a capturing lambda: GCC 12
// destroys such a lambda's captures a second time when the routine is ended while suspended
// (the shared load operation is then released twice).
engine::Routine LoadingRoutine(std::string sceneName, std::string addScene, engine::Ref<engine::GameObject> screenTemplate,
                               engine::Ref<engine::Component> host) {
  using namespace engine;
  GameEnvironment::OnCursorSwitch.Invoke(false);
  // Copied before the first wait, because scene code that runs during the loads could change the
  // flag before it is tested near the end.
  const bool openOnline = RaceEnvironment::OpenOnline;
  RaceEnvironment::isLoaded = false;
  RaceEnvironment::isLoading = true;

  Ref<GameObject> screen;
  if (GameObject* tmpl = screenTemplate.get()) {
    GameObject* s = Instantiate(tmpl);
    // The Single loads below replace the current scene and what belongs to it; the loading screen
    // has to outlive both of them.
    DontDestroyOnLoad(s);
    s->transform().localScale = Vec3{1, 1, 1};
    if (RectTransform* rt = s->rectTransform()) rt->anchoredPosition = Vec2{0, 0};
    screen = s;
  }
  co_await WaitRealAccumulated(1);

  // The old level goes with this load, so it is already gone when the target scene starts loading.
  auto empty = SceneManager::LoadSceneAsync(kEmptyScene, LoadSceneMode::Single);
  while (!empty->isDone) co_await NextFrame();
  if (!Loaded(*empty, kEmptyScene)) co_return;

  // The host outlives the scenes, so its listener has to be switched for each target: on for the
  // main menu, off for any other scene. The reference is looked up again because several frames
  // have passed since the routine began.
  if (Component* h = host.get())
    if (auto* listener = h->GetComponent<AudioListener>())
      listener->SetEnabled(sceneName == GameEnvironment::MainMenuScene());

  auto level = SceneManager::LoadSceneAsync(sceneName, LoadSceneMode::Single);
  while (!level->isDone) co_await NextFrame();
  if (!Loaded(*level, sceneName)) co_return;

  if (!addScene.empty()) {
    auto add = SceneManager::LoadSceneAsync(addScene, LoadSceneMode::Additive);
    while (!add->isDone) co_await NextFrame();
    if (!Loaded(*add, addScene)) co_return;
  }

  // Set only after the additive scene is in as well, so code that waits for isLoaded finds both
  // scenes present. No wait separates the two writes, so other routines never see both flags true.
  RaceEnvironment::isLoaded = true;
  RaceEnvironment::isLoading = false;
  co_await NextFrame();
  if (openOnline) co_await WaitRealAccumulated(2);

  // The screen stays up for one more frame, or about two seconds more when openOnline was set. The
  // second after "show" goes false leaves time for the hiding animation before the object is
  // destroyed.
  if (screen) {
    if (auto* animator = screen->GetComponentInChildren<Animator>(true)) animator->SetBool("show", false);
    co_await WaitRealAccumulated(1);
    Destroy(screen.get());
  }
}

// "1.4.2" -> "1.42": the dots go and one comes back after the first character.
std::string VersionTag(std::string version) {
  std::erase(version, '.');
  // substr(1) throws on an empty string, so this test has to come first.
  if (version.empty()) return version;
  return version.substr(0, 1) + "." + version.substr(1);
}

// The padding goes on the bare digits and the sign is added last: 5 gives "05", -5 gives "-05",
// and 125 stays "125".
std::string TwoDigits(int v) {
  std::string s = std::to_string(v < 0 ? -v : v);
  if (s.size() < 2) s.insert(0, 2 - s.size(), '0');
  return v < 0 ? "-" + s : s;
}

// "<width>x<height>" as the desktop settings menu writes it; false for anything else.
bool ParseResolution(const std::string& text, engine::Resolution& out) {
  std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  int w = 0, h = 0;
  const char* b = text.data();
  auto rw = std::from_chars(b, b + x, w);
  auto rh = std::from_chars(b + x + 1, b + text.size(), h);
  // Each number must use up its whole side of the 'x'. "1280x720" passes; "1280x720p" fails
  // because parsing stops before the 'p', and " 1280x720" fails because from_chars skips no
  // leading blanks.
  if (rw.ec != std::errc() || rw.ptr != b + x || rh.ec != std::errc() || rh.ptr != b + text.size()) return false;
  if (w <= 0 || h <= 0) return false;
  // Written only on success, so a rejected text leaves the caller's value as it was. The text
  // carries no refresh rate, hence the 0.
  out = {w, h, 0};
  return true;
}

// Takes the last mode as the largest, so it relies on the screen listing its modes in ascending
// order. Without any listed mode the current resolution stands in.
engine::Resolution LargestResolution(const engine::Screen& screen) {
  auto modes = screen.resolutions();
  return modes.empty() ? screen.currentResolution() : modes.back();
}

// The language codes the text tables are chosen by.
std::string LanguageCode(engine::SystemLanguage language) {
  using L = engine::SystemLanguage;
  switch (language) {
    case L::Chinese: return "zh-chs";
    case L::ChineseSimplified: return "zh-CHS";
    case L::ChineseTraditional: return "zh-CHT";
    case L::French: return "fr";
    case L::German: return "de";
    case L::Japanese: return "ja";
    case L::Korean: return "ko";
    case L::Russian: return "ru";
    case L::Spanish: return "es";
    case L::Thai: return "th";
    default: return "en";
  }
}

// Which credential store answered is worth a line; anything else the stores noted is a problem.
void LogStoreStatus() {
  std::string status = engine::DefaultStoreStatus();
  for (std::size_t start = 0; start < status.size();) {
    std::size_t end = status.find('\n', start);
    std::string line = status.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test
    // that does not search the rest.
    if (line.rfind("credential store: ", 0) == 0)
      Log::Info("Stores: {0}", line);
    else if (!line.empty())
      Log::Warning("Stores: {0}", line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

void ChangeLanguage(const std::string& code) {
  engine::LanguageChange change = engine::Locale().SetLanguage(code);
  // A fallback and a table error are reported separately, since one change can carry both.
  if (change.fellBack) Log::Warning("No texts for language '{0}'; using '{1}'", code, change.code);
  if (!change.error.empty()) Log::Error("Text tables: {0}", change.error);
}

}  // namespace

// --- properties -----------------------------------------------------------------

bool GameEnvironment::FPSHi() { return MyPlayerPrefs::GetInt(PrefKeys::FPSHi, PrefKeys::kDefaultFPSHi) == 1; }
void GameEnvironment::SetFPSHi(bool value) { MyPlayerPrefs::SetInt(PrefKeys::FPSHi, value ? 1 : 0); }

bool GameEnvironment::QualityHi() {
  // The device benchmark only when the player has not chosen: it takes a few ms of work.
  constexpr std::int32_t kUnset = INT32_MIN;
  // With a stored choice, kUnset is passed as the fallback so the benchmark is not run just to
  // fill an argument. If kUnset still comes back, no usable number was stored and the benchmark
  // decides after all. Without the key, the benchmark's 0 or 1 is the fallback and comes straight
  // back.
  const std::int32_t chosen =
      MyPlayerPrefs::GetInt(PrefKeys::QualityHi, MyPlayerPrefs::HasKey(PrefKeys::QualityHi) ? kUnset : DefaultQuality());
  return (chosen == kUnset ? DefaultQuality() : chosen) == 1;
}
void GameEnvironment::SetQualityHi(bool value) { MyPlayerPrefs::SetInt(PrefKeys::QualityHi, value ? 1 : 0); }

engine::Component* GameEnvironment::AdsPlane() {
  if (engine::Component* cached = adsPlane.get()) return cached;
  engine::GameObject* tmpl = engine::Resources::Load("AdsShowPlane");
  if (!tmpl) return nullptr;  // Resources has logged it
  engine::Component* plan = tmpl->GetComponentByTypeName("AdsShowPlane");
  if (!plan) Log::ErrorOnce("AdsShowPlane.component", "Template 'AdsShowPlane' has no AdsShowPlane component");
  // A null result leaves the cache empty, so the next call looks again; ErrorOnce keeps those
  // repeats from filling the log.
  adsPlane = plan;
  return plan;
}

// --- start-up and settings ----------------------------------------------------------

void GameEnvironment::Init() {
  // Set before the work starts, so a scene-loaded event that arrives during start-up does not
  // begin a second Init.
  initialized_ = true;
  Log::Info("Init");

  const std::string version = engine::ApplicationVersion();
  // Any difference counts, an older version as much as a newer one, and starts ShowCount again
  // from 0.
  if (version != MyPlayerPrefs::GetString(PrefKeys::AppVer, "")) {
    MyPlayerPrefs::SetInt(PrefKeys::ShowCount, 0);
    MyPlayerPrefs::SetString(PrefKeys::AppVer, version);
  }
  // Must be read before LoadSettings, which may change the resolution: SetQuality halves this
  // value, not the current one, so repeated calls do not shrink the screen further.
  StartRes = engine::GetScreen().currentResolution();

  if (!languageApplied_) ApplyLanguage();

  // The status is logged last so that it can include what the stores noted while the settings were
  // read and the password was moved.
  LoadSettings();
  MyPlayerPrefs::MovePasswordToSecureStore();
  LogStoreStatus();

  // The presence of this key, whatever its value, marks the clean-up as done.
  if (!MyPlayerPrefs::HasKey(PrefKeys::ResetBtn)) {
    MyPlayerPrefs::SetInt(PrefKeys::ResetBtn, 1);
    // Control positions of older builds are dropped once per installation.
    for (const auto& [key, type] : MyPlayerPrefs::GetKeyList())
      if (key.find(PrefKeys::kSetPosMarker) != std::string::npos && MyPlayerPrefs::HasKey(key))
        MyPlayerPrefs::DeleteKey(key);
  }
}

void GameEnvironment::ApplyLanguage() {
  languageApplied_ = true;
  // The text tables live for the process already; only the choice is made here.
  std::string language = SysLanguage();
  // Replaces the code only after SysLanguage has run, so the log names the system language even
  // when an override wins.
  if (!LanguageOverride.empty()) language = LanguageOverride;
  ChangeLanguage(language);
}

void GameEnvironment::LoadSettings() {
  MusicVolume = MyPlayerPrefs::GetFloat(PrefKeys::MusicVolume, PrefKeys::kDefaultMusicVolume);
  SoundVolume = MyPlayerPrefs::GetFloat(PrefKeys::SoundVolume, PrefKeys::kDefaultSoundVolume);
  GyroSens = MyPlayerPrefs::GetFloat(PrefKeys::GyroSens, PrefKeys::kDefaultGyroSens);
  WheelSens = MyPlayerPrefs::GetFloat(PrefKeys::WheelSens, PrefKeys::kDefaultWheelSens);
  // This value lasts on phones and the console; on desktop SetPCSetting below overwrites it with
  // the preset's own factor.
  ParticleSettings = MyPlayerPrefs::GetFloat(PrefKeys::ParticleSetting, PrefKeys::kDefaultParticleSetting);

  const engine::RuntimePlatform platform = engine::GetRuntimePlatform();
  if (engine::IsMobilePlatform(platform) || platform == engine::RuntimePlatform::Switch) {
    SetQuality();
  } else {
    engine::Screen& screen = engine::GetScreen();
    screen.SetTargetFrameRate(-1);
    // The stored number is cast unchecked; one that matches no preset ends in SetPCSetting's
    // default branch and gets the Ultra values.
    SetPCSetting(static_cast<PCQSettings>(MyPlayerPrefs::GetInt(PrefKeys::PCSettings, PrefKeys::kDefaultPCSettings)));

    // Set when no usable resolution is stored, which forces the SetResolution call below whatever
    // the screen shows now.
    bool apply = false;
    const std::string stored = MyPlayerPrefs::GetString(PrefKeys::PCResolution, "");
    if (stored.empty()) {
      PC_Resolution = LargestResolution(screen);
      apply = true;
    } else if (!ParseResolution(stored, PC_Resolution)) {
      Log::Warning("Setting PCResolution = \"{0}\" is not <width>x<height>; using the largest resolution", stored);
      PC_Resolution = LargestResolution(screen);
      apply = true;
    }
    // The fallback mirrors the screen's present mode, so a player who never chose one keeps it:
    // full screen gives 0 and WinMode false.
    WinMode = MyPlayerPrefs::GetInt(PrefKeys::PCWinMode, screen.fullScreen() ? 0 : 1) == 1;

    const engine::Resolution current = screen.currentResolution();
    // A stored resolution is applied only when width, height and mode all differ.
    if (apply || (PC_Resolution.width != current.width && PC_Resolution.height != current.height &&
                  screen.fullScreen() != !WinMode))
      screen.SetResolution(PC_Resolution.width, PC_Resolution.height, !WinMode, PC_Resolution.refreshRate);
  }
  RaceEnvironment::Reset();
}

void GameEnvironment::SetQuality() {
  engine::Screen& screen = engine::GetScreen();
  screen.SetTargetFrameRate(FPSHi() ? 60 : 30);
  OnApplyCameraQuality.Invoke();
  // Needs StartRes, which Init fills. The division drops a remainder: 2340x1080 becomes 1170x540,
  // and a side of 1125 becomes 562.
  if (!QualityHi()) screen.SetResolution(StartRes.width / 2, StartRes.height / 2, true);
}

void GameEnvironment::SetPCSetting(PCQSettings pcSet) {
  // Only the running value changes; a caller that wants the preset kept must store it under
  // PrefKeys::PCSettings itself.
  PC_Setting = pcSet;
  // The starting values are the Ultra preset, and each case names only what it lowers. Hi, for
  // example, ends with 4 samples and particles at 0.75 but keeps 2048 shadow texels and 8 lights.
  int samples = 8;
  float particles = 1.f;
  // What the renderer spends besides multisampling: the shadow map's texels per side, its
  // lookups per pixel, the 3D view's share of the window's pixels, the point lights per
  // pixel, which materials keep their highlights and reflections, and lighting per vertex.
  // Medium, the first start's preset, is what a software GL driver holds: its pixels pay for
  // every line of the shader, so only the glossy paint, chrome and glass keep highlights.
  int shadowTexels = 2048, shadowTaps = 4, lights = 8;
  float scale = 1.f, highlightGloss = 0.f;
  bool perVertex = false;
  switch (pcSet) {
    case PCQSettings::Hi: samples = 4, particles = 0.75f; break;
    case PCQSettings::Medium:
      samples = 2, particles = 0.5f, shadowTexels = 1024, scale = 0.75f, highlightGloss = 0.5f;
      break;
    case PCQSettings::Low:
      samples = 0, particles = 0.25f, shadowTexels = 1024, shadowTaps = 1, scale = 0.5f, lights = 4, perVertex = true;
      break;
    // Medium without multisampling; the other values match, so a change to one preset may be
    // wanted in both.
    case PCQSettings::SwitchMedium:
      samples = 0, particles = 0.5f, shadowTexels = 1024, scale = 0.75f, highlightGloss = 0.5f;
      break;
    default: break;  // Ultra and values of a newer build
  }
  engine::GetScreen().SetAntiAliasing(samples);
  engine::QualitySettings::shadowResolution = shadowTexels;
  engine::QualitySettings::shadowSamples = shadowTaps;
  engine::QualitySettings::renderScale = scale;
  engine::QualitySettings::pixelLightCount = lights;
  engine::QualitySettings::highlightMinGloss = highlightGloss;
  engine::QualitySettings::vertexLighting = perVertex;
  ParticleSettings = particles;
  // Raised last, so subscribers that read the quality settings or ParticleSettings find the new
  // values.
  OnApplyCameraQuality.Invoke();
}

int GameEnvironment::DefaultQuality() {
  const float score = engine::DeviceBenchmarkScore();
  Log::Info("Device score = {0}", score);
  // The comparison is strict: a score of exactly 18 counts as low quality.
  return score > kDefaultQualityScore ? 1 : 0;
}

// --- sound -------------------------------------------------------------------------

void GameEnvironment::SetMusicVolume(float Volume) {
  // Nothing is stored until SaveVolume, so a slider can call this at every step without writing
  // preferences.
  MusicVolume = Volume;
  OnSetMusic.Invoke(MusicVolume);
}

void GameEnvironment::SaveVolume() {
  MyPlayerPrefs::SetFloat(PrefKeys::MusicVolume, MusicVolume);
  MyPlayerPrefs::SetFloat(PrefKeys::SoundVolume, SoundVolume);
  // A changed SoundVolume reaches the listener here: 0.8 sets it to 0.4.
  engine::AudioListener::volume = SoundVolume * 0.5f;
}

// --- language ------------------------------------------------------------------------

std::string GameEnvironment::LocalText(std::string_view Key) {
  const std::string& text = engine::Locale().Text(Key);
  // An entry with an empty text counts as missing, so the key shows on screen instead of a blank.
  return text.empty() ? std::string(Key) : text;
}

std::string GameEnvironment::SysLanguage() {
  const engine::SystemLanguage language = engine::GetSystemLanguage();
  Log::Info("System language = {0}", engine::SystemLanguageName(language));
  return LanguageCode(language);
}

// --- level loading -----------------------------------------------------------------------

void GameEnvironment::SetLoadingHost(engine::Component* host) { Host() = host; }

engine::Component* GameEnvironment::LoadingHost() { return Host().get(); }

std::string GameEnvironment::MainMenuScene() {
  Settings* settings = Settings::Instance.get();
  return settings ? settings->MainMenu() : kDefaultMainMenu;
}

void GameEnvironment::LoadLevel(const std::string& SceneName, const std::string& AddScene,
                                engine::GameObject* loadingScreen) {
  // Written at once, before the routine replaces any scene, so scenes woken by the load can
  // already read where it is heading.
  RaceEnvironment::SceneName = SceneName;
  RaceEnvironment::AddSceneName = AddScene;
  engine::Component* host = LoadingHost();
  if (!host) {
    Log::Warning("LoadLevel('{0}'): no game manager to run the load; a stand-in object runs it", SceneName);
    engine::GameObject* go = engine::GameObject::Create("LevelLoader");
    engine::DontDestroyOnLoad(go);
    host = go->AddComponent<LevelLoaderStandIn>();
    // Remembered so that later loads reuse this object, until SetLoadingHost puts another
    // component in its place.
    Host() = host;
  }
  // The routine takes its strings by value and its objects as Refs, because it goes on after this
  // call has returned; reference parameters could point to strings that are gone by then.
  host->StartRoutine(LoadingRoutine(SceneName, AddScene, loadingScreen, host));
}

// --- platform and network --------------------------------------------------------------------

bool GameEnvironment::InternetConnected() {
  bool connected = false;
  if (engine::GetInternetReachability() != engine::NetworkReachability::NotReachable) {
    using Clock = std::chrono::steady_clock;
    // A steady clock, so a change of the system time cannot stretch or cut the limit. With 2000 ms
    // in all, a first lookup that fails after 600 leaves 1400 for the second; one that uses up the
    // 2000 leaves no second try.
    const auto start = Clock::now();
    connected = engine::ResolveHost(InternetHost, InternetCheckLimitMs);
    if (!connected) {
      const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
      const long long left = InternetCheckLimitMs - spent;
      if (left > 0) connected = engine::ResolveHost(InternetHostAlt, static_cast<int>(left));
    }
  }
  // Raised on every path, also when the network is unreachable and no lookup was made. Subscribers
  // run before the caller gets the result.
  OnInternetChecked.Invoke(connected);
  return connected;
}

int GameEnvironment::GetPlatform() { return static_cast<int>(engine::GetRuntimePlatform()); }

std::string GameEnvironment::ServerVersion() {
  // The starting tag doubles as the fallback: every platform without a case below reports "$i".
  const char* tag = "$i";
  switch (engine::GetRuntimePlatform()) {
    case engine::RuntimePlatform::Android: tag = "$a"; break;
    case engine::RuntimePlatform::OSXPlayer: tag = "$m"; break;
    case engine::RuntimePlatform::Switch: tag = "$n"; break;
    default: break;
  }
  return tag + VersionTag(engine::ApplicationVersion());
}

std::string GameEnvironment::SecondToTimeStr(int timeSeconds) {
  // Minutes are not carried into hours: 3725 gives "62:05:00". The last pair is fixed text, since
  // the input has whole seconds only.
  return TwoDigits(timeSeconds / 60) + ":" + TwoDigits(timeSeconds % 60) + ":00";
}

// --- process state ------------------------------------------------------------------------------

void GameEnvironment::ResetForTests() {
  // These values repeat the initialisers in the header, so a changed default has to be changed in
  // both places.
  MusicVolume = SoundVolume = GyroSens = WheelSens = ParticleSettings = 1;
  PC_Setting = PCQSettings::Ultra;
  PC_Resolution = {};
  WinMode = false;
  StartRes = {};
  Race = nullptr;
  adsPlane.reset();
  OnSetMusic.Clear();
  OnSetSFX.Clear();
  OnApplyCameraQuality.Clear();
  OnInternetChecked.Clear();
  OnCursorSwitch.Clear();
  InternetHost = "dns.google";
  InternetHostAlt = "one.one.one.one";
  InternetCheckLimitMs = 2000;
  LanguageOverride.clear();
  Host().reset();
  // The scene-loaded handler stays subscribed, so clearing this flag lets the next scene load run
  // Init again.
  initialized_ = false;
  languageApplied_ = false;
}

void InstallGameEnvironment() {
  MyPlayerPrefs::SetProblemSink([](const std::string& line) { Log::Warning("Preferences: {0}", line); });
  // The handler is never removed, so this guard keeps repeated calls from adding more copies of
  // it.
  static bool subscribed = false;
  if (subscribed) return;
  subscribed = true;
  engine::SceneManager::sceneLoaded().Add([](engine::Scene&, engine::LoadSceneMode) {
    if (!GameEnvironment::initialized()) GameEnvironment::Init();
  });
}
