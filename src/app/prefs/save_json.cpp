/*
 * Turns the int, float and string maps of a save into JSON text and back. SaveDataToJson writes
 * the sections in turn and collects the keys it had to escape, which go into a closing
 * escaped_keys member. SaveDataFromJson lets Reader's callbacks sort the parsed values into one
 * vector per type, then Apply undoes the key escapes and fills a fresh SaveData. That second step
 * waits for the whole document, because escaped_keys comes after the entries it describes. A
 * failure at either step leaves the caller's data as it was.
 */
#include "app/prefs/save_json.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/prefs/text_escape.h"
#include "platform/core/format.h"

using engine::JsonQuoted;

namespace {

// The order is shared: 0, 1 and 2 also index the writer's escaped lists, Reader::section and
// Reader::escapedKeys, so all of them must change together.
const char* const kSections[] = {"int", "float", "string"};

// A UTF-8 key is returned as it stands, backslashes included, and is not recorded. Only the
// recorded keys are unescaped on reading: the single byte FF is written as the text \xFF and
// listed.
std::string KeyText(const std::string& key, std::vector<std::string>& escaped) {
  if (IsUtf8(key)) return key;
  escaped.push_back(EscapeBytes(key));
  return escaped.back();
}

// Whole numbers get a ".0" suffix: 3 becomes 3.0, while 1e+20 already has an exponent and stays. A
// bare -0 would be parsed as the integer 0. Values that are not finite leave first, as quoted
// strings, or Infinity would become Infinity.0.
std::string FloatJson(float v) {
  std::string t = FloatText(v);
  if (!std::isfinite(v)) return JsonQuoted(t);
  // A JSON reader must see a float, so "-0" keeps its sign.
  if (t.find_first_of(".e") == std::string::npos) t += ".0";
  return t;
}

// Writes one member of the root object, with `value` turning a map value into JSON text.
// Separators go before an entry, so none trails the last one, and an empty map comes out as {}.
template <typename Map, typename Value>
void Section(std::string& out, const char* name, const Map& map, Value&& value, std::vector<std::string>& escaped,
             bool last) {
  out += "  \"";
  out += name;
  out += "\": {";
  bool first = true;
  for (const auto& [key, v] : map) {
    out += first ? "\n    " : ",\n    ";
    first = false;
    out += JsonQuoted(KeyText(key, escaped));
    out += ": ";
    out += value(v);
  }
  out += first ? "}" : "\n  }";
  out += last ? "\n" : ",\n";
}

}  // namespace

std::string SaveDataToJson(const SaveData& data) {
  std::vector<std::string> escaped[3];
  std::string out = "{\n";
  out.reserve(64 * (data.SavedInt.size() + data.SavedFloat.size() + data.SavedString.size()) + 64);
  Section(out, "int", data.SavedInt, [](std::int32_t v) { return std::to_string(v); }, escaped[0], false);
  Section(out, "float", data.SavedFloat, [](float v) { return FloatJson(v); }, escaped[1], false);
  // Only the int and float lists are complete at this point. escaped[2] fills while the string
  // section is being written, so the comma after that section may have to be added afterwards.
  const bool anyEscaped = !escaped[0].empty() || !escaped[1].empty();
  Section(
      out, "string", data.SavedString,
      [](const std::string& v) { return IsUtf8(v) ? JsonQuoted(v) : "{\"bytes\": " + JsonQuoted(EscapeBytes(v)) + "}"; },
      escaped[2], !anyEscaped);
  if (!escaped[0].empty() || !escaped[1].empty() || !escaped[2].empty()) {
    // The string section ended with ",\n" only if it was not last; make it so.
    if (out.compare(out.size() - 2, 2, ",\n") != 0) out.insert(out.size() - 1, ",");
    out += "  \"escaped_keys\": {";
    bool first = true;
    for (int s = 0; s < 3; ++s) {
      if (escaped[s].empty()) continue;
      out += first ? "\n    " : ",\n    ";
      first = false;
      out += JsonQuoted(kSections[s]);
      out += ": [";
      for (std::size_t i = 0; i < escaped[s].size(); ++i) out += (i ? ", " : "") + JsonQuoted(escaped[s][i]);
      out += "]";
    }
    out += "\n  }\n";
  }
  out += "}";
  return out;
}

namespace {

using Json = nlohmann::json;

// Reads the document in one pass, keeping the members' order.
struct Reader : nlohmann::json_sax<Json> {
  std::string error;
  // 1 inside the root object, 2 inside a section, 3 inside a {"bytes": ...} object or a key list
  // of escaped_keys. Both start callbacks raise it before they check it.
  int depth = 0;
  int section = -1;       // 0 int, 1 float, 2 string, 3 escaped_keys
  std::string entryKey;   // the entry's key (depth 2)
  bool inBytes = false;   // inside {"bytes": ...}
  bool bytesSeen = false;
  // Set by the key in front of a list in escaped_keys, before the list's texts arrive, and used to
  // index escapedKeys.
  int escapedSection = -1;
  std::vector<std::pair<std::string, std::int32_t>> ints;
  std::vector<std::pair<std::string, float>> floats;
  std::vector<std::pair<std::string, std::string>> strings;
  std::unordered_set<std::string> escapedKeys[3];

  // Keeps the first message. The false it returns is passed on by the callbacks and stops the
  // parser.
  bool Fail(std::string message) {
    if (error.empty()) error = std::move(message);
    return false;
  }
  std::string Where() const { return std::string(section >= 0 && section < 3 ? kSections[section] : "") + " \"" + entryKey + "\""; }
  // Shared end of the scalar callbacks: `i` is set for integers that fit 64 bits, `text` for
  // strings, and `raw` is the value as shown in messages. Depth and section decide where the value
  // is stored.
  bool Entry(std::optional<std::int64_t> i, std::optional<double> d, const std::string* text, const std::string& raw) {
    if (depth == 1) return Fail(std::string("\"") + (section == 3 ? "escaped_keys" : kSections[section]) + "\" must be an object");
    if (depth == 3 && section == 3) {
      if (!text) return Fail("escaped_keys lists key texts");
      escapedKeys[escapedSection].insert(*text);
      return true;
    }
    if (depth != 2 && !(depth == 3 && inBytes)) return Fail("unexpected value");
    switch (section) {
      case 0:
        // The range is checked before the narrowing cast: 2147483648 is refused, and so is 5.0,
        // which arrives as a float without `i`.
        if (!i || *i < INT32_MIN || *i > INT32_MAX) return Fail("int " + Where() + ": " + raw + " is not a 32-bit integer");
        ints.emplace_back(entryKey, static_cast<std::int32_t>(*i));
        return true;
      case 1: {
        std::optional<float> f;
        // A string is parsed from `text`, since `raw` has quotes around it. Numbers use `raw`, so
        // the integer 5 is a valid float, while null and 1e39 (too large for a float) fail.
        if (text) f = ParseFloatText(*text);
        else if (!raw.empty()) f = ParseFloatText(raw);
        if (!f) return Fail("float " + Where() + ": " + raw + " is not a float");
        floats.emplace_back(entryKey, *f);
        return true;
      }
      case 2: {
        if (!text) return Fail("string " + Where() + ": " + raw + " is not a string");
        if (inBytes) {
          auto bytes = UnescapeBytes(*text);
          if (!bytes) return Fail("string " + Where() + ": malformed \\x escape");
          strings.emplace_back(entryKey, std::move(*bytes));
          bytesSeen = true;
        } else {
          strings.emplace_back(entryKey, *text);
        }
        return true;
      }
      default:
        return Fail("unexpected value");
    }
  }

  bool null() override { return Entry({}, {}, nullptr, "null"); }
  bool boolean(bool v) override { return Entry({}, {}, nullptr, v ? "true" : "false"); }
  bool number_integer(number_integer_t v) override { return Entry(v, {}, nullptr, std::to_string(v)); }
  bool number_unsigned(number_unsigned_t v) override {
    // Beyond the signed 64-bit range `i` stays empty, so an int entry is refused, but a float
    // entry can still be parsed from the digits.
    if (v > static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
      return Entry({}, {}, nullptr, std::to_string(v));
    return Entry(static_cast<std::int64_t>(v), {}, nullptr, std::to_string(v));
  }
  bool number_float(number_float_t v, const string_t& raw) override {
    // Floats read from their text directly: through a double they could round twice.
    return Entry({}, v, nullptr, raw);
  }
  bool string(string_t& v) override { return Entry({}, {}, &v, "\"" + v + "\""); }
  bool binary(binary_t&) override { return Fail("unexpected value"); }
  bool start_object(std::size_t) override {
    ++depth;
    if (depth == 1) return true;
    if (depth == 2) {
      if (section < 0) return Fail("unexpected object");
      return true;
    }
    if (depth == 3 && section == 2) {
      inBytes = true;
      bytesSeen = false;
      return true;
    }
    return Fail(std::string(section == 0 ? "int " : section == 1 ? "float " : "") + Where() + ": an object is not a value");
  }
  bool key(string_t& k) override {
    if (depth == 1) {
      // Cleared first, so that an unknown member is reported instead of being taken for the
      // previous section.
      section = -1;
      for (int s = 0; s < 3; ++s)
        if (k == kSections[s]) section = s;
      if (k == "escaped_keys") section = 3;
      if (section < 0) return Fail("unknown member \"" + k + "\" (expected int, float, string)");
      return true;
    }
    if (depth == 2) {
      if (section == 3) {
        escapedSection = -1;
        for (int s = 0; s < 3; ++s)
          if (k == kSections[s]) escapedSection = s;
        if (escapedSection < 0) return Fail("escaped_keys: unknown section \"" + k + "\"");
      }
      entryKey = k;
      return true;
    }
    // entryKey is left alone here: it still holds the outer key, under which the decoded bytes are
    // stored.
    if (depth == 3 && inBytes) {
      if (k != "bytes") return Fail("string " + Where() + ": the only member is \"bytes\"");
      return true;
    }
    return Fail("unexpected member \"" + k + "\"");
  }
  bool end_object() override {
    if (depth == 3 && inBytes) {
      inBytes = false;
      // Catches an empty {}, which would otherwise drop the entry silently.
      if (!bytesSeen) return Fail("string " + Where() + ": {\"bytes\": ...} without bytes");
    }
    --depth;
    return true;
  }
  bool start_array(std::size_t) override {
    ++depth;
    if (depth == 3 && section == 3) return true;
    if (depth == 2) return Fail(std::string("\"") + kSections[section < 3 ? section : 0] + "\" must be an object");
    return Fail(Where() + ": an array is not a value");
  }
  bool end_array() override {
    --depth;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    return Fail(std::string("not JSON: ") + e.what());
  }
};

// Moves the entries into `out` in document order, unescaping just the keys listed for this
// section. A listed key without an entry has no effect. On a malformed escape `out` stays partly
// filled, so the caller must discard it.
template <typename V>
void Apply(std::vector<std::pair<std::string, V>>& entries, const std::unordered_set<std::string>& escaped,
           OrderedMap<V>& out, bool& ok, std::string* error) {
  for (auto& [key, value] : entries) {
    if (escaped.count(key)) {
      auto raw = UnescapeBytes(key);
      if (!raw) {
        ok = false;
        if (error) *error = "escaped key \"" + key + "\": malformed \\x escape";
        return;
      }
      out.Set(*raw, std::move(value));
    } else {
      out.Set(key, std::move(value));
    }
  }
}

}  // namespace

bool SaveDataFromJson(std::string_view text, SaveData* data, std::string* error) {
  Reader reader;
  const bool parsed = Json::sax_parse(text.begin(), text.end(), &reader);
  if (!parsed || !reader.error.empty()) {
    if (error) *error = reader.error.empty() ? "not a JSON object" : reader.error;
    return false;
  }
  // Filled completely before it is moved into *data, so a bad key in a later section cannot leave
  // a half-loaded result.
  SaveData out;
  bool ok = true;
  Apply(reader.ints, reader.escapedKeys[0], out.SavedInt, ok, error);
  if (ok) Apply(reader.floats, reader.escapedKeys[1], out.SavedFloat, ok, error);
  if (ok) Apply(reader.strings, reader.escapedKeys[2], out.SavedString, ok, error);
  if (!ok) return false;
  *data = std::move(out);
  return true;
}
