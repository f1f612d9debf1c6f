// Input as the game reads it: keys, named axes and buttons, mouse, touches,
// tilt and joysticks. Backends (the window, or a test) write the raw state
// once per frame; "down" and "up" hold for the frame in which they happen.
//
// Named axes: "Horizontal" and "Vertical" (arrow keys, WASD, left stick,
// or an injected value), "Mouse X", "Mouse Y", "Mouse ScrollWheel".
// Named buttons: "Submit" (Return, Enter, joystick button 0), "Cancel"
// (Escape, joystick button 1), "Fire1" (left mouse, Left Ctrl).
// Raw joystick names: buttons "Key0".."Key19", axes "Axis1".."Axis27";
// "-AxisN" reads the axis negated.
// Keyboard only: "KeyboardHorizontal", "KeyboardVertical" (arrows, WASD),
// "KeyboardSubmit" (Return, Enter), "KeyboardCancel" (Escape).
// "A|B" reads either: the stronger axis, or a button held in either.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace engine {

enum class KeyCode : int {
  None = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Return, KeypadEnter, Escape, Backspace, Tab, Delete,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  BackQuote, Minus, Equals, Comma, Period, Slash,
  Mouse0, Mouse1, Mouse2,
  JoystickButton0,
  JoystickButton19 = JoystickButton0 + 19,
  Count
};

// "space", "escape", "return", "a", "f1", "up", "left shift", "joystick button 3"... or the enum name.
KeyCode KeyFromName(std::string_view name);
const char* KeyName(KeyCode k);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
struct Touch {
  int fingerId = 0;
  Vec2 position;       // screen pixels, origin lower-left
  Vec2 deltaPosition;  // pixels since the last frame
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  static constexpr int kJoystickButtons = 20;
  static constexpr int kJoystickAxes = 28;  // 1..27 used

  // --- reading ---
  static bool GetKey(KeyCode k);
  static bool GetKeyDown(KeyCode k);
  static bool GetKeyUp(KeyCode k);
  static bool GetKey(std::string_view name) { return GetKey(KeyFromName(name)); }
  static bool GetKeyDown(std::string_view name) { return GetKeyDown(KeyFromName(name)); }
  static bool GetKeyUp(std::string_view name) { return GetKeyUp(KeyFromName(name)); }
  static bool anyKey();
  static bool anyKeyDown();
  static const std::string& inputString();  // text typed this frame

  static float GetAxis(std::string_view name);
  static float GetAxisRaw(std::string_view name) { return GetAxis(name); }
  static bool GetButton(std::string_view name);
  static bool GetButtonDown(std::string_view name);
  static bool GetButtonUp(std::string_view name);

  static Vec2 mousePosition();  // pixels, origin lower-left
  static Vec2 mouseScrollDelta();
  static bool GetMouseButton(int b);
  static bool GetMouseButtonDown(int b);
  static bool GetMouseButtonUp(int b);
  // A pointing device is there: false until a backend with one (the window) or automation
  // that moves one (a script's drag, a test's mouse) says so. Headless there is none.
  static bool mousePresent();

  static int touchCount();
  static Touch GetTouch(int i);
  static Vec3 acceleration();  // g units, device frame

  static std::vector<std::string> GetJoystickNames();
  static bool GetJoystickButton(int button);
  static bool GetJoystickButtonDown(int button);
  static float GetJoystickAxis(int axis);  // 1..27

  // --- writing (backends and tests) ---
  static void BeginFrame();  // ends last frame's down/up edges
  static void SetKey(KeyCode k, bool down);
  // A key (or mouse) write applied at the next input sampling (ApplyQueued, called by the engine once the
  // backend has read its devices), so it makes its down and up edges as a real key does.
  static void QueueKey(KeyCode k, bool down);
  static void QueueMouseButton(int b, bool down);
  static void QueueMousePosition(Vec2 pixels);
  static void ApplyQueued();
  static bool HasQueued();
  static void AddText(std::string_view utf8);
  // A value that overrides the device axes until cleared (NaN clears).
  static void SetAxisOverride(std::string_view name, float value);
  static void ClearOverrides();
  static void SetMousePosition(Vec2 pixels);
  static void SetMouseButton(int b, bool down);
  static void AddScroll(Vec2 delta);
  static void SetMousePresent(bool present);
  static void SetTouches(std::vector<Touch> touches);
  static void SetAcceleration(Vec3 g);
  static void SetJoystickNames(std::vector<std::string> names);
  static void SetJoystickButton(int button, bool down);
  static void SetJoystickAxis(int axis, float value);
  static void Reset();
};

}  // namespace engine
