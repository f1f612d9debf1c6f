// The log's file: every line appended as it is written (a crash loses nothing already logged),
// and a fresh file started once it passes a size, so a long-lived install keeps a bounded
// history: NAME, NAME.1 (the newest full one) ... NAME.<keep>, the oldest dropped.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class LogFile {
 public:
  static constexpr std::uintmax_t kRotateBytes = 1024 * 1024;  // 1 MiB
  static constexpr int kKeep = 3;                               // rotated files kept

  LogFile() = default;
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Opens `file` for appending, creating its folder (mode 0700) and the file (mode 0600). False
  // with the reason in `error`.
  bool open(const std::filesystem::path& file, std::string* error, std::uintmax_t rotateBytes = kRotateBytes,
            int keep = kKeep);
  bool isOpen() const { return fd_ >= 0; }
  const std::filesystem::path& path() const { return path_; }
  void close();

  // Appends `text` and a newline; rotates first when the line would take the file past the size
  // (so a file left full by an earlier session is rotated by the first line; a single line
  // longer than the size is still written whole, into a file of its own).
  void writeLine(std::string_view text);

 private:
  bool reopen(std::string* error);
  void rotate();

  std::filesystem::path path_;
  std::uintmax_t rotateBytes_ = kRotateBytes;
  int keep_ = kKeep;
  int fd_ = -1;
  std::uintmax_t size_ = 0;
};

}  // namespace engine
