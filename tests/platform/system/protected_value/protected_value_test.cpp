/*
 * Checks that ProtectedInt and ProtectedFloat keep a masked form in memory, recover the last
 * assigned value when one copy is edited, and read as zero when both are. The fixture gathers
 * tamper reports in a vector, which the tests count.
 */
#include "platform/system/protected_value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::ProtectedFloat;
using engine::ProtectedInt;

class ProtectedValueTest : public ::testing::Test {
 protected:
  std::vector<std::string> reports;
  void SetUp() override {
    engine::SetTamperReporter([this](const std::string& m) { reports.push_back(m); });
  }
  // The reporter captures this fixture, so it must be dropped before the fixture is destroyed.
  void TearDown() override { engine::SetTamperReporter({}); }
};

TEST_F(ProtectedValueTest, HoldsValuesWithoutKeepingThemInTheClear) {
  for (int v : {0, 1, -1, 5000, 2147483647, -2147483647 - 1}) {
    ProtectedInt p = v;
    EXPECT_EQ(static_cast<int>(p), v);
    ProtectedInt copy = p;
    EXPECT_EQ(copy.get(), v);
  }
  // Two instances of the same number look different in memory, so searching memory for a
  // known balance finds neither.
  int differ = 0;
  for (int i = 0; i < 8; ++i) {
    ProtectedInt a = 5000, b = 5000;
    differ += a.rawMaskedForTests() != b.rawMaskedForTests();
    EXPECT_NE(a.rawMaskedForTests(), 5000u);
  }
  // One chance match among the eight pairs is tolerated.
  EXPECT_GE(differ, 7);
  ProtectedFloat f = 1.75f;
  EXPECT_EQ(f.get(), 1.75f);
  f = -0.5f;
  EXPECT_EQ(static_cast<float>(f), -0.5f);
  EXPECT_TRUE(reports.empty());
}

TEST_F(ProtectedValueTest, AnEditedValueIsReportedOnceAndReadsAsTheLastGoodOne) {
  ProtectedInt credits = 5000;
  credits = 1200;
  // Flips eight bits of the masked form. The read must give 1200, the latest assignment, and not
  // the initial 5000.
  credits.pokeMaskedForTests(credits.rawMaskedForTests() ^ 0x00ff0000u);
  EXPECT_EQ(credits.get(), 1200);
  EXPECT_TRUE(credits.tampered());
  EXPECT_EQ(credits.get(), 1200);  // repaired: later reads are plain again
  credits.pokeMaskedForTests(credits.rawMaskedForTests() + 1);
  EXPECT_EQ(credits.get(), 1200);
  EXPECT_EQ(reports.size(), 1u) << "one report per value, however often it is edited";

  // The game keeps using it normally afterwards.
  credits = 900;
  EXPECT_EQ(credits.get(), 900);

  ProtectedFloat multiplier = 1.5f;
  multiplier.pokeMaskedForTests(~multiplier.rawMaskedForTests());
  EXPECT_EQ(multiplier.get(), 1.5f);
  // The count is kept per value: credits gave the first report and multiplier adds its own.
  EXPECT_EQ(reports.size(), 2u);
}

TEST_F(ProtectedValueTest, BothCopiesEditedLeavesNothingToTrust) {
  ProtectedInt p = 77;
  p.pokeBothForTests(123456);
  EXPECT_EQ(p.get(), 0);
  EXPECT_TRUE(p.tampered());
  EXPECT_EQ(reports.size(), 1u);
}

}  // namespace
