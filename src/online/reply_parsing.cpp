/*
 * Turns service replies into records and writes the client's own JSON texts with nlohmann::json. A
 * reply is parsed twice: ReadStatus checks the error code, then the reader for the expected
 * payload parses the text again and reaches the "data" member through Data or DataOfKind. Single
 * members go through GetInt, GetString, GetBool and GetEnum, which keep the record's default when
 * a member is missing or has the wrong type. The readers fill a local record and move it out at
 * the end, so a failed read leaves the caller's record as it was.
 */
#include "online/reply_parsing.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace online {
namespace {

using nlohmann::json;

// Bad text gives a discarded value instead of an exception. Such a value is not an object, so the
// is_object tests of the callers turn it away as well.
json Parse(std::string_view text) {
  return json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
}

bool IsInteger(const json& j) { return j.is_number_integer() || j.is_number_unsigned(); }

// A number as an int (fractions cut off); false when it is no number or out of range.
bool AsInt(const json& v, int& out) {
  // Unsigned comes first because is_number_integer is also true for unsigned values. Read as
  // int64, 18446744073709551615 would become -1 and pass the range test below.
  if (v.is_number_unsigned()) {
    auto u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
    out = static_cast<int>(u);
    return true;
  }
  if (v.is_number_integer()) {
    auto i = v.get<int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(i);
    return true;
  }
  if (!v.is_number()) return false;
  double d = v.get<double>();
  // The range is tested before the cast, since converting a double that does not fit an int is
  // undefined. 12.9 becomes 12 and -12.9 becomes -12.
  if (!std::isfinite(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(d);
  return true;
}

// An int member, read as the records read them: absent or of another type keeps `out`.
void GetInt(const json& o, const char* key, int& out) {
  auto it = o.find(key);
  if (it != o.end()) AsInt(*it, out);
}

void GetString(const json& o, const char* key, std::string& out) {
  auto it = o.find(key);
  if (it != o.end() && it->is_string()) out = it->get<std::string>();
}

void GetBool(const json& o, const char* key, bool& out) {
  auto it = o.find(key);
  if (it == o.end()) return;
  // A flag may also come as an integer, where 0 is false and other values are true. Text or null
  // leaves `out` alone.
  if (it->is_boolean()) out = it->get<bool>();
  else if (IsInteger(*it)) out = it->get<int64_t>() != 0;
}

template <class E>
void GetEnum(const json& o, const char* key, E& out, int first, int last) {
  // Starts from the current value, so a missing member changes nothing. A number outside first to
  // last is ignored: 7 for a filter that runs from 0 to 5 keeps the default.
  int v = static_cast<int>(out);
  GetInt(o, key, v);
  if (v >= first && v <= last) out = static_cast<E>(v);
}

// The reply's "data" member once the status has been checked.
const json* Data(const json& doc, std::string& problem) {
  if (!doc.is_object()) {
    problem = "the reply is not a JSON object";
    return nullptr;
  }
  auto it = doc.find("data");
  if (it == doc.end()) {
    problem = "the reply has no \"data\"";
    return nullptr;
  }
  // Points into `doc`, so the caller has to keep its parsed document alive while it reads; the
  // readers hold it in a local for that.
  return &*it;
}

// The reply's "data" when it is an object (or, with `array`, an array); else null with the problem.
const json* DataOfKind(const json& doc, std::string& problem, bool array) {
  const json* d = Data(doc, problem);
  if (d && (array ? !d->is_array() : !d->is_object())) {
    problem = array ? "the reply's \"data\" is not an array" : "the reply's \"data\" is not an object";
    return nullptr;
  }
  return d;
}

RaceChallenge ReadTier(const json& t) {
  RaceChallenge c;
  // An entry that is not an object still yields a default tier, so the later tiers keep their
  // positions in the list.
  if (!t.is_object()) return c;
  // Handles a numeric tier; text passes through GetEnum without effect and is matched by name
  // below, where an unknown name keeps the default.
  GetEnum(t, "Type", c.Type, 0, 2);
  // The catalogue writes the tier by name; a definition taken from it reads the same.
  if (auto it = t.find("Type"); it != t.end() && it->is_string()) {
    const std::string name = it->get<std::string>();
    if (name == "Easy") c.Type = RaceChallengetype::Easy;
    else if (name == "Normal") c.Type = RaceChallengetype::Normal;
    else if (name == "Hard") c.Type = RaceChallengetype::Hard;
  }
  GetInt(t, "Score", c.Score);
  GetInt(t, "TimeSeconds", c.TimeSeconds);
  GetInt(t, "Laps", c.Laps);
  GetInt(t, "Credits", c.Credits);
  GetInt(t, "SecretCarId", c.SecretCarId);
  GetInt(t, "SecretWheelId", c.SecretWheelId);
  GetString(t, "SceneName", c.SceneName);
  return c;
}

}  // namespace

ReplyStatus ReadStatus(std::string_view text) {
  ReplyStatus s;
  json doc = Parse(text);
  if (!doc.is_object()) {
    s.problem = doc.is_discarded() ? "the reply is not JSON" : "the reply is not a JSON object";
    return s;
  }
  auto it = doc.find("errorCode");
  if (it == doc.end()) {
    s.problem = "the reply has no \"errorCode\"";
    return s;
  }
  if (!IsInteger(*it)) {
    s.problem = "the reply's \"errorCode\" is not an integer";
    return s;
  }
  // The value is already known to be an integer, so a failure here can only mean that it does not
  // fit an int.
  if (!AsInt(*it, s.errorCode)) {
    s.problem = "the reply's \"errorCode\" is out of range";
    return s;
  }
  s.valid = true;
  return s;
}

bool ReadUserReply(std::string_view text, UserData& out, std::string& problem) {
  json doc = Parse(text);
  const json* d = DataOfKind(doc, problem, /*array=*/false);
  if (!d) return false;
  UserData u;
  GetInt(*d, "id", u.id);
  GetString(*d, "email", u.email);
  GetString(*d, "name", u.name);
  GetString(*d, "created", u.created);
  GetInt(*d, "rate1", u.rate1);
  GetInt(*d, "rate2", u.rate2);
  GetInt(*d, "rate3", u.rate3);
  GetInt(*d, "rate4", u.rate4);
  GetInt(*d, "rate5", u.rate5);
  // An inner member with the same name as the outer one. It is kept as text and not parsed here.
  GetString(*d, "data", u.data);
  GetString(*d, "token", u.token);
  // "password" is never read: the client keeps no copy of what the service might echo.
  out = std::move(u);
  return true;
}

bool ReadTopListReply(std::string_view text, std::vector<TopListItem>& out, std::string& problem) {
  json doc = Parse(text);
  const json* d = DataOfKind(doc, problem, /*array=*/true);
  if (!d) return false;
  std::vector<TopListItem> rows;
  rows.reserve(d->size());
  for (const json& e : *d) {
    TopListItem row;
    // A row that is not an object is kept with default values, so the list has as many rows as the
    // reply's array.
    if (e.is_object()) {
      GetInt(e, "user_id", row.UserId);
      GetInt(e, "position", row.position);
      GetInt(e, "score", row.score);
      GetString(e, "name", row.name);
      GetBool(e, "i_am", row.I_am);
      std::string tag;
      GetString(e, "tag", tag);
      // The tag is JSON text packed in a string. {"Platform":3} sets hasTag, while a missing tag
      // or text that is no JSON object leaves it false without failing the row.
      row.hasTag = !tag.empty() && ReadTag(tag, row.Tag);
      GetString(e, "bonus", row.Bonus);
    }
    rows.push_back(std::move(row));
  }
  out = std::move(rows);
  return true;
}

bool ReadOnlineSetupReply(std::string_view text, OnlineEventReply& out, std::string& problem) {
  json doc = Parse(text);
  const json* d = DataOfKind(doc, problem, /*array=*/false);
  if (!d) return false;
  std::string definition;
  GetString(*d, "data", definition);
  // The definition is JSON packed as text inside the reply, so it needs a parse of its own. If the
  // member is missing, the text stays empty, does not parse and ends in the problem below.
  json def = Parse(definition);
  if (!def.is_object()) {
    problem = "the event definition is not a JSON object";
    return false;
  }
  OnlineEventReply r;
  RaceSetup& s = r.Setup;
  GetString(def, "SceneName", s.SceneName);
  GetEnum(def, "OriginFilter", s.OriginFilter, 0, 5);
  GetEnum(def, "AspirationFilter", s.AspirationFilter, 0, 4);
  GetEnum(def, "CarTypeFilter", s.CarTypeFilter, 0, 5);
  GetInt(def, "CarEraFilter", s.CarEraFilter);
  if (auto it = def.find("CarIdFilters"); it != def.end() && it->is_array()) {
    for (const json& id : *it) {
      int v = 0;
      // An id that is no number or does not fit an int is dropped, and the others keep their
      // order.
      if (AsInt(id, v)) s.CarIdFilters.push_back(v);
    }
  }
  if (auto it = def.find("Complicacy"); it != def.end() && it->is_array())
    for (const json& t : *it) s.Complicacy.push_back(ReadTier(t));
  GetString(*d, "bonus", r.bonus);
  // The id is accepted as text or as a number: "a7" is taken without its quotes, and 42 becomes
  // the text 42 through dump.
  if (auto it = d->find("id"); it != d->end()) r.id = it->is_string() ? it->get<std::string>() : it->dump(-1, ' ', false, json::error_handler_t::replace);
  out = std::move(r);
  return true;
}

bool ReadGhostReply(std::string_view text, std::string& base64, std::string& problem) {
  json doc = Parse(text);
  const json* d = Data(doc, problem);
  if (!d) return false;
  // Cleared first, so a reply without a ghost returns empty text and not what the caller's string
  // held before. A "data" that is null or no object still counts as success.
  base64.clear();
  if (d->is_object()) GetString(*d, "data", base64);
  return true;
}

std::string WriteTag(const TagData& tag) { return json{{"Platform", tag.Platform}}.dump(); }

bool ReadTag(std::string_view text, TagData& out) {
  json doc = Parse(text);
  if (!doc.is_object()) return false;
  TagData t;
  // An object without "Platform" is still a tag and keeps the default value.
  GetInt(doc, "Platform", t.Platform);
  out = t;
  return true;
}

std::string WriteSnapshot(const SaveData& snapshot) {
  nlohmann::ordered_json entries = nlohmann::ordered_json::array();
  size_t n = 0;
  for (const PrefVal& p : snapshot.Data) {
    // Compares before counting up, so exactly kMaxSnapshotEntries entries are written and the next
    // one ends the loop.
    if (n++ == kMaxSnapshotEntries) break;
    nlohmann::ordered_json e;
    e["Key"] = p.Key;
    e["Type"] = p.Type;
    e["Val"] = p.Val;
    entries.push_back(std::move(e));
  }
  nlohmann::ordered_json doc;
  doc["Data"] = std::move(entries);
  // Invalid UTF-8 in a stored string is replaced rather than failing the whole upload.
  return doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool ReadSnapshot(std::string_view text, SaveData& out, size_t& skipped, std::string& problem) {
  skipped = 0;
  json doc = Parse(text);
  if (!doc.is_object()) {
    problem = "the profile snapshot is not a JSON object";
    return false;
  }
  SaveData s;
  // An object without a "Data" array reads as a valid snapshot with no entries, not as a failure.
  auto it = doc.find("Data");
  if (it != doc.end() && it->is_array()) {
    for (const json& e : *it) {
      // The loop runs on past the limit so that the surplus is counted for the caller's log.
      if (s.Data.size() == kMaxSnapshotEntries) {
        ++skipped;
        continue;
      }
      auto k = e.is_object() ? e.find("Key") : e.end();
      auto t = e.is_object() ? e.find("Type") : e.end();
      auto v = e.is_object() ? e.find("Val") : e.end();
      // The end tests stand before the is_string calls, so short-circuiting keeps an end iterator
      // from being dereferenced.
      if (!e.is_object() || k == e.end() || t == e.end() || v == e.end() || !k->is_string() || !t->is_string() ||
          !v->is_string()) {
        ++skipped;
        continue;
      }
      s.Data.push_back({k->get<std::string>(), t->get<std::string>(), v->get<std::string>()});
    }
  }
  out = std::move(s);
  return true;
}

}  // namespace online
