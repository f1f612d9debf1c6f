/*
 * Works out folders from the environment, the executable's location and the passwd entry, each
 * chain ending in a fixed fallback. ContentDir tries its sources in order and uses FindContentNear
 * for the search on disk, while the per-user folders are built on HomeFolder. No folder is created
 * here. Only the content override is remembered, under g_mutex; everything else is worked out
 * again on each call.
 */
#include "platform/system/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>

#ifndef CS_CONTENT_DIR
#define CS_CONTENT_DIR "content"
#endif
// The installed content relative to the installed executables' folder (set by the build from
// the install directories, so a distribution's own layout still finds it).
#ifndef CS_CONTENT_FROM_BIN
#define CS_CONTENT_FROM_BIN "../share/countersteer"
#endif

namespace engine {
namespace fs = std::filesystem;
namespace {

std::mutex g_mutex;
fs::path g_override;

fs::path ExecutableFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // An unreadable link gives an empty path, which FindContentNear passes on as "not found", so
  // ContentDir moves on to CS_CONTENT_DIR.
  return ec ? fs::path() : exe.parent_path();
}

bool IsContentFolder(const fs::path& folder) {
  std::error_code ec;
  // The error_code overload turns a failed file check into false instead of an exception, so the
  // search goes on to the next candidate.
  return fs::is_regular_file(folder / "scenes" / "build.json", ec);
}

// The value of XDG_PICTURES_DIR in a user-dirs.dirs file: `XDG_PICTURES_DIR="$HOME/Pictures"`,
// where only a leading $HOME is expanded, as xdg-user-dirs writes it.
fs::path PicturesFromUserDirs(const fs::path& file, const fs::path& home) {
  std::ifstream in(file);
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=";
  while (std::getline(in, line)) {
    size_t start = line.find_first_not_of(" \t");
    // Comparing from the first non-blank character accepts indented entries and skips comment
    // lines, which start with # instead of the key.
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    // Only a quoted value is accepted. The size test comes first so that front() is not called on
    // an empty string.
    if (value.size() < 2 || value.front() != '"') return {};
    size_t close = value.find('"', 1);
    if (close == std::string::npos) return {};
    value = value.substr(1, close - 1);
    // substr(5) drops the five characters of $HOME: with home /home/me, $HOME/Pictures becomes
    // /home/me/Pictures.
    if (value.rfind("$HOME", 0) == 0) return home.string() + value.substr(5);
    if (!value.empty() && value[0] == '/') return value;
    return {};
  }
  return {};
}

}  // namespace

fs::path ContentDir() {
  {
    std::lock_guard lock(g_mutex);
    if (!g_override.empty()) return g_override;
  }
  // A variable that is set but empty counts as unset. Any other value is returned as it stands,
  // without the build.json test that the search applies.
  if (const char* env = std::getenv("COUNTERSTEER_CONTENT"); env && *env) return env;
  if (fs::path found = FindContentNear(ExecutableFolder()); !found.empty()) return found;
  return CS_CONTENT_DIR;
}

void SetContentDirOverride(const fs::path& folder) {
  std::lock_guard lock(g_mutex);
  g_override = folder;
}

fs::path FindContentNear(const fs::path& exeFolder) {
  if (exeFolder.empty()) return {};
  // lexically_normal folds the ".." as text, without touching the disk: /usr/bin with the default
  // setting gives /usr/share/countersteer.
  if (fs::path installed = (exeFolder / CS_CONTENT_FROM_BIN).lexically_normal(); IsContentFolder(installed))
    return installed;
  // build/<folders>/exe reaches the source tree's content a few levels up; six levels cover the
  // deepest test folder.
  fs::path folder = exeFolder;
  // Level 0 is the executable's own folder: from /s/build/a the candidates are /s/build/a/content,
  // /s/build/content and /s/content.
  for (int level = 0; level < 6; ++level) {
    if (fs::path candidate = folder / "content"; IsContentFolder(candidate)) return candidate;
    // The parent of the root is the root itself, so without this stop the remaining levels would
    // test the same folder again. A relative path that has run out of parents ends here too.
    if (folder == folder.root_path() || !folder.has_parent_path()) break;
    folder = folder.parent_path();
  }
  return {};
}

fs::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

fs::path XdgFolder(const char* variable, const char* fallback) {
  if (const char* xdg = std::getenv(variable); xdg && xdg[0] == '/') return fs::path(xdg) / "countersteer";
  return HomeFolder() / fallback / "countersteer";
}

fs::path StateFolder() { return XdgFolder("XDG_STATE_HOME", ".local/state"); }

fs::path CacheFolder() { return XdgFolder("XDG_CACHE_HOME", ".cache"); }

fs::path PicturesFolder() {
  fs::path home = HomeFolder();
  fs::path pictures;
  if (const char* env = std::getenv("XDG_PICTURES_DIR"); env && env[0] == '/') {
    pictures = env;
  } else {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    fs::path configFolder = config && config[0] == '/' ? fs::path(config) : home / ".config";
    pictures = PicturesFromUserDirs(configFolder / "user-dirs.dirs", home);
  }
  // Empty stands for a missing file, a missing entry and a malformed or relative value alike.
  if (pictures.empty()) pictures = home / "Pictures";
  return pictures / "Countersteer";
}

}  // namespace engine
