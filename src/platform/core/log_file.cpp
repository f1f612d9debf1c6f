#include "platform/core/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine {
namespace fs = std::filesystem;

LogFile::~LogFile() { close(); }

bool LogFile::open(const fs::path& file, std::string* error, std::uintmax_t rotateBytes, int keep) {
  close();
  path_ = file;
  rotateBytes_ = rotateBytes;
  keep_ = keep < 0 ? 0 : keep;
  std::error_code ec;
  if (file.has_parent_path() && !fs::is_directory(file.parent_path(), ec)) {
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
      if (error) *error = "cannot create " + file.parent_path().string() + ": " + ec.message();
      return false;
    }
    // The log names the player's folders and what they did; it is theirs alone.
    fs::permissions(file.parent_path(), fs::perms::owner_all, fs::perm_options::replace, ec);
  }
  return reopen(error);
}

bool LogFile::reopen(std::string* error) {
  // O_APPEND keeps whole lines from two running copies of the game from overwriting each other.
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    if (error) *error = "cannot open " + path_.string() + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  size_ = ::fstat(fd_, &st) == 0 ? static_cast<std::uintmax_t>(st.st_size) : 0;
  return true;
}

void LogFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

void LogFile::rotate() {
  ::close(fd_);
  fd_ = -1;
  auto numbered = [this](int n) { return path_.string() + "." + std::to_string(n); };
  if (keep_ == 0) {
    ::unlink(path_.c_str());
  } else {
    ::unlink(numbered(keep_).c_str());
    for (int n = keep_ - 1; n >= 1; --n) ::rename(numbered(n).c_str(), numbered(n + 1).c_str());
    ::rename(path_.c_str(), numbered(1).c_str());
  }
  // A failed reopen leaves the file closed: the log still reaches standard error.
  reopen(nullptr);
}

void LogFile::writeLine(std::string_view text) {
  if (fd_ < 0) return;
  std::string line(text);
  line += '\n';
  if (size_ > 0 && size_ + line.size() > rotateBytes_) {
    rotate();
    if (fd_ < 0) return;
  }
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // disk full or gone: the line is lost to the file, not to stderr
    p += n;
    left -= static_cast<size_t>(n);
  }
  size_ += line.size();
}

}  // namespace engine
