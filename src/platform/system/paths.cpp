#include "platform/system/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>

#ifndef CS_CONTENT_DIR
#define CS_CONTENT_DIR "content"
#endif

namespace engine {
namespace {

std::mutex g_mutex;
std::filesystem::path g_override;

std::filesystem::path ExecutableFolder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

}  // namespace

std::filesystem::path ContentDir() {
  {
    std::lock_guard lock(g_mutex);
    if (!g_override.empty()) return g_override;
  }
  if (const char* env = std::getenv("COUNTERSTEER_CONTENT"); env && *env) return env;
  std::error_code ec;
  // bin/../content when installed; build/<folders>/exe reaches the source tree's content a few
  // levels up. Six levels cover the deepest test folder.
  std::filesystem::path folder = ExecutableFolder();
  for (int level = 0; level < 6 && !folder.empty(); ++level) {
    folder = folder.parent_path();
    std::filesystem::path candidate = folder / "content";
    if (std::filesystem::is_directory(candidate, ec)) return candidate;
    if (folder == folder.root_path()) break;
  }
  return CS_CONTENT_DIR;
}

void SetContentDirOverride(const std::filesystem::path& folder) {
  std::lock_guard lock(g_mutex);
  g_override = folder;
}

}  // namespace engine
