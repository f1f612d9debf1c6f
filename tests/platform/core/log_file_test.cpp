// The log's file: lines reach it as written, and it rotates into a bounded history.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/core/log.h"
#include "platform/core/log_file.h"

namespace fs = std::filesystem;
using engine::LogFile;

namespace {

// Gives each test an empty folder of its own and removes it afterwards. The process id in the name
// keeps test programs that run at the same time apart.
class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("cs-log-" + std::to_string(::getpid()));
    // A run that ended early may have left a folder under the same process id.
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Returns the whole file as text; a file that is missing gives an empty string, not an error.
  std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // SetUp does not create the "state" folder, so a test that opens the log at once also checks
  // that open makes it. The suffix picks an old file, ".1" being the newest of them.
  fs::path file(const std::string& suffix = "") { return dir_ / "state" / ("countersteer.log" + suffix); }

  fs::path dir_;
};

TEST_F(LogFileTest, CreatesAPrivateFolderAndFileAndAppendsAcrossSessions) {
  // Each turn uses a new LogFile that goes out of scope without a close call, so the second open
  // meets a file that already has a line.
  for (const char* line : {"first session", "second session"}) {
    LogFile log;
    std::string error;
    ASSERT_TRUE(log.open(file(), &error)) << error;
    log.writeLine(line);
  }
  EXPECT_EQ(Read(file()), "first session\nsecond session\n");
  struct stat st {};
  ASSERT_EQ(::stat(file().parent_path().c_str(), &st), 0);
  // The mask keeps only the permission bits, as st_mode also holds the file type.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(LogFileTest, RotatesAtTheSizeAndKeepsTheLastThree) {
  // 1 MiB, three old files: six megabytes of lines leave the newest four files, each under the
  // limit, each beginning where the one before it ended.
  LogFile log;
  std::string error;
  ASSERT_TRUE(log.open(file(), &error)) << error;
  const std::string pad(1000, 'x');
  // A line takes up to 1006 bytes, so 1 MiB holds about 1042 of them and 6144 lines fill nearly
  // six files, more than the four that are kept.
  const int lines = 6 * 1024;
  for (int i = 0; i < lines; ++i) log.writeLine(std::to_string(i) + " " + pad);
  log.close();
  EXPECT_FALSE(fs::exists(file(".4")));
  int next = lines;  // walking from the newest file to the oldest, lines count down
  for (const char* suffix : {"", ".1", ".2", ".3"}) {
    ASSERT_TRUE(fs::exists(file(suffix))) << suffix;
    EXPECT_LE(fs::file_size(file(suffix)), LogFile::kRotateBytes) << suffix;
    std::string text = Read(file(suffix));
    // Starting the search at size - 2 skips the final newline, so the match is the one before the
    // last line. stoi reads the line's number and stops at the space.
    int last = std::stoi(text.substr(text.rfind('\n', text.size() - 2) + 1));
    int first = std::stoi(text);
    EXPECT_EQ(last, next - 1) << suffix;
    next = first;
    // Only the current file may be short. An old one was closed because the next line did not fit,
    // so it lies within one line, less than 1100 bytes, of the limit.
    if (*suffix) {
      EXPECT_GT(fs::file_size(file(suffix)), LogFile::kRotateBytes - 1100) << suffix << " rotated early";
    }
  }
}

TEST_F(LogFileTest, AFileLeftFullIsRotatedByTheFirstLineAndAnOversizedLineIsKeptWhole) {
  fs::create_directories(file().parent_path());
  // The temporary stream closes at the end of the statement, so the full file is on disk before
  // the log opens it.
  std::ofstream(file()) << std::string(LogFile::kRotateBytes, 'o');
  std::ofstream(file(".3")) << "oldest";
  LogFile log;
  std::string error;
  ASSERT_TRUE(log.open(file(), &error)) << error;
  log.writeLine("new session");
  EXPECT_EQ(Read(file()), "new session\n");
  EXPECT_EQ(fs::file_size(file(".1")), LogFile::kRotateBytes);
  EXPECT_FALSE(fs::exists(file(".3")));  // the oldest of three was dropped
  // No rotation can make this line fit, so it gets a fresh file to itself and goes over the limit
  // instead of being cut.
  std::string huge(LogFile::kRotateBytes + 10, 'h');
  log.writeLine(huge);
  EXPECT_EQ(Read(file()), huge + "\n");
  EXPECT_EQ(Read(file(".1")), "new session\n");
}

TEST_F(LogFileTest, AnUnwritableFolderIsAnErrorAndThePlatformLogStampsItsLines) {
  fs::create_directories(dir_);
  // A regular file in the folder's place makes open fail for every user, which permission bits
  // would not do for root.
  std::ofstream(dir_ / "state") << "a file where the folder should be";
  LogFile blocked;
  std::string error;
  EXPECT_FALSE(blocked.open(file(), &error));
  EXPECT_NE(error.find("state"), std::string::npos) << error;
  blocked.writeLine("goes nowhere");  // harmless when closed

  fs::remove(dir_ / "state");
  ASSERT_TRUE(engine::Log::OpenFile(file().string(), "banner", &error)) << error;
  engine::Log::SetEcho(false);
  engine::Log::Warning("Quality = {0}", 3);
  engine::Log::SetEcho(true);
  engine::Log::CloseFile();
  std::string text = Read(file());
  // Only the shape of the stamp is compared, since the time differs on each run.
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \[Log\] banner\n)")))
      << text;
  EXPECT_NE(text.find("Z [Warning] Quality = 3\n"), std::string::npos) << text;
}

}  // namespace
