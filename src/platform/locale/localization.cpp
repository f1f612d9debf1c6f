/*
 * Serves texts and texture paths from JSON language tables, reading the files in two passes. The
 * first lookup, listing or language choice runs Load once, which puts every .json file in the
 * folder through HeaderScan to check it and learn its code and aliases. Select then makes one
 * table current, and ReadTexts parses that file again for its strings the first time it is chosen.
 * SetLanguage finds a table through the normalised names map; Text and Texture look only in the
 * current table. Faults gather in one string and do not stop the other tables.
 */
#include "platform/locale/localization.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/system/content_faults.h"
#include "platform/system/paths.h"

namespace engine {
namespace {

// Lets Strings be searched with a string_view: the transparent hash and std::equal_to<> together
// allow find() without building a std::string for each lookup.
struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using Strings = std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>>;

struct Table {
  std::string code;
  bool complete = true;
  std::filesystem::path file;
  bool read = false;  // texts and textures are read when the table is first chosen
  Strings texts, textures;
};

// What choosing and listing tables needs from a file, without keeping its texts: the whole file
// is still checked, so a fault in any table is reported when the tables are first listed.
class HeaderScan {
 public:
  explicit HeaderScan(std::string file) : file_(std::move(file)) {}

  std::string code;             // "" when the file does not name it
  bool complete = true;
  std::vector<std::string> aliases;  // "name" first, then "aliases"
  std::vector<std::string> errors;
  bool object = false;          // the top is an object
  std::string parseError;       // "" when the file is valid JSON

  using json = nlohmann::json;
  bool null() { return scalar(Kind::Other, nullptr); }
  bool boolean(bool v) {
    if (depth_ == 1 && member_ == "complete") complete = v;
    return scalar(Kind::Other, nullptr);
  }
  bool number_integer(json::number_integer_t) { return scalar(Kind::Other, nullptr); }
  bool number_unsigned(json::number_unsigned_t) { return scalar(Kind::Other, nullptr); }
  bool number_float(json::number_float_t v, const std::string& text) {
    // The tree parser refuses such numbers; so does the scan, in the same words.
    if (!std::isfinite(v)) {
      parseError = "number overflow parsing '" + text + "'";
      return false;
    }
    return scalar(Kind::Other, nullptr);
  }
  bool string(std::string& v) { return scalar(Kind::String, &v); }
  bool binary(json::binary_t&) { return scalar(Kind::Other, nullptr); }
  bool start_object(std::size_t) { return open(Kind::Object); }
  bool start_array(std::size_t) { return open(Kind::Array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(std::string& k) {
    // Depth 1 is inside the top object, depth 2 inside one of its members. In {"texts": {"ok":
    // "Yes"}} member_ becomes "texts", then entry_ becomes "ok", and the string arrives at depth
    // 2. Deeper keys are not kept.
    if (depth_ == 1) member_ = k;
    else if (depth_ == 2) entry_ = k;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    parseError = JsonParseErrorText(e.what());
    return false;
  }

 private:
  enum class Kind { String, Object, Array, Other };

  bool strings() const { return member_ == "texts" || member_ == "textures"; }
  // A value at the top level of the file (a member) or inside one of its members.
  void value(Kind kind, const std::string* text) {
    if (depth_ == 1) {
      memberKind_ = kind;
      if (member_ == "language") {
        // A wrong type here does not drop the file: code stays "" and LoadFile takes the file's
        // stem, as it does for an empty string.
        if (kind != Kind::String) errors.push_back(file_ + ": \"language\" is not a string; the file name gives the code");
        else if (!text->empty()) code = *text;
      } else if (member_ == "name" && kind == Kind::String) {
        name_ = *text;
      } else if (strings() && kind != Kind::Object) {
        errors.push_back(file_ + ": \"" + member_ + "\" is not an object");
      }
    } else if (depth_ == 2) {
      // If "texts" is itself not an object, that was reported once at depth 1, so its contents add
      // no further errors.
      if (strings() && memberKind_ == Kind::Object && kind != Kind::String)
        errors.push_back(file_ + ": " + member_ + "/" + entry_ + " is not a string");
      else if (member_ == "aliases" && memberKind_ == Kind::Array && kind == Kind::String)
        listed_.push_back(*text);
    }
  }
  bool scalar(Kind kind, const std::string* text) {
    if (depth_ == 0) return true;  // a bare value: not an object
    value(kind, text);
    return true;
  }
  bool open(Kind kind) {
    if (depth_ == 0) object = kind == Kind::Object;
    else value(kind, nullptr);
    ++depth_;
    return true;
  }
  bool close() {
    // Back at depth 0 the top value is complete. Only now are the aliases joined, so "name" comes
    // first wherever it stands in the file.
    if (--depth_ == 0) finish();
    return true;
  }
  void finish() {
    if (!name_.empty()) aliases.push_back(name_);
    aliases.insert(aliases.end(), listed_.begin(), listed_.end());
  }

  std::string file_;
  int depth_ = 0;
  std::string member_, entry_, name_;
  Kind memberKind_ = Kind::Other;
  std::vector<std::string> listed_;
};

bool ReadWhole(const std::filesystem::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Codes compare without case and with "_" as "-", so "zh_cn", "zh-CN" and "ZH-cn" are one.
std::string Normalise(std::string_view code) {
  std::string out;
  out.reserve(code.size());
  // std::tolower needs a value in the unsigned char range, and UTF-8 bytes can be negative as
  // char. Each character gives exactly one, which SetLanguage relies on.
  for (char c : code) out += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

const std::string kEmpty;

}  // namespace

struct Localization::Impl {
  std::filesystem::path folder;
  bool loaded = false;
  std::map<std::string, Table> tables;     // by code
  std::map<std::string, std::string> names;  // normalised code, alias or name -> code
  std::string errors;
  // Points into `tables`; std::map does not move its elements on insertion, so it stays valid.
  // Null when the selected code has no table.
  const Table* current = nullptr;
  std::string currentCode = kFallback;

  void Error(const std::string& line) {
    if (!errors.empty()) errors += '\n';
    errors += line;
  }

  void LoadFile(const std::filesystem::path& path) {
    const std::string file = path.filename().string();
    std::string text;
    ReadWhole(path, text);  // an unreadable file reads as empty: not valid JSON below
    HeaderScan scan(file);
    nlohmann::json::sax_parse(text, &scan);
    if (!scan.parseError.empty()) {
      const std::string line = path.string() + ": not valid JSON: " + scan.parseError;
      Error(line);
      // Only a parse failure goes to NoteContentFault as well; the faults below are kept in
      // `errors` alone.
      NoteContentFault(line);
      return;
    }
    if (!scan.object) {
      Error(file + ": not a JSON object");
      return;
    }
    for (const std::string& e : scan.errors) Error(e);
    Table table;
    table.code = scan.code.empty() ? path.stem().string() : scan.code;
    table.complete = scan.complete;
    table.file = path;
    // Files arrive sorted, so the first path wins: with code "en" in both a.json and en.json,
    // a.json is used. Returning here also keeps the ignored file's aliases out of `names`.
    if (tables.count(table.code)) {
      Error(file + ": a second table for \"" + table.code + "\" is ignored");
      return;
    }
    // The code itself always wins over another table's alias.
    names[Normalise(table.code)] = table.code;
    // emplace leaves an existing entry alone, so an alias never displaces a code or an earlier
    // alias, while the assignment above does replace an alias.
    for (const std::string& a : scan.aliases) names.emplace(Normalise(a), table.code);
    tables.emplace(table.code, std::move(table));
  }

  // The texts of a chosen table; its faults were reported when the tables were listed.
  static void ReadStrings(const nlohmann::json& doc, const char* member, Strings* out) {
    auto it = doc.find(member);
    if (it == doc.end() || !it->is_object()) return;
    for (const auto& [key, value] : it->items())
      if (value.is_string()) (*out)[key] = value.get<std::string>();
  }
  static void ReadTexts(Table& table) {
    // Set before reading, so a file that cannot be read now is not tried again at each Select; its
    // table stays empty.
    table.read = true;
    std::string text;
    if (!ReadWhole(table.file, text)) return;
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) return;
    ReadStrings(doc, "texts", &table.texts);
    ReadStrings(doc, "textures", &table.textures);
  }

  void Load() {
    if (loaded) return;
    // Set first, so a missing folder is reported once and not searched again on each lookup.
    loaded = true;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
      if (entry.path().extension() == ".json") files.push_back(entry.path());
    if (ec) Error("cannot read " + folder.string() + ": " + ec.message());
    // Codes first (sorted files), then aliases: a table's own code is never shadowed.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) LoadFile(f);
    for (const auto& [code, table] : tables) names[Normalise(code)] = code;
    // This does not end loading: the other languages stay usable, and `current` is null until one
    // of them is chosen.
    if (!tables.count(kFallback)) Error("no English table (" + std::string(kFallback) + ".json) in " + folder.string());
    Select(kFallback);
  }

  void Select(const std::string& code) {
    auto it = tables.find(code);
    current = it == tables.end() ? nullptr : &it->second;
    if (current && !current->read) ReadTexts(it->second);
    currentCode = code;
  }

  const std::string* Resolve(std::string_view asked) const {
    auto it = names.find(Normalise(asked));
    if (it != names.end()) return &it->second;
    return nullptr;
  }
};

Localization::Localization(std::filesystem::path folder) : impl_(std::make_unique<Impl>()) {
  impl_->folder = std::move(folder);
}
Localization::~Localization() = default;

LanguageChange Localization::SetLanguage(std::string_view code) {
  impl_->Load();
  LanguageChange change;
  const std::string* found = impl_->Resolve(code);
  if (!found) {
    // For "de-AT" Normalise gives "de-at" with the dash at 2, so the first two characters of the
    // original, "de", are looked up. The position fits both strings because Normalise keeps the
    // length. The cut is at the first dash: "zh-Hans-CN" tries "zh".
    if (auto dash = Normalise(code).find('-'); dash != std::string::npos) found = impl_->Resolve(code.substr(0, dash));
  }
  change.fellBack = found == nullptr;
  change.code = found ? *found : kFallback;
  impl_->Select(change.code);
  change.error = impl_->errors;
  return change;
}

const std::string& Localization::Language() const { return impl_->currentCode; }

// Const although it may load, because the state sits behind impl_. The reference stays valid until
// this object is destroyed, since a table's strings do not change once read.
const std::string& Localization::Text(std::string_view key) const {
  impl_->Load();
  if (!impl_->current) return kEmpty;
  auto it = impl_->current->texts.find(key);
  return it == impl_->current->texts.end() ? kEmpty : it->second;
}

const std::string& Localization::Texture(std::string_view key) const {
  impl_->Load();
  if (!impl_->current) return kEmpty;
  auto it = impl_->current->textures.find(key);
  return it == impl_->current->textures.end() ? kEmpty : it->second;
}

std::vector<std::string> Localization::Languages() const {
  impl_->Load();
  std::vector<std::string> codes;
  for (const auto& [code, table] : impl_->tables) codes.push_back(code);
  return codes;
}

// Takes the exact code as Languages() returns it, without aliases or normalising: "zh_chs" does
// not find "zh-CHS". An unknown code gives false.
bool Localization::IsComplete(std::string_view code) const {
  impl_->Load();
  auto it = impl_->tables.find(std::string(code));
  return it != impl_->tables.end() && it->second.complete;
}

std::string Localization::LoadErrors() const {
  impl_->Load();
  return impl_->errors;
}

namespace {
std::unique_ptr<Localization> g_locale;
}

Localization& Locale() {
  if (!g_locale) g_locale = std::make_unique<Localization>(ContentDir() / "locale");
  return *g_locale;
}

// References got from Locale(), Text or Texture end with the object. The new one starts in
// English, whatever was chosen before.
void ResetLocale() { g_locale.reset(); }

}  // namespace engine
