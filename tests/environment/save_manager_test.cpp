/*
 * Holds SaveManager to a fixed binary file layout and checks how it behaves as a key-value store
 * on top of it. Most expected bytes are spelled out by hand, so reader and writer are measured
 * against the format and not just against each other. Tests place a file, let LoadData or a first
 * access bring it into the static data, then check values, errors or the bytes written back.
 * ResetForTests drops that shared state, dataPath included, so tests that go on with the same file
 * point dataPath at it again.
 */
#include "environment/save_manager.h"

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include "environment/test_folder.h"

namespace {

// Byte vectors are written out by hand from the format: counts, then entries; strings carry a
// 7-bit length prefix.
std::string Bytes(std::initializer_list<int> bytes) {
  // Takes ints because a value such as 0xFA could not be listed as char without a narrowing error;
  // the cast keeps the low eight bits.
  std::string out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}
// Adds no length and no terminator; the prefix has to be written in front with Bytes.
std::string Text(const char* s) { return s; }

// counts 1, 0, 1; ("Player_Money", 250); ("CurentName", "Ann")
const std::string kOneZeroOne = Bytes({1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}) + Bytes({12}) + Text("Player_Money") +
                                Bytes({0xFA, 0, 0, 0}) + Bytes({10}) + Text("CurentName") + Bytes({3}) + Text("Ann");

class SaveManagerTest : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    SaveManager::dataPath = (dir_ / "SavesDir").string() + "/";
  }
  // Replaces the file only. Data already loaded stays as it was, so a test must load after calling
  // this.
  void WriteFile(const std::string& bytes) {
    std::filesystem::create_directories(SaveManager::dataPath);
    std::ofstream(SaveManager::SaveFilePath(), std::ios::binary) << bytes;
  }
  std::string ReadFile() {
    std::ifstream in(SaveManager::SaveFilePath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(SaveManagerTest, FileNameAndDefaultFolder) {
  SaveManager::ResetForTests();
  // The default folder after a reset lies inside the test's data folder and equals the path that
  // SetUp sets by hand.
  EXPECT_EQ(SaveManager::SaveFilePath(), (dir_ / "SavesDir").string() + "/Halcyon_Save.sf");
}

TEST_F(SaveManagerTest, LoadsCountsOneZeroOne) {
  WriteFile(kOneZeroOne);
  std::string error;
  ASSERT_TRUE(SaveManager::LoadData(&error)) << error;
  EXPECT_EQ(SaveManager::GetInt("Player_Money", 0), 250);
  EXPECT_EQ(SaveManager::GetString("CurentName", ""), "Ann");
  EXPECT_EQ(SaveManager::data.SavedFloat.size(), 0u);
  // Another kind falls through to the save store, not to the integer of the same name.
  EXPECT_EQ(SaveManager::GetFloat("Player_Money", 7.f), 7.f);
  engine::PrefsStore().SetFloat("Player_Money", 3.5f);
  // Fixes the order of lookup: loaded data, then the save store, then the caller's default.
  EXPECT_EQ(SaveManager::GetFloat("Player_Money", 7.f), 3.5f);
  EXPECT_TRUE(SaveManager::HasKey("CurentName"));
  EXPECT_FALSE(SaveManager::HasKey("Nope"));
}

TEST_F(SaveManagerTest, WritesTheLayoutByteForByte) {
  const std::string longKey(128, 'k');  // 128 bytes: the length takes two bytes, 0x80 0x01
  SaveManager::SetInt("a", -2);
  SaveManager::SetInt(longKey, 0x01020304);
  SaveManager::SetFloat("f", 1.5f);
  SaveManager::SetString("s", std::string(200, 'x'));  // 200 = 0xC8 0x01
  SaveManager::SetString("u", "ü");                      // UTF-8 bytes, not characters
  ASSERT_TRUE(SaveManager::Save());
  // Counts of 2 ints, 1 float and 2 strings come first, then the entries by kind in the order they
  // were set. Numbers are little-endian: 0x01020304 is stored as 4, 3, 2, 1, and 1.5f, whose bits
  // are 0x3FC00000, as 00 00 C0 3F.
  std::string expected = Bytes({2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}) +
                         Bytes({1}) + "a" + Bytes({0xFE, 0xFF, 0xFF, 0xFF}) +
                         Bytes({0x80, 0x01}) + longKey + Bytes({4, 3, 2, 1}) +
                         Bytes({1}) + "f" + Bytes({0x00, 0x00, 0xC0, 0x3F}) +
                         Bytes({1}) + "s" + Bytes({0xC8, 0x01}) + std::string(200, 'x') +
                         Bytes({1}) + "u" + Bytes({2, 0xC3, 0xBC});
  EXPECT_EQ(ReadFile(), expected);

  // Forgets the values in memory, so the reads below can only be answered from the file.
  SaveManager::ResetForTests();
  SaveManager::dataPath = (dir_ / "SavesDir").string() + "/";
  EXPECT_EQ(SaveManager::GetInt(longKey, 0), 0x01020304);
  EXPECT_EQ(SaveManager::GetString("s", ""), std::string(200, 'x'));
}

TEST_F(SaveManagerTest, ThreeByteLengthPrefix) {
  SaveData data;
  data.SavedString.Set("big", std::string(16384, 'b'));  // 2^14 = 0x80 0x80 0x01
  std::string bytes = EncodeSaveData(data);
  // The counts fill bytes 0 to 11 and the key with its prefix 12 to 15, so the length of the value
  // begins at 16.
  EXPECT_EQ(bytes.substr(12, 4), Bytes({3}) + "big");
  EXPECT_EQ(bytes.substr(16, 3), Bytes({0x80, 0x80, 0x01}));
  EXPECT_EQ(bytes.size(), 12u + 4u + 3u + 16384u);
}

// Cut the file at every length: the load fails, keeps the entries read so far and never crashes.
TEST_F(SaveManagerTest, TruncatedFileKeepsTheEntriesBeforeTheCut) {
  // Three counts, the key's length byte, twelve letters and a four-byte value make 29. A cut at 28
  // therefore keeps no integer, a cut at 29 keeps one.
  const std::size_t intEntryEnd = 12 + 1 + 12 + 4;
  for (std::size_t length = 0; length < kOneZeroOne.size(); ++length) {
    WriteFile(kOneZeroOne.substr(0, length));
    std::string error;
    EXPECT_FALSE(SaveManager::LoadData(&error)) << length;
    EXPECT_NE(error.find("truncated"), std::string::npos) << length << ": " << error;
    EXPECT_EQ(SaveManager::LastError(), error);
    // Even a failed load counts as done; the entries read before the cut remain in use.
    EXPECT_TRUE(SaveManager::loadedData);
    EXPECT_EQ(SaveManager::data.SavedInt.size(), length >= intEntryEnd ? 1u : 0u) << length;
    EXPECT_EQ(SaveManager::data.SavedString.size(), 0u) << length;
  }
  WriteFile(kOneZeroOne);
  EXPECT_TRUE(SaveManager::LoadData());
  // A load that succeeds clears the error left by the one before.
  EXPECT_EQ(SaveManager::LastError(), "");
}

TEST_F(SaveManagerTest, DamagedFilesAreReported) {
  // FF FF FF FF read as a signed count is -1. Five groups of seven bits already cover 32 bits, so
  // a sixth is refused, and FF FF FF FF 0F gives 4294967295, beyond int32. The last count,
  // 2147483647, must end at the first missing entry.
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"negative count", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}), "negative"},
      {"length of six groups", Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}),
       "bad string length"},
      {"length past int32", Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}),
       "bad string length"},
      {"huge count, no entries", Bytes({0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0}), "truncated"},
  };
  for (const auto& c : cases) {
    WriteFile(c.bytes);
    std::string error;
    EXPECT_FALSE(SaveManager::LoadData(&error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
}

TEST_F(SaveManagerTest, RepeatedKeyKeepsTheLaterValue) {
  // The count says two entries, both with key k, holding 1 and then 2.
  WriteFile(Bytes({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'k', 1, 0, 0, 0, 1, 'k', 2, 0, 0, 0}));
  ASSERT_TRUE(SaveManager::LoadData());
  EXPECT_EQ(SaveManager::GetInt("k", 0), 2);
  EXPECT_EQ(SaveManager::data.SavedInt.size(), 1u);
}

TEST_F(SaveManagerTest, FirstSetLoadsTheFileSoSaveKeepsEarlierEntries) {
  WriteFile(kOneZeroOne);
  // Nothing was loaded explicitly, so this call has to read the file first; otherwise Save would
  // write New alone.
  SaveManager::SetInt("New", 1);
  ASSERT_TRUE(SaveManager::Save());
  SaveManager::ResetForTests();
  SaveManager::dataPath = (dir_ / "SavesDir").string() + "/";
  EXPECT_EQ(SaveManager::GetInt("Player_Money", 0), 250);
  EXPECT_EQ(SaveManager::GetInt("New", 0), 1);
  EXPECT_EQ(SaveManager::GetString("CurentName", ""), "Ann");
}

TEST_F(SaveManagerTest, DeleteKeyAndDeleteAll) {
  WriteFile(kOneZeroOne);
  SaveManager::DeleteKey("CurentName");
  EXPECT_FALSE(SaveManager::HasKey("CurentName"));
  EXPECT_TRUE(SaveManager::HasKey("Player_Money"));
  ASSERT_TRUE(SaveManager::DeleteAll());
  // DeleteAll writes the file itself, without a call to Save: three zero counts make the twelve
  // bytes.
  EXPECT_EQ(ReadFile(), std::string(12, '\0'));
}

TEST_F(SaveManagerTest, UnwritableFolderFailsLoadAndSave) {
  std::filesystem::create_directories(dir_);
  std::ofstream(dir_ / "plain") << "x";
  // Uses an ordinary file as the parent folder, so creating the directory fails whatever
  // permissions the user has.
  SaveManager::dataPath = (dir_ / "plain" / "SavesDir").string() + "/";
  std::string error;
  EXPECT_FALSE(SaveManager::LoadData(&error));
  EXPECT_FALSE(error.empty());
  SaveManager::SetInt("k", 1);  // still usable in memory
  EXPECT_EQ(SaveManager::GetInt("k", 0), 1);
  EXPECT_FALSE(SaveManager::Save(&error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
