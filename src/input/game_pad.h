// A gamepad's action mapping: which raw input ("Key3", "Axis2", "-Axis2") each of the eleven
// actions reads. Defaults come from a resource per platform; the player's own mapping is the
// preference "<DEVICE>_GamePad", the eleven names joined by "|" in the Axes order.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/core/component.h"

namespace engine {
template <class T>
class Describer;
}

class GamePad {
 public:
  enum class Axes : int {
    Submit = 0, Cancel, Accel, Brake, HandBrake, Nitro, Pause, Photo, ChangeView, Vertical, Horizontal, Count
  };
  static constexpr int kFields = static_cast<int>(Axes::Count);

  std::string DeviceName;  // upper case
  std::string Horizontal, Vertical, Submit, Cancel, Accel, Brake, HandBrake, Nitro, Pause, Photo, ChangeView;
  bool NeedRemap = true;  // no usable saved mapping was found for the pad

  // The platform's default mapping overlaid with the one saved for `GPname` (upper-cased).
  static GamePad GetGamePad(const std::string& GPname);
  // The platform's default mapping alone (the resource's fields; empty when it is missing).
  static GamePad PlatformDefault();
  // Resource path of the platform's default mapping.
  static std::string DefaultPath();

  // Takes the mapping saved under "<nm>_GamePad" when it is well formed.
  void Load(const std::string& nm);
  void Save() const;
  // Assigns `k` to `key`, freeing it from every driving and navigation action first, and saves.
  void SetAxis(Axes key, const std::string& k);

  std::string& field(Axes a);
  const std::string& field(Axes a) const;
  // The eleven names joined by "|" in the stored order.
  std::string ToStoredString() const;
  // Splits a stored string; false unless it has exactly eleven fields, each empty or a raw name.
  static bool ParseStored(std::string_view s, std::array<std::string, kFields>& out);
  // "", "Key0".."Key19", "Axis1".."Axis27" or "-Axis1".."-Axis27".
  static bool IsInputName(std::string_view name);
  static const char* AxesName(Axes a);
  // The device name as mappings are stored under: upper case.
  static std::string DeviceKey(const std::string& name);
};

// A default mapping shipped as a resource ("GamePads/Linux/CUSTOM"...): one component with
// the actions' raw input names.
class GamePadMapping : public engine::Component {
 public:
  std::string Submit, Cancel, Accel, Brake, HandBrake, Nitro, Pause, Photo, ChangeView, Vertical, Horizontal;
  static void describe(engine::Describer<GamePadMapping>& d);
};
