/*
 * Keeps chunk meshes in step with the trails by comparing segment numbers. Segments of a trail are
 * numbered from its start and keep their number when older ones are dropped, so a strip needs to
 * remember just two numbers to know what has changed. Sync finds or makes a strip per mark and
 * wheel, SyncStrip frees, adds and picks chunks, and Build refills the picked ones. Chunks travel
 * between the strips and spare_ through TakeChunk and Release.
 */
#include "race/skid_mark_strips.h"

#include <algorithm>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/mesh_renderer.h"
#include "platform/vehicle/components/skidmarks_manager.h"
#include "platform/vehicle/skid_marks.h"

namespace {
// Unsigned 64-bit like the segment numbers, so the comparisons and sums below don't mix signed and
// unsigned.
constexpr uint64_t C = SkidMarkStrips::kChunkSegments;

// Tests the chunk's range [first, first + 128) against [lo, hi), upper ends excluded. Chunk 128
// overlaps 255 to 256 but not 256 to 257, and an empty range overlaps nothing.
bool Overlaps(uint64_t first, uint64_t lo, uint64_t hi) { return lo < hi && first < hi && lo < first + C; }
}  // namespace

// Forgets strips and spares, as they belong to the old parent and material. made_ runs on, so new
// chunk names don't repeat old ones.
void SkidMarkStrips::Attach(engine::Transform& parent, engine::MaterialPtr material) {
  parent_ = engine::Ref<engine::Transform>(&parent);
  material_ = std::move(material);
  strips_.clear();
  spare_.clear();
  rebuilds_ = 0;
}

void SkidMarkStrips::Sync(const engine::SkidmarksManager& marks, bool draw) {
  if (!draw) return;
  scratch_.clear();
  // The pointers serve this one call; the list is a member just to reuse its memory from frame to
  // frame.
  for (const auto& e : marks.entries()) scratch_.push_back(&e.marks);
  Sync(scratch_, true);
}

// Marks the strips as unseen, updates those whose marks are still present, then releases the rest.
void SkidMarkStrips::Sync(const std::vector<const engine::SkidMarks*>& marks, bool draw) {
  if (!draw || !parent_) return;
  for (Strip& s : strips_) s.seen = false;
  for (const engine::SkidMarks* m : marks) {
    for (int w = 0; w < 4; ++w) {
      auto it = std::find_if(strips_.begin(), strips_.end(),
                             [&](const Strip& s) { return s.uid == m->uid() && s.wheel == w; });
      if (it == strips_.end()) {
        if (m->wheel(w).empty()) continue;
        Strip s;
        s.uid = m->uid();
        s.wheel = w;
        // Drawn for nothing yet: every kept segment counts as new.
        s.builtAdded = s.builtLive = m->added(w) - m->wheel(w).size();
        // The insertion may move the vector's storage, which makes the old iterator invalid, so it
        // is taken anew.
        strips_.push_back(std::move(s));
        it = strips_.end() - 1;
      }
      SyncStrip(*it, *m);
    }
  }
  // Marks cleared away with their car: their chunks go back to the spares.
  for (Strip& s : strips_)
    if (!s.seen)
      for (Chunk& c : s.chunks) Release(c);
  std::erase_if(strips_, [](const Strip& s) { return !s.seen; });
}

// With 1000 segments added and 600 kept, live is 400. Chunks 0, 128 and 256 end at or before 400
// and are released; chunk 384 still holds kept segments and stays.
void SkidMarkStrips::SyncStrip(Strip& s, const engine::SkidMarks& m) {
  s.seen = true;
  const uint64_t added = m.added(s.wheel);
  const uint64_t live = added - m.wheel(s.wheel).size();
  // An unchanged trail costs two comparisons and no upload.
  if (added == s.builtAdded && live == s.builtLive) return;
  // Chunks whose every segment was dropped.
  size_t gone = 0;
  while (gone < s.chunks.size() && s.chunks[gone].first + C <= live) Release(s.chunks[gone++]);
  s.chunks.erase(s.chunks.begin(), s.chunks.begin() + static_cast<std::ptrdiff_t>(gone));
  // New chunks begin on multiples of 128 so that ranges don't shift as the trail moves: with live
  // at 400 and no chunk left, the first starts at 384.
  uint64_t next = s.chunks.empty() ? live / C * C : s.chunks.back().first + C;
  for (; next < added; next += C) s.chunks.push_back(TakeChunk(next));
  // What changed: the new segments, and when the trail lost its oldest, the dropped ones and
  // the fading head behind them.
  const uint64_t newFrom = std::max(s.builtAdded, live);
  // Dropping a segment moves the fade along, so chunks up to 60 segments past the new head need
  // new alphas. From 399 to 400 that is the range 399 to 460, which lies within chunk 384.
  const bool headMoved = live != s.builtLive;
  for (Chunk& c : s.chunks)
    if (Overlaps(c.first, newFrom, added) || (headMoved && Overlaps(c.first, s.builtLive, live + kFadeSegments)))
      Build(c, m, s.wheel);
  s.builtAdded = added;
  s.builtLive = live;
}

// Refills the whole chunk from the kept trail, clipped to the segments that exist. It is const for
// the strips' own data but writes to the chunk's mesh and the rebuild counter.
void SkidMarkStrips::Build(Chunk& c, const engine::SkidMarks& m, int wheel) const {
  const auto& trail = m.wheel(wheel);
  const uint64_t added = m.added(wheel), live = added - trail.size();
  engine::Mesh& mesh = *c.mesh;
  mesh.positions.clear();
  mesh.normals.clear();
  mesh.colors.clear();
  mesh.indices.clear();
  for (uint64_t n = std::max(c.first, live); n < std::min(c.first + C, added); ++n) {
    // Turns the lasting segment number into an index in the trail, whose element 0 is number live.
    const size_t i = static_cast<size_t>(n - live);
    const engine::SkidSegment& s = trail[i];
    engine::Vec3 dir = s.to - s.from;
    // Segments shorter than 0.001 are skipped: their direction is too weak to yield a side vector.
    if (dir.sqrLength() < 1e-6f) continue;
    engine::Vec3 side = engine::Vec3::Cross(s.normal, dir).normalized() * (s.width * 0.5f);
    // The far end of the run fades out.
    float fade = std::min(1.f, static_cast<float>(i + 1) / static_cast<float>(kFadeSegments));
    // At full intensity the oldest segment gets 0.8 / 60, the 30th gets 0.4, and from the 60th on
    // the alpha is 0.8.
    float a = std::clamp(s.intensity, 0.f, 1.f) * 0.8f * fade;
    // Must be read before the four corners are added, as it is the index of the first of them. Two
    // triangles share the diagonal from b to b + 2.
    uint32_t b = static_cast<uint32_t>(mesh.positions.size());
    mesh.positions.insert(mesh.positions.end(), {s.from - side, s.from + side, s.to + side, s.to - side});
    mesh.normals.insert(mesh.normals.end(), 4, s.normal);
    mesh.colors.insert(mesh.colors.end(), 4, engine::Color{0.09f, 0.09f, 0.1f, a});
    mesh.indices.insert(mesh.indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
  }
  mesh.MarkChanged();
  ++rebuilds_;
  if (engine::GameObject* g = c.object.get()) {
    // A chunk left with no quads is hidden, and a reused one, which Release had hidden, is shown
    // again here.
    const bool any = !mesh.indices.empty();
    if (g->activeSelf() != any) g->SetActive(any);
  }
}

SkidMarkStrips::Chunk SkidMarkStrips::TakeChunk(uint64_t first) {
  Chunk c;
  // Spares whose object has been destroyed meanwhile are thrown away until a usable one turns up.
  // A reused mesh still holds its old marks until Build refills it.
  while (!spare_.empty() && !c.object) {
    c = std::move(spare_.back());
    spare_.pop_back();
  }
  if (!c.object) {
    engine::GameObject* g = engine::GameObject::Create("Skidmarks_" + std::to_string(made_++), parent_.get());
    g->layer = parent_->gameObject()->layer;
    c.mesh = engine::Mesh::Create("Skidmarks", {}, {});
    // Room for a full chunk, 512 corners and 768 indices, so that refilling it needs no growth.
    c.mesh->positions.reserve(C * 4);
    c.mesh->normals.reserve(C * 4);
    c.mesh->colors.reserve(C * 4);
    c.mesh->indices.reserve(C * 6);
    g->AddComponent<engine::MeshFilter>()->SetMesh(c.mesh);
    auto* r = g->AddComponent<engine::MeshRenderer>();
    r->SetSharedMaterial(material_);
    r->castShadows = false;
    c.object = engine::Ref<engine::GameObject>(g);
  }
  c.first = first;
  return c;
}

// Hides the chunk and keeps it for reuse, unless its object is already gone. The caller's chunk is
// left empty either way.
void SkidMarkStrips::Release(Chunk& c) {
  if (engine::GameObject* g = c.object.get()) {
    g->SetActive(false);
    spare_.push_back(std::move(c));
  }
  c = Chunk{};
}

// Counts by the object's own active flag, so empty or destroyed chunks are not included.
size_t SkidMarkStrips::chunksShown() const {
  size_t n = 0;
  for (const Strip& s : strips_)
    for (const Chunk& c : s.chunks)
      if (engine::GameObject* g = c.object.get(); g && g->activeSelf()) ++n;
  return n;
}
