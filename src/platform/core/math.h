// Small value types for positions, directions, rotations and colours.
// Conventions: metres, seconds, radians unless a name says degrees; a
// right-handed frame with +Y up and +Z forward (the car's nose points at +Z).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

constexpr float kPi = 3.14159265358979323846f;
// Multiply degrees by this before passing them to functions that take radians, such as AngleAxis.
constexpr float kDeg2Rad = kPi / 180.f;
constexpr float kRad2Deg = 180.f / kPi;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  // Compares exactly, without tolerance, so values reached by different arithmetic may differ in
  // the last bit.
  constexpr bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
  static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
  // Steps from x through memory, so x, y and z must stay adjacent and in this order. i must be 0
  // to 2; it is not checked.
  float& operator[](int i) { return (&x)[i]; }
  float operator[](int i) const { return (&x)[i]; }

  float length() const { return std::sqrt(x * x + y * y + z * z); }
  // Avoids the square root; compare it with a squared distance.
  constexpr float sqrLength() const { return x * x + y * y + z * z; }
  Vec3 normalized() const {
    float l = length();
    // A vector of length 1e-9 or less becomes zero rather than being divided by almost nothing, so
    // callers can test the result for zero, as LookRotation does.
    return l > 1e-9f ? *this / l : Vec3{};
  }
  static constexpr float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Order matters: right x up is forward, and swapping the arguments negates the result.
  static constexpr Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vec3 Scale(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    // Keeps the result between a and b even when t runs past either end.
    t = std::clamp(t, 0.f, 1.f);
    return a + (b - a) * t;
  }
  static float Distance(const Vec3& a, const Vec3& b) { return (a - b).length(); }
  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
};
constexpr Vec3 operator*(float s, const Vec3& v) { return v * s; }

// Unit quaternion; (x, y, z) the vector part, w the scalar part.
struct Quat {
  // The default is the identity, which is why `{}` serves as "no rotation" elsewhere.
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr bool operator==(const Quat&) const = default;

  static constexpr Quat identity() { return {}; }
  // The axis may have any non-zero length. A quaternion holds half the angle: a quarter turn about
  // Y is (0, 0.7071, 0, 0.7071).
  static Quat AngleAxis(float radians, const Vec3& axis) {
    Vec3 a = axis.normalized();
    float s = std::sin(radians * 0.5f);
    return {a.x * s, a.y * s, a.z * s, std::cos(radians * 0.5f)};
  }
  // Rotation by Euler angles in degrees, applied Z, then X, then Y.
  static Quat Euler(float xDeg, float yDeg, float zDeg) {
    // The rightmost factor acts first. eulerAngles() undoes exactly this order, so a change here
    // needs one there too.
    return AngleAxis(yDeg * kDeg2Rad, Vec3::up()) * AngleAxis(xDeg * kDeg2Rad, Vec3::right()) *
           AngleAxis(zDeg * kDeg2Rad, Vec3::forward());
  }
  static Quat Euler(const Vec3& deg) { return Euler(deg.x, deg.y, deg.z); }
  // Rotation whose +Z looks along `forward` with +Y as close to `up` as possible.
  static Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3::up());
  static Quat Slerp(const Quat& a, const Quat& b, float t);
  Vec3 eulerAngles() const;  // degrees, inverse of Euler()

  // a * b turns by b first and then by a; swapping them generally gives another rotation.
  constexpr Quat operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  // Equals q * v * inverse(q) with fewer multiplications, for unit quaternions only. A quarter
  // turn about Y takes +Z to +X: t is (1.414, 0, 0), t * w adds (1, 0, 0) and the last cross
  // product adds (0, 0, -1).
  Vec3 operator*(const Vec3& v) const {
    Vec3 u{x, y, z};
    Vec3 t = Vec3::Cross(u, v) * 2.f;
    return v + t * w + Vec3::Cross(u, t);
  }
  // Negating the vector part inverts the rotation only at unit length; call normalized() first if
  // the length may have drifted.
  constexpr Quat inverse() const { return {-x, -y, -z, w}; }
  Quat normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    // A quaternion too short to scale becomes the identity.
    return l > 1e-9f ? Quat{x / l, y / l, z / l, w / l} : Quat{};
  }
};

// Column-major 4x4 matrix (m[col*4+row]), as OpenGL expects.
struct Mat4 {
  // Starts as the identity, which several builders rely on for the entries they do not set. Each
  // group of four is a column, so translation sits in m[12] to m[14].
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static Mat4 TRS(const Vec3& t, const Quat& r, const Vec3& s);
  static Mat4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);
  static Mat4 Ortho(float l, float r, float b, float t, float n, float f);
  static Mat4 LookAt(const Vec3& eye, const Vec3& target, const Vec3& up);
  // View matrix of a camera at `position` turned by `rotation` (its +Z looks forward).
  static Mat4 View(const Vec3& position, const Quat& rotation);
  Mat4 operator*(const Mat4& o) const;
  Vec3 transformPoint(const Vec3& p) const;
  Vec3 transformDirection(const Vec3& d) const;
  Mat4 inverse() const;
};

struct Color {
  // The default is opaque white. Components are not clamped here.
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  static Color Lerp(const Color& x, const Color& y, float t) {
    // Only t is clamped; alpha is blended like the other channels.
    t = std::clamp(t, 0.f, 1.f);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // x, y: lower-left corner
  // All four edges count as inside, so a point on the border shared by two rectangles is in both.
  // A negative width or height contains nothing.
  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  constexpr bool operator==(const Rect&) const = default;
};

namespace Mathf {
inline float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.f : Clamp01((v - a) / (b - a)); }
inline float MoveTowards(float cur, float target, float maxDelta) {
  // Lands exactly on the target when it is within reach, so repeated steps never swing around it:
  // from 9.8 towards 10 with a step of 0.5 gives 10.
  if (std::fabs(target - cur) <= maxDelta) return target;
  return cur + (target > cur ? maxDelta : -maxDelta);
}
// Rounds halves to the even neighbour (12.5 -> 12, 13.5 -> 14), as banking of scores expects.
inline int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
// floor makes negative input wrap upwards, so Repeat(-30, 360) is 330, where fmod would give -30.
// `length` must not be zero.
inline float Repeat(float t, float length) { return t - std::floor(t / length) * length; }
inline float DeltaAngle(float currentDeg, float targetDeg) {
  // Takes the shorter way round: 350 to 10 gives 20, while 10 to 350 wraps to 340 and becomes -20.
  // Exactly half a turn stays +180.
  float d = Repeat(targetDeg - currentDeg, 360.f);
  return d > 180.f ? d - 360.f : d;
}
inline float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  // The curve is flat at both ends, so motion starts and stops gently: t = 0.25 becomes 0.15625,
  // and 0.5 stays 0.5.
  t = t * t * (3.f - 2.f * t);
  return from + (to - from) * t;
}
}  // namespace Mathf

}  // namespace engine
