// The 3D renderer's streamed geometry: skid-mark trails and particle quads, rebuilt on the CPU
// every frame and drawn with the unlit program.
#include <algorithm>
#include <cmath>

#include "platform/backend/sdl/scene_renderer.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/particles.h"
#include "platform/render/render_world.h"
#include "platform/render/trail.h"

namespace engine {

namespace {

// Clamping comes first so the conversion can't leave the byte's range, and the added half rounds
// to nearest: 0.5 becomes 127.5 + 0.5 and is stored as 128.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

void SetVert(GpuVertex& v, const Vec3& p, float u, float w, const Color& c) {
  v.pos[0] = p.x;
  v.pos[1] = p.y;
  v.pos[2] = p.z;
  v.normal[0] = 0;
  v.normal[1] = 1;
  v.normal[2] = 0;
  v.uv[0] = u;
  v.uv[1] = w;
  v.color[0] = Byte(c.r);
  v.color[1] = Byte(c.g);
  v.color[2] = Byte(c.b);
  v.color[3] = Byte(c.a);
}

}  // namespace

// Each trail or particle system is one batch: bindLook sets its texture and blending, the loop
// fills stream_, and flush uploads, draws and empties it. The flush has to come before the next
// bindLook, which would otherwise change the look of vertices still waiting.
void SceneRenderer::drawParticlesAndTrails(Camera& cam, const Mat4& viewProj, FrameStats& stats) {
  Quat cq = cam.transform().rotation();
  Vec3 right = cq * Vec3::right(), up = cq * Vec3::up();
  Vec3 camPos = cam.transform().position();
  glUseProgram(unlit_);
  glUniformMatrix4fv(glGetUniformLocation(unlit_, "uViewProj"), 1, GL_FALSE, viewProj.m);
  GLint mode = glGetUniformLocation(unlit_, "uMode");
  glEnable(GL_BLEND);
  // Depth testing stays on so that nearer solid surfaces hide these quads, but they write no depth
  // themselves, or overlapping transparent quads would cut holes in one another.
  glDepthMask(GL_FALSE);
  glEnable(GL_DEPTH_TEST);
  glBindVertexArray(streamVao_);
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
  auto flush = [&]() {
    if (stream_.empty()) return;
    {
      DriverClock::Scope inDriver;
      // Replacing the whole store lets the driver hand out new memory instead of waiting for a
      // draw that still reads the old contents.
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stream_.size() * sizeof(GpuVertex)), stream_.data(),
                   GL_STREAM_DRAW);
    }
    {
      DriverClock::Scope inDriver;
      glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(stream_.size()));
    }
    stats.drawCalls += 1;
    stats.triangles += static_cast<int>(stream_.size() / 3);
    stream_.clear();
  };
  auto bindLook = [&](const Material* m, int fallbackMode) {
    std::shared_ptr<Texture> tex = m ? m->mainTexture() : nullptr;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, cache_.texture(tex));
    glUniform1i(mode, tex ? 0 : fallbackMode);
    if (m && m->blend == BlendMode::Additive)
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  };

  // Trails first: they lie on the ground under the smoke.
  for (TrailRenderer* t : RenderWorld::trails()) {
    if (!t->isActiveAndEnabled() || t->pointCount() < 2) continue;
    // Masking with 31 keeps the shift count in range; layer 3 tests bit value 8 of the camera's
    // mask.
    if (!(cam.cullingMask & (1 << (t->gameObject()->layer & 31)))) continue;
    bindLook(t->material.get(), 2);
    Color base = t->material ? t->material->color() : t->color;
    if (t->material) base = {base.r * t->color.r, base.g * t->color.g, base.b * t->color.b, base.a * t->color.a};
    const auto& pts = t->points();
    for (size_t i = 1; i < pts.size(); ++i) {
      const TrailPoint &a = pts[i - 1], &b = pts[i];
      // A break leaves a gap between a and b, but b can still start the next segment.
      if (b.breakBefore) continue;
      Vec3 dir = b.position - a.position;
      // Points closer than 0.0001 units give no usable direction for the cross products below.
      if (dir.sqrLength() < 1e-8f) continue;
      // Each end is widened across the travel direction within its own surface, half the width to
      // either side, so a width of 0.3 puts the edges 0.15 from the point.
      Vec3 sideA = Vec3::Cross(a.normal, dir).normalized() * (a.width * 0.5f);
      Vec3 sideB = Vec3::Cross(b.normal, dir).normalized() * (b.width * 0.5f);
      Color ca{base.r, base.g, base.b, base.a * a.alpha}, cb{base.r, base.g, base.b, base.a * b.alpha};
      GpuVertex q[6];
      SetVert(q[0], a.position - sideA, 0, 0, ca);
      SetVert(q[1], a.position + sideA, 1, 0, ca);
      SetVert(q[2], b.position + sideB, 1, 1, cb);
      q[3] = q[0];
      q[4] = q[2];
      SetVert(q[5], b.position - sideB, 0, 1, cb);
      stream_.insert(stream_.end(), q, q + 6);
    }
    flush();
  }

  for (ParticleSystem* ps : RenderWorld::particleSystems()) {
    if (!ps->isActiveAndEnabled() || ps->particleCount() == 0) continue;
    if (!(cam.cullingMask & (1 << (ps->gameObject()->layer & 31)))) continue;
    bindLook(ps->material.get(), 1);
    Color tint = ps->material ? ps->material->color() : Color::white();
    bool local = ps->simulationSpace == SimulationSpace::Local;
    Mat4 toWorld = local ? ps->transform().localToWorldMatrix() : Mat4{};
    for (const Particle& p : ps->particles()) {
      float t = p.age / p.lifetime;
      // Half the edge length, since the corners lie on both sides of the centre. Size 2 with an
      // end multiplier of 3 gives 2 * (1 + 2 * 0.5) * 0.5 = 2 at half its life.
      float size = p.size * (1 + (ps->endSizeMultiplier - 1) * t) * 0.5f;
      const Color& e = ps->endColor;
      Color c{p.color.r * (1 + (e.r - 1) * t) * tint.r, p.color.g * (1 + (e.g - 1) * t) * tint.g,
              p.color.b * (1 + (e.b - 1) * t) * tint.b, p.color.a * (1 + (e.a - 1) * t) * tint.a};
      Vec3 centre = local ? toWorld.transformPoint(p.position) : p.position;
      if (Vec3::Dot(centre - camPos, cq * Vec3::forward()) < 0) continue;  // behind the camera
      float cs = std::cos(p.rotation) * size, sn = std::sin(p.rotation) * size;
      // The camera's right and up axes, turned by the particle's own rotation, keep the quad
      // parallel to the view plane.
      Vec3 ax = right * cs + up * sn, ay = up * cs - right * sn;
      GpuVertex q[6];
      SetVert(q[0], centre - ax - ay, 0, 0, c);
      SetVert(q[1], centre + ax - ay, 1, 0, c);
      SetVert(q[2], centre + ax + ay, 1, 1, c);
      q[3] = q[0];
      q[4] = q[2];
      SetVert(q[5], centre - ax + ay, 0, 1, c);
      stream_.insert(stream_.end(), q, q + 6);
    }
    flush();
  }
  // OpenGL's depth mask also governs clearing, so leaving it off would make a later depth clear do
  // nothing.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

}  // namespace engine
