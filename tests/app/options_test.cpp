/*
 * Checks that ParseOptions either fills an AppOptions and returns true, or returns false with an
 * exact message for the user. Accepted values come first, then a table of refusals, then options
 * with special values or defaults.
 */
#include <gtest/gtest.h>

#include "app/options.h"

TEST(Options, ParsesValuesAndRefusesBadOnes) {
  AppOptions o;
  std::string err;
  ASSERT_TRUE(ParseOptions({"--headless", "--race", "1", "--tier", "Easy", "--seconds", "2.5", "--data-dir", "/tmp/x"}, o, err));
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.race, 1);
  EXPECT_EQ(o.tier, "Easy");
  EXPECT_DOUBLE_EQ(o.seconds, 2.5);
  EXPECT_EQ(o.dataDir, "/tmp/x");
  // The messages are compared whole, so changing their wording means changing this table. 1e300 is
  // a valid number and fails only on the upper limit, while 24x is refused although it starts with
  // digits.
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } bad[] = {
      {{"--seconds", "-1"}, "--seconds needs a positive number, got \"-1\""},
      {{"--seconds", "86401"}, "--seconds is at most 86400 (a day), got \"86401\""},
      {{"--seconds", "1e300"}, "--seconds is at most 86400 (a day), got \"1e300\""},
      {{"--data-dir", ""}, "--data-dir needs a folder, got \"\""},
      {{"--race", "one"}, "--race needs a race number, got \"one\""},
      {{"--record-frames", "0"}, "--record-frames needs a number of frames from 1 to 100000, got \"0\""},
      {{"--record-frames", "24x"}, "--record-frames needs a number of frames from 1 to 100000, got \"24x\""},
      {{"--script"}, "--script needs a value"},
      {{"--wat"}, "unknown option --wat"},
      {{"--tandem", "--track", "track_1"}, "--tandem needs --autoplay and --track NAME"},
      {{"--autoplay", "--race", "1", "--ghost"}, "--ghost needs a value"},
      {{"--save-ghost", "run.ghost"}, "--save-ghost goes with --autoplay --race ID"},
      {{"--autoplay", "--track", "track_1", "--ghost", "g"}, "--ghost goes with --autoplay --race ID"},
  };
  for (auto& c : bad) {
    // A new object for each row keeps options from leaking: an --autoplay left from one row could
    // satisfy a rule that the next row must break.
    AppOptions x;
    EXPECT_FALSE(ParseOptions(c.args, x, err));
    EXPECT_EQ(err, c.error);
  }
  AppOptions ghosts;
  ASSERT_TRUE(ParseOptions({"--autoplay", "--race", "2", "--ghost", "-", "--save-ghost", "out.ghost"}, ghosts, err)) << err;
  EXPECT_EQ(ghosts.ghost, "-");  // standard input, not an option
  EXPECT_EQ(ghosts.saveGhost, "out.ghost");
  AppOptions frames;
  ASSERT_TRUE(ParseOptions({"--record-frames", "48"}, frames, err)) << err;
  EXPECT_EQ(frames.recordFrames, 48);
  AppOptions shot;
  ASSERT_TRUE(ParseOptions({"--screenshot", "a.png"}, shot, err));
  // No --seconds was given, so the 3 comes from --screenshot itself.
  EXPECT_DOUBLE_EQ(shot.seconds, 3);
}
