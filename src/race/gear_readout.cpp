#include "race/gear_readout.h"

#include "platform/scene/describe.h"
#include "platform/ui/graphic.h"
#include "platform/vehicle/components/vehicle_dashboard.h"

std::string GearReadout::GearName(int gear) {
  if (gear < 0) return "R";
  if (gear == 0) return "N";
  return std::to_string(gear);
}

void GearReadout::Update() {
  engine::Text* t = Gear ? Gear.get() : GetComponent<engine::Text>();
  if (!t) return;
  const engine::VehicleDashboard* d = engine::VehicleDashboard::Instance.get();
  // No car yet (the start of a run): nothing to read, so no gear is claimed.
  const std::string shown = d && d->controller() ? GearName(d->Gear) : "";
  if (t->text != shown) t->text = shown;
}

void GearReadout::describe(engine::Describer<GearReadout>& d) {
  d.field("Gear", &GearReadout::Gear, "the label; the one on this object when unset");
}
