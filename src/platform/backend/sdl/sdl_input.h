// Internal to the window backend: SDL devices into engine::Input.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/input/input.h"

namespace engine {

KeyCode MapKey(SDL_Keycode sym);

// Game controllers (mapped, hot-plugged) and plain joysticks, merged into
// the raw "Key0".."Key19" / "Axis1".."Axis27" state that Input offers.
//
// Mapped controllers use one fixed layout:
//   buttons 0 A (south), 1 B (east), 2 X (west), 3 Y (north), 4 left shoulder,
//   5 right shoulder, 6 back, 7 start, 8 guide, 9 left stick, 10 right stick,
//   11..14 d-pad up, down, left, right;
//   axes 1 left stick x (right +), 2 left stick y (down +), 3 left trigger (0..1),
//   4 right stick x, 5 right stick y (down +), 6 right trigger, 7 d-pad x (right +),
//   8 d-pad y (up +).
// Unmapped joysticks report their own buttons and axes in order (axis n+1 = SDL axis n).
class Gamepads {
 public:
  // Loads the community mapping file of the user's config folder when there is one.
  void init();
  void shutdown();
  // Handles device arrival and removal; true when the event was one of those.
  bool handle(const SDL_Event& e);
  // Writes the merged state of every device into Input.
  void publish();
  std::vector<std::string> names() const;
  static std::string MappingFilePath();

 private:
  struct Device {
    SDL_JoystickID id = -1;
    SDL_GameController* pad = nullptr;
    SDL_Joystick* joy = nullptr;
    std::string name;
  };
  void open(int deviceIndex);
  void close(SDL_JoystickID id);
  std::vector<Device> devices_;
};

// Touches: the finger table of this frame with phases and deltas.
class Touches {
 public:
  void beginFrame();  // ended touches go, moved ones become stationary
  void handle(const SDL_TouchFingerEvent& f, int drawableW, int drawableH);
  void publish();
  bool any() const { return !list_.empty(); }

 private:
  struct Slot {
    SDL_FingerID finger;
    Touch touch;
  };
  std::vector<Slot> list_;
  int nextId_ = 0;
};

}  // namespace engine
