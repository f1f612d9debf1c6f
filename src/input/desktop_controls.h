// How a desktop player drives: with the keyboard (the default), the on-screen touch controls
// (only when chosen: "TouchOnDesktop" = 1) or a gamepad (Control_Type 4). Lives on the gamepad
// service's object, so the desktop pause menu reaches it by name from any scene.
#pragma once

#include "platform/core/component.h"

namespace engine {
template <class T>
class Describer;
}

class DesktopControls : public engine::Component {
 public:
  // Preference: 1 when a desktop player chose the on-screen controls.
  static constexpr const char* kTouchOnDesktop = "TouchOnDesktop";

  // Whether the on-screen controls are wanted on this build (always on phones).
  static bool TouchWanted();
  // Puts the driving settings in line with the choice (keys instead of touch on a desktop that
  // did not choose touch) and shows or hides the on-screen set accordingly.
  static void Apply();

  void Keyboard();
  void Touch();
  void GamePad();
  // Opens the layout editor over the open pause menu.
  void OpenLayoutEditor();

  void LateUpdate() override;
  static void describe(engine::Describer<DesktopControls>& d);
};

// A button of the desktop menu's control row: marks the choice in use (its "Check" child), or,
// for the layout editor's button, is usable only while the touch controls are chosen.
class DesktopControlButton : public engine::Component {
 public:
  enum class Role : int { Keyboard, Touch, GamePad, Layout };
  Role role = Role::Keyboard;

  // The choice in use: Keyboard, Touch or GamePad.
  static Role Current();
  void Update() override;
  static void describe(engine::Describer<DesktopControlButton>& d);
};
