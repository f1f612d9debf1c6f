// The countersteer-prefs executable, run as a user would.
#include <sys/wait.h>

#include <bit>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "environment/test_folder.h"
#include "platform/storage/key_value_store.h"
#include "platform/storage/secure_store.h"

namespace {

// A code of -1 means the tool did not end by a normal exit, or was not run at all.
struct ToolRun {
  int code = -1;
  std::string out, err;
};

// Inside single quotes the shell takes everything literally except the quote itself, which has to
// close, escape and reopen: it's becomes 'it'\''s'. An empty string becomes '' and so still counts
// as an argument, which the tests with empty values rely on.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Reads raw bytes without newline translation. A file that cannot be opened gives an empty string.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class PrefsToolTest : public DataFolderTest {
 protected:
  void SetUp() override {
#ifndef CS_PREFS_TOOL
    // Returns from SetUp and keeps the test body from running, so the empty ToolRun that Tool
    // gives in such a build is never compared.
    GTEST_SKIP() << "countersteer-prefs is not part of this build";
#endif
    DataFolderTest::SetUp();
    // The folder must exist before the first run, because Tool puts its redirected input and
    // output there.
    std::filesystem::create_directories(dir_);
    // The tool must find no Secret Service either, so both sides use the same vault.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // The tool inherits this environment. A session bus can also be found through its socket in
    // this directory, so clearing the bus address alone would not be enough.
    unsetenv("XDG_RUNTIME_DIR");
  }

  // Runs the tool once as its own process through the shell. Nothing stays in memory between two
  // calls, so whatever a later call sees must have gone through the data folder. The three stream
  // files live in that folder too and are overwritten by the next run.
  ToolRun Tool(const std::vector<std::string>& args, const std::string& input = "") {
    ToolRun run;
#ifdef CS_PREFS_TOOL
    std::filesystem::path in = dir_ / "stdin", out = dir_ / "stdout", err = dir_ / "stderr";
    // The temporary stream closes at the end of this statement, so the input is on disk before the
    // shell opens it.
    std::ofstream(in, std::ios::binary) << input;
    std::string command = Quote(CS_PREFS_TOOL) + " --data-dir " + Quote(dir_.string());
    for (const auto& a : args) command += " " + Quote(a);
    command += " <" + Quote(in.string()) + " >" + Quote(out.string()) + " 2>" + Quote(err.string());
    int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code, so the code has to be unpacked before
    // it can be compared with 1, 2 or 4.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Slurp(out);
    run.err = Slurp(err);
#endif
    return run;
  }
};

TEST_F(PrefsToolTest, SetGetListDeleteAndTheRawKeysList) {
  EXPECT_EQ(Tool({"set", "Player_Money", "I", "5000"}).code, 0);
  EXPECT_EQ(Tool({"set", "CurentName", "S", "Ann Lee"}).code, 0);
  EXPECT_EQ(Tool({"set", "Dirt", "F", "0.1"}).code, 0);
  // The float nearest to 0.1 is about 0.1000000015; the tool must print the short form, not those
  // digits.
  EXPECT_EQ(Tool({"get", "Dirt"}).out, "0.1\n");
  EXPECT_EQ(Tool({"get", "CurentName"}).out, "Ann Lee\n");
  // One line per key in the order of registration: key, type letter and value, parted by tabs.
  EXPECT_EQ(Tool({"list"}).out, "Player_Money\tI\t5000\nCurentName\tS\tAnn Lee\nDirt\tF\t0.1\n");
  EXPECT_EQ(Tool({"keyslist"}).out, "Player_Money;I|CurentName;S|Dirt;F\n");

  EXPECT_EQ(Tool({"delete", "CurentName"}).code, 0);
  ToolRun get = Tool({"get", "CurentName"});
  // Code 1 stands for a key without a value; wrong usage gives 2.
  EXPECT_EQ(get.code, 1);
  EXPECT_FALSE(get.err.empty());
  // The list is not rewritten by a deletion, so the key stays listed without a value.
  EXPECT_EQ(Tool({"list"}).out, "Player_Money\tI\t5000\nCurentName\tS\nDirt\tF\t0.1\n");

  // Texts with tabs or line breaks still take one line of the list; get gives them raw.
  EXPECT_EQ(Tool({"set", "Multi", "S", "a\tb\nc\\"}).code, 0);
  // The stored text is a, tab, b, line break, c, backslash. The list doubles the backslash as
  // well, so a real tab and a typed \t stay distinguishable.
  EXPECT_NE(Tool({"list"}).out.find("Multi\tS\ta\\tb\\nc\\\\\n"), std::string::npos);
  EXPECT_EQ(Tool({"get", "Multi"}).out, "a\tb\nc\\\n");
}

TEST_F(PrefsToolTest, ValuesThatDoNotParseAreRefused) {
  // The whole argument must parse: a leading space, a trailing x or an empty text is refused.
  // 2147483648 is one more than the largest int32, and the type letters are case-sensitive.
  struct Case {
    const char* type;
    const char* value;
  } cases[] = {{"I", "abc"}, {"I", "2147483648"}, {"I", "1.5"}, {"I", ""},  {"I", " 1"},
               {"F", "1.5x"}, {"F", "abc"},       {"F", ""},    {"X", "1"}, {"i", "1"}};
  for (const auto& c : cases) {
    ToolRun run = Tool({"set", "Key", c.type, c.value});
    EXPECT_EQ(run.code, 2) << c.type << " " << c.value;
    EXPECT_FALSE(run.err.empty()) << c.type << " " << c.value;
  }
  // The bare line break shows that none of the refused commands registered its key.
  EXPECT_EQ(Tool({"keyslist"}).out, "\n");
  EXPECT_EQ(Tool({"frobnicate"}).code, 2);
  EXPECT_EQ(Tool({"get"}).code, 2);
#ifdef CS_PREFS_TOOL
  // An empty folder name is an error, never the player's real save folder.
  const int status = std::system((Quote(CS_PREFS_TOOL) + " --data-dir '' list >/dev/null 2>&1").c_str());
  // Run without the Tool helper, which passes the test folder as --data-dir on every call.
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
#endif
}

TEST_F(PrefsToolTest, PlainPasswordIsMovedAndNeverListed) {
  const std::string password = "pw-plain-4711";
  {
    std::string error;
    // The enclosing block closes this store before the tool opens the same folder.
    auto store = engine::KeyValueStore::Open(dir_, &error);
    ASSERT_TRUE(store) << error;
    store->SetString("Token", "t0k");
    store->SetString("CurentPassword", password);
    store->SetString("KeysList", "Token;S|CurentPassword;S");
  }
  // Looking shows it nowhere (and changes nothing); the first command that writes moves it.
  ToolRun list = Tool({"list"});
  EXPECT_EQ(list.code, 0) << list.err;
  // KeysList names the password as well, so the command has to leave it out by its key.
  EXPECT_EQ(list.out, "Token\tS\tt0k\n");
  ToolRun get = Tool({"get", "CurentPassword"});
  // The answer is the same code as for a key without a value, and neither stream may carry the
  // text.
  EXPECT_EQ(get.code, 1);
  EXPECT_EQ(get.out.find(password), std::string::npos);
  EXPECT_EQ(get.err.find(password), std::string::npos);
  EXPECT_EQ(Tool({"set", "Other", "I", "1"}).code, 0);
  // Writing an unrelated key moved the password and also took its piece out of the list.
  EXPECT_EQ(Tool({"keyslist"}).out, "Token;S|Other;I\n");

  std::string error;
  auto store = engine::KeyValueStore::Open(dir_, &error);
  EXPECT_FALSE(store->HasKey("CurentPassword"));
  // Opens the vault from the test itself: the password must have arrived there, not merely
  // vanished from the plain store.
  EXPECT_EQ(engine::SecureStore::Open(dir_)->Get("CurentPassword"), password);
}

// Has exactly the layout that dump prints, apart from the final line break, so it serves as input
// and as expected output. NaN is written as a string because JSON has no number for it.
const char* kJson = R"({
  "int": {
    "Player_Money": 250,
    "Low": -2147483648
  },
  "float": {
    "MusicVolume": 0.1,
    "Odd": "NaN"
  },
  "string": {
    "CurentName": "Ann"
  }
})";

TEST_F(PrefsToolTest, SaveFileWriteAndDump) {
  const std::string path = (dir_ / "Halcyon_Save.sf").string();
  ToolRun write = Tool({"savefile", "write", path}, kJson);
  ASSERT_EQ(write.code, 0) << write.err;
  SaveData data;
  std::string error;
  // Decoding here with the library checks what write produced without depending on dump.
  ASSERT_TRUE(DecodeSaveData(Slurp(path), &data, &error)) << error;
  EXPECT_EQ(*data.SavedInt.Find("Low"), INT32_MIN);
  EXPECT_EQ(*data.SavedFloat.Find("MusicVolume"), 0.1f);

  ToolRun dump = Tool({"savefile", "dump", path});
  EXPECT_EQ(dump.code, 0) << dump.err;
  EXPECT_EQ(dump.out, std::string(kJson) + "\n");

  // A truncated file: what was readable is shown, the damage reported.
  std::string bytes = Slurp(path);
  // The file ends with the string entry, whose last bytes are "Ann". Cutting two leaves only the
  // A, so that entry is lost whole while the int and float entries before it stay readable.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() - 2);
  dump = Tool({"savefile", "dump", path});
  EXPECT_EQ(dump.code, 1);
  EXPECT_NE(dump.out.find("\"Player_Money\": 250"), std::string::npos) << dump.out;
  EXPECT_EQ(dump.out.find("CurentName"), std::string::npos);
  EXPECT_NE(dump.err.find("truncated"), std::string::npos) << dump.err;
}

TEST_F(PrefsToolTest, SaveFileWriteRefusesBadJson) {
  const std::string path = (dir_ / "out.sf").string();
  // Covers a fraction and an overflow for int, a text that names no float, a number given as
  // string, an unknown section, a section that is not an object, input that is not JSON, and a top
  // level that is not an object.
  for (const char* bad : {R"({"int":{"a":1.5}})", R"({"int":{"a":2147483648}})", R"({"float":{"f":"x"}})",
                          R"({"string":{"s":1}})", R"({"other":{}})", R"({"int":[]})", "not json", "[]"}) {
    ToolRun run = Tool({"savefile", "write", path}, bad);
    EXPECT_EQ(run.code, 2) << bad;
    // Checked after every case because they share one path: the input has to be judged before the
    // output file is created.
    EXPECT_FALSE(std::filesystem::exists(path)) << bad;
  }
  // A file that cannot be read gives 1, unlike the 2 for bad input.
  EXPECT_EQ(Tool({"savefile", "dump", (dir_ / "missing.sf").string()}).code, 1);
}

TEST_F(PrefsToolTest, TheRegistryAndThePasswordAreNotPlainValues) {
  // Both are refused for set and delete alike: a hand-written KeysList would no longer match the
  // stored keys, and the password has its own command.
  for (const char* key : {"KeysList", "CurentPassword"}) {
    ToolRun set = Tool({"set", key, "S", "x"});
    EXPECT_EQ(set.code, 2) << key;
    EXPECT_FALSE(set.err.empty()) << key;
    EXPECT_EQ(Tool({"delete", key}).code, 2) << key;
  }
  // The password comes from standard input only, and lands in the credential store.
  EXPECT_EQ(Tool({"set-password"}, "").code, 2);
  // Arguments can show up in process lists and shell history, so a password given there is
  // refused, just like empty input.
  EXPECT_EQ(Tool({"set-password", "pw-on-the-line"}).code, 2);
  ToolRun set = Tool({"set-password"}, "s3cret pass\n");
  EXPECT_EQ(set.code, 0) << set.err;
  // Only the line break that ends the input is dropped; the space inside the password stays.
  EXPECT_EQ(engine::SecureStore::Open(dir_)->Get("CurentPassword"), "s3cret pass");
  std::string error;
  auto store = engine::KeyValueStore::Open(dir_, &error);
  EXPECT_FALSE(store->HasKey("CurentPassword"));
  // Searches the raw file, since text could remain in a database's unused pages after the key
  // itself is gone.
  EXPECT_EQ(Slurp(dir_ / "prefs.sqlite").find("s3cret"), std::string::npos);
}

// Every file of the folder with its bytes, to prove a command changed none.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  // Names beginning with "std" are skipped because Tool rewrites its stdin, stdout and stderr
  // files on every run, which would make any two snapshots differ.
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file() && e.path().filename().string().rfind("std", 0) != 0)
      files[e.path().filename().string()] = Slurp(e.path());
  return files;
}

TEST_F(PrefsToolTest, ReadingCommandsChangeNoFileAndReportADamagedStore) {
  const std::string save = (dir_ / "x.sf").string();
  std::ofstream(save, std::ios::binary) << EncodeSaveData(SaveData{});
  // Nothing saved yet: empty answers, and still no store.
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{{"list"}, {"keyslist"}, {"savefile", "dump", save}}) {
    ToolRun run = Tool(args);
    EXPECT_EQ(run.code, 0) << args[0] << run.err;
  }
  EXPECT_EQ(Tool({"get", "Player_Money"}).code, 1);
  // Opening a database for writing would have created this file; the reading commands must answer
  // without doing so.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "prefs.sqlite"));

  ASSERT_EQ(Tool({"set", "Player_Money", "I", "7"}).code, 0);
  ASSERT_EQ(Tool({"set", "Second", "I", "2"}).code, 0);  // its start keeps a copy holding 7
  const auto before = Snapshot(dir_);
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{{"list"}, {"keyslist"}, {"get", "Player_Money"}}) {
    ToolRun run = Tool(args);
    EXPECT_EQ(run.code, 0) << args[0] << run.err;
  }
  EXPECT_EQ(Snapshot(dir_), before);

  // A store that is not a database: reported with its own exit code, left where it is.
  std::ofstream(dir_ / "prefs.sqlite", std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
  // Taken after the overwrite, so the later comparison shows that reading neither repairs nor
  // moves the damaged file.
  const auto damaged = Snapshot(dir_);
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{{"list"}, {"keyslist"}, {"get", "Player_Money"}}) {
    ToolRun run = Tool(args);
    // Code 4 keeps a damaged store apart from a key without a value, which gives 1.
    EXPECT_EQ(run.code, 4) << args[0];
    EXPECT_NE(run.err.find("damaged"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << args[0];
  }
  EXPECT_EQ(Snapshot(dir_), damaged);

  // A command that writes moves it aside, says so, and goes on with the last good copy.
  ToolRun set = Tool({"set", "Other", "I", "1"});
  EXPECT_EQ(set.code, 0) << set.err;
  EXPECT_NE(set.err.find("moved aside"), std::string::npos) << set.err;
  // The 7 comes from the copy made when the command that set Second started. Second was written
  // after that copy, so the next check expects it to be missing.
  EXPECT_EQ(Tool({"get", "Player_Money"}).out, "7\n");
  EXPECT_EQ(Tool({"get", "Second"}).code, 1) << "the last session is what a damaged store loses";
}

TEST_F(PrefsToolTest, AStoreInAReadOnlyFolderReadsNormally) {
  // Must come before the folder is locked: this run creates the stream files, which later runs can
  // still overwrite although no new file can be made there.
  ASSERT_EQ(Tool({"set", "Player_Money", "I", "7"}).code, 0);
  std::filesystem::permissions(dir_ / "prefs.sqlite", std::filesystem::perms::owner_read);
  // Without write permission on the folder SQLite cannot create journal or lock files beside the
  // database, so reading must work without them.
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  ToolRun list = Tool({"list"}), get = Tool({"get", "Player_Money"});
  // Given back before the checks so that the folder can be deleted again whatever they find.
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
  EXPECT_EQ(list.code, 0) << list.err;
  EXPECT_EQ(list.out, "Player_Money\tI\t7\n");
  EXPECT_EQ(get.out, "7\n");
}

TEST_F(PrefsToolTest, ListEscapesControlBytesAndBytesThatAreNotUtf8) {
  {
    std::string error;
    auto store = engine::KeyValueStore::Open(dir_, &error);
    ASSERT_TRUE(store) << error;
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, \x07b
    // would be read as one character.
    store->SetString("Bell", std::string("a\x07" "b\x1b[31m\x7f"));
    // A lone E9 begins a three-byte UTF-8 sequence that never follows, so it must be escaped. C3
    // A9 is a complete character and must pass unchanged.
    store->SetString("Latin1", std::string("caf\xe9 ok \xc3\xa9"));
    // Writing to the store directly registers nothing, so the list has to be supplied by hand for
    // the tool to show these keys.
    store->SetString("KeysList", "Bell;S|Latin1;S");
  }
  ToolRun list = Tool({"list"});
  EXPECT_EQ(list.code, 0) << list.err;
  EXPECT_EQ(list.out, "Bell\tS\ta\\x07b\\x1B[31m\\x7F\nLatin1\tS\tcaf\\xE9 ok \xc3\xa9\n");
}

// Whatever a save file holds, dump then write gives its bytes back: NaNs with their payload,
// negative zero, texts and keys that are not UTF-8.
TEST_F(PrefsToolTest, SaveFileDumpThenWriteGivesTheSameBytes) {
  SaveData data;
  data.SavedInt.Set("Low", INT32_MIN);
  // The backslash after the raw FF byte is ordinary text, so dump must escape both in ways that
  // write can tell apart.
  data.SavedInt.Set(std::string("k\xff\\y"), 3);
  data.SavedFloat.Set("Quiet", std::bit_cast<float>(0x7FC00000u));
  // A NaN with its sign set and payload 0x123; the plain name NaN could not bring these bits back.
  data.SavedFloat.Set("Payload", std::bit_cast<float>(0xFFC00123u));
  data.SavedFloat.Set("MinusZero", -0.f);
  // Bit pattern 1 is the smallest subnormal float, about 1.4e-45, which is lost if too few digits
  // are printed.
  data.SavedFloat.Set("Tiny", std::bit_cast<float>(1u));
  data.SavedFloat.Set("Inf", -std::numeric_limits<float>::infinity());
  // The explicit length carries the string past its inner zero byte and takes in the literal's
  // closing zero too. The typed \x41 must not come back as the letter A.
  data.SavedString.Set("Bytes", std::string("\xfe\\x41\0end", 10));
  data.SavedString.Set("Text", "\"quoted\"\ttab \xe2\x82\xac");
  const std::string original = EncodeSaveData(data);
  const std::string path = (dir_ / "a.sf").string(), copy = (dir_ / "b.sf").string();
  std::ofstream(path, std::ios::binary) << original;
  ToolRun dump = Tool({"savefile", "dump", path});
  ASSERT_EQ(dump.code, 0) << dump.err;
  ToolRun write = Tool({"savefile", "write", copy}, dump.out);
  ASSERT_EQ(write.code, 0) << write.err << dump.out;
  // Compares bytes because values would mislead: a NaN never equals itself, and -0 equals 0.
  EXPECT_EQ(Slurp(copy), original) << dump.out;
}

}  // namespace
