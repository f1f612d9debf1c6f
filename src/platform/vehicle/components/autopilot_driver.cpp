/*
 * Turns a closed ring of points into an evenly spaced line with tangents and curvature, and steers
 * a car round it. Each replacement of the line raises a version number. The driver registers as an
 * input source on a controller, and on each input step compares the line object and its version
 * with those its pilot was built from, building a new pilot when either differs.
 */
#include "platform/vehicle/components/autopilot_driver.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/scene/describe.h"
#include "platform/vehicle/components/track_builder.h"

namespace engine {

namespace {
float Heading(const Vec3& v) { return std::atan2(v.x, v.z); }
// Keeps heading differences on the short way round: from 3.1 to -3.1 rad the raw -6.2 becomes
// about 0.08.
float Wrap(float a) {
  while (a > kPi) a -= 2 * kPi;
  while (a < -kPi) a += 2 * kPi;
  return a;
}
}  // namespace

// --- TrackLine -------------------------------------------------------------------

void TrackLine::describe(Describer<TrackLine>& d) {
  d.field("points", &TrackLine::points, "m, world, driving order, closed");
  d.field("spacing", &TrackLine::spacing, "m between resampled points");
}

void TrackLine::Awake() {
  // Without points, a line already handed over through SetLine stays in place.
  if (!points.empty()) Rebuild();
}

void TrackLine::SetLine(RacingLine line) {
  line_ = std::move(line);
  ++version_;
}

void TrackLine::Rebuild() {
  RacingLine out;
  const size_t n = points.size();
  if (n < 3) {
    Log::Error("'{0}': a TrackLine needs at least 3 points, has {1}", gameObject()->path(), n);
    SetLine(out);
    return;
  }
  // A closed Catmull-Rom curve through the points, sampled finely, so the
  // curvature the autopilot plans with has no spikes at the given points.
  constexpr int kSub = 16;
  std::vector<Vec3> dense;
  std::vector<float> along{0.f};
  for (size_t i = 0; i < n; ++i) {
    // Adding n before subtracting keeps the unsigned index from underflowing at i = 0.
    const Vec3& p0 = points[(i + n - 1) % n];
    const Vec3& p1 = points[i];
    const Vec3& p2 = points[(i + 1) % n];
    const Vec3& p3 = points[(i + 2) % n];
    for (int k = 0; k < kSub; ++k) {
      float t = static_cast<float>(k) / kSub, t2 = t * t, t3 = t2 * t;
      Vec3 q = (p1 * 2.f + (p2 - p0) * t + (p0 * 2.f - p1 * 5.f + p2 * 4.f - p3) * t2 +
                (p1 * 3.f - p0 - p2 * 3.f + p3) * t3) *
               0.5f;
      // `along` starts with the first sample's 0, so along[i] stays the chord length travelled up
      // to dense[i].
      if (!dense.empty()) along.push_back(along.back() + Vec3::Distance(dense.back(), q));
      dense.push_back(q);
    }
  }
  const float total = along.back() + Vec3::Distance(dense.back(), dense.front());
  // A whole number of steps must fit the loop, so the real step differs slightly from `spacing`:
  // 100.6 m at 2 m gives 50 points 2.012 m apart.
  const int count = std::max(3, static_cast<int>(std::round(total / std::max(spacing, 0.1f))));
  const float step = total / static_cast<float>(count);
  size_t j = 0;
  for (int k = 0; k < count; ++k) {
    float s = k * step;
    while (j + 1 < dense.size() && along[j + 1] < s) ++j;
    const Vec3& a = dense[j];
    const Vec3& b = dense[(j + 1) % dense.size()];
    // The last segment closes the loop back to the first sample, so it ends at `total`.
    float segEnd = j + 1 < dense.size() ? along[j + 1] : total;
    float seg = segEnd - along[j];
    RacingLinePoint p;
    // Coinciding samples give a segment of no length; the guard avoids dividing by it.
    p.position = Vec3::Lerp(a, b, seg > 1e-6f ? (s - along[j]) / seg : 0.f);
    p.distance = s;
    out.points.push_back(p);
  }
  out.length = total;
  const int m = static_cast<int>(out.points.size());
  auto at = [&](int i) -> RacingLinePoint& { return out.points[static_cast<size_t>(((i % m) + m) % m)]; };
  // Every tangent must be set before the curvature pass, which reads both neighbours: a 0.04 rad
  // turn across two 2 m steps gives 0.01 per metre.
  for (int i = 0; i < m; ++i) {
    Vec3 d = at(i + 1).position - at(i - 1).position;
    at(i).tangent = Vec3{d.x, 0, d.z}.normalized();
  }
  // Positive turning right, as the autopilot reads it.
  for (int i = 0; i < m; ++i) at(i).curvature = Wrap(Heading(at(i + 1).tangent) - Heading(at(i - 1).tangent)) / (2 * step);
  SetLine(std::move(out));
}

// --- AutopilotDriver -------------------------------------------------------------

void AutopilotDriver::describe(Describer<AutopilotDriver>& d) {
  d.field("controller", &AutopilotDriver::controller, "the car driven (empty: this object's)");
  d.field("line", &AutopilotDriver::line, "the line followed (empty: the scene's first TrackLine)");
  d.field("style", &AutopilotDriver::style, "Grip or Drift");
  d.field("params", &AutopilotDriver::params, "autopilot tunables (AutopilotParams fields by name)");
}

void AutopilotDriver::OnEnable() { Attach(); }
void AutopilotDriver::Start() { Attach(); }

void AutopilotDriver::OnDisable() {
  if (VehicleController* c = target_.get()) c->RemoveInputSource(this);
  // Attach returns early for an unchanged target, so this must be cleared for a later enable to
  // register again.
  target_.reset();
}

// Runs from both OnEnable and Start; the second call does nothing unless the controller found has
// changed.
void AutopilotDriver::Attach() {
  VehicleController* c = controller.get();
  if (!c) c = GetComponent<VehicleController>();
  if (c == target_.get()) return;
  if (VehicleController* old = target_.get()) old->RemoveInputSource(this);
  target_ = c;
  if (c) c->AddInputSource(this);
}

void AutopilotDriver::WriteInput(VehicleController& car, VehicleInput& input, float dt) {
  TrackLine* l = line.get();
  if (!l) {
    l = FindObjectOfType<TrackLine>();
    line = l;
  }
  if (!l || l->line().points.size() < 3 || !car.car()) {
    // Nothing to follow: come to a stop.
    pilot_.reset();
    input = VehicleInput{};
    input.brake = car.speed() > 1.f ? 1.f : 0.f;
    return;
  }
  // Versions count per line, so two lines can share a number; the object is compared too.
  if (!pilot_ || following_.get() != l || followingVersion_ != l->version()) {
    pilot_ = std::make_unique<Autopilot>(l->line(), params);
    // The track's cones, where they were put: knocked ones are off the line anyway.
    if (const TrackBuilder* track = l->GetComponent<TrackBuilder>()) pilot_->obstacles = track->cones();
    following_ = l;
    followingVersion_ = l->version();
  }
  // Copied every step so edits apply without a new pilot; `style` follows because the copy
  // overwrites it.
  pilot_->params = params;
  pilot_->params.style = style;
  input = pilot_->Update(*car.car(), dt);
}

}  // namespace engine
