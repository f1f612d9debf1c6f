/*
 * Turns a camera's fields into matrices, culling planes and conversions between world, viewport
 * and screen coordinates. Matrices and the pixel rectangle are worked out afresh on each call, so
 * a changed field counts from the next call on. The pixel rectangle feeds the aspect ratio, that
 * feeds the projection, and the conversions build on both. Enabling a camera puts it in the list
 * held by RenderWorld, which the static lookups read; disabling or destroying it takes it out.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/transform.h"
#include "platform/render/render_codecs.h"
#include "platform/render/render_device.h"
#include "platform/render/render_world.h"
#include "platform/scene/describe.h"

namespace engine {

// Reads the planes straight out of the matrix, which is stored by column, so row r is every fourth
// element from m[r]. A point is inside when -w <= x <= w, and likewise for y and z; each
// inequality is a sum or difference of row 3 and another row, being >= 0 inside.
CameraFrustum CameraFrustum::FromMatrix(const Mat4& vp) {
  const float* m = vp.m;
  auto row = [&](int r) { return std::array<float, 4>{m[r], m[4 + r], m[8 + r], m[12 + r]}; };
  auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  std::array<float, 4> planes[6];
  for (int i = 0; i < 4; ++i) {
    planes[0][i] = r3[i] + r0[i];  // left
    planes[1][i] = r3[i] - r0[i];  // right
    planes[2][i] = r3[i] + r1[i];  // bottom
    planes[3][i] = r3[i] - r1[i];  // top
    planes[4][i] = r3[i] + r2[i];  // near
    planes[5][i] = r3[i] - r2[i];  // far
  }
  CameraFrustum f;
  for (int p = 0; p < 6; ++p) {
    Vec3 n{planes[p][0], planes[p][1], planes[p][2]};
    float len = n.length();
    // A plane with no usable normal keeps its raw values instead of being divided by zero.
    if (len < 1e-12f) len = 1;
    f.normal[p] = n / len;
    f.d[p] = planes[p][3] / len;
    f.absNormal[p] = {std::fabs(f.normal[p].x), std::fabs(f.normal[p].y), std::fabs(f.normal[p].z)};
  }
  return f;
}

// Projects the box onto each normal: r is its reach towards the plane. With extents (1, 2, 3) and
// normal (1, 0, 0), r is 1, so a centre 0.5 behind the plane is kept and one 1.5 behind is
// rejected. A box outside near a corner can still pass, when no single plane has it wholly behind.
bool CameraFrustum::Intersects(const Bounds& b) const {
  Vec3 c = b.center(), e = b.extents();
  for (int p = 0; p < 6; ++p) {
    const Vec3& n = normal[p];
    const Vec3& a = absNormal[p];
    float r = e.x * a.x + e.y * a.y + e.z * a.z;
    if (Vec3::Dot(n, c) + d[p] < -r) return false;
  }
  return true;
}

// --- Camera ----------------------------------------------------------------------

namespace {
bool DrawsBefore(const Camera* a, const Camera* b) { return a->depth < b->depth; }
}  // namespace

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Camera* c : RenderWorld::cameras())
    if (c->isActiveAndEnabled()) out.push_back(c);
  // The sort is stable so that cameras of equal depth keep their list order from call to call.
  std::stable_sort(out.begin(), out.end(), DrawsBefore);
  return out;
}

Camera* Camera::main() {
  Camera* first = nullptr;
  for (Camera* c : RenderWorld::cameras()) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->gameObject()->CompareTag("MainCamera")) return c;
    // The strict comparison keeps the earlier camera on equal depth, the same one that allCameras
    // puts first.
    if (!first || c->depth < first->depth) first = c;
  }
  return first;
}

Rect Camera::pixelRect() const {
  float w = targetTexture ? static_cast<float>(targetTexture->width()) : static_cast<float>(Display::width);
  float h = targetTexture ? static_cast<float>(targetTexture->height()) : static_cast<float>(Display::height);
  Rect r = rect;
  // Clamps the edges, not the size, so a viewport hanging off the screen is cut: x -0.25 with
  // width 0.5 covers 0 to 0.25. A negative width or height ends as 0.
  float x0 = std::clamp(r.x, 0.f, 1.f), y0 = std::clamp(r.y, 0.f, 1.f);
  float x1 = std::clamp(r.x + r.width, 0.f, 1.f), y1 = std::clamp(r.y + r.height, 0.f, 1.f);
  return {x0 * w, y0 * h, std::max(0.f, x1 - x0) * w, std::max(0.f, y1 - y0) * h};
}

float Camera::aspect() const {
  Rect r = pixelRect();
  return r.height > 0 ? r.width / r.height : 1.f;
}

Mat4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  return Mat4::View(t.position(), t.rotation());
}

Mat4 Camera::projectionMatrix() const {
  // Near is kept above zero and far beyond near whatever the fields hold: 0 and 0 become 0.0001
  // and 0.0011.
  float n = std::max(1e-4f, nearClipPlane), f = std::max(n + 1e-3f, farClipPlane);
  if (orthographic) {
    // The size is half the height: 5 at aspect 2 shows 20 m by 10 m.
    float h = orthographicSize, w = h * aspect();
    return Mat4::Ortho(-w, w, -h, h, n, f);
  }
  return Mat4::Perspective(std::clamp(fieldOfView, 0.1f, 179.f), aspect(), n, f);
}

CameraFrustum Camera::frustum() const { return CameraFrustum::FromMatrix(projectionMatrix() * worldToCameraMatrix()); }

// Multiplies out just the x, y and w rows, since depth comes from the distance along the camera's
// forward and not from clip z. Dividing by w gives -1..1, which is mapped to 0..1. Behind a
// perspective camera w is negative and x and y come out mirrored, so check that z is positive
// before using them.
Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  Mat4 vp = projectionMatrix() * worldToCameraMatrix();
  const float* m = vp.m;
  float x = m[0] * world.x + m[4] * world.y + m[8] * world.z + m[12];
  float y = m[1] * world.x + m[5] * world.y + m[9] * world.z + m[13];
  float w = m[3] * world.x + m[7] * world.y + m[11] * world.z + m[15];
  float dist = Vec3::Dot(world - transform().position(), transform().forward());
  // Points level with the camera have w near 0 in perspective; this avoids a division by zero,
  // though x and y can be huge.
  if (std::fabs(w) < 1e-9f) w = 1e-9f;
  return {(x / w) * 0.5f + 0.5f, (y / w) * 0.5f + 0.5f, dist};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  Vec3 v = WorldToViewportPoint(world);
  Rect r = pixelRect();
  return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

// Takes the same x and y at clip depths -1 and 1, the near and far ends of the view, back to the
// world and joins them. This works for both projections; orthographic rays differ in origin, not
// in direction.
Ray Camera::ViewportPointToRay(Vec2 vp) const {
  Mat4 inv = (projectionMatrix() * worldToCameraMatrix()).inverse();
  float nx = vp.x * 2 - 1, ny = vp.y * 2 - 1;
  Vec3 a = inv.transformPoint({nx, ny, -1});
  Vec3 b = inv.transformPoint({nx, ny, 1});
  return {a, (b - a).normalized()};
}

Ray Camera::ScreenPointToRay(Vec2 p) const {
  Rect r = pixelRect();
  // An empty viewport has no fractions to compute, so the ray goes through its middle.
  Vec2 vp{r.width > 0 ? (p.x - r.x) / r.width : 0.5f, r.height > 0 ? (p.y - r.y) / r.height : 0.5f};
  return ViewportPointToRay(vp);
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& s) const {
  Rect r = pixelRect();
  Vec2 vp{r.width > 0 ? (s.x - r.x) / r.width : 0.5f, r.height > 0 ? (s.y - r.y) / r.height : 0.5f};
  Ray ray = ViewportPointToRay(vp);
  // The ray starts on the near plane; walk to the plane `s.z` in front of the camera.
  Vec3 fwd = transform().forward();
  // Depth is measured along forward, not along the ray, so the walk is divided by the cosine
  // between them. From a start depth of 0.3 to s.z 10 with a cosine of 0.5, it is 9.7 / 0.5 = 19.4
  // m.
  float along = Vec3::Dot(ray.direction, fwd);
  if (std::fabs(along) < 1e-9f) return ray.origin;
  float startDepth = Vec3::Dot(ray.origin - transform().position(), fwd);
  return ray.GetPoint((s.z - startDepth) / along);
}

bool Camera::Render() {
  RenderDevice* d = RenderDevice::current();
  return d && d->RenderCamera(*this);
}

void Camera::OnEnable() { RenderWorld::Add(RenderWorld::cameras(), this); }
void Camera::OnDisable() { RenderWorld::Remove(RenderWorld::cameras(), this); }
// The list holds plain pointers, so the camera must be out of it before its memory goes, whether
// or not OnDisable ran.
Camera::~Camera() { RenderWorld::Remove(RenderWorld::cameras(), this); }

void Camera::describe(Describer<Camera>& d) {
  d.field("fieldOfView", &Camera::fieldOfView, "degrees, vertical")
      .field("nearClipPlane", &Camera::nearClipPlane, "m")
      .field("farClipPlane", &Camera::farClipPlane, "m")
      .field("depth", &Camera::depth, "draw order, lowest first")
      .field("clearFlags", &Camera::clearFlags, "Skybox, SolidColor, Depth or Nothing")
      .field("backgroundColor", &Camera::backgroundColor)
      .field("cullingMask", &Camera::cullingMask, "bit n: draw layer n")
      .field("rect", &Camera::rect, "viewport, fractions of the screen")
      .field("orthographic", &Camera::orthographic)
      .field("orthographicSize", &Camera::orthographicSize, "m, half height")
      .field("renderingPath", &Camera::renderingPath, "Forward or Deferred")
      .field("targetTexture", &Camera::targetTexture, "{\"width\": W, \"height\": H} or null");
}

}  // namespace engine
