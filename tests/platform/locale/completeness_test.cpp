// Every text key the content uses (a label carrying LocalTxt shows the translation of its
// text) exists, non-empty, in the English, German, French, Spanish and Russian tables, and
// in every other table marked complete. Reads the real content folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/locale/localization.h"

namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// Walks the tree recursively and stores (key, file) pairs, so a key used in two files stays in the
// set twice and a missing translation is reported for both.
void CollectKeys(const json& node, const std::string& file, std::set<std::pair<std::string, std::string>>& out) {
  if (node.is_array()) {
    for (const json& e : node) CollectKeys(e, file, out);
    return;
  }
  if (!node.is_object()) return;
  // A label's text and its LocalTxt mark sit in different entries of one components array, so the
  // array is read as a whole before deciding what is a key.
  if (auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
    bool local = false;
    std::string text;
    for (const json& c : *comps) {
      if (!c.is_object()) continue;
      std::string type = c.value("type", "");
      if (type == "LocalTxt") local = true;
      if (type == "Text" && c.contains("text") && c["text"].is_string()) text = c["text"];
      // Keys of the format's arguments.
      if (type == "LocalTxt")
        for (const char* arg : {"val", "val1"})
          if (c.contains(arg) && c[arg].is_string() && !c[arg].get<std::string>().empty())
            out.insert({c[arg].get<std::string>(), file});
    }
    // Decided after the loop because LocalTxt may stand before or after Text. A Text "HUD.Score"
    // beside a LocalTxt with val "CR" yields both keys; a Text without LocalTxt yields none.
    if (local && !text.empty()) out.insert({text, file});
  }
  for (auto it = node.begin(); it != node.end(); ++it)
    if (it.key() != "components") CollectKeys(*it, file, out);
}

TEST(TextTables, EveryKeyTheContentUsesIsInEveryCompleteTable) {
  const fs::path content = CS_TEST_CONTENT_DIR;
  std::set<std::pair<std::string, std::string>> keys;
  for (const auto& e : fs::recursive_directory_iterator(content)) {
    if (!e.is_regular_file() || e.path().extension() != ".json") continue;
    // Files directly inside a locale folder are the tables themselves, not users of keys.
    if (e.path().parent_path().filename() == "locale") continue;
    std::ifstream in(e.path());
    // With exceptions switched off, a file that does not parse comes back as a discarded value and
    // is skipped.
    json doc = json::parse(in, nullptr, false);
    if (!doc.is_discarded()) CollectKeys(doc, fs::relative(e.path(), content).string(), keys);
  }
  // An empty key set would let the loops below pass without checking anything.
  ASSERT_GT(keys.size(), 30u) << "the screens should carry their captions as keys";

  engine::Localization tables(content / "locale");
  for (const char* must : {"en", "de", "fr", "es", "ru"})
    EXPECT_TRUE(tables.IsComplete(must)) << must << " must be a complete table";
  for (const std::string& lang : tables.Languages()) {
    // Tables not marked complete may lack keys; the check above keeps the five required languages
    // from slipping out this way.
    if (!tables.IsComplete(lang)) continue;
    tables.SetLanguage(lang);
    for (const auto& [key, file] : keys)
      EXPECT_FALSE(tables.Text(key).empty()) << lang << " lacks \"" << key << "\" (used in " << file << ")";
  }
  EXPECT_TRUE(tables.LoadErrors().empty()) << tables.LoadErrors();
}

TEST(TextTables, TranslationsAreNotEnglishCopies) {
  // A table that only repeats the English is not a translation: most of its captions differ.
  engine::Localization tables(fs::path(CS_TEST_CONTENT_DIR) / "locale");
  const char* keys[] = {"HUD.Score", "HUD.Restart", "UI.MainMenu", "UI.TryAgain", "UI.Loading", "Ctl.Handbrake"};
  std::map<std::string, std::string> english;
  tables.SetLanguage("en");
  // Stored as copies, since the same object is switched to other languages below.
  for (const char* k : keys) english[k] = tables.Text(k);
  for (const char* lang : {"de", "fr", "es", "ru", "ja", "ko", "zh-CHS", "th"}) {
    tables.SetLanguage(lang);
    // Each comparison adds 0 or 1; four of the six must differ, so two captions may match the
    // English.
    int differ = 0;
    for (const char* k : keys) differ += tables.Text(k) != english[k];
    EXPECT_GE(differ, 4) << lang;
  }
}

}  // namespace
