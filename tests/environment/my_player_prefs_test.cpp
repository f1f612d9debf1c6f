#include "environment/my_player_prefs.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>

#include "environment/test_folder.h"

namespace {

using Prefs = MyPlayerPrefs;
using KeyList = MyPlayerPrefs::KeyList;

class MyPlayerPrefsTest : public DataFolderTest {};

// "KeysList" after each operation of one session, in order.
TEST_F(MyPlayerPrefsTest, KeysListAfterEachOperation) {
  struct Step {
    const char* what;
    std::function<void()> op;
    const char* keysList;
  } steps[] = {
      {"fresh install: HasKey", [] { EXPECT_FALSE(Prefs::HasKey("Player_Money")); }, "<absent>"},
      {"first read registers", [] { EXPECT_EQ(Prefs::GetInt("Player_Money", 5000), 5000); }, "Player_Money;I"},
      {"second key", [] { Prefs::SetString("CurentName", "Ann"); }, "Player_Money;I|CurentName;S"},
      {"third key by float read", [] { EXPECT_EQ(Prefs::GetFloat("Dirt"), 0.f); },
       "Player_Money;I|CurentName;S|Dirt;F"},
      {"re-reading as another kind", [] { EXPECT_EQ(Prefs::GetInt("CurentName"), 0); },
       "Player_Money;I|CurentName;S|Dirt;F"},
      {"SetInt on a float key keeps F", [] { Prefs::SetInt("Dirt", 3); }, "Player_Money;I|CurentName;S|Dirt;F"},
      {"HasKey of an unknown key", [] { EXPECT_FALSE(Prefs::HasKey("Unknown")); },
       "Player_Money;I|CurentName;S|Dirt;F"},
      {"DeleteKey leaves the list", [] { Prefs::DeleteKey("CurentName"); }, "Player_Money;I|CurentName;S|Dirt;F"},
      {"a new key rewrites it without the deleted one", [] { Prefs::SetInt("New", 1); }, "Player_Money;I|Dirt;F|New;I"},
      {"DeleteAll removes it", [] { Prefs::DeleteAll(); }, "<absent>"},
      {"the next key starts a one-entry list", [] { Prefs::SetInt("After", 2); }, "After;I"},
  };
  for (const auto& step : steps) {
    step.op();
    EXPECT_EQ(KeysList(), step.keysList) << step.what;
  }
  EXPECT_EQ(Prefs::GetKeyList(), (KeyList{{"After", "I"}}));
}

TEST_F(MyPlayerPrefsTest, RegistryKeepsFirstLetterAndHoldsReadOnlyKeys) {
  Prefs::GetFloat("Dirt");
  Prefs::SetInt("Dirt", 3);
  Prefs::GetString("OnlyRead");
  EXPECT_EQ(Prefs::GetKeyList(), (KeyList{{"Dirt", "F"}, {"OnlyRead", "S"}}));
  EXPECT_EQ(Prefs::GetInt("Dirt"), 3);  // the value is an int all the same
  EXPECT_FALSE(Prefs::HasKey("OnlyRead"));
}

// "|" and ";" are the registry's separators: a key holding one would split into pieces that
// name other keys. Such a key is refused whole, with a problem line, and nothing is stored.
TEST_F(MyPlayerPrefsTest, KeysWithTheRegistrySeparatorsAreRefused) {
  Prefs::SetInt("Good", 1);
  for (const char* key : {"a|b", "x;I", "Evil;S|Player_Money"}) {
    SCOPED_TRACE(key);
    Prefs::SetInt(key, 5);
    Prefs::SetFloat(key, 1.5f);
    Prefs::SetString(key, "v");
    EXPECT_EQ(Prefs::GetInt(key, 9), 9);
    EXPECT_FALSE(Prefs::HasKey(key));
    EXPECT_NE(Prefs::TakeProblems().find("contains \"|\" or \";\""), std::string::npos);
  }
  EXPECT_EQ(KeysList(), "Good;I");
}

TEST_F(MyPlayerPrefsTest, ValuesAndRegistryPersistOnlyThroughSaveOrQuit) {
  Prefs::SetInt("Player_Money", 250);
  Prefs::SetFloat("MusicVolume", 0.25f);
  Prefs::Save();
  Restart();
  EXPECT_EQ(Prefs::GetInt("Player_Money"), 250);
  EXPECT_EQ(Prefs::GetFloat("MusicVolume"), 0.25f);
  EXPECT_EQ(Prefs::GetKeyList(), (KeyList{{"Player_Money", "I"}, {"MusicVolume", "F"}}));
  EXPECT_EQ(Prefs::TakeProblems(), "");
}

// A deleted key is back in the registry after a restart, valueless, unless a new key rewrote
// the list in between.
TEST_F(MyPlayerPrefsTest, DeletedKeyReturnsAfterRestartUntilTheListIsRewritten) {
  Prefs::SetInt("a", 1);
  Prefs::SetInt("b", 2);
  Prefs::DeleteKey("a");
  EXPECT_EQ(Prefs::GetKeyList(), (KeyList{{"b", "I"}}));
  Restart();
  EXPECT_EQ(Prefs::GetKeyList(), (KeyList{{"a", "I"}, {"b", "I"}}));
  EXPECT_FALSE(Prefs::HasKey("a"));

  Prefs::DeleteKey("a");
  Prefs::SetInt("c", 3);
  Restart();
  EXPECT_EQ(Prefs::GetKeyList(), (KeyList{{"b", "I"}, {"c", "I"}}));
}

// Hand-edited lists: damaged pieces are skipped, the first of a repeated key wins, and the
// next new key writes the mended list.
TEST_F(MyPlayerPrefsTest, HandEditedKeysListIsMended) {
  struct Case {
    const char* stored;
    KeyList registry;
    const char* afterNewKey;
  } cases[] = {
      {"a;I|b;S", {{"a", "I"}, {"b", "S"}}, "a;I|b;S|Z;I"},
      {"a;I||b;S|", {{"a", "I"}, {"b", "S"}}, "a;I|b;S|Z;I"},
      {"a;I|noSemicolon|b;F", {{"a", "I"}, {"b", "F"}}, "a;I|b;F|Z;I"},
      {"a;I|a;S|b;S|a;F", {{"a", "I"}, {"b", "S"}}, "a;I|b;S|Z;I"},
      {"a;I;extra|b;S", {{"a", "I"}, {"b", "S"}}, "a;I|b;S|Z;I"},
      {";I|c;S|d;|e;X", {{"c", "S"}}, "c;S|Z;I"},
      {"KeysList;S|CurentPassword;S|d;I", {{"d", "I"}}, "d;I|Z;I"},
      {"|||", {}, "Z;I"},
  };
  for (const auto& c : cases) {
    Restart();
    engine::PrefsStore().DeleteAll();
    engine::PrefsStore().SetString("KeysList", c.stored);
    EXPECT_EQ(Prefs::GetKeyList(), c.registry) << c.stored;
    bool clean = std::string(c.stored) == "a;I|b;S";
    EXPECT_EQ(Prefs::TakeProblems().empty(), clean) << c.stored;
    Prefs::SetInt("Z", 1);
    EXPECT_EQ(KeysList(), c.afterNewKey) << c.stored;
  }
}

// Registering must stay linear: a rebuild of the whole list per key would copy gigabytes here.
// New keys only append their piece, so the list is rebuilt whole at most once (the first key).
TEST_F(MyPlayerPrefsTest, RegisteringManyKeysStaysLinear) {
  Prefs::SetInt("First", 0);
  int rebuilds = Prefs::WholeListWrites();
  std::string expected = "First;I";
  for (int i = 0; i < 50000; ++i) {
    std::string key = "Car_ID_" + std::to_string(i) + "_Owned_State";
    Prefs::SetInt(key, i);
    expected += '|' + key + ";I";
  }
  EXPECT_EQ(Prefs::WholeListWrites(), rebuilds) << "every new key appended its piece";
  EXPECT_EQ(KeysList(), expected);
  Prefs::Save();
  Restart();
  EXPECT_EQ(Prefs::GetKeyList().size(), 50001u);
  EXPECT_EQ(Prefs::GetInt("Car_ID_49999_Owned_State"), 49999);
}

std::string FolderBytes(const std::filesystem::path& dir) {
  std::string all;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    all += s.str();
  }
  return all;
}

TEST_F(MyPlayerPrefsTest, PlainPasswordMovesIntoTheSecureStoreAndOffTheDisk) {
  const std::string password = "pw-plain-4711";
  engine::KeyValueStore& plain = engine::PrefsStore();
  plain.SetString("Player_Money", "x");
  plain.SetString("CurentPassword", password);
  plain.SetString("KeysList", "Player_Money;S|CurentPassword;S|Token;S");
  plain.Save();
  Restart();

  EXPECT_TRUE(Prefs::MovePasswordToSecureStore());
  EXPECT_FALSE(engine::PrefsStore().HasKey("CurentPassword"));
  EXPECT_EQ(KeysList(), "Player_Money;S|Token;S");
  EXPECT_EQ(engine::CredentialStore().Get("CurentPassword"), password);
  EXPECT_FALSE(Prefs::MovePasswordToSecureStore());  // once only

  Restart();
  EXPECT_EQ(Prefs::GetString("CurentPassword"), password);
  EXPECT_TRUE(Prefs::HasKey("CurentPassword"));
  for (const auto& [key, letter] : Prefs::GetKeyList()) EXPECT_NE(key, "CurentPassword");
  Restart();
  EXPECT_EQ(FolderBytes(dir_).find(password), std::string::npos) << "the plain password is still on disk";
}

TEST_F(MyPlayerPrefsTest, PasswordNeverEntersThePlainStoreOrTheRegistry) {
  Prefs::SetString("CurentPassword", "s3cret");
  Prefs::SetInt("CurentPassword", 5);  // not text: ignored
  EXPECT_FALSE(engine::PrefsStore().HasKey("CurentPassword"));
  EXPECT_EQ(KeysList(), "<absent>");
  EXPECT_EQ(Prefs::GetString("CurentPassword"), "s3cret");
  EXPECT_EQ(Prefs::GetString("Missing.Password.Default", "d"), "d");

  // Any access takes a plain copy along first, even without the start-up step.
  engine::PrefsStore().SetString("CurentPassword", "newer");
  EXPECT_EQ(Prefs::GetString("CurentPassword"), "newer");
  EXPECT_FALSE(engine::PrefsStore().HasKey("CurentPassword"));

  Prefs::DeleteKey("CurentPassword");
  EXPECT_FALSE(Prefs::HasKey("CurentPassword"));
  EXPECT_EQ(Prefs::GetString("CurentPassword"), "");
}

}  // namespace
