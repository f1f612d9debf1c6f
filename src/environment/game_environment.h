// The game's process-wide service: user settings, the screen state at start, start-up, the
// language and text lookup, the level loader with its loading screen, and small helpers the
// whole game calls. Static only; main thread only.
//
// Higher folders are reached through the events below: a component that exists subscribes
// when it starts, and no subscriber means "that component is absent, skip".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "environment/race_records.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/system/screen.h"

namespace engine {
class Component;
class GameObject;
}  // namespace engine
class CarManager;  // the car component, in the cars folder

// Desktop quality preset; the numbers are stored under "PCSettings".
enum class PCQSettings : int { Ultra = 0, Hi = 1, Medium = 2, Low = 3, SwitchMedium = 4 };

class GameEnvironment {
 public:
  // --- settings (values before start-up) ---------------------------------
  static inline float MusicVolume = 1;       // 0..1
  static inline float SoundVolume = 1;       // 0..1; master listener volume = this x 0.5
  static inline float GyroSens = 1;          // tilt steering sensitivity
  static inline float WheelSens = 1;         // on-screen wheel sensitivity
  static inline float ParticleSettings = 1;  // 0..1, particle quality factor (smoke rate...)
  static inline PCQSettings PC_Setting = PCQSettings::Ultra;  // desktop preset
  static inline engine::Resolution PC_Resolution{};           // desktop resolution to apply
  static inline bool WinMode = false;                         // desktop: true = windowed
  static inline engine::Resolution StartRes{};  // the screen's resolution when the game started
  // The catalogue's list while GetRaceByIdx runs, else null.
  static inline std::vector<RaceSetup>* Race = nullptr;
  // The rewarded-advert plan component, cached by AdsPlane().
  static inline engine::Ref<engine::Component> adsPlane;

  // Raised by SetMusicVolume with the new volume; music players subscribe.
  static inline engine::Event<float> OnSetMusic;
  // Effect players subscribe; nothing raises it (effects follow the master listener volume).
  static inline engine::Event<float> OnSetSFX;
  // The camera-quality switcher applies its quality (after a quality change).
  static inline engine::Event<> OnApplyCameraQuality;
  // The result of every internet check; the pilot panel shows its no-internet marks on false.
  static inline engine::Event<bool> OnInternetChecked;
  // The mouse-cursor component switches the cursor on (true) or off (false).
  static inline engine::Event<bool> OnCursorSwitch;

  // The two public hosts the internet check resolves, the second only when the first fails.
  static inline std::string InternetHost = "dns.google";
  static inline std::string InternetHostAlt = "one.one.one.one";
  // The longest the whole check may hold the game, ms (both resolutions together).
  static inline int InternetCheckLimitMs = 2000;

  // A language code that wins over the system language at start-up ("" = none; --lang).
  static inline std::string LanguageOverride;

  // --- properties -----------------------------------------------------------
  // "FPSHi" (default 1) is 1: aim at 60 frames per second, else 30.
  static bool FPSHi();
  static void SetFPSHi(bool value);
  // "QualityHi" (default DefaultQuality()) is 1: full resolution on phones.
  static bool QualityHi();
  static void SetQualityHi(bool value);
  // The component of type "AdsShowPlane" on the template of that name, loaded on first use and
  // kept; null (logged) when either is missing.
  static engine::Component* AdsPlane();

  // --- operations -------------------------------------------------------------
  // Start-up: version bookkeeping, start resolution, language, settings, the password's move to
  // the credential store and the one-time reset of custom control positions. Runs once, when
  // the first scene has loaded (InstallGameEnvironment arranges it).
  static void Init();
  // The start-up language: LanguageOverride, else the system language's table. Init applies it
  // unless the start-up did so before the first scene woke (its labels translate as they are
  // made, so the splash would read English otherwise).
  static void ApplyLanguage();
  // Reads every setting into the statics and applies quality and screen (again after a cloud
  // restore).
  static void LoadSettings();
  // Phones and the console: frame-rate target by FPSHi, half the start resolution unless
  // QualityHi.
  static void SetQuality();
  // Desktop preset: anti-aliasing samples and particle factor.
  static void SetPCSetting(PCQSettings pcSet);
  // 1 when the device benchmark scores above 18, else 0. Logs the score.
  static int DefaultQuality();
  static void SetMusicVolume(float Volume);
  // Stores both volumes and sets the master listener volume to SoundVolume x 0.5.
  static void SaveVolume();
  // The text for `Key` in the current language; `Key` itself when there is none.
  static std::string LocalText(std::string_view Key);
  // The language code of the system language ("en" for any language without a table).
  static std::string SysLanguage();
  // Loads `SceneName` by way of "Empty", then `AddScene` ("" none) additively, behind an
  // instance of `loadingScreen` (null = none). Runs over several frames on the loading host.
  static void LoadLevel(const std::string& SceneName, const std::string& AddScene,
                        engine::GameObject* loadingScreen);
  // Whether a public host name resolves (blocks up to InternetCheckLimitMs); raises
  // OnInternetChecked with the result.
  static bool InternetConnected();
  // The running platform's code (engine::RuntimePlatform numbers).
  static int GetPlatform();
  // Platform tag and version for the online service: "$a1.42" for 1.4.2 on Android.
  static std::string ServerVersion();
  // "mm:ss:00" with at least two digits each: 125 gives "02:05:00".
  static std::string SecondToTimeStr(int timeSeconds);
  // The catalogue's race with that id; null when none. Defined in the events folder.
  static RaceSetup* GetRaceByIdx(int idx);
  // The car component of template "Torvane_Cars/CAR_ID_<idx>", not instantiated; null when
  // there is none. Defined in the cars folder.
  static CarManager* GetCarByIdx(int idx);

  // --- loading host ---------------------------------------------------------
  // The component whose object runs level loads and survives them (the game manager registers
  // itself). Without one, LoadLevel makes a stand-in object kept across loads.
  static void SetLoadingHost(engine::Component* host);
  static engine::Component* LoadingHost();

  // The main-menu scene's name: Settings.Instance's, "main_menu" without one.
  static std::string MainMenuScene();

  static bool initialized() { return initialized_; }
  // Every static back to its value at process start; Init may run again.
  static void ResetForTests();

 private:
  friend void InstallGameEnvironment();
  static inline bool initialized_ = false;
  static inline bool languageApplied_ = false;
};

// Arranges for GameEnvironment::Init to run once the first scene has loaded, and sends the
// preference store's problems to the log. Call at boot, before the first scene loads; calling
// it again only restores the log sink.
void InstallGameEnvironment();
