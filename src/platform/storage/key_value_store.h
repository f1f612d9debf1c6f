// The persistent key-value store of int32, float and string values under string keys.
//
// Writes land in memory at once and are readable at once; they reach the disk together, in one
// SQLite transaction, on Save() and when the store is closed. A crash or kill of the process at
// any moment leaves the state of the last completed Save() on disk (WAL journal); a power cut
// leaves that of the last Flush() or close, and never a half-written Save().
// One key holds one value of one kind: setting another kind replaces it, and reading it as
// another kind yields the default. Not thread-safe: the game uses it from the main thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class ValueKind { Int, Float, String };

// "I", "F" or "S": the letters the game's key registry uses.
char KindLetter(ValueKind kind);

struct StoredEntry {
  std::string key;
  ValueKind kind = ValueKind::Int;
  std::int32_t intValue = 0;   // when kind == Int
  float floatValue = 0.f;      // when kind == Float
  std::string stringValue;     // when kind == String
};

class KeyValueStore {
 public:
  // File name of the store inside its folder.
  static constexpr const char* kFileName = "prefs.sqlite";

  // The last good copy beside it: "prefs.sqlite.backup".
  static constexpr const char* kBackupSuffix = ".backup";

  // Opens the store in `folder` (created when missing, mode 0700; the store, its journals and
  // copies are 0600). nullptr with *error set when the file cannot be opened or written. A file
  // that fails SQLite's quick check is moved aside as "<name>.broken-<unix seconds>" and the last
  // good copy takes its place (an empty store when there is none); *warning says so. A store that
  // passes becomes the last good copy, so a damaged save loses at most one session.
  static std::unique_ptr<KeyValueStore> Open(const std::filesystem::path& folder, std::string* error,
                                             std::string* warning = nullptr);
  // Opens the store to read only: no file or folder is created, moved or changed, and Save()
  // refuses changes. A missing store reads as empty; a damaged or unreadable one gives nullptr
  // with *error. A store in a read-only folder reads normally.
  static std::unique_ptr<KeyValueStore> OpenReadOnly(const std::filesystem::path& folder, std::string* error);
  // A store without a file: Save() keeps nothing. The fallback when the folder is unusable.
  static std::unique_ptr<KeyValueStore> InMemory();

  ~KeyValueStore();  // saves pending writes; an error there is lost, so call Save() first
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  // The stored string without a copy; nullptr when the key holds no string. Valid until the
  // next write to the store.
  const std::string* FindString(std::string_view key) const;

  void SetInt(std::string_view key, std::int32_t value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string value);
  // Appends to the string under `key` (a missing or non-string value counts as ""). Amortised
  // cost of the suffix only, for values that grow piece by piece.
  void AppendString(std::string_view key, std::string_view suffix);

  bool HasKey(std::string_view key) const;
  std::optional<ValueKind> KindOf(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes every change since the last Save() in one transaction. On failure nothing of it
  // reaches the disk, the changes stay pending for the next try and *error says why.
  bool Save(std::string* error = nullptr);
  bool HasPendingChanges() const;
  // Syncs the commits of every Save() since the last Flush() to the disk in one go (one
  // fdatasync however many saves there were), so they also survive a power cut. Closing the
  // store flushes too.
  bool Flush(std::string* error = nullptr);

  // Every entry, sorted by key.
  std::vector<StoredEntry> Entries() const;
  std::size_t Count() const;

  // Folds the journal into the file and empties it, so overwritten or deleted values (deleted
  // pages are zeroed) leave no copy on disk. Used after moving a secret out of the store.
  bool Scrub(std::string* error = nullptr);

  // Empty for an in-memory store.
  const std::filesystem::path& FilePath() const;
  // SQLite's own consistency check of the file: "ok" when healthy.
  std::string IntegrityCheck() const;

 private:
  struct Impl;
  explicit KeyValueStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
