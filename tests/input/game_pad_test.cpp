// The mapping record: defaults, the stored string both ways, refused strings, and which actions
// an assignment frees.
#include "input/game_pad.h"
#include "input_fixture.h"
#include "support/log_capture.h"

namespace inputtest {
namespace {

// The stored form of a mapping is eleven input names joined by bars, and this is the one a pad
// without a usable record gets. GetGamePad looks the record up by upper-cased device name and
// falls back to this default with NeedRemap set. SetAxis changes one action, clears other driving
// actions that held the same input and writes the whole string back at once.
const char* kDefault = "Key0|Key1|Axis6|Axis3|Key0|Key2|Key7|Key6|Key3|-Axis2|Axis1";

TEST_F(InputTest, AMappingIsSavedUnderTheUpperCasedNameAndReadBack) {
  GamePad gp = GamePad::GetGamePad("Test Pad");
  EXPECT_EQ(gp.DeviceName, "TEST PAD");
  EXPECT_TRUE(gp.NeedRemap);
  EXPECT_EQ(gp.ToStoredString(), kDefault) << "the desktop default follows SDL's standard layout";
  gp.SetAxis(GamePad::Axes::Brake, "-Axis5");
  EXPECT_EQ(MyPlayerPrefs::GetString("TEST PAD_GamePad"), "Key0|Key1|Axis6|-Axis5|Key0|Key2|Key7|Key6|Key3|-Axis2|Axis1");
  GamePad again = GamePad::GetGamePad("test pad");
  EXPECT_FALSE(again.NeedRemap);
  EXPECT_EQ(again.Brake, "-Axis5");
  EXPECT_EQ(again.ToStoredString(), gp.ToStoredString());
  // Unassigned actions stay empty between their separators.
  again.SetAxis(GamePad::Axes::Nitro, "Key0");
  again.SetAxis(GamePad::Axes::Accel, "Key0");
  EXPECT_EQ(MyPlayerPrefs::GetString("TEST PAD_GamePad"), "Key0|Key1|Key0|-Axis5|||Key7|Key6|Key3|-Axis2|Axis1");
  EXPECT_EQ(GamePad::GetGamePad("TEST PAD").ToStoredString(), "Key0|Key1|Key0|-Axis5|||Key7|Key6|Key3|-Axis2|Axis1");
}

TEST_F(InputTest, AMalformedStoredMappingGivesTheDefaultAndIsLeftAlone) {
  // The entries without a note fail on a plus sign, a minus on a button, a lower-case name, a
  // leading zero, a trailing space and a keyboard key's name. One bad field rejects the whole
  // string, and no field of it is kept.
  const char* bad[] = {
      "Key0|Key1|Axis6",                                              // too few fields
      "Key0|Key1|Axis6|Axis3|Key0|Key2|Key7|Key6|Key3|-Axis2|Axis1|",  // twelve
      "Key0|Key1|Axis6|Axis3|Key20|Key2|Key7|Key6|Key3|-Axis2|Axis1",  // no button 20
      "Key0|Key1|Axis0|Axis3|Key0|Key2|Key7|Key6|Key3|-Axis2|Axis1",   // axes start at 1
      "Key0|Key1|Axis28|Axis3|Key0|Key2|Key7|Key6|Key3|-Axis2|Axis1",  // and end at 27
      "Key0|Key1|+Axis6|Axis3|Key0|Key2|Key7|Key6|Key3|-Axis2|Axis1",
      "Key0|Key1|-Key6|Axis3|Key0|Key2|Key7|Key6|Key3|-Axis2|Axis1",
      "key0|Key1|Axis6|Axis3|Key0|Key2|Key7|Key6|Key3|-Axis2|Axis1",
      "Key01|Key1|Axis6|Axis3|Key0|Key2|Key7|Key6|Key3|-Axis2|Axis1",
      "Key0|Key1|Axis6 |Axis3|Key0|Key2|Key7|Key6|Key3|-Axis2|Axis1",
      "Space|Key1|Axis6|Axis3|Key0|Key2|Key7|Key6|Key3|-Axis2|Axis1",
  };
  for (const char* stored : bad) {
    SCOPED_TRACE(stored);
    MyPlayerPrefs::SetString("PAD_GamePad", stored);
    cstest::LogCapture log;
    GamePad gp = GamePad::GetGamePad("Pad");
    EXPECT_TRUE(gp.NeedRemap);
    EXPECT_EQ(gp.ToStoredString(), kDefault);
    // Reading must not replace the bad string with the default.
    EXPECT_EQ(MyPlayerPrefs::GetString("PAD_GamePad"), stored);
    // The pad's name is the same in each round, so the warning has to come again when the stored
    // string is a different one.
    EXPECT_TRUE(log.contains("is not eleven input names"));
    cstest::LogCapture second;
    GamePad::GetGamePad("Pad");
    EXPECT_FALSE(second.contains("is not eleven input names")) << "warned once";
  }
}

TEST_F(InputTest, AnAssignmentFreesDrivingActionsButNeverTheMenuButtons) {
  GamePad gp = GamePad::GetGamePad("Pad");
  // A direct write to the field frees nothing; it sets up the clash that SetAxis then has to
  // resolve.
  gp.HandBrake = "Key3";
  gp.SetAxis(GamePad::Axes::Brake, "Key3");
  EXPECT_EQ(gp.Brake, "Key3");
  EXPECT_EQ(gp.HandBrake, "");
  gp.SetAxis(GamePad::Axes::Accel, "Key0");
  EXPECT_EQ(gp.Accel, "Key0");
  EXPECT_EQ(gp.Submit, "Key0") << "a menu button may share its input";
  gp.SetAxis(GamePad::Axes::Submit, "Key1");
  // Submit and Cancel may even hold the same input; the earlier holder is not cleared.
  EXPECT_EQ(gp.Cancel, "Key1");
  // An empty answer would leave the pad unable to confirm or go back.
  gp.SetAxis(GamePad::Axes::Submit, "");
  gp.SetAxis(GamePad::Axes::Cancel, "");
  EXPECT_EQ(gp.Submit, "Key1");
  EXPECT_EQ(gp.Cancel, "Key1");
}

}  // namespace
}  // namespace inputtest
