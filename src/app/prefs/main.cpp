// countersteer-prefs: inspect and edit the save store and the binary save file.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "environment/my_player_prefs.h"
#include "environment/save_manager.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/files.h"
#include "platform/storage/stores.h"

namespace {

// Floats stay floats, so a value prints in its shortest single-precision form (0.1, not
// 0.100000001490116), and members keep the file's order.
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t,
                                  float>;

constexpr int kOk = 0, kFailed = 1, kUsage = 2;

const char* kHelp =
    "usage: countersteer-prefs [--data-dir DIR] COMMAND\n"
    "  list                      every registered key: KEY<TAB>LETTER<TAB>VALUE (no value: 2 columns;\n"
    "                            backslash, tab and line breaks written as \\\\, \\t, \\n, \\r)\n"
    "  get KEY                   the stored value\n"
    "  set KEY I|F|S VALUE       store a value (registered, then saved)\n"
    "  delete KEY                delete a value\n"
    "  keyslist                  the raw \"KeysList\" string\n"
    "  savefile dump PATH        a binary save file as JSON {\"int\":{},\"float\":{},\"string\":{}}\n"
    "  savefile write PATH       the same JSON from stdin, written as a binary save file\n";

int Usage(const std::string& message) {
  std::cerr << "countersteer-prefs: " << message << "\n" << kHelp;
  return kUsage;
}

// A value or document that does not parse: the same exit code, without the whole help.
int Refuse(const std::string& message) {
  std::cerr << "countersteer-prefs: " << message << "\n";
  return kUsage;
}

std::string FloatText(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buffer[32];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, r.ptr);
}

std::optional<std::int32_t> ParseInt(const std::string& s) {
  std::int32_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<float> ParseFloat(const std::string& s) {
  if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
  if (s == "Infinity") return std::numeric_limits<float>::infinity();
  if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
  float v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// The stored value as text, whatever kind it has; nullopt when there is none.
std::optional<std::string> StoredText(std::string_view key) {
  engine::KeyValueStore& store = engine::PrefsStore();
  auto kind = store.KindOf(key);
  if (!kind) return std::nullopt;
  switch (*kind) {
    case engine::ValueKind::Int: return std::to_string(store.GetInt(key));
    case engine::ValueKind::Float: return FloatText(store.GetFloat(key));
    case engine::ValueKind::String: return store.GetString(key);
  }
  return std::nullopt;
}

int Finish() {
  MyPlayerPrefs::Save();
  std::string problems = MyPlayerPrefs::TakeProblems();
  if (!problems.empty()) std::cerr << "countersteer-prefs: " << problems << "\n";
  return problems.find("save store:") != std::string::npos || problems.find("credential store:") != std::string::npos
             ? kFailed
             : kOk;
}

// One entry per line even for texts with tabs or line breaks.
std::string Escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

int List() {
  for (const auto& [key, letter] : MyPlayerPrefs::GetKeyList()) {
    if (key == MyPlayerPrefs::kPasswordKey) continue;
    std::cout << Escaped(key) << '\t' << letter;
    if (auto value = StoredText(key)) std::cout << '\t' << Escaped(*value);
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
  std::cout << *value << '\n';
  return kOk;
}

int Set(const std::string& key, const std::string& letter, const std::string& text) {
  if (key.empty()) return Refuse("empty key");
  if (key.find_first_of("|;") != std::string::npos) return Refuse("a key may not contain \"|\" or \";\"");
  if (letter == "I") {
    auto v = ParseInt(text);
    if (!v) return Refuse("\"" + text + "\" is not a 32-bit integer");
    MyPlayerPrefs::SetInt(key, *v);
  } else if (letter == "F") {
    auto v = ParseFloat(text);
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
  MyPlayerPrefs::DeleteKey(key);
  return Finish();
}

Json ToJson(const SaveData& data) {
  Json out = Json::object();
  out["int"] = Json::object();
  out["float"] = Json::object();
  out["string"] = Json::object();
  for (const auto& [key, value] : data.SavedInt) out["int"][key] = value;
  for (const auto& [key, value] : data.SavedFloat) {
    // JSON has no NaN or infinities: they travel as the names ParseFloat reads.
    if (std::isfinite(value))
      out["float"][key] = value;
    else
      out["float"][key] = FloatText(value);
  }
  for (const auto& [key, value] : data.SavedString) out["string"][key] = value;
  return out;
}

int Dump(const std::string& path) {
  std::string bytes, error;
  if (!engine::ReadWholeFile(path, &bytes, &error)) {
    std::cerr << "countersteer-prefs: " << (error.empty() ? "no file " + path : error) << "\n";
    return kFailed;
  }
  SaveData data;
  bool ok = DecodeSaveData(bytes, &data, &error);
  // What was readable is still shown; the damage is reported beside it.
  std::cout << ToJson(data).dump(2, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace) << '\n';
  if (!ok) {
    std::cerr << "countersteer-prefs: " << path << ": " << error << "\n";
    return kFailed;
  }
  return kOk;
}

int Write(const std::string& path) {
  std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  Json doc = Json::parse(input, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) return Refuse("stdin is not a JSON object");
  for (const auto& [member, value] : doc.items())
    if (member != "int" && member != "float" && member != "string")
      return Refuse("unknown member \"" + member + "\" (expected int, float, string)");
  SaveData data;
  auto section = [&](const char* name) -> const Json* {
    auto it = doc.find(name);
    return it == doc.end() ? nullptr : &*it;
  };
  if (const Json* ints = section("int")) {
    if (!ints->is_object()) return Refuse("\"int\" must be an object");
    for (const auto& [key, v] : ints->items()) {
      bool fits = (v.is_number_unsigned() && v.get<std::uint64_t>() <= 0x7fffffffu) ||
                  (v.is_number_integer() && !v.is_number_unsigned() && v.get<std::int64_t>() >= INT32_MIN &&
                   v.get<std::int64_t>() <= INT32_MAX);
      if (!fits) return Refuse("int \"" + key + "\": " + v.dump() + " is not a 32-bit integer");
      data.SavedInt.Set(key, static_cast<std::int32_t>(v.get<std::int64_t>()));
    }
  }
  if (const Json* floats = section("float")) {
    if (!floats->is_object()) return Refuse("\"float\" must be an object");
    for (const auto& [key, v] : floats->items()) {
      std::optional<float> f;
      if (v.is_number()) f = v.get<float>();
      else if (v.is_string()) f = ParseFloat(v.get<std::string>());
      if (!f) return Refuse("float \"" + key + "\": " + v.dump() + " is not a float");
      data.SavedFloat.Set(key, *f);
    }
  }
  if (const Json* strings = section("string")) {
    if (!strings->is_object()) return Refuse("\"string\" must be an object");
    for (const auto& [key, v] : strings->items()) {
      if (!v.is_string()) return Refuse("string \"" + key + "\": " + v.dump() + " is not a string");
      data.SavedString.Set(key, v.get<std::string>());
    }
  }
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
  // Any program that opens the store takes a plain password an older build left out of it.
  MyPlayerPrefs::MovePasswordToSecureStore();
  const std::string& command = args[0];
  auto want = [&](std::size_t n) { return args.size() == n + 1; };
  int rc = kUsage;
  if (command == "list" && want(0)) rc = List();
  else if (command == "get" && want(1)) rc = Get(args[1]);
  else if (command == "set" && want(3)) rc = Set(args[1], args[2], args[3]);
  else if (command == "delete" && want(1)) rc = Delete(args[1]);
  else if (command == "keyslist" && want(0)) {
    std::cout << engine::PrefsStore().GetString(MyPlayerPrefs::kKeysList) << '\n';
    rc = kOk;
  } else if (command == "savefile" && want(2) && args[1] == "dump") rc = Dump(args[2]);
  else if (command == "savefile" && want(2) && args[1] == "write") rc = Write(args[2]);
  else return Usage("bad command line");
  std::string status = engine::DefaultStoreStatus();
  if (status.find("unavailable") != std::string::npos) {
    std::cerr << "countersteer-prefs: " << status << "\n";
    if (rc == kOk) rc = kFailed;
  }
  engine::CloseDefaultStores();
  return rc;
}
