// Internal to the window backend: SDL devices into engine::Input.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/input/gamepads.h"
#include "platform/input/input.h"

namespace engine {

KeyCode MapKey(SDL_Keycode sym);

// Game controllers (mapped, hot-plugged) and plain joysticks, handed to the
// engine's Gamepads hub, which merges them into Input in its fixed layout.
class SdlPads {
 public:
  // Loads the community mapping file of the user's config folder when there is one.
  void init();
  void shutdown();
  // Handles device arrival and removal; true when the event was one of those.
  bool handle(const SDL_Event& e);
  // Writes every device's state into the hub and publishes it.
  void publish();
  static std::string MappingFilePath();

 private:
  struct Device {
    SDL_JoystickID id = -1;
    int hubId = 0;
    SDL_GameController* pad = nullptr;
    SDL_Joystick* joy = nullptr;
    std::string name;
  };
  void open(int deviceIndex);
  void close(SDL_JoystickID id);
  std::vector<Device> devices_;
};

// The script's pad: one of SDL's virtual game controllers, so it arrives,
// reads and leaves through the same events and calls as a plugged-in one.
class SdlVirtualPad : public VirtualPad {
 public:
  ~SdlVirtualPad() override;
  bool connect(const std::string& name, std::string& error) override;
  bool disconnect(std::string& error) override;
  bool connected() const override { return joy_ != nullptr; }
  void setButton(PadButton b, bool down) override;
  void setAxis(PadAxis a, float value) override;

 private:
  SDL_Joystick* joy_ = nullptr;
  std::string name_;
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
