#include "platform/locale/localization.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/system/content_faults.h"
#include "platform/system/paths.h"

namespace engine {
namespace {

struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using Strings = std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>>;

struct Table {
  std::string code;
  bool complete = true;
  Strings texts, textures;
};

// Codes compare without case and with "_" as "-", so "zh_cn", "zh-CN" and "ZH-cn" are one.
std::string Normalise(std::string_view code) {
  std::string out;
  out.reserve(code.size());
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
  const Table* current = nullptr;
  std::string currentCode = kFallback;

  void Error(const std::string& line) {
    if (!errors.empty()) errors += '\n';
    errors += line;
  }

  void ReadStrings(const nlohmann::json& doc, const char* member, Strings* out, const std::string& file) {
    auto it = doc.find(member);
    if (it == doc.end()) return;
    if (!it->is_object()) {
      Error(file + ": \"" + member + "\" is not an object");
      return;
    }
    for (const auto& [key, value] : it->items()) {
      if (value.is_string())
        (*out)[key] = value.get<std::string>();
      else
        Error(file + ": " + member + "/" + key + " is not a string");
    }
  }

  void LoadFile(const std::filesystem::path& path) {
    const std::string file = path.filename().string();
    std::ifstream in(path, std::ios::binary);
    nlohmann::json doc;
    try {
      doc = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {  // parse errors and numbers out of range
      const std::string line = path.string() + ": not valid JSON: " + JsonParseErrorText(e.what());
      Error(line);
      NoteContentFault(line);
      return;
    }
    if (!doc.is_object()) {
      Error(file + ": not a JSON object");
      return;
    }
    Table table;
    table.code = path.stem().string();
    if (auto l = doc.find("language"); l != doc.end()) {
      if (l->is_string() && !l->get<std::string>().empty())
        table.code = l->get<std::string>();
      else if (!l->is_string())
        Error(file + ": \"language\" is not a string; the file name gives the code");
    }
    if (auto c = doc.find("complete"); c != doc.end() && c->is_boolean()) table.complete = c->get<bool>();
    ReadStrings(doc, "texts", &table.texts, file);
    ReadStrings(doc, "textures", &table.textures, file);
    if (tables.count(table.code)) {
      Error(file + ": a second table for \"" + table.code + "\" is ignored");
      return;
    }
    // The code itself always wins over another table's alias.
    names[Normalise(table.code)] = table.code;
    auto alias = [&](const std::string& a) { names.emplace(Normalise(a), table.code); };
    if (auto n = doc.find("name"); n != doc.end() && n->is_string()) alias(n->get<std::string>());
    if (auto list = doc.find("aliases"); list != doc.end() && list->is_array())
      for (const auto& a : *list)
        if (a.is_string()) alias(a.get<std::string>());
    tables.emplace(table.code, std::move(table));
  }

  void Load() {
    if (loaded) return;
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
    if (!tables.count(kFallback)) Error("no English table (" + std::string(kFallback) + ".json) in " + folder.string());
    Select(kFallback);
  }

  void Select(const std::string& code) {
    auto it = tables.find(code);
    current = it == tables.end() ? nullptr : &it->second;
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
    if (auto dash = Normalise(code).find('-'); dash != std::string::npos) found = impl_->Resolve(code.substr(0, dash));
  }
  change.fellBack = found == nullptr;
  change.code = found ? *found : kFallback;
  impl_->Select(change.code);
  change.error = impl_->errors;
  return change;
}

const std::string& Localization::Language() const { return impl_->currentCode; }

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

void ResetLocale() { g_locale.reset(); }

}  // namespace engine
