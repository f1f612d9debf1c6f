#include "platform/storage/key_value_store.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <cerrno>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "platform/storage/files.h"

namespace engine {

char KindLetter(ValueKind kind) {
  switch (kind) {
    case ValueKind::Int: return 'I';
    case ValueKind::Float: return 'F';
    case ValueKind::String: return 'S';
  }
  return '?';
}

namespace {

// Lets the maps be searched with a string_view without building a std::string per lookup.
struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

using Value = std::variant<std::int32_t, float, std::string>;
using ValueMap = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;
using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

// Kind codes in the file; the variant index doubles as the code.
constexpr int kKindInt = 0, kKindFloat = 1, kKindString = 2;
constexpr int kSchemaVersion = 1;

std::string SqliteMessage(sqlite3* db, const char* what) {
  return std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
}

class Statement {
 public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt_); }
  bool Prepare(sqlite3* db, const char* sql) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) == SQLITE_OK;
  }
  sqlite3_stmt* get() const { return stmt_; }
  void Finalize() {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

struct KeyValueStore::Impl {
  std::filesystem::path path;
  sqlite3* db = nullptr;
  Statement upsert, erase, eraseAll;
  ValueMap values;
  KeySet dirty;           // keys written or deleted since the last Save
  bool clearAll = false;  // DeleteAll since the last Save: the file's rows go first
  bool readOnly = false;  // opened to look only: Save() refuses pending changes
  bool unsynced = false;  // commits since the last Flush() that a power cut could still undo
  bool fresh = false;     // the file did not exist before this opening, nor a copy of it

  ~Impl() { Close(); }  // statements must be finalized before the connection closes

  void Touch(std::string_view key) {
    if ((db || readOnly) && dirty.find(key) == dirty.end()) dirty.emplace(key);
  }

  Value* Find(std::string_view key) {
    auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
  }
  const Value* Find(std::string_view key) const {
    auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
  }

  template <typename T>
  void Set(std::string_view key, T&& value) {
    auto it = values.find(key);
    if (it == values.end())
      values.emplace(std::string(key), Value(std::forward<T>(value)));
    else
      it->second = std::forward<T>(value);
    Touch(key);
  }

  bool Exec(const char* sql, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    if (error) *error = std::string(sql) + ": " + (message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
  }

  // SQLite's quick consistency check: "ok", or what is wrong (the result code in *rc).
  std::string QuickCheck(int* rc) const {
    Statement check;
    if (!check.Prepare(db, "PRAGMA quick_check")) {
      *rc = sqlite3_errcode(db);
      return SqliteMessage(db, "quick_check");
    }
    std::string result;
    int step;
    while ((step = sqlite3_step(check.get())) == SQLITE_ROW) {
      if (!result.empty()) result += "; ";
      const unsigned char* text = sqlite3_column_text(check.get(), 0);
      result += text ? reinterpret_cast<const char*>(text) : "";
    }
    if (step != SQLITE_DONE) {
      *rc = step;
      return SqliteMessage(db, "quick_check");
    }
    *rc = result == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
    return result;
  }

  // Opens the file to read only, never creating or changing a file, checks it and reads every row.
  int OpenReadOnlyAndLoad(std::string* error) {
    readOnly = true;
    // Without a journal nobody is writing and the file alone is the store: read it as immutable,
    // which creates no journal or index file. With one, read through it (the game may be running).
    std::filesystem::path wal = path;
    wal += "-wal";
    std::error_code ec;
    const bool journal = std::filesystem::exists(wal, ec);
    int rc = SQLITE_CANTOPEN;
    if (journal) rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    int checked = SQLITE_OK;
    std::string check;
    if (rc == SQLITE_OK) check = QuickCheck(&checked);
    if (rc != SQLITE_OK || checked == SQLITE_CANTOPEN || checked == SQLITE_READONLY) {
      if (db) sqlite3_close(db);
      db = nullptr;
      const std::string uri = "file:" + path.string() + "?immutable=1";
      rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
      if (rc != SQLITE_OK) {
        if (error) *error = SqliteMessage(db, "cannot open the store");
        return rc;
      }
      check = QuickCheck(&checked);
    }
    if (checked != SQLITE_OK) {
      if (error) *error = "the store is damaged (" + check + ")";
      return checked == SQLITE_NOTADB ? SQLITE_NOTADB : SQLITE_CORRUPT;
    }
    return LoadRows(error);
  }

  // PRAGMA user_version; -1 when it cannot be read.
  int UserVersion() const {
    Statement version;
    if (!version.Prepare(db, "PRAGMA user_version") || sqlite3_step(version.get()) != SQLITE_ROW) return -1;
    return sqlite3_column_int(version.get(), 0);
  }

  // Syncs the log of commits made since the last sync, so they survive a power cut.
  bool Flush(std::string* error) {
    if (path.empty() || !unsynced) return true;
    std::filesystem::path wal = path;
    wal += "-wal";
    const int fd = ::open(wal.c_str(), O_RDONLY | O_CLOEXEC);
    // No log: the last connection checkpointed it into the file, which SQLite synced then.
    if (fd < 0 && errno == ENOENT) {
      unsynced = false;
      return true;
    }
    const bool ok = fd >= 0 && ::fdatasync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!ok) {
      if (error) *error = "cannot sync " + wal.string();
      return false;
    }
    unsynced = false;
    return true;
  }

  // Opens the file, sets the journal up, creates the table and reads every row.
  // Returns the SQLite result code of the first failure (SQLITE_OK when all went well).
  int OpenAndLoad(std::string* error) {
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
      if (error) *error = SqliteMessage(db, "cannot open the store");
      return rc;
    }
    sqlite3_extended_result_codes(db, 0);
    // A file that is not a database or is damaged is found here, before anything is written.
    int checked = SQLITE_OK;
    const std::string check = QuickCheck(&checked);
    if (checked != SQLITE_OK) {
      if (error) *error = "quick_check: " + check;
      return checked == SQLITE_NOTADB ? SQLITE_NOTADB : SQLITE_CORRUPT;
    }
    if (sqlite3_db_readonly(db, "main") == 1) {
      if (error) *error = "the store file is read-only";
      return SQLITE_READONLY;
    }
    // Another process (the prefs tool) may hold the write lock for a moment.
    sqlite3_busy_timeout(db, 2000);
    // WAL keeps the previous commit intact while the next one is written. NORMAL leaves the
    // sync of the log to checkpoints and to Flush(): a commit is in the file system at once, so
    // a killed process loses nothing, and the several saves of one results screen or menu cost
    // one sync instead of one each. Set before WAL so a new file's first write syncs less too.
    // A store made just now holds nothing a power cut could lose: it is set up without syncs
    // (a torn one fails the check at the next start and is replaced by an empty one, as it was).
    const char* setup = fresh ? "PRAGMA synchronous=OFF;"
                                "PRAGMA journal_mode=WAL;"
                                "PRAGMA secure_delete=ON;"
                              : "PRAGMA synchronous=NORMAL;"
                                "PRAGMA journal_mode=WAL;"
                                "PRAGMA secure_delete=ON;";
    char* message = nullptr;
    rc = sqlite3_exec(db, setup, nullptr, nullptr, &message);
    if (rc == SQLITE_OK && UserVersion() != kSchemaVersion) {
      // A new store: the table and its version in one commit. An existing one is not written
      // at open at all.
      const std::string create =
          "BEGIN;"
          "CREATE TABLE IF NOT EXISTS entries("
          "  key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
          "PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";"
          "COMMIT;";
      rc = sqlite3_exec(db, create.c_str(), nullptr, nullptr, &message);
      if (rc != SQLITE_OK) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK && fresh) rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL;", nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
      if (error) *error = std::string("cannot set the store up: ") + (message ? message : sqlite3_errmsg(db));
      sqlite3_free(message);
      return rc;
    }
    rc = LoadRows(error);
    if (rc != SQLITE_OK) return rc;
    if (!upsert.Prepare(db,
                        "INSERT INTO entries(key, kind, value) VALUES(?1, ?2, ?3) "
                        "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value") ||
        !erase.Prepare(db, "DELETE FROM entries WHERE key = ?1") || !eraseAll.Prepare(db, "DELETE FROM entries")) {
      if (error) *error = SqliteMessage(db, "cannot prepare the store");
      return sqlite3_errcode(db);
    }
    return SQLITE_OK;
  }

  int LoadRows(std::string* error) {
    int rc;
    Statement select;
    if (!select.Prepare(db, "SELECT key, kind, value FROM entries")) {
      if (error) *error = SqliteMessage(db, "cannot read the store");
      return sqlite3_errcode(db);
    }
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
      sqlite3_stmt* s = select.get();
      std::string key(reinterpret_cast<const char*>(sqlite3_column_blob(s, 0)),
                      static_cast<size_t>(sqlite3_column_bytes(s, 0)));
      switch (sqlite3_column_int(s, 1)) {
        case kKindInt:
          values.emplace(std::move(key), Value(static_cast<std::int32_t>(sqlite3_column_int64(s, 2))));
          break;
        case kKindFloat:
          // SQLite stores NaN as NULL; it comes back as NaN.
          values.emplace(std::move(key), Value(sqlite3_column_type(s, 2) == SQLITE_NULL
                                                   ? std::numeric_limits<float>::quiet_NaN()
                                                   : static_cast<float>(sqlite3_column_double(s, 2))));
          break;
        case kKindString: {
          const void* text = sqlite3_column_blob(s, 2);
          values.emplace(std::move(key), Value(std::string(static_cast<const char*>(text ? text : ""),
                                                           static_cast<size_t>(sqlite3_column_bytes(s, 2)))));
          break;
        }
        default:
          break;  // a kind this build does not know: left in the file, invisible here
      }
    }
    if (rc != SQLITE_DONE) {
      if (error) *error = SqliteMessage(db, "cannot read the store");
      values.clear();
      return rc;
    }
    return SQLITE_OK;
  }

  void Close() {
    upsert.Finalize();
    erase.Finalize();
    eraseAll.Finalize();
    if (db) sqlite3_close(db);
    db = nullptr;
    // The last connection's close checkpoints the log into the file and syncs both; one that
    // cannot (the prefs tool has the file open) leaves the log behind, synced here.
    Flush(nullptr);
    values.clear();
  }

  bool Step(sqlite3_stmt* s, std::string* error) {
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc == SQLITE_DONE) return true;
    if (error) *error = SqliteMessage(db, "cannot write the store");
    return false;
  }

  bool WriteOne(const std::string& key, std::string* error) {
    const Value* value = Find(key);
    if (!value) {
      sqlite3_bind_text(erase.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      return Step(erase.get(), error);
    }
    sqlite3_stmt* s = upsert.get();
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(s, 2, static_cast<int>(value->index()));
    if (auto* i = std::get_if<std::int32_t>(value)) {
      sqlite3_bind_int(s, 3, *i);
    } else if (auto* f = std::get_if<float>(value)) {
      if (std::isnan(*f))
        sqlite3_bind_null(s, 3);
      else
        sqlite3_bind_double(s, 3, *f);
    } else {
      const std::string& text = std::get<std::string>(*value);
      sqlite3_bind_text(s, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    return Step(s, error);
  }
};

KeyValueStore::KeyValueStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

KeyValueStore::~KeyValueStore() {
  if (impl_ && !impl_->readOnly) Save(nullptr);
}

namespace {

// The store can hold an old plain password: only the player may read it or its copies.
constexpr auto kPrivateFile = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

void MakePrivate(const std::filesystem::path& file) {
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) std::filesystem::permissions(file, kPrivateFile, ec);
}

// The store file and its journals; SQLite gives new journals the mode of the store file.
void MakeStorePrivate(const std::filesystem::path& file) {
  if (!std::filesystem::exists(file)) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
  }
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::filesystem::path f = file;
    f += suffix;
    MakePrivate(f);
  }
}

std::string UnixSeconds() {
  return std::to_string(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

// Copies the whole database `from` into a fresh file `to` with SQLite's backup API, so a copy
// taken while the journal holds pages is still one consistent database.
bool CopyDatabase(sqlite3* from, const std::filesystem::path& to, std::string* error) {
  std::filesystem::path temp = to;
  temp += ".tmp";
  std::error_code ec;
  std::filesystem::remove(temp, ec);
  MakeStorePrivate(temp);
  sqlite3* dest = nullptr;
  bool ok = sqlite3_open_v2(temp.c_str(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) == SQLITE_OK;
  if (ok) {
    // A fresh file renamed into place once whole needs no journal of its own; one sync below
    // puts it on disk before the rename.
    sqlite3_exec(dest, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(dest, "main", from, "main");
    ok = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
    if (sqlite3_backup_finish(backup) != SQLITE_OK) ok = false;
  }
  if (!ok && error) *error = SqliteMessage(dest, "cannot copy the store");
  sqlite3_close(dest);
  if (ok) {
    const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!ok && error) *error = "cannot sync " + temp.string();
  }
  if (ok) std::filesystem::rename(temp, to, ec);
  if (!ok || ec) {
    std::filesystem::remove(temp, ec);
    if (ok && error) *error = "cannot replace " + to.string();
    return false;
  }
  MakePrivate(to);
  return true;
}

}  // namespace

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::filesystem::path& folder, std::string* error,
                                                   std::string* warning) {
  if (warning) warning->clear();
  if (!EnsureFolder(folder, error)) return nullptr;
  std::error_code ec;
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
  auto impl = std::make_unique<Impl>();
  impl->path = folder / kFileName;
  std::filesystem::path backup = impl->path;
  backup += kBackupSuffix;
  // A store made just now, with no copy beside it, holds nothing a copy could save.
  const bool fresh = !std::filesystem::exists(impl->path, ec) && !std::filesystem::exists(backup, ec);
  impl->fresh = fresh;
  MakeStorePrivate(impl->path);
  std::string why;
  int rc = impl->OpenAndLoad(&why);
  bool restored = false;
  if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT) {
    // Keep the damaged file for a post-mortem, and give the player the last good copy.
    impl->Close();
    const std::string stamp = UnixSeconds();
    for (const char* suffix : {"", "-wal", "-shm"}) {
      std::filesystem::path from = impl->path;
      from += suffix;
      std::filesystem::path to = impl->path;
      to += std::string(".broken-") + stamp + suffix;
      if (std::filesystem::exists(from, ec)) {
        std::filesystem::rename(from, to, ec);
        MakePrivate(to);
      }
    }
    std::string note = "the store " + impl->path.string() + " was damaged (" + why + "); moved aside as .broken-" + stamp;
    sqlite3* good = nullptr;
    if (std::filesystem::exists(backup, ec) &&
        sqlite3_open_v2(backup.c_str(), &good, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK &&
        CopyDatabase(good, impl->path, nullptr)) {
      restored = true;
      note += ", the copy taken at the start of the last good session is back";
    } else {
      note += ", starting empty";
    }
    sqlite3_close(good);
    if (warning) *warning = note;
    MakeStorePrivate(impl->path);
    impl->fresh = false;
    why.clear();
    rc = impl->OpenAndLoad(&why);
  }
  if (rc != SQLITE_OK) {
    if (error) *error = impl->path.string() + ": " + why;
    return nullptr;
  }
  // A store that passed its check is the new last good copy (a restored one is that copy already).
  std::string copyError;
  if (!restored && !fresh && !CopyDatabase(impl->db, backup, &copyError) && warning)
    *warning += (warning->empty() ? "" : "; ") + copyError;
  if (error) error->clear();
  return std::unique_ptr<KeyValueStore>(new KeyValueStore(std::move(impl)));
}

std::unique_ptr<KeyValueStore> KeyValueStore::OpenReadOnly(const std::filesystem::path& folder, std::string* error) {
  auto impl = std::make_unique<Impl>();
  impl->readOnly = true;
  impl->path = folder / kFileName;
  std::error_code ec;
  if (!std::filesystem::exists(impl->path, ec)) {
    if (error) error->clear();
    return std::unique_ptr<KeyValueStore>(new KeyValueStore(std::move(impl)));  // nothing saved yet
  }
  std::string why;
  if (impl->OpenReadOnlyAndLoad(&why) != SQLITE_OK) {
    if (error) *error = impl->path.string() + ": " + why;
    return nullptr;
  }
  if (error) error->clear();
  return std::unique_ptr<KeyValueStore>(new KeyValueStore(std::move(impl)));
}

std::unique_ptr<KeyValueStore> KeyValueStore::InMemory() {
  return std::unique_ptr<KeyValueStore>(new KeyValueStore(std::make_unique<Impl>()));
}

std::int32_t KeyValueStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
  const Value* v = impl_->Find(key);
  const auto* i = v ? std::get_if<std::int32_t>(v) : nullptr;
  return i ? *i : defaultValue;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
  const Value* v = impl_->Find(key);
  const auto* f = v ? std::get_if<float>(v) : nullptr;
  return f ? *f : defaultValue;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const std::string* s = FindString(key);
  return s ? *s : std::string(defaultValue);
}

const std::string* KeyValueStore::FindString(std::string_view key) const {
  const Value* v = impl_->Find(key);
  return v ? std::get_if<std::string>(v) : nullptr;
}

void KeyValueStore::SetInt(std::string_view key, std::int32_t value) { impl_->Set(key, value); }
void KeyValueStore::SetFloat(std::string_view key, float value) { impl_->Set(key, value); }
void KeyValueStore::SetString(std::string_view key, std::string value) { impl_->Set(key, std::move(value)); }

void KeyValueStore::AppendString(std::string_view key, std::string_view suffix) {
  Value* v = impl_->Find(key);
  if (auto* s = v ? std::get_if<std::string>(v) : nullptr) {
    s->append(suffix);
    impl_->Touch(key);
  } else {
    impl_->Set(key, std::string(suffix));
  }
}

bool KeyValueStore::HasKey(std::string_view key) const { return impl_->Find(key) != nullptr; }

std::optional<ValueKind> KeyValueStore::KindOf(std::string_view key) const {
  const Value* v = impl_->Find(key);
  if (!v) return std::nullopt;
  return static_cast<ValueKind>(v->index());
}

void KeyValueStore::DeleteKey(std::string_view key) {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return;
  impl_->values.erase(it);
  impl_->Touch(key);
}

void KeyValueStore::DeleteAll() {
  impl_->values.clear();
  impl_->dirty.clear();
  impl_->clearAll = impl_->db != nullptr;
}

bool KeyValueStore::Save(std::string* error) {
  Impl& m = *impl_;
  if (error) error->clear();
  if (m.readOnly) {
    if (m.dirty.empty() && !m.clearAll) return true;
    if (error) *error = "the store was opened to read only";
    return false;
  }
  if (!m.db || (m.dirty.empty() && !m.clearAll)) return true;
  // IMMEDIATE takes the write lock up front, so a busy file fails here and not half-way.
  if (!m.Exec("BEGIN IMMEDIATE", error)) return false;
  bool ok = !m.clearAll || m.Step(m.eraseAll.get(), error);
  for (auto it = m.dirty.begin(); ok && it != m.dirty.end(); ++it) ok = m.WriteOne(*it, error);
  if (ok) ok = m.Exec("COMMIT", error);
  if (!ok) {
    sqlite3_exec(m.db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  m.dirty.clear();
  m.clearAll = false;
  m.unsynced = true;
  return true;
}

bool KeyValueStore::Flush(std::string* error) {
  if (error) error->clear();
  return impl_->Flush(error);
}

bool KeyValueStore::HasPendingChanges() const { return !impl_->dirty.empty() || impl_->clearAll; }

std::vector<StoredEntry> KeyValueStore::Entries() const {
  std::vector<StoredEntry> out;
  out.reserve(impl_->values.size());
  for (const auto& [key, value] : impl_->values) {
    StoredEntry e;
    e.key = key;
    e.kind = static_cast<ValueKind>(value.index());
    if (auto* i = std::get_if<std::int32_t>(&value)) e.intValue = *i;
    else if (auto* f = std::get_if<float>(&value)) e.floatValue = *f;
    else e.stringValue = std::get<std::string>(value);
    out.push_back(std::move(e));
  }
  std::sort(out.begin(), out.end(), [](const StoredEntry& a, const StoredEntry& b) { return a.key < b.key; });
  return out;
}

bool KeyValueStore::Scrub(std::string* error) {
  if (!Save(error)) return false;
  if (!impl_->db) return true;
  return impl_->Exec("PRAGMA wal_checkpoint(TRUNCATE)", error);
}

std::size_t KeyValueStore::Count() const { return impl_->values.size(); }

const std::filesystem::path& KeyValueStore::FilePath() const { return impl_->path; }

std::string KeyValueStore::IntegrityCheck() const {
  if (!impl_->db) return "ok";
  Statement check;
  if (!check.Prepare(impl_->db, "PRAGMA integrity_check")) return SqliteMessage(impl_->db, "integrity_check");
  std::string result;
  while (sqlite3_step(check.get()) == SQLITE_ROW) {
    if (!result.empty()) result += '\n';
    const unsigned char* text = sqlite3_column_text(check.get(), 0);
    result += text ? reinterpret_cast<const char*>(text) : "";
  }
  return result.empty() ? SqliteMessage(impl_->db, "integrity_check") : result;
}

}  // namespace engine
