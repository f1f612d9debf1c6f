/*
 * Checks whole-file reads and atomic writes on real files in a temporary folder, and how the data
 * folder is chosen from the environment. The fixture gives each test its own path and clears it
 * before and after. The data folder test only compares paths, but it changes HOME and
 * XDG_DATA_HOME for the whole process and so puts them back at the end.
 */
#include "platform/storage/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "platform/storage/data_folder.h"

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("files-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The folder is removed and not made again, so the first write has to create its own parents.
    fs::remove_all(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    // An empty override hands the choice back to the environment.
    engine::SetDataFolderOverride({});
  }
  fs::path dir_;
};

TEST_F(FilesTest, AtomicWriteReplacesWholeFileAndLeavesNoTemporary) {
  const fs::path file = dir_ / "deep" / "er" / "Race_7";
  std::string error;
  ASSERT_TRUE(engine::WriteWholeFileAtomic(file, std::string(100000, 'a'), &error)) << error;
  // Far shorter than the first write, so leftover old bytes would show. The explicit length keeps
  // the zero in the middle.
  ASSERT_TRUE(engine::WriteWholeFileAtomic(file, std::string("b\0c", 3), &error, 0600)) << error;
  std::string content;
  ASSERT_TRUE(engine::ReadWholeFile(file, &content, &error)) << error;
  EXPECT_EQ(content, std::string("b\0c", 3));
  int files = 0;
  for (const auto& e : fs::directory_iterator(file.parent_path())) {
    (void)e;
    ++files;
  }
  // A temporary file left beside the target would make this 2.
  EXPECT_EQ(files, 1);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FilesTest, MissingFileIsAbsentNotBroken) {
  // Old text in both strings shows that a missing file clears them. False with an empty error
  // means absent, false with a message means unreadable.
  std::string content = "stale", error = "stale";
  EXPECT_FALSE(engine::ReadWholeFile(dir_ / "none", &content, &error));
  EXPECT_TRUE(content.empty());
  EXPECT_TRUE(error.empty());

  fs::create_directories(dir_ / "a-folder");
  EXPECT_FALSE(engine::ReadWholeFile(dir_ / "a-folder", &content, &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(FilesTest, WriteIntoAFileAsFolderFails) {
  std::string error;
  ASSERT_TRUE(engine::WriteWholeFileAtomic(dir_ / "plain", "x", &error));
  EXPECT_FALSE(engine::WriteWholeFileAtomic(dir_ / "plain" / "child", "y", &error));
  EXPECT_FALSE(error.empty());
}

TEST(DataFolder, FollowsXdgThenHomeAndTheOverrideWins) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  // Copied because setenv may invalidate the pointer getenv returned.
  std::optional<std::string> xdg = oldXdg ? std::optional<std::string>(oldXdg) : std::nullopt;
  std::optional<std::string> home = oldHome ? std::optional<std::string>(oldHome) : std::nullopt;

  ::setenv("HOME", "/home/driver", 1);
  ::setenv("XDG_DATA_HOME", "/xdg/data", 1);
  EXPECT_EQ(engine::DataFolder(), fs::path("/xdg/data/countersteer"));
  ::setenv("XDG_DATA_HOME", "relative/is/invalid", 1);
  EXPECT_EQ(engine::DataFolder(), fs::path("/home/driver/.local/share/countersteer"));
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(engine::DataFolder(), fs::path("/home/driver/.local/share/countersteer"));
  engine::SetDataFolderOverride("/tmp/override");
  // The override is used as it stands, with no application name added.
  EXPECT_EQ(engine::DataFolder(), fs::path("/tmp/override"));
  EXPECT_EQ(engine::PersistentPath("SavesDir/x.sf"), fs::path("/tmp/override/SavesDir/x.sf"));
  engine::SetDataFolderOverride({});

  // No else is needed: the variable is already unset here.
  if (xdg) ::setenv("XDG_DATA_HOME", xdg->c_str(), 1);
  if (home) ::setenv("HOME", home->c_str(), 1);
  else ::unsetenv("HOME");
}

}  // namespace
