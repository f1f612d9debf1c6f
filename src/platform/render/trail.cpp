/*
 * Keeps a list of ribbon points, oldest first. LateUpdate drops expired points and, in follow
 * mode, lays new ones through AddPoint, which other code can also call. Every change to the list
 * raises version_, so a reader can tell when its own data is stale.
 */
#include "platform/render/trail.h"

#include <algorithm>

#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/render_codecs.h"
#include "platform/render/render_world.h"
#include "platform/scene/describe.h"

namespace engine {

void TrailRenderer::AddPoint(const TrailPoint& p) {
  if (maxPoints <= 0) return;
  if (static_cast<int>(points_.size()) >= maxPoints) {
    // Drop an eighth at once so a full trail costs one move per many points.
    size_t drop = std::max<size_t>(1, static_cast<size_t>(maxPoints) / 8);
    drop = std::min(drop, points_.size());
    // With maxPoints 2000 this removes 250 points, so the next 250 additions erase nothing here.
    // Below 16 it removes one.
    points_.erase(points_.begin(), points_.begin() + static_cast<long>(drop));
    if (!points_.empty()) points_.front().breakBefore = true;
  }
  TrailPoint q = p;
  if (breakNext_ || points_.empty()) q.breakBefore = true;
  breakNext_ = false;
  // Zero counts as "not set"; expiry needs a real time.
  if (q.time == 0) q.time = static_cast<float>(Time::time);
  points_.push_back(q);
  ++version_;
}

void TrailRenderer::Clear() {
  points_.clear();
  hasLast_ = false;
  breakNext_ = false;
  ++version_;
}

void TrailRenderer::LateUpdate() {
  float now = static_cast<float>(Time::time);
  // Expiry stops at the first point young enough. With time 2 at now 10, points laid at 7 and 7.5
  // go, one at 8 stays.
  if (time > 0 && !points_.empty() && now - points_.front().time > time) {
    size_t i = 0;
    while (i < points_.size() && now - points_[i].time > time) ++i;
    points_.erase(points_.begin(), points_.begin() + static_cast<long>(i));
    if (!points_.empty()) points_.front().breakBefore = true;
    ++version_;
  }
  if (!emitting) {
    // When emitting resumes, the next point starts a new strip instead of bridging the gap.
    hasLast_ = false;
    return;
  }
  Vec3 p = transform().position();
  // last_ is the last point laid, not last frame's position, so slow movement adds up.
  if (hasLast_ && Vec3::Distance(p, last_) < minVertexDistance) return;
  TrailPoint tp;
  tp.position = p;
  tp.normal = transform().up();
  tp.width = width;
  tp.alpha = 1;
  tp.breakBefore = !hasLast_;
  tp.time = now;
  AddPoint(tp);
  last_ = p;
  hasLast_ = true;
}

void TrailRenderer::OnEnable() { RenderWorld::Add(RenderWorld::trails(), this); }
void TrailRenderer::OnDisable() { RenderWorld::Remove(RenderWorld::trails(), this); }
TrailRenderer::~TrailRenderer() { RenderWorld::Remove(RenderWorld::trails(), this); }

void TrailRenderer::describe(Describer<TrailRenderer>& d) {
  d.field("emitting", &TrailRenderer::emitting, "follow the object")
      .field("time", &TrailRenderer::time, "s a followed point lives, 0 = forever")
      .field("minVertexDistance", &TrailRenderer::minVertexDistance, "m")
      .field("width", &TrailRenderer::width, "m")
      .field("maxPoints", &TrailRenderer::maxPoints)
      .field("color", &TrailRenderer::color)
      .field("material", &TrailRenderer::material);
  d.method("Clear", &TrailRenderer::Clear);
}

}  // namespace engine
