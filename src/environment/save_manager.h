// The binary file store: the three kinds of value in one file, "<data>/SavesDir/Halcyon_Save.sf".
// An alternative back end to the save store; nothing in the game selects it yet.
//
// File layout, little-endian: int32 count of integer, float and string entries; then the
// integer entries (key, int32), the float entries (key, IEEE single), the string entries (key,
// value). A string is its UTF-8 bytes after their count as a 7-bit variable-length integer
// (low group first, top bit set on all bytes but the last).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// A string-keyed map that iterates in insertion order (the file's order); setting a present key
// keeps its place, a key set again after erasing goes last.
template <typename V>
class OrderedMap {
 public:
  using value_type = std::pair<std::string, V>;

  void Set(std::string_view key, V value) {
    auto it = index_.find(std::string(key));
    if (it != index_.end()) {
      items_[it->second].second = std::move(value);
      return;
    }
    index_.emplace(std::string(key), items_.size());
    items_.emplace_back(std::string(key), std::move(value));
  }
  const V* Find(std::string_view key) const {
    auto it = index_.find(std::string(key));
    return it == index_.end() ? nullptr : &items_[it->second].second;
  }
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  bool Erase(std::string_view key) {
    auto it = index_.find(std::string(key));
    if (it == index_.end()) return false;
    std::size_t at = it->second;
    index_.erase(it);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
    for (std::size_t i = at; i < items_.size(); ++i) index_[items_[i].first] = i;
    return true;
  }
  void Clear() {
    items_.clear();
    index_.clear();
  }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<value_type> items_;
  std::unordered_map<std::string, std::size_t> index_;
};

struct SaveData {
  OrderedMap<std::int32_t> SavedInt;
  OrderedMap<float> SavedFloat;
  OrderedMap<std::string> SavedString;
};

// The file's bytes for `data`.
std::string EncodeSaveData(const SaveData& data);
// Reads entries into `data` (a key met twice keeps the later value). On a truncated or damaged
// file it stops there: the entries read before stay, false is returned and *error says where.
bool DecodeSaveData(std::string_view bytes, SaveData* data, std::string* error);

class SaveManager {
 public:
  static std::string buildTitle;  // "Halcyon_Save"
  // The folder of the file, ending in "/"; "" = the data folder's "SavesDir/", fixed at first use.
  static std::string dataPath;
  static bool loadedData;   // the file has been read (or found missing) in this process
  static bool initialized;  // kept for compatibility; nothing reads it
  static SaveData data;

  static void Initialize() {}
  static void Unmount() {}

  // Empties the maps and reads the file. A missing file is no error (true, empty maps). On a
  // damaged file: false, the entries before the damage stay, *error / LastError() say why.
  static bool LoadData(std::string* error = nullptr);
  static bool HasKey(std::string_view key);
  // The map's value when present, else the save store's value for the same key and default.
  static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue);
  static float GetFloat(std::string_view key, float defaultValue);
  static std::string GetString(std::string_view key, std::string_view defaultValue);
  // Change the map only; nothing reaches the disk before Save.
  static void SetInt(std::string_view key, std::int32_t setValue);
  static void SetFloat(std::string_view key, float setValue);
  static void SetString(std::string_view key, std::string setValue);
  // Writes the whole file (atomically). False with *error when the folder or file fails.
  static bool Save(std::string* error = nullptr);
  // Empties the maps and saves (the file then holds three zero counts).
  static bool DeleteAll(std::string* error = nullptr);
  static void DeleteKey(std::string_view keyToDel);

  static std::string SaveFilePath();
  // The last load or save failure; "" when the last one succeeded.
  static const std::string& LastError();
  // Back to the state of a fresh process (tests).
  static void ResetForTests();
};
