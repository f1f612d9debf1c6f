// Small pieces of the control settings and the desktop: the scheme and brake-layout buttons'
// colours, keys that press interface buttons, and the editor-only keyboard pedals.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Button;
class VehicleTouchButtons;
}  // namespace engine

// Colours the button of the control scheme in use green and the others white.
class ControlUIColor : public engine::Component {
 public:
  engine::Ref<engine::Button> UIControl, AccelControl, WheelControl, GamePadControl;  // the last optional
  engine::Color green{0, 1, 0, 1};

  void SetColors();
  void Start() override;
  static void describe(engine::Describer<ControlUIColor>& d);
};

// The same for the brake layout ("LeftBrake": 1 left, else right).
class BrakeUIColor : public engine::Component {
 public:
  engine::Ref<engine::Button> Left, Right;
  engine::Color green{0, 1, 0, 1};  // set again when it starts

  void SetColors();
  void Start() override;
  static void describe(engine::Describer<BrakeUIColor>& d);
};

// Marks the scheme switch in a menu; it has no behaviour of its own.
class SwitchControlType : public engine::Component {
 public:
  static void describe(engine::Describer<SwitchControlType>&) {}
};

// In the Windows editor: A, D, W, S and Space hold the on-screen steer buttons and pedals.
class KeyControl : public engine::Component {
 public:
  engine::Ref<engine::VehicleTouchButtons> Buttons;  // the on-screen set; empty: the scene's

  void Start() override;
  void Update() override;
  static void describe(engine::Describer<KeyControl>& d);
};

// A key (by name, default "escape": the phones' back key) that clicks the button beside it.
class AndroidButton : public engine::Component {
 public:
  std::string key = "escape";
  bool AndroidOnly = false;  // data only
  bool IPhoneOnly = false;   // removed everywhere but on an iPhone
  bool PCOnly = false;       // removed on phones
  engine::Ref<engine::Button> btn;

  void Start() override;
  void Update() override;
  static void describe(engine::Describer<AndroidButton>& d);
};
