/*
 * Builds rotations and 4x4 matrices and converts between them and directions or angles. Matrices
 * act on column vectors, so in A * B the right-hand B applies first, and a full transform reads
 * projection * view * model. Ortho, LookAt and View write over the identity that a new Mat4 holds
 * and leave the other entries as they are, while Perspective clears it first. No function keeps
 * state between calls.
 */
#include "platform/core/math.h"

namespace engine {

Quat Quat::LookRotation(const Vec3& forward, const Vec3& up) {
  Vec3 f = forward.normalized();
  // normalized() turns a near-zero vector into zero, so input without a direction yields the
  // identity.
  if (f.sqrLength() < 1e-12f) return {};
  Vec3 r = Vec3::Cross(up, f).normalized();
  // When `up` is parallel to f their cross product vanishes, so +Z stands in. Looking along (0, 1,
  // 0) with the default up gives r = (-1, 0, 0) and u = (0, 0, 1).
  if (r.sqrLength() < 1e-12f) r = Vec3::Cross(Vec3::forward(), f).normalized();
  Vec3 u = Vec3::Cross(f, r);
  // Rotation matrix with columns r, u, f to quaternion.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  // Each branch divides by s, four times the component it takes from the diagonal, so the choice
  // keeps s well away from zero. Looking along -Z gives a diagonal of -1, 1, -1 and a trace of -1;
  // the m11 branch then has s = 4 and q = (0, 1, 0, 0), a half turn about Y.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.f) * 2.f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.f + m00 - m11 - m22) * 2.f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.f + m11 - m00 - m22) * 2.f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.f + m22 - m00 - m11) * 2.f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Quat Quat::Slerp(const Quat& a, const Quat& bIn, float t) {
  t = std::clamp(t, 0.f, 1.f);
  Quat b = bIn;
  float cosT = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation; flipping one makes the blend take the shorter way round.
  if (cosT < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    cosT = -cosT;
  }
  // Near-equal inputs make sin(th) almost zero, and the division below would lose precision. Under
  // about 1.8 degrees of th, a straight blend, normalised again, is close enough.
  if (cosT > 0.9995f) {
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
  }
  float th = std::acos(cosT);
  float s = std::sin(th);
  // The weights keep the turning speed even: t = 0 gives 1 and 0, and halfway both are equal.
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Vec3 Quat::eulerAngles() const {
  // Inverse of Euler(): q = Ry * Rx * Rz.
  Vec3 f = (*this) * Vec3::forward();
  Vec3 u = (*this) * Vec3::up();
  // The Z turn leaves +Z where it is, so f depends on X and Y only, with f.y = -sin(x): f.y = -0.5
  // gives 30 degrees. The clamp stops a rounding error past 1 from making asin return NaN.
  float xRad = std::asin(std::clamp(-f.y, -1.f, 1.f));
  float yRad = std::atan2(f.x, f.z);
  Quat noRoll = AngleAxis(yRad, Vec3::up()) * AngleAxis(xRad, Vec3::right());
  // Undoing yaw and pitch leaves only the Z turn, which takes up to (-sin z, cos z, 0). Looking
  // straight up or down, yaw is poorly defined, but roll is measured against whichever yaw was
  // picked, so the two still combine to the same rotation.
  Vec3 u0 = noRoll.inverse() * u;
  float zRad = std::atan2(-u0.x, u0.y);
  // Brings negative angles into the 0 to 360 range, so -30 becomes 330.
  auto wrap = [](float d) { return d < 0 ? d + 360.f : d; };
  return {wrap(xRad * kRad2Deg), wrap(yRad * kRad2Deg), wrap(zRad * kRad2Deg)};
}

Mat4 Mat4::TRS(const Vec3& t, const Quat& r, const Vec3& s) {
  Mat4 o;
  // Columns are the scaled axes after rotation, so a point is scaled first, then rotated, then
  // moved by t.
  Vec3 cx = r * Vec3{s.x, 0, 0}, cy = r * Vec3{0, s.y, 0}, cz = r * Vec3{0, 0, s.z};
  o.m[0] = cx.x; o.m[1] = cx.y; o.m[2] = cx.z; o.m[3] = 0;
  o.m[4] = cy.x; o.m[5] = cy.y; o.m[6] = cy.z; o.m[7] = 0;
  o.m[8] = cz.x; o.m[9] = cz.y; o.m[10] = cz.z; o.m[11] = 0;
  o.m[12] = t.x; o.m[13] = t.y; o.m[14] = t.z; o.m[15] = 1;
  return o;
}

Mat4 Mat4::Perspective(float fovYDeg, float aspect, float n, float f) {
  Mat4 o;
  float t = 1.f / std::tan(fovYDeg * kDeg2Rad * 0.5f);
  // The identity's m[15] of 1 must go, since w has to be -z alone for the perspective divide.
  for (float& v : o.m) v = 0;
  o.m[0] = t / aspect;
  o.m[5] = t;
  // Maps view z from -n to -1 and from -f to 1 after the divide. With n = 1 and f = 3 the entries
  // are -2 and -3: z = -3 gives 3 over w = 3, which is 1. n and f must differ.
  o.m[10] = (f + n) / (n - f);
  o.m[11] = -1;
  o.m[14] = 2 * f * n / (n - f);
  return o;
}

Mat4 Mat4::Ortho(float l, float r, float b, float t, float n, float f) {
  Mat4 o;
  // Each axis maps its range onto -1 to 1: l = 0 and r = 800 give a scale of 0.0025 and an offset
  // of -1, so x = 800 lands on 1. Opposite bounds must differ.
  o.m[0] = 2 / (r - l);
  o.m[5] = 2 / (t - b);
  o.m[10] = -2 / (f - n);
  o.m[12] = -(r + l) / (r - l);
  o.m[13] = -(t + b) / (t - b);
  o.m[14] = -(f + n) / (f - n);
  return o;
}

// View matrix for a camera at `eye` looking at `target`. The camera's +Z
// looks forward in world terms; the view space follows OpenGL (looks down -Z).
Mat4 Mat4::LookAt(const Vec3& eye, const Vec3& target, const Vec3& up) {
  Vec3 f = (target - eye).normalized();
  // `up` must not be parallel to the line of sight, or s and u both become zero.
  Vec3 s = Vec3::Cross(f, up).normalized();
  Vec3 u = Vec3::Cross(s, f);
  Mat4 o;
  o.m[0] = s.x; o.m[4] = s.y; o.m[8] = s.z;
  o.m[1] = u.x; o.m[5] = u.y; o.m[9] = u.z;
  o.m[2] = -f.x; o.m[6] = -f.y; o.m[10] = -f.z;
  // These offsets bring the eye itself to the view-space origin.
  o.m[12] = -Vec3::Dot(s, eye);
  o.m[13] = -Vec3::Dot(u, eye);
  o.m[14] = Vec3::Dot(f, eye);
  return o;
}

Mat4 Mat4::View(const Vec3& p, const Quat& q) {
  Vec3 r = q * Vec3::right(), u = q * Vec3::up(), f = q * Vec3::forward();
  Mat4 o;
  // The camera's axes fill the rows, which inverts its rotation without a general inverse; this
  // needs q to be of unit length.
  o.m[0] = r.x; o.m[4] = r.y; o.m[8] = r.z;
  o.m[1] = u.x; o.m[5] = u.y; o.m[9] = u.z;
  o.m[2] = -f.x; o.m[6] = -f.y; o.m[10] = -f.z;
  o.m[12] = -Vec3::Dot(r, p);
  o.m[13] = -Vec3::Dot(u, p);
  o.m[14] = Vec3::Dot(f, p);
  return o;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float v = 0;
      // Row `row` of this matrix times column `c` of `o`. The sum goes into a separate matrix, so
      // both operands may be the same object.
      for (int k = 0; k < 4; ++k) v += m[k * 4 + row] * o.m[c * 4 + k];
      r.m[c * 4 + row] = v;
    }
  return r;
}

Vec3 Mat4::transformPoint(const Vec3& p) const {
  float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
  float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
  float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
  float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  // Affine matrices give w = 1 and skip the divide; w = 0 returns the undivided values instead of
  // infinities.
  return w != 0 && w != 1 ? Vec3{x / w, y / w, z / w} : Vec3{x, y, z};
}

// Leaves out m[12] to m[14], so translation has no effect. Any scale remains, and the result is
// not normalised.
Vec3 Mat4::transformDirection(const Vec3& d) const {
  return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
          m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

Mat4 Mat4::inverse() const {
  // Cofactor expansion; matrices here are small and rare enough.
  const float* a = m;
  float inv[16];
  // inv collects the transposed cofactors, still to be divided by the determinant.
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Mat4 o;
  // A singular matrix returns the identity, with no error. The limit is absolute: a uniform scale
  // of 1e-7 has a determinant of 1e-21 and counts as singular.
  if (std::fabs(det) < 1e-20f) return o;
  for (int i = 0; i < 16; ++i) o.m[i] = inv[i] / det;
  return o;
}

}  // namespace engine
