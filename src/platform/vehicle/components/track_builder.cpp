/*
 * Loads a track file and turns it into colliders, marker objects, cone positions and a racing
 * line. Build does the work, from Awake or when called again. It loads first and removes the old
 * children only after that succeeded, so a failed load leaves the scene as it was.
 */
#include "platform/vehicle/components/track_builder.h"

#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/physics/components/collider.h"
#include "platform/scene/describe.h"
#include "platform/scene/resources.h"
#include "platform/vehicle/components/autopilot_driver.h"

namespace engine {

namespace {
// Build removes children by these names and spawn() and finish() look two of them up, so the list
// must match the names Build creates.
const char* const kBuiltChildren[] = {"Road", "Ground", "Walls", "Finish", "Car_Spawn_Position"};
}

void TrackBuilder::describe(Describer<TrackBuilder>& d) {
  d.field("track", &TrackBuilder::track, "content/tracks/<track>.json, e.g. track_1");
}

void TrackBuilder::Awake() { Build(); }

TrackLine* TrackBuilder::line() const { return line_.get(); }

GameObject* TrackBuilder::spawn() const {
  Transform* t = transform().Find("Car_Spawn_Position");
  return t ? t->gameObject() : nullptr;
}

GameObject* TrackBuilder::finish() const {
  Transform* t = transform().Find("Finish");
  return t ? t->gameObject() : nullptr;
}

bool TrackBuilder::Build() {
  const std::string where = gameObject()->path();
  if (track.empty()) {
    Log::Error("'{0}': TrackBuilder without a track name", where);
    return false;
  }
  auto t = std::make_shared<Track>();
  std::string error;
  if (!LoadTrack(TrackPath(Resources::ContentRoot(), track), t.get(), &error)) {
    Log::Error("'{0}': track '{1}' not built: {2}", where, track, error);
    return false;
  }
  // A copy of a built track brings copies of these; build afresh.
  for (const char* name : kBuiltChildren)
    while (Transform* old = transform().Find(name)) DestroyImmediate(old->gameObject());

  Transform& root = transform();
  // Without a pose the child stays at this object's origin, which is right for meshes whose
  // vertices are already in the track's frame.
  auto child = [&](const char* name, const Pose* pose) {
    GameObject* g = GameObject::Create(name, &root);
    g->layer = gameObject()->layer;
    if (pose) {
      g->transform().localPosition = pose->position;
      g->transform().localRotation = pose->rotation;
    }
    return g;
  };
  auto mesh = [&](const char* name, const TrackMesh& m, float friction) {
    GameObject* g = child(name, nullptr);
    auto* c = g->AddComponent<MeshCollider>();
    c->friction = friction;
    c->SetMesh(m.positions, m.indices, m.surfaces);
  };
  mesh("Road", t->road, 0.8f);
  mesh("Ground", t->ground, 0.6f);
  if (t->walls.triangleCount() > 0) mesh("Walls", t->walls, 0.3f);
  GameObject* fin = child("Finish", &t->finish);
  auto* box = fin->AddComponent<BoxCollider>();
  box->isTrigger = true;
  // The track stores half extents and the collider takes full size: a half width of 6 m becomes
  // 12.
  box->size = t->finishHalfExtents * 2.f;
  child("Car_Spawn_Position", &t->spawn);

  // Cones are stored in world space as of this call; moving the object later does not move them.
  cones_.clear();
  for (const Vec3& c : t->cones) cones_.push_back(root.TransformPoint(c));

  // The line sits on this object, not on a child, so a rebuild finds the existing one and refills
  // it.
  TrackLine* l = GetComponent<TrackLine>();
  if (!l) l = AddComponent<TrackLine>();
  RacingLine world = t->racingLine;
  for (auto& p : world.points) {
    p.position = root.TransformPoint(p.position);
    // Tangents are directions, so they take no translation; normalizing restores unit length if
    // the transform scales.
    p.tangent = root.TransformDirection(p.tangent).normalized();
  }
  l->SetLine(std::move(world));
  line_ = l;
  // Moved last, because `t` is read until here. From now on built() is true.
  data_ = std::move(t);
  return true;
}

}  // namespace engine
