// What a 3D object looks like: the mesh of its MeshFilter drawn with the
// materials of its MeshRenderer (one per submesh; with a single mesh the
// first material is used).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace engine {

template <class T>
class Describer;

class MeshFilter : public Component {
 public:
  // A procedural mesh by name: "Box", "Cylinder", "Cone", "Sphere", "Plane",
  // "Quad" ("" = none, or a mesh set in code). See Mesh::Primitive for `size`.
  std::string primitive;
  Vec3 size{1, 1, 1};  // m
  int segments = 24;   // around round primitives

  // The primitive's mesh (shared between equal filters), else the one set in code. Inline: every
  // watched renderer asks for its box each frame.
  const std::shared_ptr<Mesh>& mesh() const {
    if (primitive.empty()) return codeMesh_;
    if (primitiveMesh_ && builtSegments_ == segments && builtSize_ == size && builtFrom_ == primitive)
      return primitiveMesh_;
    return rebuiltMesh();
  }
  // Uses `m` from now on (and clears `primitive`).
  void SetMesh(std::shared_ptr<Mesh> m);

  static void describe(Describer<MeshFilter>& d);

 private:
  // Looks the primitive up again after its fields changed (they may be edited after loading).
  const std::shared_ptr<Mesh>& rebuiltMesh() const;
  std::shared_ptr<Mesh> codeMesh_;
  mutable std::shared_ptr<Mesh> primitiveMesh_;
  mutable std::string builtFrom_;  // primitive the cached mesh was made for
  mutable Vec3 builtSize_;
  mutable int builtSegments_ = 0;
};

class MeshRenderer : public Component {
 public:
  std::vector<MaterialPtr> sharedMaterials;  // empty: the default material
  bool castShadows = true;
  bool receiveShadows = true;

  MaterialPtr sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0]; }
  void SetSharedMaterial(MaterialPtr m);
  // This renderer's own copies ("Body (Instance)"), made on first use and
  // then kept; editing them leaves the shared materials alone.
  const std::vector<MaterialPtr>& materials();
  MaterialPtr material();
  void SetMaterials(std::vector<MaterialPtr> m);

  MeshFilter* filter() const;
  // World-space box around the mesh (empty box without a mesh).
  Bounds bounds() const;
  // Seen by any camera at the last visibility check (after LateUpdate). A renderer whose
  // object nobody listens on is answered from its box now against that check's views.
  bool isVisible() const;

  void OnEnable() override;
  void OnDisable() override;
  ~MeshRenderer() override;
  static void describe(Describer<MeshRenderer>& d);

 private:
  friend class RenderWorld;
  // Joins or leaves RenderWorld's watch list as it goes live or dormant and its object
  // gains or loses listeners.
  void RefreshWatch();
  std::vector<bool> instanced_;
  bool visible_ = false;
  bool live_ = false;      // OnEnable ran, OnDisable has not
  bool watched_ = false;   // in RenderWorld::watched()
  uint64_t liveOrder_ = 0;        // when it went live: the order of renderers()
  uint64_t liveSinceCheck_ = 0;   // RenderWorld::visibilityChecks() then
  mutable Ref<MeshFilter> filter_;
  // The world box as last computed and what it came from: static scenery keeps its box.
  mutable Bounds worldBounds_;
  mutable Bounds builtMeshBounds_;
  mutable const Mesh* builtMesh_ = nullptr;
  mutable uint64_t builtStamp_ = 0;
};

}  // namespace engine
