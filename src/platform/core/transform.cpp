#include "platform/core/transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/world.h"

namespace engine {

Transform* Transform::GetChild(int i) const {
  return i >= 0 && i < childCount() ? children_[static_cast<size_t>(i)] : nullptr;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* ch : cur->children_)
      if (ch->gameObject()->name == part) {
        next = ch;
        break;
      }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  for (Transform* p = newParent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  World& w = World::get();
  Vec3 wp = position();
  Quat wr = rotation();
  GameObject* go = gameObject();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  } else {
    w.removeRoot(go);
  }
  parent_ = newParent;
  if (newParent) {
    newParent->children_.push_back(this);
    Scene* s = newParent->gameObject()->scene();
    std::vector<GameObject*> stack{go};
    while (!stack.empty()) {
      GameObject* g = stack.back();
      stack.pop_back();
      g->scene_ = s;
      for (Transform* ch : g->transform().children_) stack.push_back(ch->gameObject());
    }
  } else {
    w.addRoot(go, go->scene_ ? *go->scene_ : w.activeScene());
  }
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
  }
  w.refreshActive(go);
}

int Transform::GetSiblingIndex() const {
  const std::vector<Transform*>* list = parent_ ? &parent_->children_ : nullptr;
  if (!list) {
    auto& roots = gameObject()->scene()->GetRootGameObjects();
    for (size_t i = 0; i < roots.size(); ++i)
      if (roots[i] == gameObject()) return static_cast<int>(i);
    return 0;
  }
  for (size_t i = 0; i < list->size(); ++i)
    if ((*list)[i] == this) return static_cast<int>(i);
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
}
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

// position() and rotation() are read by physics for every body at every step: loops up the
// tree (TransformPoint's), doing the very arithmetic of the recursive definitions in the same order.
Vec3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition) : localPosition; }

void Transform::SetPosition(const Vec3& world) {
  localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

Quat Transform::rotation() const {
  // The product is taken from the root down, ((root * a) * b) * this; bodies sit one or two
  // levels deep.
  const Transform* p = parent_;
  if (!p) return localRotation;
  const Transform* g = p->parent_;
  if (!g) return p->localRotation * localRotation;
  if (!g->parent_) return (g->localRotation * p->localRotation) * localRotation;
  return p->rotation() * localRotation;
}

void Transform::SetRotation(const Quat& world) {
  localRotation = parent_ ? (parent_->rotation().inverse() * world).normalized() : world;
}

Vec3 Transform::lossyScale() const {
  Vec3 s = localScale;
  for (Transform* p = parent_; p; p = p->parent_) s = Vec3::Scale(s, p->localScale);
  return s;
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
  Vec3 p = local;
  for (const Transform* t = this; t; t = t->parent_) p = t->localRotation * Vec3::Scale(p, t->localScale) + t->localPosition;
  return p;
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  Vec3 q = localRotation.inverse() * (p - localPosition);
  auto safe = [](float v, float s) { return std::fabs(s) > 1e-9f ? v / s : 0.f; };
  return {safe(q.x, localScale.x), safe(q.y, localScale.y), safe(q.z, localScale.z)};
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
  Vec3 d = target - position();
  if (d.sqrLength() > 1e-12f) SetRotation(Quat::LookRotation(d, up));
}

namespace {
// The matrix is a function of the fields' bits: comparing bits is a few wide loads where ten
// float compares were ten branches, and a NaN no longer reads as a move every time.
template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
uint64_t gWorldStamps = 0;  // one sequence for every transform: a re-parented child sees a new stamp
uint64_t gSteadyPasses = 0;
bool gSteady = false;
}  // namespace

void Transform::BeginSteadyPass() {
  ++gSteadyPasses;
  gSteady = true;
}
void Transform::EndSteadyPass() { gSteady = false; }

const Mat4& Transform::worldMatrix() const {
  if (gSteady) {
    if (checkedInPass_ == gSteadyPasses) return world_;
    checkedInPass_ = gSteadyPasses;
  }
  uint64_t parentStamp = 0;
  if (parent_) {
    parent_->worldMatrix();
    parentStamp = parent_->stamp_;
  }
  if (stamp_ == 0 || builtParent_ != parent_ || builtParentStamp_ != parentStamp || !SameBits(builtPosition_, localPosition) ||
      !SameBits(builtRotation_, localRotation) || !SameBits(builtScale_, localScale))
    rebuildWorld(parentStamp);
  return world_;
}

// Apart from the check, which runs for every level of every renderer each frame: the matrices
// it builds would otherwise sit in the check's own stack frame.
void Transform::rebuildWorld(uint64_t parentStamp) const {
  Mat4 local = Mat4::TRS(localPosition, localRotation, localScale);
  world_ = parent_ ? parent_->world_ * local : local;
  builtPosition_ = localPosition;
  builtRotation_ = localRotation;
  builtScale_ = localScale;
  builtParent_ = parent_;
  builtParentStamp_ = parentStamp;
  stamp_ = ++gWorldStamps;
}

// --- RectTransform -------------------------------------------------------------

float Display::uiScale() {
  // Asked for every rectangle of the UI each frame; the screen rarely changes size.
  static int forWidth = 0, forHeight = 0;
  static float scale = 1;
  if (width != forWidth || height != forHeight) {
    float lw = std::log2(static_cast<float>(width) / 1920.f);
    float lh = std::log2(static_cast<float>(height) / 1080.f);
    scale = std::exp2((lw + lh) * 0.5f);
    forWidth = width;
    forHeight = height;
  }
  return scale;
}

Vec2 RectTransform::RootSize() {
  float s = Display::uiScale();
  return {static_cast<float>(Display::width) / s, static_cast<float>(Display::height) / s};
}

namespace {
// The rectangle (canvas units) and unscaled size of `rt`, laid out from its root down in one
// pass: asked level by level, every rectangle above a nested widget was recomputed at each
// level (a HUD's raycasts and draw list ask for hundreds of them each frame).
void Layout(const RectTransform& rt, Rect* rect, Vec2* size) {
  constexpr int kInline = 32;
  const RectTransform* inlineChain[kInline];
  std::vector<const RectTransform*> deepChain;
  const RectTransform** chain = inlineChain;
  int n = 0;
  for (const RectTransform* t = &rt; t; t = dynamic_cast<const RectTransform*>(t->parent())) {
    if (n == kInline) deepChain.assign(inlineChain, inlineChain + kInline);
    if (n >= kInline) {
      deepChain.push_back(t);
      chain = deepChain.data();
    } else {
      inlineChain[n] = t;
    }
    ++n;
  }
  // A root rectangle is the canvas: it covers the screen.
  const Vec2 root = RectTransform::RootSize();
  const RectTransform& top = *chain[n - 1];
  Rect r{0, 0, root.x * top.localScale.x, root.y * top.localScale.y};
  Vec2 s = root;
  for (int i = n - 2; i >= 0; --i) {
    const RectTransform& c = *chain[i];
    const Rect pr = r;
    const Vec2 ps = s;
    // Offsets inside a scaled parent scale with it.
    Vec2 pscale{ps.x > 0 ? pr.width / ps.x : 1.f, ps.y > 0 ? pr.height / ps.y : 1.f};
    // In the parent's unscaled units, then mapped into the parent's canvas rect.
    float ax0 = c.anchorMin.x * ps.x, ax1 = c.anchorMax.x * ps.x;
    float ay0 = c.anchorMin.y * ps.y, ay1 = c.anchorMax.y * ps.y;
    float w = (ax1 - ax0) + c.sizeDelta.x;
    float h = (ay1 - ay0) + c.sizeDelta.y;
    float px = ax0 + (ax1 - ax0) * c.pivot.x + c.anchoredPosition.x;
    float py = ay0 + (ay1 - ay0) * c.pivot.y + c.anchoredPosition.y;
    float sw = w * c.localScale.x, sh = h * c.localScale.y;
    float x0 = px - sw * c.pivot.x, y0 = py - sh * c.pivot.y;
    r = {pr.x + x0 * pscale.x, pr.y + y0 * pscale.y, sw * pscale.x, sh * pscale.y};
    s = {(c.anchorMax.x - c.anchorMin.x) * ps.x + c.sizeDelta.x, (c.anchorMax.y - c.anchorMin.y) * ps.y + c.sizeDelta.y};
  }
  if (rect) *rect = r;
  if (size) *size = s;
}
}  // namespace

Rect RectTransform::canvasRect() const {
  Rect r;
  Layout(*this, &r, nullptr);
  return r;
}

Vec2 RectTransform::size() const {
  Vec2 s;
  Layout(*this, nullptr, &s);
  return s;
}

Rect RectTransform::screenRect() const {
  Rect r = canvasRect();
  float s = Display::uiScale();
  return {r.x * s, r.y * s, r.width * s, r.height * s};
}

}  // namespace engine
