// The profile snapshot: what leaves the device, and what a restore writes back.
#include <clocale>
#include <locale>

#include "environment/pref_keys.h"
#include "online/profile_snapshot.h"
#include "online/reply_parsing.h"
#include "online_fixture.h"
#include "support/log_capture.h"

namespace onlinetest {
namespace {

// Decimal commas everywhere a locale can reach: the C library (when the machine has such a
// locale) and the C++ streams (always).
struct CommaLocale {
  // The locale takes ownership of the facet made with new and deletes it with its last copy.
  struct Comma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  // locale::global returns the previous locale, so this one line both saves the old and installs
  // the new.
  std::locale saved = std::locale::global(std::locale(std::locale::classic(), new Comma));
  // Copied into a string because a later setlocale call may overwrite the text behind the returned
  // pointer. Members are initialised before the constructor body runs, so this is read before
  // LC_NUMERIC changes.
  std::string savedC = std::setlocale(LC_ALL, nullptr);
  CommaLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
      if (std::setlocale(LC_NUMERIC, name)) break;
  }
  // Both settings belong to the whole process. Undoing them in a destructor also covers a test
  // that leaves early through an ASSERT.
  ~CommaLocale() {
    std::setlocale(LC_ALL, savedC.c_str());
    std::locale::global(saved);
  }
};

TEST_F(OnlineTest, SnapshotRoundTripsUnderACommaDecimalLocale) {
  CommaLocale comma;
  MyPlayerPrefs::SetFloat("MusicVolume", 0.25f);
  // Fixed notation with six decimals would write this as 0.000000, so the exact comparison below
  // needs a format that keeps small values.
  MyPlayerPrefs::SetFloat("Tiny", 1.0e-7f);
  MyPlayerPrefs::SetInt("Money", -41);
  MyPlayerPrefs::SetString(PrefKeys::CurentName, "Zoë \"Z\" & co");
  MyPlayerPrefs::SetString(PrefKeys::Token, "secret-session");
  MyPlayerPrefs::SetString(MyPlayerPrefs::kPasswordKey, "secret-password");
  std::string snapshot = online::GetStatus();
  EXPECT_NE(snapshot.find(R"({"Key":"MusicVolume","Type":"F","Val":"0.25"})"), std::string::npos) << snapshot;
  // Both the token and the password contain "secret", so one search covers the two.
  EXPECT_EQ(snapshot.find("secret"), std::string::npos) << snapshot;

  // With the store empty, whatever is found afterwards came from the snapshot. The comma locale is
  // still active, so reading is tested too: a parser that follows the locale would stop at the
  // point in "0.25" and return 0.
  MyPlayerPrefs::DeleteAll();
  ASSERT_TRUE(online::RestoreSnapshot(snapshot));
  EXPECT_EQ(MyPlayerPrefs::GetFloat("MusicVolume"), 0.25f);
  EXPECT_EQ(MyPlayerPrefs::GetFloat("Tiny"), 1.0e-7f);
  EXPECT_EQ(MyPlayerPrefs::GetInt("Money"), -41);
  EXPECT_EQ(MyPlayerPrefs::GetString(PrefKeys::CurentName), "Zoë \"Z\" & co");
}

TEST_F(OnlineTest, RestoreSkipsWhatDoesNotBelongOrDoesNotParse) {
  MyPlayerPrefs::SetInt("Left_setPOS_x", 30);
  MyPlayerPrefs::SetInt("RateShowCount", 2);
  MyPlayerPrefs::SetInt("Money", 5);
  MyPlayerPrefs::SetString(PrefKeys::Token, "fresh");
  MyPlayerPrefs::SetString(MyPlayerPrefs::kPasswordKey, "mine");
  cstest::LogCapture log;
  // Each entry but the last has one reason to be passed over, and the restore as a whole still
  // succeeds.
  ASSERT_TRUE(online::RestoreSnapshot(R"({"Data": [
      {"Key": "Left_setPOS_x", "Type": "I", "Val": "99"},
      {"Key": "RateShowCount", "Type": "I", "Val": "9"},
      {"Key": "Token", "Type": "S", "Val": "stale"},
      {"Key": "CurentPassword", "Type": "S", "Val": "theirs"},
      {"Key": "Money", "Type": "S", "Val": "lots"},
      {"Key": "Credits", "Type": "I", "Val": "12abc"},
      {"Key": "Odd", "Type": "X", "Val": "1"},
      {"Key": "Volume", "Type": "F", "Val": "0,5"},
      "not an entry",
      {"Key": "Cars", "Type": "I", "Val": "3"}]})"));
  EXPECT_FALSE(MyPlayerPrefs::HasKey("Left_setPOS_x"));  // device-bound: deleted, not restored
  EXPECT_FALSE(MyPlayerPrefs::HasKey("RateShowCount"));
  // Session token and password are neither deleted nor replaced, unlike the device-bound keys
  // above.
  EXPECT_EQ(MyPlayerPrefs::GetString(PrefKeys::Token), "fresh");
  EXPECT_EQ(MyPlayerPrefs::GetString(MyPlayerPrefs::kPasswordKey), "mine");
  EXPECT_EQ(MyPlayerPrefs::GetInt("Money"), 5);  // type conflict
  // Reading only the leading digits of "12abc" would store 12. The whole text has to be a number,
  // which also rules out "0,5".
  EXPECT_FALSE(MyPlayerPrefs::HasKey("Credits"));
  EXPECT_FALSE(MyPlayerPrefs::HasKey("Odd"));
  EXPECT_FALSE(MyPlayerPrefs::HasKey("Volume"));
  // This entry comes after all the bad ones, so it shows that a bad entry costs only itself.
  EXPECT_EQ(MyPlayerPrefs::GetInt("Cars"), 3);
  EXPECT_TRUE(log.contains("\"Money\" skipped"));
  EXPECT_TRUE(log.contains("\"Credits\" skipped"));
  // A snapshot whose outermost value is not an object is refused as a whole.
  EXPECT_FALSE(online::RestoreSnapshot("[]"));
}

TEST(Snapshot, HoldsAtMostTenThousandEntries) {
  online::SaveData many;
  for (int i = 0; i < 10'005; ++i) many.Data.push_back({"K" + std::to_string(i), "I", "1"});
  std::string text = online::WriteSnapshot(many);
  online::SaveData back;
  size_t skipped = 0;
  std::string problem;
  ASSERT_TRUE(online::ReadSnapshot(text, back, skipped, problem));
  // The writer has already dropped the 5 entries over the limit, so the reader finds nothing to
  // skip.
  EXPECT_EQ(back.Data.size(), online::kMaxSnapshotEntries);
  EXPECT_EQ(skipped, 0u);
  // Two characters from the end is just before the closing "]}", so this becomes entry 10,001.
  text.insert(text.size() - 2, R"(,{"Key":"extra","Type":"I","Val":"1"})");
  ASSERT_TRUE(online::ReadSnapshot(text, back, skipped, problem));
  // back still held the first result. The size staying at the limit shows that reading replaces
  // the old entries.
  EXPECT_EQ(back.Data.size(), online::kMaxSnapshotEntries);
  EXPECT_EQ(skipped, 1u);
}

}  // namespace
}  // namespace onlinetest
