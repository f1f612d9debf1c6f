/*
 * Keeps the process-wide platform and version, each a build-time default that a setter can
 * replace, and converts platforms to and from names. g_mutex guards both replacements, and the
 * getters return copies, so a value already read is unaffected by a later change from another
 * thread. The name tables are constant and are read without the lock.
 */
#include "platform/system/platform_info.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>
#include <utility>

#ifndef CS_APP_VERSION
#define CS_APP_VERSION "0.0.0"
#endif

namespace engine {
namespace {

std::mutex g_mutex;
std::optional<RuntimePlatform> g_posed;
std::string g_version;

// Any target that is neither Apple nor Windows counts as Linux.
constexpr RuntimePlatform kNative =
#if defined(__APPLE__)
    RuntimePlatform::OSXPlayer;
#elif defined(_WIN32)
    RuntimePlatform::WindowsPlayer;
#else
    RuntimePlatform::LinuxPlayer;
#endif

// PlatformName hands out views of these string literals, so its result stays valid for the whole
// run.
constexpr std::pair<RuntimePlatform, std::string_view> kNames[] = {
    {RuntimePlatform::OSXEditor, "OSXEditor"},
    {RuntimePlatform::OSXPlayer, "OSXPlayer"},
    {RuntimePlatform::WindowsPlayer, "WindowsPlayer"},
    {RuntimePlatform::WindowsEditor, "WindowsEditor"},
    {RuntimePlatform::IPhonePlayer, "IPhonePlayer"},
    {RuntimePlatform::Android, "Android"},
    {RuntimePlatform::LinuxPlayer, "LinuxPlayer"},
    {RuntimePlatform::LinuxEditor, "LinuxEditor"},
    {RuntimePlatform::Switch, "Switch"},
};

// Android and Switch need no alias, since their full names already match once case is ignored.
// "desktop" gives the platform of this build, even while another one is posed as.
constexpr std::pair<std::string_view, RuntimePlatform> kShortNames[] = {
    {"ios", RuntimePlatform::IPhonePlayer},
    {"iphone", RuntimePlatform::IPhonePlayer},
    {"windows", RuntimePlatform::WindowsPlayer},
    {"macos", RuntimePlatform::OSXPlayer},
    {"osx", RuntimePlatform::OSXPlayer},
    {"mac", RuntimePlatform::OSXPlayer},
    {"linux", RuntimePlatform::LinuxPlayer},
    {"nintendoswitch", RuntimePlatform::Switch},
    {"desktop", kNative},
};

bool SameLetters(std::string_view a, std::string_view b) {
  // The size comparison comes first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative values other than EOF, and a plain char above 127
           // can be negative, hence the casts.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

RuntimePlatform GetRuntimePlatform() {
  std::lock_guard lock(g_mutex);
  return g_posed.value_or(kNative);
}

void SetRuntimePlatform(RuntimePlatform platform) {
  std::lock_guard lock(g_mutex);
  g_posed = platform;
}

void ResetRuntimePlatform() {
  std::lock_guard lock(g_mutex);
  g_posed.reset();
}

std::string_view PlatformName(RuntimePlatform platform) {
  for (const auto& [p, name] : kNames)
    if (p == platform) return name;
  // Each enumerator has a row in kNames, so only some other number cast to the enum gets here.
  return "Unknown";
}

std::optional<RuntimePlatform> PlatformFromName(std::string_view name) {
  for (const auto& [p, full] : kNames)
    if (SameLetters(name, full)) return p;
  for (const auto& [alias, p] : kShortNames)
    if (SameLetters(name, alias)) return p;
  return std::nullopt;
}

bool IsMobilePlatform(RuntimePlatform platform) {
  return platform == RuntimePlatform::Android || platform == RuntimePlatform::IPhonePlayer;
}

std::string ApplicationVersion() {
  std::lock_guard lock(g_mutex);
  return g_version.empty() ? std::string(CS_APP_VERSION) : g_version;
}

void SetApplicationVersion(std::string version) {
  std::lock_guard lock(g_mutex);
  g_version = std::move(version);
}

}  // namespace engine
