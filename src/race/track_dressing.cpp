#include "race/track_dressing.h"

#include "platform/core/objects.h"
#include "platform/scene/describe.h"
#include "platform/vehicle/components/track_builder.h"
#include "platform/vehicle/components/vehicle_controller.h"
#include "race/car_link.h"
#include "race/track_triggers.h"

using engine::Ref;

void TrackDressing::Start() {
  auto* builder = GetComponent<engine::TrackBuilder>();
  if (!builder) builder = engine::FindObjectOfType<engine::TrackBuilder>();
  if (!builder || !builder->built()) return;
  if (engine::GameObject* finish = builder->finish(); finish && !finish->GetComponent<LapCounter>()) {
    // Off until a lap race asks for it (the time-limit keeper switches it on).
    finish->AddComponent<LapCounter>()->SetEnabled(false);
  }
  if (engine::GameObject* cone = ConePref.get()) {
    engine::GameObject* cones = engine::GameObject::Create("Cones");
    for (const engine::Vec3& p : builder->cones()) engine::Instantiate(cone, p, engine::Quat{}, &cones->transform());
  }
}

void TrackDressing::Update() {
  engine::GameObject* car = RaceCarLink::Current().CarObject();
  if (!car || car == smoked_.get() || !SmokePref) return;
  smoked_ = Ref<engine::GameObject>(car);
  auto* vc = car->GetComponent<engine::VehicleController>();
  if (!vc) return;
  // Mounts named after the wheel positions: the emitter switches itself off on a front one.
  const struct {
    const char* name;
    Ref<engine::Transform>& wheel;
  } rear[] = {{"RL", vc->wheelRL}, {"RR", vc->wheelRR}};
  for (const auto& w : rear) {
    engine::Transform* t = w.wheel.get();
    if (!t) continue;
    engine::GameObject* mount = engine::GameObject::Create(w.name, &car->transform());
    mount->transform().SetPosition(t->position());
    engine::Instantiate(SmokePref.get(), &mount->transform());
  }
}

void TrackDressing::describe(engine::Describer<TrackDressing>& d) {
  d.field("ConePref", &TrackDressing::ConePref, "cone template placed at the track's cone positions");
  d.field("SmokePref", &TrackDressing::SmokePref, "smoke emitter put on the car's rear wheels");
}
