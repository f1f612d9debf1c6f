/*
 * Reads and replaces whole files through POSIX calls, reporting failure as false plus an optional
 * message. A write goes to a temporary beside the target, is flushed, then renamed over it, so
 * readers see either the old content or the new.
 */
#include "platform/storage/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/storage/data_folder.h"

namespace engine {
namespace {

std::string ErrnoText(const std::string& what, const std::filesystem::path& path, int err) {
  return what + " " + path.string() + ": " + std::strerror(err);
}

// write(2) may write less than asked (signals, pipes); loop until all is out.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

// A missing file returns false with `error` left empty, which lets callers tell "not there yet"
// from a real failure. On any failure `out` is empty, even if part was read.
bool ReadWholeFile(const std::filesystem::path& path, std::string* out, std::string* error) {
  out->clear();
  if (error) error->clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT && error) *error = ErrnoText("cannot open", path, errno);
    return false;
  }
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error) *error = ErrnoText("cannot read", path, errno);
      ::close(fd);
      out->clear();
      return false;
    }
    if (n == 0) break;
    out->append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

bool EnsureFolder(const std::filesystem::path& folder, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The folder's presence decides, because create_directories also returns false when the folder
  // already exists.
  if (std::filesystem::is_directory(folder)) return true;
  if (error) *error = "cannot create folder " + folder.string() + ": " + (ec ? ec.message() : "not a folder");
  return false;
}

bool WriteWholeFileAtomic(const std::filesystem::path& path, std::string_view data, std::string* error,
                          unsigned mode) {
  std::filesystem::path folder = path.parent_path();
  // A bare name such as "a.json" has no parent path; "." keeps the folder steps working.
  if (folder.empty()) folder = ".";
  if (!EnsureFolder(folder, error)) return false;

  // Unique per process and call, so two writers of the same file never share a temporary.
  static std::atomic<unsigned> counter{0};
  std::filesystem::path temp = path;
  // For "a.json" in process 1234 the first temporary is "a.json.tmp.1234.0". Staying in the
  // target's folder keeps the rename within one directory.
  temp += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);

  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) {
    if (error) *error = ErrnoText("cannot create", temp, errno);
    return false;
  }
  // The data must reach the disk before the rename, or a crash could leave the final name on
  // incomplete content.
  if (!WriteAll(fd, data) || ::fsync(fd) != 0) {
    // Saved now because close and unlink may overwrite errno.
    int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    if (error) *error = ErrnoText("cannot write", temp, err);
    return false;
  }
  ::close(fd);
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    if (error) *error = ErrnoText("cannot replace", path, err);
    return false;
  }
  // The rename is only durable once the folder entry itself reaches the disk.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  if (error) error->clear();
  return true;
}

// The folder is looked up on each call, so a changed override applies to the next path built.
std::filesystem::path PersistentPath(std::string_view name) { return DataFolder() / std::filesystem::path(name); }

}  // namespace engine
