#include "platform/system/pictures_open.h"

#include "platform/system/paths.h"
#include "platform/system/xdg_open.h"

namespace engine {
namespace {
std::function<bool(const std::filesystem::path&)> g_opener;
}  // namespace

bool OpenPicturesFolder(std::string* error) {
  if (error) error->clear();
  const std::filesystem::path folder = PicturesFolder();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    if (error) *error = "cannot make " + folder.string() + ": " + ec.message();
    return false;
  }
  if (g_opener) {
    const bool ok = g_opener(folder);
    if (!ok && error) *error = "the folder opener failed";
    return ok;
  }
  // A file: URL, so a folder name that starts with a dash or looks like a scheme is still a folder.
  std::string url = "file://" + folder.string();
  return SpawnDesktopOpener(url, error);
}

void SetFolderOpenerForTests(std::function<bool(const std::filesystem::path&)> opener) {
  g_opener = std::move(opener);
}

}  // namespace engine
