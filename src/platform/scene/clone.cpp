/*
 * Copies object trees in two passes. Mirror first builds every object and component and records
 * which copy stands for which original; Clone then copies the described fields, using that map to
 * redirect references. CloneTree and CloneTreeInto stop there, while both forms of Instantiate go
 * on to finishBuild.
 */
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/world.h"
#include "platform/scene/codec.h"
#include "platform/scene/loader.h"
#include "platform/scene/resources.h"

namespace engine {

namespace {

// References that leave the tree are not in the map and stay as they are, so a copy shares outside
// objects with its original.
class TreeClone : public CloneContext {
 public:
  Object* remap(Object* original) override {
    if (!original) return nullptr;
    auto it = map.find(original);
    return it == map.end() ? original : it->second;
  }
  std::unordered_map<Object*, Object*> map;
};

void CopyTransform(const Transform& s, Transform& d) {
  d.localPosition = s.localPosition;
  d.localRotation = s.localRotation;
  d.localScale = s.localScale;
  auto* sr = dynamic_cast<const RectTransform*>(&s);
  auto* dr = dynamic_cast<RectTransform*>(&d);
  // The layout values exist only on RectTransform, so both sides must be one.
  if (sr && dr) {
    dr->anchorMin = sr->anchorMin;
    dr->anchorMax = sr->anchorMax;
    dr->pivot = sr->pivot;
    dr->anchoredPosition = sr->anchoredPosition;
    dr->sizeDelta = sr->sizeDelta;
  }
}

// Parents are built before their children. `into` reuses an existing object for the root only; the
// recursive call leaves it null, so children are new.
GameObject* Mirror(const GameObject* src, Transform* parent, Scene* scene, TreeClone& ctx,
                   std::vector<std::pair<const Component*, Component*>>& pairs, GameObject* into = nullptr) {
  World& w = World::get();
  bool rect = src->rectTransform() != nullptr;
  GameObject* go = into;
  if (go) {
    go->name = src->name;
    // The existing object needs the source's kind of transform, or CopyTransform would skip the
    // layout values.
    w.retypeTransform(go, rect);
  } else {
    go = w.newObject(src->name, rect, parent, parent ? nullptr : scene, false);
  }
  go->tag = src->tag;
  go->layer = src->layer;
  go->SetActive(src->activeSelf());
  CopyTransform(src->transform(), go->transform());
  ctx.map[const_cast<GameObject*>(src)] = go;
  ctx.map[&src->transform()] = &go->transform();
  for (auto& c : src->components()) {
    // The object already has its transform, copied and mapped above.
    if (c.get() == &src->transform()) continue;
    const TypeInfo* t = c->typeInfo();
    // Without a factory there is no copy and no map entry, so fields that refer to such a
    // component keep pointing at the original.
    if (!t || !t->create) {
      Log::ErrorOnce("clone:" + std::string(typeid(*c).name()),
                     Format("Instantiate: a component of '{0}' has no registered type and is not copied", src->path()));
      continue;
    }
    Component* copy = go->AddComponent(*t);
    copy->SetEnabled(c->enabled());
    ctx.map[c.get()] = copy;
    pairs.emplace_back(c.get(), copy);
  }
  for (Transform* ch : src->transform().children()) Mirror(ch->gameObject(), &go->transform(), scene, ctx, pairs);
  return go;
}

}  // namespace

namespace {
GameObject* Clone(const GameObject* original, Transform* parent, Scene* scene, GameObject* into) {
  TreeClone ctx;
  std::vector<std::pair<const Component*, Component*>> pairs;
  GameObject* root = Mirror(original, parent, scene, ctx, pairs, into);
  // Starts only after the whole tree is mirrored: a field of the root may refer to the last child,
  // whose copy must already be in the map.
  for (auto& [src, dst] : pairs) {
    const TypeInfo* t = src->typeInfo();
    for (auto& [owner, field] : t->allFields()) {
      // `self` of the declaring type for both sides.
      void* d = owner->self(dst);
      const void* s = owner->self(const_cast<Component*>(src));
      field->copy(d, s, ctx);
    }
  }
  return root;
}
}  // namespace

GameObject* CloneTree(const GameObject* original, Transform* parent, Scene* scene) {
  if (!original) return nullptr;
  // A template referred to by a field is read on its first copy.
  if (!Resources::Ready(original)) return nullptr;
  return Clone(original, parent, scene, nullptr);
}

GameObject* CloneTreeInto(const GameObject* original, GameObject& root) {
  if (!original || !Resources::Ready(original)) return nullptr;
  // Parent and scene matter only for a newly made root, so both are null here.
  return Clone(original, nullptr, nullptr, &root);
}

GameObject* Instantiate(const GameObject* original, Transform* parent) {
  if (!original) {
    Log::Error("Instantiate of a missing object");
    return nullptr;
  }
  World& w = World::get();
  GameObject* copy = CloneTree(original, parent, parent ? nullptr : &w.activeScene());
  if (!copy) return nullptr;  // a template whose file is faulty (logged when it was read)
  // A copy of an unbuilt tree (a template being loaded) stays unbuilt.
  w.finishBuild(copy);
  return copy;
}

GameObject* Instantiate(const GameObject* original, const Vec3& position, const Quat& rotation, Transform* parent) {
  // Hands over to the other overload for its log line and null result.
  if (!original) return Instantiate(original, parent);
  World& w = World::get();
  GameObject* copy = CloneTree(original, parent, parent ? nullptr : &w.activeScene());
  if (!copy) return nullptr;
  // Placed before finishBuild, so that whatever that step runs sees the final pose, not the
  // original's.
  copy->transform().SetPosition(position);
  copy->transform().SetRotation(rotation);
  w.finishBuild(copy);
  return copy;
}

}  // namespace engine
