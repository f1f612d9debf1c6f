// Game controllers between the devices and Input. Whatever brings a pad (the
// window's SDL devices, a script's virtual pad) connects it here and writes its
// buttons and axes; once per frame, at input sampling, the backend publishes:
// hot-plug events queued since the last frame are raised, then the merged
// state of every pad goes into Input's raw "KeyN"/"AxisN" state in one layout:
//   buttons 0 A (south), 1 B (east), 2 X (west), 3 Y (north), 4 left shoulder,
//   5 right shoulder, 6 back, 7 start, 8 guide, 9 left stick, 10 right stick,
//   11..14 d-pad up, down, left, right;
//   axes 1 left stick x (right +), 2 left stick y (down +), 3 left trigger (0..1),
//   4 right stick x, 5 right stick y (down +), 6 right trigger, 7 d-pad x (right +),
//   8 d-pad y (up +).
// Plain (unmapped) joysticks report their own buttons and axes in order.
// While no pad is connected the hub leaves Input's joystick state alone, so
// tests may write it directly; the last pad leaving releases everything.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/event.h"

namespace engine {

// Values are the raw button numbers of the layout above.
enum class PadButton : int {
  A, B, X, Y, LeftShoulder, RightShoulder, Back, Start, Guide, LeftStick, RightStick,
  DpadUp, DpadDown, DpadLeft, DpadRight, Count
};
// Values + 1 are the raw axis numbers. Sticks read -1..1 (y grows downwards), triggers 0..1.
enum class PadAxis : int { LeftX, LeftY, LeftTrigger, RightX, RightY, RightTrigger, Count };

// The names SDL gives a game controller's parts: "a", "leftshoulder", "dpup"; "leftx", "righttrigger".
std::optional<PadButton> PadButtonFromName(std::string_view name);
std::optional<PadAxis> PadAxisFromName(std::string_view name);
const char* PadButtonName(PadButton b);
const char* PadAxisName(PadAxis a);
inline bool IsTrigger(PadAxis a) { return a == PadAxis::LeftTrigger || a == PadAxis::RightTrigger; }

struct GamepadEvent {
  int id = 0;
  std::string name;
  bool connected = false;  // false: it was removed
};

class Gamepads {
 public:
  // A new pad; `mapped` pads use the layout above, others their own order.
  // Returns its id (never 0).
  static int Connect(const std::string& name, bool mapped = true);
  static void Disconnect(int id);
  static bool IsConnected(int id);
  static void SetButton(int id, PadButton b, bool down);
  static void SetAxis(int id, PadAxis a, float value);
  // Plain joysticks: button 0..19, axis 1..27.
  static void SetRawButton(int id, int button, bool down);
  static void SetRawAxis(int id, int axis, float value);
  // Input sampling (the backends call it): hot-plug events, then the state.
  static void Publish();
  static std::vector<std::string> Names();
  // Raised at input sampling for every arrival and removal.
  static Event<const GamepadEvent&>& hotPlug();
  static void Reset();
};

// A controller a script plugs in. Each backend brings it the way its real
// controllers come (the window through SDL's own virtual devices).
class VirtualPad {
 public:
  virtual ~VirtualPad() = default;
  virtual bool connect(const std::string& name, std::string& error) = 0;
  virtual bool disconnect(std::string& error) = 0;
  virtual bool connected() const = 0;
  virtual void setButton(PadButton b, bool down) = 0;
  virtual void setAxis(PadAxis a, float value) = 0;
};

// The virtual pad of a backend without devices: it enters at the hub.
class HubVirtualPad : public VirtualPad {
 public:
  bool connect(const std::string& name, std::string& error) override;
  bool disconnect(std::string& error) override;
  bool connected() const override { return id_ != 0 && Gamepads::IsConnected(id_); }
  void setButton(PadButton b, bool down) override { Gamepads::SetButton(id_, b, down); }
  void setAxis(PadAxis a, float value) override { Gamepads::SetAxis(id_, a, value); }

 private:
  int id_ = 0;
};

}  // namespace engine
