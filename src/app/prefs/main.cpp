// countersteer-prefs: inspect and edit the save store and the binary save file.
#include <charconv>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/prefs/save_json.h"
#include "app/prefs/text_escape.h"
#include "environment/my_player_prefs.h"
#include "environment/save_manager.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/files.h"
#include "platform/storage/stores.h"

namespace {

constexpr int kOk = 0, kFailed = 1, kUsage = 2, kDamaged = 4;

const char* kHelp =
    "usage: countersteer-prefs [--data-dir DIR] COMMAND\n"
    "  list                      every registered key: KEY<TAB>LETTER<TAB>VALUE (no value: 2 columns;\n"
    "                            backslash, tab and line breaks written as \\\\, \\t, \\n, \\r, other\n"
    "                            control bytes and bytes that are not UTF-8 as \\xHH)\n"
    "  get KEY                   the stored value\n"
    "  set KEY I|F|S VALUE       store a value (registered, then saved)\n"
    "  delete KEY                delete a value\n"
    "  set-password              the account password, read from standard input\n"
    "  keyslist                  the raw \"KeysList\" string\n"
    "  savefile dump PATH        a binary save file as JSON {\"int\":{},\"float\":{},\"string\":{}}\n"
    "  savefile write PATH       the same JSON from stdin, written as a binary save file\n"
    "list, get, keyslist and savefile dump only read. Exit codes: 0 done, 1 failed, 2 bad command\n"
    "line or value, 4 the save store is damaged or unreadable.\n";

int Usage(const std::string& message) {
  std::cerr << "countersteer-prefs: " << message << "\n" << kHelp;
  return kUsage;
}

// A value or document that does not parse: the same exit code, without the whole help.
int Refuse(const std::string& message) {
  std::cerr << "countersteer-prefs: " << message << "\n";
  return kUsage;
}

// from_chars skips no blanks and takes no plus sign, so " 5" and "+5" are refused. It stops
// quietly at the first character that does not fit, hence the pointer test: "12x" parses as 12 but
// ends before the x. 2147483648 is one too large for 32 bits and fails through r.ec.
std::optional<std::int32_t> ParseInt(const std::string& s) {
  std::int32_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// The stored value as text, whatever kind it has; nullopt when there is none.
std::optional<std::string> StoredText(std::string_view key) {
  engine::KeyValueStore& store = engine::PrefsStore();
  // The kind is looked up first because it decides which getter to call, and an absent key has
  // none, which sets it apart from a stored 0 or empty string.
  auto kind = store.KindOf(key);
  if (!kind) return std::nullopt;
  switch (*kind) {
    case engine::ValueKind::Int: return std::to_string(store.GetInt(key));
    case engine::ValueKind::Float: return FloatText(store.GetFloat(key));
    case engine::ValueKind::String: return store.GetString(key);
  }
  return std::nullopt;
}

// The last step of the commands that change the store. The problems are collected after the save
// so that those of the save itself are among them. All of them are printed, but only text with one
// of the two store prefixes changes the exit code; anything else is a warning and still returns
// kOk.
int Finish() {
  MyPlayerPrefs::Save();
  std::string problems = MyPlayerPrefs::TakeProblems();
  if (!problems.empty()) std::cerr << "countersteer-prefs: " << problems << "\n";
  return problems.find("save store:") != std::string::npos || problems.find("credential store:") != std::string::npos
             ? kFailed
             : kOk;
}

int List() {
  for (const auto& [key, letter] : MyPlayerPrefs::GetKeyList()) {
    // The password key is left out altogether, so not even its presence shows in the list.
    if (key == MyPlayerPrefs::kPasswordKey) continue;
    std::cout << EscapeForLine(key) << '\t' << letter;
    // A registered key without a stored value ends after two columns. Escaping keeps a value with
    // tabs or line breaks on one line, so readers can split on tabs.
    if (auto value = StoredText(key)) std::cout << '\t' << EscapeForLine(*value);
    std::cout << '\n';
  }
  return kOk;
}

int Get(const std::string& key) {
  if (key == MyPlayerPrefs::kPasswordKey) {
    std::cerr << "countersteer-prefs: the password is kept in the credential store and is not shown\n";
    return kFailed;
  }
  auto value = StoredText(key);
  if (!value) {
    std::cerr << "countersteer-prefs: no value for \"" << key << "\"\n";
    return kFailed;
  }
  // The value is written as it is, not escaped as in List, so a string with line breaks prints
  // over several lines.
  std::cout << *value << '\n';
  return kOk;
}

// The registry and the password are the game's own: never written as plain values.
int RefuseReserved(const std::string& key) {
  // Returns kOk, which is 0, for an ordinary key, so callers can write "if (int rc = ...) return
  // rc" and carry on when nothing was refused. A new reserved key belongs here to cover both Set
  // and Delete.
  if (key == MyPlayerPrefs::kKeysList) return Refuse("\"KeysList\" is the key registry; the game keeps it");
  if (key == MyPlayerPrefs::kPasswordKey)
    return Refuse("the password is set with set-password (read from standard input), never as a value");
  return kOk;
}

// The key, the letter and the value are checked before a setter runs, so a refused command changes
// no value and does not reach the save in Finish.
int Set(const std::string& key, const std::string& letter, const std::string& text) {
  if (key.empty()) return Refuse("empty key");
  if (int rc = RefuseReserved(key)) return rc;
  if (key.find_first_of("|;") != std::string::npos) return Refuse("a key may not contain \"|\" or \";\"");
  if (letter == "I") {
    auto v = ParseInt(text);
    if (!v) return Refuse("\"" + text + "\" is not a 32-bit integer");
    MyPlayerPrefs::SetInt(key, *v);
  } else if (letter == "F") {
    auto v = ParseFloatText(text);
    if (!v) return Refuse("\"" + text + "\" is not a float");
    MyPlayerPrefs::SetFloat(key, *v);
  } else if (letter == "S") {
    MyPlayerPrefs::SetString(key, text);
  } else {
    return Refuse("type must be I, F or S, not \"" + letter + "\"");
  }
  return Finish();
}

int Delete(const std::string& key) {
  if (int rc = RefuseReserved(key)) return rc;
  MyPlayerPrefs::DeleteKey(key);
  return Finish();
}

int SetPassword() {
  // The extra parentheses around the first iterator keep this from being read as a function
  // declaration.
  std::string password((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  // One line typed or piped: its line break is not part of the password.
  if (!password.empty() && password.back() == '\n') password.pop_back();
  // The order matters for Windows line ends: "abc\r\n" loses the \n first and then the \r. One
  // line break at most is removed, so "abc\n\n" keeps its first \n as part of the password.
  if (!password.empty() && password.back() == '\r') password.pop_back();
  if (password.empty()) return Refuse("no password on standard input");
  std::string error;
  // The password goes straight to the credential store, not through the MyPlayerPrefs setters. If
  // that fails, the command ends before Finish, and nothing is saved.
  if (!engine::CredentialStore().Set(MyPlayerPrefs::kPasswordKey, password, &error)) {
    std::cerr << "countersteer-prefs: credential store: " << error << "\n";
    return kFailed;
  }
  return Finish();
}

int Dump(const std::string& path) {
  std::string bytes, error;
  if (!engine::ReadWholeFile(path, &bytes, &error)) {
    std::cerr << "countersteer-prefs: " << (error.empty() ? "no file " + path : error) << "\n";
    return kFailed;
  }
  SaveData data;
  // The result is kept instead of returned at once, because the JSON is printed either way. A
  // script has to look at the exit code, since output alone does not mean the file was whole.
  bool ok = DecodeSaveData(bytes, &data, &error);
  // What was readable is still shown; the damage is reported beside it.
  std::cout << SaveDataToJson(data) << '\n';
  if (!ok) {
    std::cerr << "countersteer-prefs: " << path << ": " << error << "\n";
    return kFailed;
  }
  return kOk;
}

int Write(const std::string& path) {
  std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  SaveData data;
  std::string why;
  // The JSON is parsed in full before the file is touched, so bad input leaves an existing save
  // file as it was.
  if (!SaveDataFromJson(input, &data, &why)) return Refuse("stdin: " + why);
  std::string error;
  if (!engine::WriteWholeFileAtomic(path, EncodeSaveData(data), &error)) {
    std::cerr << "countersteer-prefs: " << error << "\n";
    return kFailed;
  }
  return kOk;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Options are recognised at any position, also after the command, and do not count as its
    // arguments.
    if (a == "--help" || a == "-h") {
      std::cout << kHelp;
      return kOk;
    }
    if (a == "--data-dir" || a.rfind("--data-dir=", 0) == 0) {
      std::string dir;
      if (a == "--data-dir") {
        if (i + 1 >= argc) return Usage("--data-dir needs a folder");
        dir = argv[++i];
      } else {
        // 11 is the length of "--data-dir=", so the rest is the folder.
        dir = a.substr(11);
      }
      // An empty name must not quietly become the player's real save folder.
      if (dir.empty()) return Usage("--data-dir needs a folder, got \"\"");
      engine::SetDataFolderOverride(dir);
      continue;
    }
    args.push_back(std::move(a));
  }
  if (args.empty()) return Usage("no command");
  const std::string& command = args[0];
  // Looking never changes a file; a damaged store is reported, not replaced.
  const bool reads = command == "list" || command == "get" || command == "keyslist" ||
                     (command == "savefile" && args.size() > 1 && args[1] == "dump");
  // The folder override and the read-only flag have to be set before the first use of PrefsStore,
  // which comes just below for the reading commands.
  engine::SetPrefsStoreReadOnly(reads);
  if (reads && command != "savefile") {
    // The returned store is not used; the call makes sure the store has been asked for before the
    // next line tests whether it was unreadable.
    engine::PrefsStore();
    if (engine::PrefsStoreUnreadable()) {
      std::cerr << "countersteer-prefs: " << engine::DefaultStoreStatus() << "\n";
      return kDamaged;
    }
  }
  // A program that writes takes a plain password an older build left in the store out of it.
  if (!reads && command != "savefile") MyPlayerPrefs::MovePasswordToSecureStore();
  // Counts the arguments after the command. "savefile dump PATH" has two, so it is want(2), with
  // three entries in args. In the chain below the count is tested before args[1] and later entries
  // are read, which keeps the indexes in range.
  auto want = [&](std::size_t n) { return args.size() == n + 1; };
  int rc = kUsage;
  if (command == "list" && want(0)) rc = List();
  else if (command == "get" && want(1)) rc = Get(args[1]);
  else if (command == "set" && want(3)) rc = Set(args[1], args[2], args[3]);
  else if (command == "delete" && want(1)) rc = Delete(args[1]);
  else if (command == "set-password" && want(0)) rc = SetPassword();
  else if (command == "keyslist" && want(0)) {
    std::cout << engine::PrefsStore().GetString(MyPlayerPrefs::kKeysList) << '\n';
    rc = kOk;
  } else if (command == "savefile" && want(2) && args[1] == "dump") rc = Dump(args[2]);
  else if (command == "savefile" && want(2) && args[1] == "write") rc = Write(args[2]);
  else return Usage("bad command line");
  // The stores are closed before the status is read, so the text below is taken when this program
  // has finished with them.
  engine::CloseDefaultStores();
  // A store moved aside or restored is news the player must see; an unusable one is a failure.
  // Which credential store answered is not news; every other line is.
  std::string status = engine::DefaultStoreStatus();
  // Walks the status line by line. The last line may lack a line break, in which case end becomes
  // the size and start moves beyond it: for "a\nb" start goes 0, 2, 4 and the loop stops at size
  // 3.
  for (std::size_t start = 0; start < status.size();) {
    std::size_t end = status.find('\n', start);
    if (end == std::string::npos) end = status.size();
    const std::string line = status.substr(start, end - start);
    if (!line.empty() && line.rfind("credential store: ", 0) != 0) std::cerr << "countersteer-prefs: " << line << "\n";
    start = end + 1;
  }
  // Only a success is turned into a failure, so a command that already failed keeps its own exit
  // code. The search covers the whole status, including credential store lines that were not
  // printed.
  if (status.find("unavailable") != std::string::npos && rc == kOk) rc = kFailed;
  return rc;
}
