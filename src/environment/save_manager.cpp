/*
 * Keeps integers, floats and strings by key in three in-memory maps and moves them to and from one
 * binary file. Encoding and decoding walk the same sequence, three counts and then the three
 * groups of entries, so a change to one needs the same change in the other. The accessors first
 * make sure that the file has been read, then work on the shared static maps. Changes stay in
 * memory until a save writes the whole file again.
 */
#include "environment/save_manager.h"

#include <bit>
#include <cstring>

#include "platform/core/log.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/files.h"
#include "platform/storage/stores.h"

namespace {

// Shifting out the low byte first fixes the order whatever the machine's own byte order is:
// 0x01020304 is written as 04 03 02 01.
void PutI32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xffu));
}

// A length of 300 takes two bytes: 300 & 0x7f is 0x2c, written as 0xac with the top bit set, then
// 300 >> 7 gives 0x02. An empty string is a single zero byte.
void PutString(std::string& out, std::string_view s) {
  auto n = static_cast<std::uint32_t>(s.size());
  while (n >= 0x80) {
    out.push_back(static_cast<char>((n & 0x7f) | 0x80));
    n >>= 7;
  }
  out.push_back(static_cast<char>(n));
  out.append(s);
}

// A cursor over the bytes. Each read checks what is left before it moves, so offset_ never passes
// the end and the subtractions from size() can't wrap around.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  std::size_t offset() const { return offset_; }

  bool U32(std::uint32_t* v) {
    if (bytes_.size() - offset_ < 4) return Fail("truncated number");
    *v = 0;
    for (int i = 0; i < 4; ++i)
      *v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[offset_ + i])) << (8 * i);
    offset_ += 4;
    return true;
  }

  bool String(std::string* s) {
    // At most five groups fit a 32-bit count; a sixth byte or a count past int32 is damage.
    std::uint64_t n = 0;
    for (int shift = 0;; shift += 7) {
      if (shift > 28) return Fail("bad string length");
      if (offset_ >= bytes_.size()) return Fail("truncated string length");
      auto b = static_cast<unsigned char>(bytes_[offset_++]);
      // A fifth group reaches up to bit 34, so n is 64 bits wide; the excess bits survive for the
      // range check after the loop instead of being lost.
      n |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) break;
    }
    if (n > 0x7fffffffu) return Fail("bad string length");
    if (bytes_.size() - offset_ < n) return Fail("truncated string");
    s->assign(bytes_.data() + offset_, static_cast<std::size_t>(n));
    offset_ += static_cast<std::size_t>(n);
    return true;
  }

  const std::string& error() const { return error_; }

 private:
  // Returns false so that a read can record the error and give up in one statement. The position
  // is the cursor's: for a cut-off number, that is the number's first byte.
  bool Fail(const char* what) {
    error_ = std::string(what) + " at byte " + std::to_string(offset_);
    return false;
  }
  std::string_view bytes_;
  std::size_t offset_ = 0;
  std::string error_;
};

std::string g_lastError;

}  // namespace

std::string EncodeSaveData(const SaveData& data) {
  std::string out;
  PutI32(out, static_cast<std::uint32_t>(data.SavedInt.size()));
  PutI32(out, static_cast<std::uint32_t>(data.SavedFloat.size()));
  PutI32(out, static_cast<std::uint32_t>(data.SavedString.size()));
  for (const auto& [key, value] : data.SavedInt) {
    PutString(out, key);
    PutI32(out, static_cast<std::uint32_t>(value));
  }
  for (const auto& [key, value] : data.SavedFloat) {
    PutString(out, key);
    // The float's bit pattern is stored, not a text form, so the value comes back bit for bit.
    PutI32(out, std::bit_cast<std::uint32_t>(value));
  }
  for (const auto& [key, value] : data.SavedString) {
    PutString(out, key);
    PutString(out, value);
  }
  return out;
}

// Adds to whatever `data` already holds; LoadData clears the maps before calling. Empty input
// fails at the first count, since even an empty store takes twelve bytes.
bool DecodeSaveData(std::string_view bytes, SaveData* data, std::string* error) {
  Reader in(bytes);
  std::uint32_t counts[3] = {};
  for (auto& c : counts)
    if (!in.U32(&c)) {
      if (error) *error = in.error();
      return false;
    }
  // The counts are signed in the file, so a set top bit means a negative one. All three are
  // checked before any entry is stored.
  for (std::uint32_t c : counts)
    if (c > 0x7fffffffu) {
      if (error) *error = "negative entry count";
      return false;
    }
  std::string key, text;
  std::uint32_t raw = 0;
  bool ok = true;
  // The counts come from the file: no reserve() on them, a damaged count just runs into the end.
  for (std::uint32_t i = 0; ok && i < counts[0]; ++i)
    if ((ok = in.String(&key) && in.U32(&raw))) data->SavedInt.Set(key, static_cast<std::int32_t>(raw));
  // `ok` carries over from the loop before, so after a failed read neither this loop nor the next
  // one starts.
  for (std::uint32_t i = 0; ok && i < counts[1]; ++i)
    if ((ok = in.String(&key) && in.U32(&raw))) data->SavedFloat.Set(key, std::bit_cast<float>(raw));
  for (std::uint32_t i = 0; ok && i < counts[2]; ++i)
    if ((ok = in.String(&key) && in.String(&text))) data->SavedString.Set(key, text);
  if (!ok && error) *error = in.error();
  return ok;
}

std::string SaveManager::buildTitle = "Halcyon_Save";
std::string SaveManager::dataPath;
bool SaveManager::loadedData = false;
bool SaveManager::initialized = false;
SaveData SaveManager::data;

namespace {

// The path is built once and kept. A caller that sets dataPath itself must end it in a slash,
// because the file name is simply appended.
const std::string& DataPath() {
  if (SaveManager::dataPath.empty()) SaveManager::dataPath = (engine::DataFolder() / "SavesDir").string() + "/";
  return SaveManager::dataPath;
}

void EnsureLoaded() {
  if (!SaveManager::loadedData) SaveManager::LoadData();
}

}  // namespace

std::string SaveManager::SaveFilePath() { return DataPath() + buildTitle + ".sf"; }

bool SaveManager::LoadData(std::string* error) {
  // Set before the reading starts, so a failed load counts too: later accessors work with what was
  // read and don't go back to the file each time.
  loadedData = true;
  data.SavedInt.Clear();
  data.SavedFloat.Clear();
  data.SavedString.Clear();
  g_lastError.clear();
  engine::Log::Info("Data Loaded");
  std::string why, bytes;
  bool ok = engine::EnsureFolder(DataPath(), &why);
  if (ok) {
    // A false result has two meanings, told apart by `why`: empty for a missing file, filled for a
    // read that failed.
    if (engine::ReadWholeFile(SaveFilePath(), &bytes, &why))
      ok = DecodeSaveData(bytes, &data, &why);
    else
      ok = why.empty();  // a missing file is an empty store
  }
  if (!ok) g_lastError = SaveFilePath() + ": " + why;
  if (!ok) engine::Log::Error("Save file {0}", g_lastError);
  if (error) *error = g_lastError;
  return ok;
}

// Asks the three maps only, not the preferences store that the getters fall back to.
bool SaveManager::HasKey(std::string_view key) {
  EnsureLoaded();
  return data.SavedInt.Contains(key) || data.SavedFloat.Contains(key) || data.SavedString.Contains(key);
}

// Only the integer map is searched; a key saved as a float or string counts as absent here and
// goes on to the preferences store.
std::int32_t SaveManager::GetInt(std::string_view key, std::int32_t defaultValue) {
  EnsureLoaded();
  if (const auto* v = data.SavedInt.Find(key)) return *v;
  return engine::PrefsStore().GetInt(key, defaultValue);
}

float SaveManager::GetFloat(std::string_view key, float defaultValue) {
  EnsureLoaded();
  if (const auto* v = data.SavedFloat.Find(key)) return *v;
  return engine::PrefsStore().GetFloat(key, defaultValue);
}

std::string SaveManager::GetString(std::string_view key, std::string_view defaultValue) {
  EnsureLoaded();
  if (const auto* v = data.SavedString.Find(key)) return *v;
  return engine::PrefsStore().GetString(key, defaultValue);
}

void SaveManager::SetInt(std::string_view key, std::int32_t setValue) {
  EnsureLoaded();
  data.SavedInt.Set(key, setValue);
}

void SaveManager::SetFloat(std::string_view key, float setValue) {
  EnsureLoaded();
  data.SavedFloat.Set(key, setValue);
}

void SaveManager::SetString(std::string_view key, std::string setValue) {
  EnsureLoaded();
  data.SavedString.Set(key, std::move(setValue));
}

bool SaveManager::Save(std::string* error) {
  // Without this, a save made before any other access would replace the existing file with empty
  // maps.
  EnsureLoaded();
  std::string why;
  bool ok = engine::WriteWholeFileAtomic(SaveFilePath(), EncodeSaveData(data), &why);
  g_lastError = ok ? std::string() : why;
  if (ok)
    engine::Log::Info("Saved to {0}", SaveFilePath());
  else
    engine::Log::Error("Save file {0}: {1}", SaveFilePath(), why);
  if (error) *error = g_lastError;
  return ok;
}

bool SaveManager::DeleteAll(std::string* error) {
  // Loading has to come before the clearing. Otherwise Save would find nothing loaded, read the
  // old file back into the maps and write the deleted entries out again.
  EnsureLoaded();
  data.SavedInt.Clear();
  data.SavedFloat.Clear();
  data.SavedString.Clear();
  return Save(error);
}

// Erases from all three maps, since setting a key in one leaves the same key in the others. The
// file changes at the next Save.
void SaveManager::DeleteKey(std::string_view keyToDel) {
  EnsureLoaded();
  data.SavedInt.Erase(keyToDel);
  data.SavedFloat.Erase(keyToDel);
  data.SavedString.Erase(keyToDel);
}

const std::string& SaveManager::LastError() { return g_lastError; }

void SaveManager::ResetForTests() {
  buildTitle = "Halcyon_Save";
  dataPath.clear();
  loadedData = false;
  initialized = false;
  data = SaveData{};
  g_lastError.clear();
}
