/*
 * Connects a scene object to its mesh, its materials and its visibility. MeshFilter resolves the
 * mesh, and MeshRenderer caches a world box made from it. Materials are copied per slot on first
 * private use, with instanced_ recording which slots are already the renderer's own. Visibility is
 * either a stored flag, while the object has listeners and the renderer is on RenderWorld's watch
 * list, or worked out from the box on request. RefreshWatch moves between the two, so live_ must
 * be up to date before it is called.
 */
#include "platform/render/mesh_renderer.h"

#include <cstring>

#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/render/render_codecs.h"
#include "platform/render/render_world.h"
#include "platform/scene/describe.h"

namespace engine {

// --- MeshFilter -------------------------------------------------------------------

const std::shared_ptr<Mesh>& MeshFilter::rebuiltMesh() const {
  // Reached from mesh() when the fields differ from the built ones. An unknown name leaves a null
  // mesh, which brings every later mesh() call back here, hence the error keyed by name.
  primitiveMesh_ = Mesh::Primitive(primitive, size, segments);
  if (!primitiveMesh_)
    Log::ErrorOnce("primitive:" + primitive, "MeshFilter: unknown primitive \"" + primitive + "\"");
  builtFrom_ = primitive;
  builtSize_ = size;
  builtSegments_ = segments;
  return primitiveMesh_;
}

void MeshFilter::SetMesh(std::shared_ptr<Mesh> m) {
  codeMesh_ = std::move(m);
  // mesh() prefers a named primitive, so a name left in place would hide the mesh just set.
  primitive.clear();
}

void MeshFilter::describe(Describer<MeshFilter>& d) {
  d.field("primitive", &MeshFilter::primitive, "Box, Cylinder, Cone, Sphere, Plane or Quad")
      .field("size", &MeshFilter::size, "m; Box x y z, Cylinder/Cone diameter and height, Sphere diameter, Plane x z, Quad x y")
      .field("segments", &MeshFilter::segments, "around round primitives")
      .field("mesh", &MeshFilter::codeMesh_, "a mesh file by name (content/resources/<name>.mesh) or set in code; copies share it");
}

// --- MeshRenderer -----------------------------------------------------------------

void MeshRenderer::SetSharedMaterial(MaterialPtr m) {
  if (sharedMaterials.empty())
    sharedMaterials.push_back(std::move(m));
  else
    sharedMaterials[0] = std::move(m);
  // Clears the mark so that the next materials() call copies the new material instead of taking it
  // for a private copy.
  if (!instanced_.empty()) instanced_[0] = false;
}

const std::vector<MaterialPtr>& MeshRenderer::materials() {
  instanced_.resize(sharedMaterials.size(), false);
  for (size_t i = 0; i < sharedMaterials.size(); ++i) {
    // A null slot stays unmarked, so a material put there later is still copied.
    if (instanced_[i] || !sharedMaterials[i]) continue;
    // The copy replaces the shared entry, so sharedMaterial() returns the copy from here on.
    sharedMaterials[i] = sharedMaterials[i]->Instantiate();
    instanced_[i] = true;
  }
  return sharedMaterials;
}

MaterialPtr MeshRenderer::material() {
  if (sharedMaterials.empty()) {
    sharedMaterials.push_back(Material::Default()->Instantiate());
    // Marked at once, or materials() below would instantiate the fresh copy again.
    instanced_.assign(1, true);
  }
  return materials()[0];
}

void MeshRenderer::SetMaterials(std::vector<MaterialPtr> m) {
  sharedMaterials = std::move(m);
  // The given materials count as the renderer's own: materials() returns these very objects, and
  // edits reach anyone else holding them.
  instanced_.assign(sharedMaterials.size(), true);
}

MeshFilter* MeshRenderer::filter() const {
  MeshFilter* f = filter_.get();
  // The cached filter counts only while it sits on the same object; otherwise it is looked up
  // again.
  if (!f || f->gameObject() != gameObject()) {
    f = GetComponent<MeshFilter>();
    filter_ = f;
  }
  return f;
}

Bounds MeshRenderer::bounds() const {
  const MeshFilter* f = filter();
  const Mesh* mesh = f ? f->mesh().get() : nullptr;
  if (!mesh) {
    Vec3 p = transform().position();
    return {p, p};
  }
  uint64_t stamp = 0;
  const Mat4& world = transform().worldMatrix(stamp);
  const Bounds& local = mesh->bounds();
  // Bits, not float compares: the box is a function of them, and this runs for every watched
  // renderer every frame.
  if (stamp != builtStamp_ || mesh != builtMesh_ || std::memcmp(&local, &builtMeshBounds_, sizeof(Bounds)) != 0) {
    worldBounds_ = local.Transformed(world);
    builtMeshBounds_ = local;
    builtMesh_ = mesh;
    builtStamp_ = stamp;
  }
  return worldBounds_;
}

bool MeshRenderer::isVisible() const {
  // Watched renderers answer from the stored flag; for one that is not live, OnDisable has left it
  // false.
  if (watched_ || !live_) return visible_;
  // Not seen before a check has looked at it, as if it had been checked with the others.
  return liveSinceCheck_ != RenderWorld::visibilityChecks() && RenderWorld::SeenByLastViews(bounds(), gameObject()->layer);
}

void MeshRenderer::RefreshWatch() {
  const bool want = live_ && gameObject()->visibilityListeners() > 0;
  if (want == watched_) return;
  if (!want) {
    watched_ = false;
    RenderWorld::Unwatch(this);
    return;
  }
  // Listened to from now on: what the last check would have said, so the next one tells
  // only of a change.
  visible_ = isVisible();
  watched_ = true;
  RenderWorld::Watch(this);
}

void MeshRenderer::OnEnable() {
  // The first renderer to go live has the objects report their listeners from then on.
  GameObject::onVisibilityListenersChanged = &RenderWorld::ListenersChanged;
  RenderWorld::Add(RenderWorld::renderers(), this);
  live_ = true;
  visible_ = false;
  liveOrder_ = ++RenderWorld::nextLiveOrder_;
  // Needed before RefreshWatch, whose isVisible() call compares it to tell whether a check has run
  // since.
  liveSinceCheck_ = RenderWorld::visibilityChecks();
  RefreshWatch();
}
void MeshRenderer::OnDisable() {
  RenderWorld::Remove(RenderWorld::renderers(), this);
  live_ = false;
  visible_ = false;
  RefreshWatch();
}
MeshRenderer::~MeshRenderer() {
  RenderWorld::Remove(RenderWorld::renderers(), this);
  // Goes by the flag alone, without asking the game object for its listeners as RefreshWatch does.
  if (watched_) RenderWorld::Unwatch(this);
}

void MeshRenderer::describe(Describer<MeshRenderer>& d) {
  d.field("materials", &MeshRenderer::sharedMaterials, "material names or records, one per submesh")
      .field("castShadows", &MeshRenderer::castShadows)
      .field("receiveShadows", &MeshRenderer::receiveShadows);
}

}  // namespace engine
