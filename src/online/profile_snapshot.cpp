/*
 * Turns the stored preferences into one JSON text and back. GetStatus walks the key registry,
 * renders each value as text beside its type letter and hands the list to WriteSnapshot.
 * RestoreSnapshot parses such a text with ReadSnapshot, filters the entries one by one and writes
 * what remains through the typed setters. The letters I, F and S choose the getter on the way out
 * and the parser on the way in, so both sides have to change together.
 */
#include "online/profile_snapshot.h"

#include <charconv>
#include <cmath>

#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "online/reply_parsing.h"
#include "platform/core/log.h"

namespace online {
namespace {

using engine::Log;

std::string FloatText(float v) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : "0";
}

// The whole text has to be consumed: 12 passes, while 12a, a leading space or an empty text fails.
// A number beyond int32 fails through ec.
bool ParseInt(const std::string& text, int32_t& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// from_chars also accepts inf and nan, so isfinite is what keeps those out of the store.
bool ParseFloat(const std::string& text, float& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty() && std::isfinite(out);
}

// Keys a snapshot never writes: the session, the registry and the credential.
bool NeverRestored(const std::string& key) {
  return key == PrefKeys::Token || key == MyPlayerPrefs::kKeysList || key == MyPlayerPrefs::kPasswordKey;
}

bool DeviceBound(const std::string& key) {
  return key.find("_setPOS") != std::string::npos || key.find("ShowCount") != std::string::npos;
}

void Skip(const std::string& key, const char* why) {
  Log::ErrorOnce("snapshot-entry:" + key, engine::Format("Profile snapshot: \"{0}\" skipped ({1})", key, why));
}

}  // namespace

std::string GetStatus() {
  SaveData snapshot;
  for (const auto& [key, letter] : MyPlayerPrefs::GetKeyList()) {
    if (key == PrefKeys::Token || !MyPlayerPrefs::HasKey(key)) continue;
    std::string value;
    if (letter == "I") value = std::to_string(MyPlayerPrefs::GetInt(key));
    else if (letter == "F") value = FloatText(MyPlayerPrefs::GetFloat(key));
    else if (letter == "S") value = MyPlayerPrefs::GetString(key);
    snapshot.Data.push_back({key, letter, std::move(value)});
    if (snapshot.Data.size() == kMaxSnapshotEntries) {
      Log::ErrorOnce("snapshot-full", "Profile snapshot: more keys than a snapshot holds; the rest stay local");
      break;
    }
  }
  return WriteSnapshot(snapshot);
}

bool RestoreSnapshot(std::string_view text) {
  SaveData snapshot;
  size_t skipped = 0;
  std::string problem;
  if (!ReadSnapshot(text, snapshot, skipped, problem)) {
    Log::Error("Profile snapshot not restored: {0}", problem);
    return false;
  }
  if (skipped) Log::Error("Profile snapshot: {0} malformed or surplus entries skipped", skipped);
  // A copy taken before the loop, so types are compared with what was registered before this
  // restore wrote its first value.
  std::vector<std::pair<std::string, std::string>> registered = MyPlayerPrefs::GetKeyList();
  auto registeredLetter = [&](const std::string& key) -> std::string {
    for (const auto& [k, l] : registered)
      if (k == key) return l;
    return "";
  };
  for (const PrefVal& p : snapshot.Data) {
    if (DeviceBound(p.Key)) {
      if (MyPlayerPrefs::HasKey(p.Key)) MyPlayerPrefs::DeleteKey(p.Key);
      continue;
    }
    if (p.Key.empty() || NeverRestored(p.Key)) continue;
    if (p.Type != "I" && p.Type != "F" && p.Type != "S") continue;
    std::string known = registeredLetter(p.Key);
    // A key the registry does not know has no letter to compare, so it is accepted with the
    // snapshot's type.
    if (!known.empty() && known != p.Type) {
      Skip(p.Key, "its type differs from the stored one");
      continue;
    }
    if (p.Type == "I") {
      int32_t v = 0;
      if (!ParseInt(p.Val, v)) {
        Skip(p.Key, "not an integer");
        continue;
      }
      MyPlayerPrefs::SetInt(p.Key, v);
    } else if (p.Type == "F") {
      float v = 0;
      if (!ParseFloat(p.Val, v)) {
        Skip(p.Key, "not a number");
        continue;
      }
      MyPlayerPrefs::SetFloat(p.Key, v);
    } else {
      MyPlayerPrefs::SetString(p.Key, p.Val);
    }
  }
  MyPlayerPrefs::Save();
  return true;
}

}  // namespace online
