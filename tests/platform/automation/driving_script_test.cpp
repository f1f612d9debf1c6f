// Scripts that drive: held keys and a virtual pad moving a car on flat ground.
#include <cmath>
#include <string>
#include <vector>

#include "platform/input/gamepads.h"
#include "platform/vehicle/components/vehicle_driver.h"
#include "platform/vehicle_components/vehicle_fixture.h"

namespace vctest {
namespace {

struct ScriptDriving : VehicleTest {
  void SetUp() override {
    // The base fixture has to be set up before a scene is loaded into it. The car gets a
    // VehicleDriver on top of its usual parts, which is what turns keys and pad into driving.
    VehicleTest::SetUp();
    load(std::string(kGround) + "," + CarObject(R"(, {"type": "VehicleDriver"})"));
    h.seconds(0.5);  // the car settles on its wheels
  }
  // Looks the car up on each call, so comparing two results gives the distance driven between
  // them.
  Vec3 at() { return h.get("Car").transform().position(); }
};

TEST_F(ScriptDriving, HoldKeepsKeysDownForGameTime) {
  Vec3 start = at();
  double t0 = Time::time;
  EXPECT_EQ(h.runScript("hold up 2\n"), "");
  // The script returns only when the hold is over, so the clock has moved by the two seconds asked
  // for, give or take one frame.
  EXPECT_NEAR(Time::time - t0, 2, 1.0 / 60);
  EXPECT_GT(at().z - start.z, 3) << "the held gas moved the car forward";
  EXPECT_FALSE(Input::GetKey(KeyCode::UpArrow)) << "released when the hold ended";

  // Two keys together steer while driving; at half speed the game-time second takes two real ones.
  Time::timeScale = 0.5f;
  double real0 = Time::realtimeSinceStartup;
  EXPECT_EQ(h.runScript("hold up+left 1\n"), "");
  // One game second at half speed takes 1 / 0.5 = 2 real seconds.
  EXPECT_NEAR(Time::realtimeSinceStartup - real0, 2, 2.0 / 60);
  Time::timeScale = 1;
  // A car facing along z has a forward x near 0. The absolute value accepts a turn to either side,
  // so this checks that it steered, not which way.
  EXPECT_GT(std::fabs(h.get("Car").transform().forward().x), 0.05f) << "the car turned";
  EXPECT_FALSE(Input::GetKey(KeyCode::LeftArrow));

  struct Case {
    const char* script;
    const char* failure;
  } cases[] = {
      {"hold up", "test script:1: hold needs 2 argument(s)"},
      {"hold up+nokey 1", "test script:1: hold needs KEY (or KEY+KEY) and a positive number of seconds"},
      {"hold up 0", "test script:1: hold needs KEY (or KEY+KEY) and a positive number of seconds"},
  };
  for (auto& c : cases) EXPECT_EQ(h.runScript(c.script), c.failure) << c.script;
  // At a time scale of 0 game time does not pass, so a hold could never run out; the step must
  // refuse at once instead of hanging.
  Time::timeScale = 0;
  EXPECT_EQ(h.runScript("hold up 1"),
            "test script:1: hold: the game clock is stopped (timeScale=0), so the hold would never end; use key");
  Time::timeScale = 1;
}

TEST_F(ScriptDriving, VirtualPadConnectsDrivesAndDisconnects) {
  DriveSettings::controllerType = DriveSettings::ControllerType::Gamepad;
  std::vector<std::string> plugs;
  // The handler writes to a local list by reference, so it is removed through this subscription
  // before the test ends.
  Subscription watch =
      Gamepads::hotPlug().Add([&](const GamepadEvent& e) { plugs.push_back((e.connected ? "+" : "-") + e.name); });
  Vec3 start = at();
  EXPECT_EQ(h.runScript("pad connect Test Pad\npad axis righttrigger 1\npad button dpleft down\nwait 2\n"), "");
  EXPECT_EQ(plugs, std::vector<std::string>{"+Test Pad"});
  EXPECT_EQ(Input::GetJoystickNames(), std::vector<std::string>{"Test Pad"});
  // The script has finished, but the pad keeps its state: trigger and d-pad stay as set until
  // another step changes them or the pad leaves.
  EXPECT_EQ(Input::GetAxis("Axis6"), 1);
  EXPECT_EQ(Input::GetAxis("Axis7"), -1) << "the d-pad reads as an axis too";
  EXPECT_GT(at().z - start.z, 3) << "the right trigger is the gas";

  // No connect step here, as the pad from the previous script is still plugged in.
  EXPECT_EQ(h.runScript("pad button a down\nwait 0.1\n"), "");
  EXPECT_TRUE(Input::GetButton("Submit")) << "button a submits, as on a plugged-in pad";
  EXPECT_EQ(h.runScript("pad disconnect\n"), "");
  EXPECT_EQ(plugs, (std::vector<std::string>{"+Test Pad", "-Test Pad"}));
  EXPECT_TRUE(Input::GetJoystickNames().empty());
  EXPECT_EQ(Input::GetAxis("Axis6"), 0) << "a pad that leaves lets go of everything";
  // Button a was still held when the pad was pulled out, so this would stay true if disconnecting
  // did not release it.
  EXPECT_FALSE(Input::GetJoystickButton(0));
  Gamepads::hotPlug().Remove(watch);

  // The order of the rows matters. The first two need no pad to be connected, while the third
  // connects one on its first line and a pad outlives its script. Triggers accept 0 to 1 and
  // sticks -1 to 1, so -0.5 is refused for a trigger although a stick could take it.
  struct Case {
    const char* script;
    const char* failure;
  } cases[] = {
      {"pad button a down", "test script:1: pad button: no virtual pad is connected (pad connect NAME first)"},
      {"pad disconnect", "test script:1: pad disconnect: no virtual pad is connected"},
      {"pad connect A\npad connect B", "test script:2: pad connect: a virtual pad is already connected"},
      {"pad axis lefttrigger -0.5", "test script:1: pad axis lefttrigger: -0.5 is out of range (0..1)"},
      {"pad axis leftx 2", "test script:1: pad axis leftx: 2 is out of range (-1..1)"},
      {"pad axis wheel 1",
       "test script:1: pad axis: unknown axis \"wheel\" (leftx, lefty, rightx, righty, lefttrigger, righttrigger)"},
      {"pad button a", "test script:1: pad button needs NAME down|up"},
      {"pad wiggle", "test script:1: pad needs connect NAME, disconnect, button NAME down|up or axis NAME VALUE"},
  };
  for (auto& c : cases) EXPECT_EQ(h.runScript(c.script), c.failure) << c.script;
  std::string unknown = h.runScript("pad button z down");
  // Only the start of the message is compared, so the list of button names may go on after the
  // first four.
  EXPECT_EQ(unknown.rfind("test script:1: pad button: unknown button \"z\" (a, b, x, y,", 0), 0u) << unknown;
}

}  // namespace
}  // namespace vctest
