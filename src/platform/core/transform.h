// Transform: position, rotation and scale relative to the parent, and the
// parent/child links of the scene tree. RectTransform adds the UI layout
// of a rectangle inside its parent's rectangle (canvas units).
#pragma once

#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {

class Transform : public Component {
 public:
  Vec3 localPosition;          // m, in the parent's frame
  Quat localRotation;          // relative to the parent
  Vec3 localScale{1, 1, 1};

  Transform* parent() const { return parent_; }
  // Re-parents; with worldPositionStays the world pose is kept.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const;
  // Child by name or "a/b/c" path below this one, active or not.
  Transform* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  Transform* root();

  Vec3 position() const;
  void SetPosition(const Vec3& world);
  Quat rotation() const;
  void SetRotation(const Quat& world);
  void SetPositionAndRotation(const Vec3& p, const Quat& r) { SetPosition(p); SetRotation(r); }
  Vec3 lossyScale() const;
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(const Vec3& deg) { SetRotation(Quat::Euler(deg)); }
  Vec3 localEulerAngles() const { return localRotation.eulerAngles(); }
  void SetLocalEulerAngles(const Vec3& deg) { localRotation = Quat::Euler(deg); }

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }
  Vec3 InverseTransformDirection(const Vec3& world) const { return rotation().inverse() * world; }
  void Translate(const Vec3& delta) { SetPosition(position() + delta); }
  void Rotate(const Vec3& eulerDeg) { localRotation = localRotation * Quat::Euler(eulerDeg); }
  void LookAt(const Vec3& target, const Vec3& up = Vec3::up());
  Mat4 localToWorldMatrix() const { return worldMatrix(); }
  // The same, from a cache that is rebuilt only when this transform or one above it moved.
  const Mat4& worldMatrix() const;
  // Changes whenever worldMatrix() changes (never 0 once read), so a holder of anything
  // derived from it (a renderer's world box) can tell that it is still good.
  uint64_t worldStamp() const {
    worldMatrix();
    return stamp_;
  }
  // Both at once, one check of the tree.
  const Mat4& worldMatrix(uint64_t& stamp) const {
    const Mat4& m = worldMatrix();
    stamp = stamp_;
    return m;
  }
  // Between these, no transform may change: a pass that runs no game code and reads many world
  // matrices (the visibility check) checks each transform against its fields once instead of
  // once for every object below it.
  static void BeginSteadyPass();
  static void EndSteadyPass();

 private:
  friend class GameObject;
  friend class World;
  [[gnu::noinline]] void rebuildWorld(uint64_t parentStamp) const;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  // What the cached matrix was built from. The local fields are public, so a move is noticed
  // by comparing them (ten floats per level) rather than by a flag every writer would have to set.
  mutable Mat4 world_;
  mutable Vec3 builtPosition_;
  mutable Quat builtRotation_;
  mutable Vec3 builtScale_;
  mutable const Transform* builtParent_ = nullptr;
  mutable uint64_t builtParentStamp_ = 0;
  mutable uint64_t stamp_ = 0;  // 0: never built
  mutable uint64_t checkedInPass_ = 0;  // the steady pass that last checked it
};

// Layout of a UI rectangle: the anchors (0..1 of the parent's rectangle),
// the pivot (0..1 of its own), the offset of the pivot from the anchor point
// and the size beyond the anchors' span, in canvas units (the canvas is
// 1920x1080 units scaled to the screen).
class RectTransform : public Transform {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;    // canvas units
  Vec2 sizeDelta{100, 100}; // canvas units

  // Rectangle in the root canvas's units (origin lower-left), after the
  // scales of this and every parent rect.
  Rect canvasRect() const;
  // Width and height of this rectangle, before scale.
  Vec2 size() const;
  // Rectangle in screen pixels (origin lower-left).
  Rect screenRect() const;
  // Screen rectangle of the root: the canvas covers the screen.
  static Vec2 RootSize();
};

// The screen the UI and cameras draw to, set by the backend (pixels).
struct Display {
  static inline int width = 1920;
  static inline int height = 1080;
  // Canvas scale: reference 1920x1080, matching width and height half and half.
  static float uiScale();
};

}  // namespace engine

// Templates of GameObject that walk the tree of transforms.

namespace engine {

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Transform* ch : transform_->children())
    if (T* t = ch->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  for (auto& c : components_)
    if (detail::IsA<T>(c.get())) out.push_back(detail::AsA<T>(c.get()));
  for (Transform* ch : transform_->children()) {
    auto sub = ch->gameObject()->GetComponentsInChildren<T>(includeInactive);
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (Transform* t = transform_; t; t = t->parent())
    if (T* c = t->gameObject()->GetComponent<T>()) return c;
  return nullptr;
}

}  // namespace engine
