/*
 * Checks the scheme of a URL, then passes it to the test opener if one is set, otherwise to
 * xdg-open in a child process. SpawnDesktopOpener does no checking of its own, so the scheme test
 * in OpenURL has to come first. Failures come back as false, with a message if the caller supplied
 * a string.
 */
#include "platform/system/url.h"

#include "platform/system/xdg_open.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

extern char** environ;

namespace engine {
namespace {

std::mutex g_mutex;
std::function<bool(const std::string&)> g_opener;

bool AllowedScheme(const std::string& url) {
  std::string lower;
  for (char c : url.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0 || lower.rfind("mailto:", 0) == 0;
}

}  // namespace

bool OpenURL(const std::string& url, std::string* error) {
  if (error) error->clear();
  // xdg-open receives a C string, which would end at an embedded null, so such a URL is refused
  // instead of being passed on cut short.
  if (!AllowedScheme(url) || url.find('\0') != std::string::npos) {
    if (error) *error = "refused to open a URL that is not http, https or mailto";
    return false;
  }
  std::function<bool(const std::string&)> opener;
  {
    std::lock_guard lock(g_mutex);
    // The opener is copied and called without the lock; if it called SetUrlOpenerForTests while
    // the lock was held, it would deadlock.
    opener = g_opener;
  }
  if (opener) {
    bool ok = opener(url);
    if (!ok && error) *error = "the URL opener failed";
    return ok;
  }
  return SpawnDesktopOpener(url, error);
}

bool SpawnDesktopOpener(const std::string& target, std::string* error) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The launcher's chatter does not belong on the game's console.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(target.c_str()), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number directly, so strerror gets rc and not errno.
  if (rc != 0) {
    if (error) *error = std::string("cannot start xdg-open: ") + std::strerror(rc);
    return false;
  }
  // Some desktops keep xdg-open running as long as the browser; reap it whenever it ends.
  std::thread([pid] {
    int status = 0;
    // A wait interrupted by a signal is repeated; giving up there would leave the ended child as a
    // zombie.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  // True means only that the launcher started, as its exit status is not examined.
  return true;
}

void SetUrlOpenerForTests(std::function<bool(const std::string&)> opener) {
  std::lock_guard lock(g_mutex);
  g_opener = std::move(opener);
}

}  // namespace engine
