// Names and fixed defaults of the preference keys, so a key is spelled in one place. Defaults
// that depend on scene data or the device (credits, car ownership, "QualityHi") stay with
// their owners. Spellings are the stored ones and must not be "corrected" ("CurentName").
#pragma once

#include <string>

namespace PrefKeys {

// Settings and start-up bookkeeping.
inline constexpr const char* KeysList = "KeysList";
inline constexpr const char* AppVer = "AppVer";
inline constexpr const char* ShowCount = "ShowCount";
inline constexpr const char* ResetBtn = "ResetBtn";
inline constexpr const char* MusicVolume = "MusicVolume";          // F, 0..1
inline constexpr const char* SoundVolume = "SoundVolume";          // F, 0..1
inline constexpr const char* GyroSens = "GyroSens";                // F
inline constexpr const char* WheelSens = "WheelSens";              // F
inline constexpr const char* ParticleSetting = "ParticleSetting";  // F, 0..1
inline constexpr const char* PCSettings = "PCSettings";            // I, a PCQSettings value
inline constexpr const char* PCResolution = "PCResolution";        // S, "<width>x<height>"
inline constexpr const char* PCWinMode = "PCWinMode";              // I, 1 windowed
inline constexpr const char* FPSHi = "FPSHi";                      // I, 1 = 60 fps target
inline constexpr const char* QualityHi = "QualityHi";              // I, 1 = full resolution
inline constexpr const char* Viginette_Effect = "Viginette_Effect";
inline constexpr const char* MotionBlur_Effect = "MotionBlur_Effect";
inline constexpr const char* Menu_Music_Volume = "Menu_Music_Volume";
inline constexpr const char* Race_Music_Volume = "Race_Music_Volume";
inline constexpr const char* HUDCamera = "HUDCamera";

inline constexpr float kDefaultMusicVolume = 1.f;
inline constexpr float kDefaultSoundVolume = 1.f;
inline constexpr float kDefaultGyroSens = 1.f;
inline constexpr float kDefaultWheelSens = 1.f;
inline constexpr float kDefaultParticleSetting = 0.5f;
inline constexpr int kDefaultPCSettings = 2;  // Medium
inline constexpr int kDefaultFPSHi = 1;

// Controls.
inline constexpr const char* Control_Type = "Control_Type";  // I: 1 buttons, 2 tilt, 3 wheel, 4 pad
inline constexpr const char* LeftBrake = "LeftBrake";
inline constexpr int kDefaultControlType = 1;
inline constexpr int kDefaultLeftBrake = 1;
// Marks every custom control position key; start-up deletes them once per installation.
inline constexpr const char* kSetPosMarker = "_setPOS";
inline std::string ControlPos(int controlType, const std::string& element) {
  return "Control " + std::to_string(controlType) + "-" + element + "_setPOS";
}
inline std::string DefPos(const std::string& element) { return element + "_defPOS"; }
// `device` is the gamepad's name in upper case.
inline std::string GamePad(const std::string& device) { return device + "_GamePad"; }

// Player, cars and wheels.
inline constexpr const char* Player_Money = "Player_Money";
inline constexpr const char* Selected_Car_ID = "Selected_Car_ID";
inline constexpr const char* Selected_Car_ID_Slot = "Selected_Car_ID ";  // one trailing blank
inline constexpr const char* CurentName = "CurentName";
inline constexpr const char* kDefaultName = "Anonymous";
inline std::string CarOwned(int id) { return "Car_ID_" + std::to_string(id) + "_Owned_State"; }
inline std::string CarPaint(int id) { return "Car_ID_" + std::to_string(id) + "_Paint"; }
inline std::string CarWheel(int id) { return "Car_ID_" + std::to_string(id) + "_Wheel"; }
// No "_" after "Car_ID" and one blank before the word in these three.
inline std::string CarLivery(int id) { return "Car_ID" + std::to_string(id) + " Livery"; }
inline std::string CarBodykit(int id) { return "Car_ID" + std::to_string(id) + " Bodykit"; }
inline std::string CarDirt(int id) { return "Car_ID" + std::to_string(id) + " Dirt"; }
inline std::string WheelHide(const std::string& wheelId) { return "Wheel_" + wheelId + "Hide"; }
inline std::string ShowState(const std::string& id) { return id + "_Show_State"; }
inline std::string Tutorial(const std::string& id) { return "Tutorial " + id; }

// Races, challenges and events.
inline std::string ChallengeComplete(int id) { return "Challenge_" + std::to_string(id) + "_Complete_state"; }
inline std::string ChallengeNormalComplete(int id) {
  return "Challenge_" + std::to_string(id) + "_Normal_Complete_state";
}
inline std::string ChallengeHardComplete(int id) { return "Challenge_" + std::to_string(id) + "_Hard_Complete_state"; }
inline std::string TrackLock(int n) { return "Track_" + std::to_string(n) + "_Lock"; }  // n = 2..11
inline constexpr const char* CurrentWeek = "CurrentWeek";    // default -1
inline constexpr const char* CurrentWeekNo = "CurrentWeekNo";  // weeks since the start + 1
inline constexpr const char* ProWeek = "ProWeek";            // direct, default -1
inline constexpr const char* startEvents = "startEvents";    // direct
inline constexpr const char* LastShowJDMR = "LastShowJDMR";  // default -1
inline constexpr const char* JDM_MM = "JDM_MM";              // direct, default 0
inline constexpr const char* JDMBaner = "JDMBaner";          // direct, presence only

// Account and rewarded adverts.
inline constexpr const char* CurentEmail = "CurentEmail";
inline constexpr const char* CurentPassword = "CurentPassword";  // secure credential store only
inline constexpr const char* Token = "Token";
inline constexpr const char* NeedLogin = "NeedLogin";
inline constexpr const char* AdsShowCount = "AdsShowCount";
inline constexpr const char* NextShowAds = "NextShowAds";  // ticks of 100 ns since year 1, decimal
inline constexpr const char* kDefaultNextShowAds = "0";

}  // namespace PrefKeys
