// The skid marks of a run as meshes: every wheel's trail is cut into chunks of a fixed number of
// segments, each chunk a mesh of its own under one parent. A growing mark touches only the chunk
// it grows into (and, once the trail is full, the one or two chunks where the oldest marks fade
// out), so a frame uploads a few kilobytes instead of every mark of the run. Chunks whose marks
// are all gone are hidden and reused. Nothing is built while no renderer exists (headless): the
// meshes are made from the trails as they stand once one does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/object.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace engine {
class GameObject;
class SkidMarks;
class SkidmarksManager;
class Transform;
}  // namespace engine

class SkidMarkStrips {
 public:
  static constexpr int kChunkSegments = 128;  // segments per chunk mesh
  static constexpr int kFadeSegments = 60;    // the oldest marks of a trail fade in over these

  // Chunks are made under `parent`, drawn with `material`.
  void Attach(engine::Transform& parent, engine::MaterialPtr material);
  // Brings the meshes up to date with every car's marks. `draw` false (nothing renders) keeps
  // them as they are; the next call with `draw` true catches up.
  void Sync(const engine::SkidmarksManager& marks, bool draw);
  // The same for any sets of marks.
  void Sync(const std::vector<const engine::SkidMarks*>& marks, bool draw);

  // Chunks shown now, and mesh rebuilds since Attach (each rebuild is one upload).
  size_t chunksShown() const;
  uint64_t rebuilds() const { return rebuilds_; }

 private:
  struct Chunk {
    engine::Ref<engine::GameObject> object;
    std::shared_ptr<engine::Mesh> mesh;
    uint64_t first = 0;  // number of its first segment in the trail
  };
  struct Strip {
    uint64_t uid = 0;  // the marks it draws (SkidMarks::uid)
    int wheel = 0;
    uint64_t builtAdded = 0, builtLive = 0;  // segment numbers it was drawn for: end, first kept
    std::vector<Chunk> chunks;              // by `first`, ascending
    bool seen = false;                      // still among the marks at this sync
  };
  void SyncStrip(Strip& s, const engine::SkidMarks& m);
  void Build(Chunk& c, const engine::SkidMarks& m, int wheel) const;
  Chunk TakeChunk(uint64_t first);
  void Release(Chunk& c);

  engine::Ref<engine::Transform> parent_;
  engine::MaterialPtr material_;
  std::vector<Strip> strips_;
  std::vector<Chunk> spare_;  // hidden, ready for reuse
  std::vector<const engine::SkidMarks*> scratch_;
  int made_ = 0;              // chunks made, for their names
  mutable uint64_t rebuilds_ = 0;
};
