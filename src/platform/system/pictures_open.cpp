#include "platform/system/pictures_open.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/system/paths.h"

extern char** environ;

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
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = "xdg-open";
  char* argv[] = {program.data(), url.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    if (error) *error = std::string("cannot start xdg-open: ") + std::strerror(rc);
    return false;
  }
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

void SetFolderOpenerForTests(std::function<bool(const std::filesystem::path&)> opener) {
  g_opener = std::move(opener);
}

}  // namespace engine
