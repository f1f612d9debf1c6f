#include "environment/my_player_prefs.h"

#include <optional>
#include <unordered_map>

#include "platform/storage/stores.h"

namespace {

struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// The registry in registration order. Deleted keys leave a hole that is skipped and squeezed
// out once holes are half the list, so a burst of deletions stays linear.
struct Registry {
  struct Entry {
    std::string key, letter;
    bool alive = true;
  };
  std::vector<Entry> entries;
  std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> index;
  std::size_t holes = 0;

  bool Has(std::string_view key) const { return index.find(key) != index.end(); }
  bool Empty() const { return index.empty(); }

  void Add(std::string_view key, std::string_view letter) {
    index.emplace(std::string(key), entries.size());
    entries.push_back({std::string(key), std::string(letter), true});
  }

  void Remove(std::string_view key) {
    auto it = index.find(key);
    if (it == index.end()) return;
    entries[it->second].alive = false;
    index.erase(it);
    if (++holes * 2 > entries.size()) Squeeze();
  }

  void Squeeze() {
    std::vector<Entry> kept;
    kept.reserve(index.size());
    for (auto& e : entries)
      if (e.alive) kept.push_back(std::move(e));
    entries = std::move(kept);
    holes = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) index[entries[i].key] = i;
  }

  void Clear() {
    entries.clear();
    index.clear();
    holes = 0;
  }

  std::string Build() const {
    std::string out;
    for (const auto& e : entries) {
      if (!e.alive) continue;
      if (!out.empty()) out += '|';
      out += e.key;
      out += ';';
      out += e.letter;
    }
    return out;
  }
};

struct State {
  std::optional<Registry> idx;  // the registry; absent until first loaded
  // True while the store's "KeysList" is exactly the registry's list string, so a new key
  // only needs its piece appended; listLength guards against a list changed behind our back.
  bool listInSync = false;
  std::size_t listLength = 0;
  std::string problems;
  std::function<void(const std::string&)> sink;

  void Problem(const std::string& line) {
    if (sink) {
      sink(line);
      return;
    }
    if (!problems.empty()) problems += '\n';
    problems += line;
  }
};

State& S() {
  static State state;
  return state;
}

engine::KeyValueStore& Store() { return engine::PrefsStore(); }

bool Reserved(std::string_view key) { return key == MyPlayerPrefs::kKeysList || key == MyPlayerPrefs::kPasswordKey; }

bool IsPassword(std::string_view key) { return key == MyPlayerPrefs::kPasswordKey; }

int gWholeListWrites = 0;

void WriteWholeList() {
  ++gWholeListWrites;
  State& s = S();
  std::string list = s.idx->Build();
  s.listLength = list.size();
  Store().SetString(MyPlayerPrefs::kKeysList, std::move(list));
  s.listInSync = true;
}

}  // namespace

void MyPlayerPrefs::Init() {
  State& s = S();
  if (s.idx) return;
  s.idx.emplace();
  const std::string* stored = Store().FindString(kKeysList);
  if (!stored || stored->empty()) {
    s.listLength = 0;
    // A "KeysList" of another kind is not a list: the next new key replaces it.
    s.listInSync = stored || !Store().HasKey(kKeysList);
    return;
  }
  std::string_view rest(*stored);
  int skipped = 0, mended = 0;
  for (;;) {
    std::size_t bar = rest.find('|');
    std::string_view piece = rest.substr(0, bar);
    std::size_t semi = piece.find(';');
    if (semi == std::string_view::npos) {
      ++skipped;
    } else {
      std::string_view key = piece.substr(0, semi), letter = piece.substr(semi + 1);
      if (std::size_t extra = letter.find(';'); extra != std::string_view::npos) {
        letter = letter.substr(0, extra);  // "key;I;junk": the junk goes
        ++mended;
      }
      bool knownLetter = letter == "I" || letter == "F" || letter == "S";
      if (key.empty() || !knownLetter || Reserved(key) || s.idx->Has(key))
        ++skipped;
      else
        s.idx->Add(key, letter);
    }
    if (bar == std::string_view::npos) break;
    rest.remove_prefix(bar + 1);
  }
  if (skipped) s.Problem("KeysList: skipped " + std::to_string(skipped) + " damaged or repeated piece(s)");
  if (mended) s.Problem("KeysList: cut the extra \";\" part of " + std::to_string(mended) + " piece(s)");
  // A mended list is rewritten whole at the next new key; a clean one only grows.
  s.listLength = stored->size();
  s.listInSync = s.idx->Build() == *stored;
}

bool MyPlayerPrefs::reg(std::string_view key, std::string_view typ) {
  Init();
  State& s = S();
  if (Reserved(key) || s.idx->Has(key)) return true;
  // "|" and ";" separate the pieces of "KeysList": such a key would corrupt the registry.
  if (key.find_first_of("|;") != std::string_view::npos) {
    s.Problem("key \"" + std::string(key) + "\" contains \"|\" or \";\"; it is not stored");
    return false;
  }
  bool wasEmpty = s.idx->Empty();
  s.idx->Add(key, typ);
  const std::string* stored = Store().FindString(kKeysList);
  std::size_t storedLength = stored ? stored->size() : 0;
  if (!s.listInSync || storedLength != s.listLength) {
    WriteWholeList();
    return true;
  }
  std::string piece;
  piece.reserve(key.size() + typ.size() + 2);
  if (!wasEmpty) piece += '|';
  piece.append(key).append(";").append(typ);
  Store().AppendString(kKeysList, piece);
  s.listLength += piece.size();
  return true;
}

int MyPlayerPrefs::WholeListWrites() { return gWholeListWrites; }

MyPlayerPrefs::KeyList MyPlayerPrefs::GetKeyList() {
  Init();
  KeyList list;
  list.reserve(S().idx->index.size());
  for (const auto& e : S().idx->entries)
    if (e.alive) list.emplace_back(e.key, e.letter);
  return list;
}

void MyPlayerPrefs::SetInt(std::string_view key, std::int32_t val) {
  if (IsPassword(key)) return;  // the password is text in the credential store, nothing else
  if (!reg(key, "I")) return;
  Store().SetInt(key, val);
}

std::int32_t MyPlayerPrefs::GetInt(std::string_view key) { return GetInt(key, 0); }

std::int32_t MyPlayerPrefs::GetInt(std::string_view key, std::int32_t val) {
  if (IsPassword(key)) return val;
  if (!reg(key, "I")) return val;
  return Store().GetInt(key, val);
}

void MyPlayerPrefs::SetFloat(std::string_view key, float val) {
  if (IsPassword(key)) return;
  if (!reg(key, "F")) return;
  Store().SetFloat(key, val);
}

float MyPlayerPrefs::GetFloat(std::string_view key) { return GetFloat(key, 0.f); }

float MyPlayerPrefs::GetFloat(std::string_view key, float val) {
  if (IsPassword(key)) return val;
  if (!reg(key, "F")) return val;
  return Store().GetFloat(key, val);
}

void MyPlayerPrefs::SetString(std::string_view key, std::string val) {
  if (IsPassword(key)) {
    MovePasswordToSecureStore();
    std::string error;
    if (!engine::CredentialStore().Set(kPasswordKey, val, &error)) S().Problem("credential store: " + error);
    return;
  }
  if (key == kKeysList) S().listInSync = false;  // someone wrote the list itself: rebuild next time
  if (!reg(key, "S")) return;
  Store().SetString(key, std::move(val));
}

std::string MyPlayerPrefs::GetString(std::string_view key) { return GetString(key, {}); }

std::string MyPlayerPrefs::GetString(std::string_view key, std::string_view val) {
  if (IsPassword(key)) {
    MovePasswordToSecureStore();
    std::string error;
    std::string secret = engine::CredentialStore().Get(kPasswordKey, &error);
    if (!error.empty()) S().Problem("credential store: " + error);
    return secret.empty() ? std::string(val) : secret;
  }
  if (!reg(key, "S")) return std::string(val);
  return Store().GetString(key, val);
}

bool MyPlayerPrefs::HasKey(std::string_view key) {
  Init();
  if (IsPassword(key)) {
    MovePasswordToSecureStore();
    return engine::CredentialStore().Has(kPasswordKey);
  }
  return Store().HasKey(key);
}

void MyPlayerPrefs::DeleteKey(std::string_view Key) {
  Init();
  if (IsPassword(Key)) {
    MovePasswordToSecureStore();
    std::string error;
    if (!engine::CredentialStore().Remove(kPasswordKey, &error)) S().Problem("credential store: " + error);
    return;
  }
  Store().DeleteKey(Key);
  S().idx->Remove(Key);
  S().listInSync = false;
}

void MyPlayerPrefs::DeleteAll() {
  Init();
  Store().DeleteAll();
  S().idx->Clear();
  S().listInSync = true;
  S().listLength = 0;
}

void MyPlayerPrefs::Save() {
  // The game saves at the moments a player would hate to lose (a purchase, a race paid out), so
  // each save is also synced: one fdatasync of the journal, and a power cut keeps it too.
  std::string error;
  if (!Store().Save(&error) || !Store().Flush(&error)) S().Problem("save store: " + error);
}

bool MyPlayerPrefs::MovePasswordToSecureStore() {
  Init();
  engine::KeyValueStore& store = Store();
  if (!store.HasKey(kPasswordKey)) return false;
  State& s = S();
  if (const std::string* plain = store.FindString(kPasswordKey); plain && !plain->empty()) {
    std::string error;
    if (!engine::CredentialStore().Set(kPasswordKey, *plain, &error)) {
      // Keep it where it is rather than lose it; the next start tries again.
      s.Problem("credential store: " + error);
      return false;
    }
  }
  store.DeleteKey(kPasswordKey);
  // An older build may have registered it; the list must not name it any more.
  if (s.idx->Has(kPasswordKey)) s.idx->Remove(kPasswordKey);
  const std::string* list = store.FindString(kKeysList);
  if (list && list->find(kPasswordKey) != std::string::npos) WriteWholeList();
  std::string error;
  if (!store.Scrub(&error)) s.Problem("save store: " + error);
  return true;
}

std::string MyPlayerPrefs::TakeProblems() {
  std::string out;
  out.swap(S().problems);
  return out;
}

void MyPlayerPrefs::SetProblemSink(std::function<void(const std::string&)> sink) { S().sink = std::move(sink); }

void MyPlayerPrefs::ResetForTests() {
  State& s = S();
  s.idx.reset();
  s.listInSync = false;
  s.listLength = 0;
  s.problems.clear();
  engine::CloseDefaultStores();
}
