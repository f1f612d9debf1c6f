/*
 * Checks how a requested language code picks a table, what lookups return, and how broken table
 * files are reported. The first two tests share one set of shipped tables, whose selected language
 * stays as the last SetLanguage left it, so they select a language before reading texts. The other
 * tests build their own tables, from a temporary folder of good and bad files or from a folder
 * that does not exist.
 */
#include "platform/locale/localization.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/system/paths.h"

namespace fs = std::filesystem;
using engine::Localization;

namespace {

// Built on the first call and kept for the rest of the process, so the tables and the selected
// language carry over between tests.
Localization& Shipped() {
  static Localization tables(engine::ContentDir() / "locale");
  return tables;
}

// Every code the game's language choice can produce, and the names players' systems use.
TEST(Localization, CodesSelectTheirTables) {
  // Each row gives the requested code, the table expected and whether that counts as a fallback.
  // Letter case is ignored, and "de-AT" settles on "de" without counting as one, while "pt" and
  // the empty code end at English with the flag set.
  struct Case {
    const char* asked;
    const char* table;
    bool fellBack;
  } cases[] = {
      {"en", "en", false},           {"de", "de", false},         {"fr", "fr", false},
      {"es", "es", false},           {"ru", "ru", false},         {"ja", "ja", false},
      {"ko", "ko", false},           {"th", "th", false},         {"zh-CHS", "zh-CHS", false},
      {"zh-chs", "zh-CHS", false},   {"zh-CHT", "zh-CHT", false}, {"ChineseSimplified", "zh-CHS", false},
      {"zh-Hans", "zh-CHS", false},  {"zh_CN", "zh-CHS", false},  {"zh-TW", "zh-CHT", false},
      {"German", "de", false},       {"de-AT", "de", false},      {"EN-us", "en", false},
      {"pt", "en", true},            {"it-IT", "en", true},       {"", "en", true},
  };
  for (const auto& c : cases) {
    auto change = Shipped().SetLanguage(c.asked);
    EXPECT_EQ(change.code, c.table) << c.asked;
    EXPECT_EQ(change.fellBack, c.fellBack) << c.asked;
    EXPECT_EQ(Shipped().Language(), c.table) << c.asked;
  }
}

TEST(Localization, ShippedTablesAreCleanAndCoverEnglish) {
  EXPECT_EQ(Shipped().LoadErrors(), "");
  Localization english(engine::ContentDir() / "locale");
  english.SetLanguage("en");
  EXPECT_EQ(english.Text("CR"), "CR");
  // The lookup returns the placeholder unfilled.
  EXPECT_EQ(english.Text("Online.WeekNom"), "Week {0}");
  const char* keys[] = {"CR", "pts", "Exit", "#Position", "Any", "AU.Err.Server", "AU.Err.Name",
                        "AU.Err.Password", "GamePad.Title", "Main.ProEvent", "Track.ChallengeOver",
                        "Track.PracticeMode", "SecretPrize", "#SecretCar"};
  // These keys must exist in every listed language, whether or not its table is marked complete.
  for (const auto& code : Shipped().Languages()) {
    Shipped().SetLanguage(code);
    for (const char* key : keys) EXPECT_FALSE(Shipped().Text(key).empty()) << code << " lacks " << key;
    // The online screens compare error texts with these bare keys.
    EXPECT_EQ(Shipped().Text("AU.Err.-3"), "") << code;
    // A missing key gives an empty string, never the key itself, so a caller can tell that there
    // is no text.
    EXPECT_EQ(Shipped().Text("AU.Err.400"), "") << code;
    EXPECT_EQ(Shipped().Text("No.Such.Key"), "") << code;
  }
  EXPECT_GE(Shipped().Languages().size(), 10u);
}

TEST(Localization, BadFilesAreReportedAndTheRestStillWorks) {
  // The process id keeps runs at the same time apart, and remove_all clears what an earlier
  // process with the same id may have left.
  fs::path dir = fs::path(::testing::TempDir()) / ("locale-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Each temporary stream closes at the end of its statement, so the files are fully written
  // before the tables read the folder. Num is a number, not a string: only that entry is dropped,
  // and Hello and Flag from the same file still work.
  std::ofstream(dir / "en.json") << R"({"language":"en","texts":{"Hello":"Hello","Num":5},
                                        "textures":{"Flag":"textures/flag_en.png"}})";
  std::ofstream(dir / "de.json") << R"({"language":"de","aliases":["Deutsch"],"texts":{"Hello":"Hallo"}})";
  std::ofstream(dir / "fr.json") << "{ not json";
  std::ofstream(dir / "es.json") << R"({"language": "es", "texts": {"Big": 772e9269060}})";  // no double holds it
  std::ofstream(dir / "it.json") << R"({"language": true, "texts": {"Hello": "Ciao"}})";
  Localization tables(dir);

  // The name comes from the aliases in de.json. The error lists the problems of the other files
  // even though the German table itself is fine.
  auto change = tables.SetLanguage("Deutsch");
  EXPECT_EQ(change.code, "de");
  // The n in column 3 can only begin the literal null, so parsing stops at the o in column 4.
  EXPECT_NE(change.error.find("fr.json: not valid JSON: parse error at line 1, column 4"), std::string::npos)
      << change.error;
  EXPECT_NE(change.error.find("texts/Num"), std::string::npos) << change.error;
  EXPECT_NE(change.error.find("es.json: not valid JSON: number overflow"), std::string::npos) << change.error;
  EXPECT_NE(change.error.find("it.json: \"language\" is not a string"), std::string::npos) << change.error;
  EXPECT_EQ(tables.Text("Hello"), "Hallo");
  EXPECT_EQ(tables.Texture("Flag"), "");  // no English fallback inside a table

  // The broken fr.json gives no table, so the request lands on English.
  EXPECT_TRUE(tables.SetLanguage("fr").fellBack);
  EXPECT_EQ(tables.Text("Hello"), "Hello");
  EXPECT_EQ(tables.Text("Num"), "");
  EXPECT_EQ(tables.Texture("Flag"), "textures/flag_en.png");
  EXPECT_EQ(tables.SetLanguage("it").code, "it");  // named by its file
  EXPECT_EQ(tables.Text("Hello"), "Ciao");
  fs::remove_all(dir);
}

TEST(Localization, MissingFolderGivesEmptyTextsAndAnError) {
  Localization tables("/nonexistent/locale");
  auto change = tables.SetLanguage("de");
  // Without even an English table the result still counts as a fallback, and lookups return empty
  // strings.
  EXPECT_TRUE(change.fellBack);
  EXPECT_FALSE(change.error.empty());
  EXPECT_EQ(tables.Text("CR"), "");
}

}  // namespace
