/*
 * Reserves numbered picture names and writes picture data in one visible step. ClaimNumbered
 * leaves an empty file that holds the name, and WriteWhole can then replace that file by renaming
 * a finished one over it. Both report failure through their result and fill the error text only if
 * given a place for it.
 */
#include "camera/picture_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pictures {
namespace fs = std::filesystem;

std::string NumberedName(const std::string& base, int n) { return base + " (" + std::to_string(n) + ").png"; }

fs::path ClaimNumbered(const fs::path& folder, const std::string& base, std::string* error) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    if (error) *error = "cannot make " + folder.string() + ": " + ec.message();
    return {};
  }
  for (int n = 1; n < 1000000; ++n) {
    fs::path p = folder / NumberedName(base, n);
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return p;
    }
    // Only a taken name is worth another number; a missing permission or a full disk would fail
    // for each of them.
    if (errno != EEXIST) {
      if (error) *error = "cannot create " + p.string() + ": " + std::strerror(errno);
      return {};
    }
  }
  if (error) *error = "no free picture number in " + folder.string();
  return {};
}

bool WriteWhole(const fs::path& path, const std::vector<uint8_t>& bytes, std::string* error) {
  fs::path tmp = path;
  // Staying in the same folder keeps the rename within one file system, where it replaces the
  // target atomically.
  tmp += ".part";
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + " " + tmp.string() + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  };
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("cannot create");
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      // A signal interrupted the call before it wrote anything, so the same bytes are tried again.
      if (errno == EINTR) continue;
      ::close(fd);
      return fail("cannot write");
    }
    done += static_cast<size_t>(n);
  }
  // Flushed before the rename, so the final name does not come to stand for data still unwritten.
  const bool synced = ::fsync(fd) == 0;
  if (::close(fd) != 0 || !synced) return fail("cannot finish");
  if (std::rename(tmp.c_str(), path.c_str()) != 0) return fail("cannot rename");
  return true;
}

}  // namespace pictures
