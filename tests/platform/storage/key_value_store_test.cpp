/*
 * Takes the store through open, change, save and reopen in a real folder, so that the checks reach
 * what is on disk and not just what is in memory. Changes collect in memory until Save or until
 * the store is destroyed, and a later open reads them back. Some tests damage the file between two
 * opens and look at what is recovered. The last one kills a child process in the middle of its
 * saves and relies on every value the child writes being derived from one generation number.
 */
#include "platform/storage/key_value_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <thread>

namespace fs = std::filesystem;
using engine::KeyValueStore;
using engine::ValueKind;

namespace {

class KeyValueStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("kvs-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Each call opens a separate connection to the same folder. Used as a temporary, the store
  // closes again at the end of the statement.
  std::unique_ptr<KeyValueStore> OpenStore() {
    std::string error;
    auto store = KeyValueStore::Open(dir_, &error);
    EXPECT_TRUE(store) << error;
    return store;
  }

  fs::path dir_;
};

TEST_F(KeyValueStoreTest, ValuesOfEveryKindSurviveReopening) {
  // The explicit length carries the zero in the middle. With ü as two UTF-8 bytes, the ninth byte
  // is the zero that ends the literal.
  const std::string binary("a\0b\xff\xfe ü", 9);
  {
    // The inner scope destroys this store before the next one opens, so the values below come from
    // the file.
    auto store = OpenStore();
    store->SetInt("min", std::numeric_limits<std::int32_t>::min());
    store->SetInt("max", std::numeric_limits<std::int32_t>::max());
    store->SetFloat("third", 1.f / 3.f);
    store->SetFloat("negzero", -0.f);
    store->SetFloat("inf", -std::numeric_limits<float>::infinity());
    store->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    store->SetString("bytes", binary);
    store->SetString("", "empty key");
    store->SetString("key with ' quote; DROP TABLE entries;--", "x");
    ASSERT_TRUE(store->Save());
  }
  auto store = OpenStore();
  EXPECT_EQ(store->GetInt("min"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(store->GetInt("max"), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(store->GetFloat("third"), 1.f / 3.f);
  // -0 compares equal to 0, so only the sign bit shows that it survived. NaN likewise needs isnan,
  // as it is not equal to itself.
  EXPECT_TRUE(std::signbit(store->GetFloat("negzero")));
  EXPECT_EQ(store->GetFloat("inf"), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(store->GetFloat("nan")));
  EXPECT_EQ(store->GetString("bytes"), binary);
  EXPECT_EQ(store->GetString(""), "empty key");
  EXPECT_EQ(store->GetString("key with ' quote; DROP TABLE entries;--"), "x");
  EXPECT_EQ(store->Count(), 9u);
}

TEST_F(KeyValueStoreTest, OneKeyHoldsOneKind) {
  auto store = OpenStore();
  store->SetInt("k", 5);
  store->SetFloat("k", 2.5f);  // replaces the integer
  // A getter of another kind returns the caller's default. The stored 2.5 is not converted to an
  // integer or to text.
  EXPECT_EQ(store->GetInt("k", -1), -1);
  EXPECT_EQ(store->GetFloat("k"), 2.5f);
  EXPECT_EQ(store->GetString("k", "d"), "d");
  EXPECT_EQ(store->KindOf("k"), ValueKind::Float);
  EXPECT_FALSE(store->KindOf("other"));
  EXPECT_EQ(store->GetInt("other", 42), 42);

  store->AppendString("k", "ab");  // a non-string counts as ""
  store->AppendString("k", "cd");
  EXPECT_EQ(store->GetString("k"), "abcd");
}

TEST_F(KeyValueStoreTest, WritesReachTheDiskOnlyOnSave) {
  auto writer = OpenStore();
  writer->SetInt("saved", 1);
  ASSERT_TRUE(writer->Save());
  writer->SetInt("saved", 2);
  writer->SetInt("pending", 3);
  // The file still holds 1, while memory has gone through 2 to deleted. Another connection must
  // see neither step.
  writer->DeleteKey("saved");
  EXPECT_FALSE(writer->HasKey("saved"));  // readable at once in memory
  EXPECT_TRUE(writer->HasPendingChanges());

  // A second connection sees the file, i.e. what survives a crash now.
  EXPECT_EQ(OpenStore()->GetInt("saved"), 1);
  EXPECT_FALSE(OpenStore()->HasKey("pending"));

  ASSERT_TRUE(writer->Save());
  EXPECT_FALSE(writer->HasPendingChanges());
  auto reader = OpenStore();
  EXPECT_FALSE(reader->HasKey("saved"));
  EXPECT_EQ(reader->GetInt("pending"), 3);
}

TEST_F(KeyValueStoreTest, DeleteAllThenWritesSaveAsOneState) {
  {
    auto store = OpenStore();
    for (int i = 0; i < 10; ++i) store->SetInt("k" + std::to_string(i), i);
    ASSERT_TRUE(store->Save());
    // The deletion and the new key wait for the same Save. The deletion has to be applied first,
    // or it would take "after" with it.
    store->DeleteAll();
    store->SetString("after", "yes");
    ASSERT_TRUE(store->Save());
  }
  auto store = OpenStore();
  ASSERT_EQ(store->Entries().size(), 1u);
  EXPECT_EQ(store->Entries()[0].key, "after");
  EXPECT_EQ(store->Entries()[0].kind, ValueKind::String);
}

TEST_F(KeyValueStoreTest, ClosingSavesPendingWrites) {
  // The temporary's destructor runs at the end of this statement, before the next line opens the
  // file, and no Save is called.
  OpenStore()->SetInt("k", 7);  // destroyed at once
  EXPECT_EQ(OpenStore()->GetInt("k"), 7);
}

TEST_F(KeyValueStoreTest, UnreadableFileIsMovedAsideAndReplaced) {
  fs::create_directories(dir_);
  // The stream is a temporary too, so the bytes are written out and the file closed before Open
  // looks at it.
  std::ofstream(dir_ / KeyValueStore::kFileName) << std::string(4096, 'x');
  std::string error, warning;
  auto store = KeyValueStore::Open(dir_, &error, &warning);
  // A file that can be replaced gives a store and a warning. The error is for a folder in which no
  // store can be opened.
  ASSERT_TRUE(store) << error;
  EXPECT_NE(warning.find("moved aside"), std::string::npos) << warning;
  EXPECT_EQ(store->Count(), 0u);
  store->SetInt("k", 1);
  EXPECT_TRUE(store->Save());
  EXPECT_EQ(store->IntegrityCheck(), "ok");
  bool kept = false;
  for (const auto& e : fs::directory_iterator(dir_))
    kept |= e.path().filename().string().find(".broken-") != std::string::npos;
  EXPECT_TRUE(kept);
}

// A store that fails its check at start loses at most the session before: the copy taken at
// the last good start comes back, and the damaged file is kept aside. Every file of it is the
// player's alone (an old plain password may sit in any of them).
TEST_F(KeyValueStoreTest, ADamagedStoreComesBackFromTheLastGoodCopy) {
  // The first pass saves 1. The second finds that file good at its start, which is when the copy
  // is made, and then saves 2 into the store alone. The copy therefore still holds 1.
  for (int value : {1, 2}) {
    auto store = OpenStore();
    store->SetInt("k", value);
    store->SetString("pad", std::string(6000, 'p'));  // a second page to damage
    ASSERT_TRUE(store->Save());
  }
  {
    // Opened for reading as well as writing, since an output stream alone would cut the file to
    // nothing.
    std::fstream f(dir_ / KeyValueStore::kFileName, std::ios::in | std::ios::out | std::ios::binary);
    // The first 4096 bytes stay whole, so the file still begins like a proper store and the damage
    // lies further in.
    f.seekp(4096 + 8);
    f << std::string(3000, '\x5a');
  }
  std::string error, warning;
  auto store = KeyValueStore::Open(dir_, &error, &warning);
  ASSERT_TRUE(store) << error;
  EXPECT_NE(warning.find("moved aside"), std::string::npos) << warning;
  EXPECT_NE(warning.find("last good session"), std::string::npos) << warning;
  EXPECT_EQ(store->GetInt("k"), 1) << "the copy taken when the second session started";
  EXPECT_EQ(store->IntegrityCheck(), "ok");
  // The recovered store has to accept writes, and this save also comes before the files are
  // counted below.
  store->SetInt("k", 3);
  ASSERT_TRUE(store->Save());

  EXPECT_EQ(fs::status(dir_).permissions() & fs::perms::all, fs::perms::owner_all);
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir_)) {
    ++files;
    // Holds for the damaged file and the copy as well as for the live store.
    EXPECT_EQ(e.status().permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
        << e.path().filename();
  }
  EXPECT_GE(files, 4) << "store, journal, copy, the damaged file";
}

// Opening must not commit anything of its own (each commit is a write and, flushed, a sync), and
// a flush after several saves keeps them all.
TEST_F(KeyValueStoreTest, OpeningWritesNothingAndFlushKeepsEverySave) {
  {
    auto store = OpenStore();
    for (int i = 0; i < 3; ++i) {
      store->SetInt("k" + std::to_string(i), i + 1);
      ASSERT_TRUE(store->Save());
    }
    std::string error;
    EXPECT_TRUE(store->Flush(&error)) << error;
    // The second flush finds nothing new and still has to report success.
    EXPECT_TRUE(store->Flush(&error)) << "nothing left to sync is no error: " << error;
  }
  auto store = OpenStore();
  // Commits go to this file before they reach the store itself. Missing or empty while the store
  // is open, it shows that opening committed nothing.
  const fs::path wal = dir_ / (std::string(KeyValueStore::kFileName) + "-wal");
  EXPECT_TRUE(!fs::exists(wal) || fs::file_size(wal) == 0) << "an existing store was written at open";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(store->GetInt("k" + std::to_string(i)), i + 1);
}

TEST_F(KeyValueStoreTest, UnusableFolderIsAnError) {
  fs::create_directories(dir_);
  std::ofstream(dir_ / "file") << "x";
  std::string error;
  // The path names a plain file, so no folder can be made there and Open returns null with a
  // message.
  EXPECT_FALSE(KeyValueStore::Open(dir_ / "file", &error));
  EXPECT_FALSE(error.empty());
}

// The child saves generation g into every key, over and over, and reports each completed Save
// on a pipe. Killed at a random moment, the file must hold one whole generation: the last one
// reported, or the next one if its Save completed just before the report.
[[noreturn]] void SaveForever(const fs::path& dir, int reportFd) {
  std::string error;
  auto store = KeyValueStore::Open(dir, &error);
  // _exit ends the forked child without running the cleanup it inherited from the test program.
  // The codes 3, 4 and 5 tell a failed open, save and report apart in the parent's status message.
  if (!store) _exit(3);
  // Goes on from the generation on disk, so the numbers keep rising from round to round. An empty
  // store reads as 0 and starts at 1.
  for (std::int32_t g = store->GetInt("generation") + 1;; ++g) {
    for (int k = 0; k < 50; ++k) store->SetInt("int" + std::to_string(k), g);
    // Length and letter both follow from g, so a text from another generation stands out: g = 27
    // gives 127 times 'b'.
    store->SetString("text", std::string(static_cast<size_t>(100 + g % 900), static_cast<char>('a' + g % 26)));
    store->SetFloat("float", static_cast<float>(g) * 0.5f);
    store->SetInt("generation", g);
    if (!store->Save()) _exit(4);
    // Sent only after Save has returned, so a number in the pipe stands for a finished save.
    if (::write(reportFd, &g, sizeof g) != sizeof g) _exit(5);
  }
}

TEST_F(KeyValueStoreTest, KillNineKeepsTheLastCompletedSave) {
  // The fixed seed repeats the delays, though not the exact point at which the kill lands.
  std::mt19937 random(12345);
  std::int32_t lastReported = 0;
  for (int round = 0; round < 20; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      // Does not return, so the child never reaches the parent's code below.
      SaveForever(dir_, fds[1]);
    }
    ::close(fds[1]);
    // Short enough for a kill to land while the store is still opening, long enough in other
    // rounds for many saves.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 60)(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that left through one of its _exit calls was not killed by a signal, and its round
    // would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself, status " << status;
    // The child is dead and the parent has closed its own write end, so the loop below reads the
    // reports still in the pipe and then meets the end of file instead of waiting.
    std::int32_t g;
    while (::read(fds[0], &g, sizeof g) == sizeof g) lastReported = g;
    ::close(fds[0]);

    auto store = OpenStore();
    ASSERT_EQ(store->IntegrityCheck(), "ok") << "round " << round;
    std::int32_t onDisk = store->GetInt("generation");
    EXPECT_TRUE(onDisk == lastReported || onDisk == lastReported + 1)
        << "round " << round << ": disk has " << onDisk << ", last reported " << lastReported;
    // All fifty have to match the generation, as one odd value would mean half a save. Before the
    // first save everything reads as 0, which matches too.
    for (int k = 0; k < 50; ++k) ASSERT_EQ(store->GetInt("int" + std::to_string(k)), onDisk) << "round " << round;
    // Generation 0 means that nothing was saved yet, so there is no text to compare.
    if (onDisk > 0) {
      EXPECT_EQ(store->GetString("text"),
                std::string(static_cast<size_t>(100 + onDisk % 900), static_cast<char>('a' + onDisk % 26)));
      EXPECT_EQ(store->GetFloat("float"), static_cast<float>(onDisk) * 0.5f);
    }
    // Takes over a save that finished without being reported. A child killed before its first
    // report then leaves the right number to compare with in the next round.
    lastReported = onDisk;
  }
  EXPECT_GT(lastReported, 20) << "the child hardly saved: the test proved little";
}

}  // namespace
