/*
 * Returns the mutex-guarded override when one is set, and otherwise asks XdgFolder on each call,
 * after the lock is released.
 */
#include "platform/storage/data_folder.h"

#include <mutex>

#include "platform/system/paths.h"

namespace engine {
namespace {

std::mutex g_mutex;
std::filesystem::path g_override;

}  // namespace

std::filesystem::path DataFolder() {
  {
    std::lock_guard lock(g_mutex);
    if (!g_override.empty()) return g_override;
  }
  return XdgFolder("XDG_DATA_HOME", ".local/share");
}

void SetDataFolderOverride(const std::filesystem::path& folder) {
  std::lock_guard lock(g_mutex);
  g_override = folder;
}

}  // namespace engine
