/*
 * Free functions over the whole world: destroying objects, keeping them across scene loads, and
 * looking them up by name, path or tag. Lookups go through SearchOrder, so they cover the loaded
 * scenes and then the scene of kept objects. FindByPath also returns inactive objects, while the
 * other name and tag lookups pass them over. AllComponents reads the world's own component list
 * instead of walking scenes.
 */
#include "platform/core/objects.h"

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace engine {

void Destroy(Object* o, float delaySeconds) { World::get().destroyLater(o, delaySeconds); }
void DestroyImmediate(Object* o) { World::get().destroyNow(o); }

void DontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  if (go->transform().parent()) {
    Log::Warning("DontDestroyOnLoad only works for root objects ('{0}')", go->path());
    // A child cannot be kept alone, so its whole tree moves, after a warning.
    go = go->transform().root()->gameObject();
  }
  World& w = World::get();
  if (go->scene() != &w.dontDestroyScene()) w.moveToScene(go, w.dontDestroyScene());
}

static std::vector<Scene*> SearchOrder() {
  World& w = World::get();
  // A copy, so adding the kept scene does not alter the world's list.
  std::vector<Scene*> s = w.loadedScenes();
  s.push_back(&w.dontDestroyScene());
  return s;
}

static GameObject* FindIn(std::string_view path, bool activeOnly) {
  // "Car/Wheel/Left" splits into the root name "Car" and the remainder "Wheel/Left".
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  for (Scene* s : SearchOrder())
    for (GameObject* root : s->GetRootGameObjects()) {
      if (root->name != first) continue;
      Transform* t = rest.empty() ? &root->transform() : root->transform().Find(rest);
      // A failed match does not end the search, since another root may have the same name.
      if (t && (!activeOnly || t->gameObject()->activeInHierarchy())) return t->gameObject();
    }
  return nullptr;
}

GameObject* Find(std::string_view nameOrPath) {
  if (nameOrPath.find('/') != std::string_view::npos) return FindIn(nameOrPath, true);
  // A plain name: any active object of that name, depth-first in scene order.
  for (Scene* s : SearchOrder()) {
    // Pushed in reverse so that the first root is popped first; the children below are handled
    // likewise.
    std::vector<GameObject*> stack(s->GetRootGameObjects().rbegin(), s->GetRootGameObjects().rend());
    while (!stack.empty()) {
      GameObject* g = stack.back();
      stack.pop_back();
      // Drops the whole subtree, since its children are never pushed.
      if (!g->activeInHierarchy()) continue;
      if (g->name == nameOrPath) return g;
      auto& ch = g->transform().children();
      for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back((*it)->gameObject());
    }
  }
  return nullptr;
}

GameObject* FindByPath(std::string_view path) { return FindIn(path, false); }

std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  for (Scene* s : SearchOrder()) {
    // Pushed in forward order, so later siblings are visited first and the results are not in
    // scene order.
    std::vector<GameObject*> stack(s->GetRootGameObjects().begin(), s->GetRootGameObjects().end());
    while (!stack.empty()) {
      GameObject* g = stack.back();
      stack.pop_back();
      if (!g->activeInHierarchy()) continue;
      if (g->tag == tag) out.push_back(g);
      for (Transform* ch : g->transform().children()) stack.push_back(ch->gameObject());
    }
  }
  return out;
}

GameObject* FindWithTag(std::string_view tag) {
  auto all = FindGameObjectsWithTag(tag);
  // If two roots of one scene carry the tag, this is the later one.
  return all.empty() ? nullptr : all.front();
}

std::vector<Component*> AllComponents(bool includeInactive) {
  std::vector<Component*> out;
  for (Component* c : World::get().allComponents()) {
    if (!c || c->destroyPending()) continue;
    GameObject* go = c->gameObject();
    // Leaves out components without a scene and those in an Assets scene.
    if (!go || !go->scene() || go->scene()->kind() == Scene::Kind::Assets) continue;
    if (!includeInactive && !c->isActiveAndEnabled()) continue;
    out.push_back(c);
  }
  return out;
}

}  // namespace engine
