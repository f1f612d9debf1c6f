#include "app/track_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/vehicle/components/vehicle_controller.h"
#include "race/autoplay.h"
#include "race/car_link.h"

namespace {

struct Measure {
  bool hooked = false;  // the sampling hook is in the frame loop
  bool on = false;
  bool moving = false;  // a first position is known
  engine::Vec3 last;
  FreePracticeResult result;
};
Measure& measure() {
  static Measure m;
  return m;
}

// After LateUpdate, when the frame's physics and driving are done.
void Sample() {
  Measure& m = measure();
  if (!m.on) return;
  engine::GameObject* car = RaceCarLink::Current().CarObject();
  auto* vc = car ? car->GetComponent<engine::VehicleController>() : nullptr;
  if (!vc) {
    m.moving = false;  // a car respawned elsewhere is no distance driven
    return;
  }
  engine::Vec3 p = car->transform().position();
  if (m.moving) m.result.distance_m += engine::Vec3::Distance(p, m.last);
  m.moving = true;
  m.last = p;
  m.result.top_speed_kmh = std::max(m.result.top_speed_kmh, static_cast<double>(vc->speed()));
  // The same slide the autopilot drive counts: past 0.35 rad, going forwards.
  if (std::fabs(vc->driftAngle()) > 0.35f && vc->direction() > 0) m.result.drift_seconds += engine::Time::deltaTime;
}

}  // namespace

void BeginTrackRunReport(const std::string& track) {
  Measure& m = measure();
  if (!m.hooked) engine::Engine::AddHook(engine::HookPoint::AfterLateUpdate, Sample);
  m = Measure{};
  m.hooked = true;
  m.on = true;
  m.result.track = track;
}

void PrintTrackRunReport() {
  Measure& m = measure();
  if (!m.on) return;
  m.on = false;
  FinishFreePractice(m.result);
  std::printf("%s\n", FreePracticeJson(m.result).c_str());
  std::fflush(stdout);
}
