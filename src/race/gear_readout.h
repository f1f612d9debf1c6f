// The HUD's gear: the gear the car's drivetrain is in, "N" in neutral and "R" in reverse.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Text;
}  // namespace engine

class GearReadout : public engine::Component {
 public:
  engine::Ref<engine::Text> Gear;  // the label; the one on this object when unset

  // -1 reverse, 0 neutral, 1.. forward -> what the label shows.
  static std::string GearName(int gear);
  void Update() override;
  static void describe(engine::Describer<GearReadout>& d);
};
