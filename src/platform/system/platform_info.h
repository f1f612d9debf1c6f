// Which platform the game runs as, and its version. The platform can be posed as (--platform,
// tests), so phone and console behaviour is exercised on a desktop.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The numbers are the codes the online service receives; keep them.
enum class RuntimePlatform : int {
  OSXEditor = 0,
  OSXPlayer = 1,
  WindowsPlayer = 2,
  WindowsEditor = 7,
  IPhonePlayer = 8,
  Android = 11,
  LinuxPlayer = 13,
  LinuxEditor = 16,
  Switch = 32,
};

// The platform posed as, else the one this build runs on (LinuxPlayer here).
RuntimePlatform GetRuntimePlatform();
void SetRuntimePlatform(RuntimePlatform platform);
void ResetRuntimePlatform();

// "Android", "IPhonePlayer", ... and back; names match without regard to case, and the short
// forms "android", "ios", "iphone", "switch", "windows", "macos", "osx", "linux" are accepted.
std::string_view PlatformName(RuntimePlatform platform);
std::optional<RuntimePlatform> PlatformFromName(std::string_view name);

// Phones and tablets (Android, iPhone).
bool IsMobilePlatform(RuntimePlatform platform);

// The build's version ("0.1.0"), unless overridden (tests of version-dependent behaviour).
std::string ApplicationVersion();
void SetApplicationVersion(std::string version);  // "" = back to the build's
constexpr const char* kApplicationName = "Countersteer";

}  // namespace engine
