/*
 * Owns the scenes and drives every component from wake-up to destruction. Attaching, activating or
 * enabling a component ends in setLive, which puts it first in the start pass and, once started,
 * in the fixed, update and late passes. Each pass is a list sorted by the component's sequence
 * number, so callbacks keep that order however often components are switched off and on. Callbacks
 * may create, disable or destroy anything, so the code sets its flags before calling out, walks
 * snapshots of weak references and leaves holes instead of erasing entries. destroyLater only
 * queues an object; flushDestroyed carries the destruction out.
 */
#include "platform/core/world.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/routine_scheduler.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

namespace engine {

namespace {
// A plain pointer on purpose: the world is not destroyed by the exit-time
// destructors, whose order would let components outlive the services (physics,
// audio) they release themselves into. Shutdown calls World::Reset first.
World*& worldSlot() {
  static World* w = nullptr;
  return w;
}
}  // namespace

World& World::get() {
  auto& w = worldSlot();
  if (!w) w = new World();
  return *w;
}

void World::Reset() {
  World* w = worldSlot();
  // The slot is emptied before the delete, so the next get() builds a new world instead of
  // returning this one.
  worldSlot() = nullptr;
  delete w;
}

World::World() : routines_(std::make_unique<RoutineScheduler>()), timers_(std::make_unique<TimerList>()) {
  auto make = [&](const char* name, Scene::Kind kind) {
    auto s = std::make_unique<Scene>();
    s->name_ = name;
    s->kind_ = kind;
    s->handle_ = nextSceneHandle_++;
    Scene* p = s.get();
    scenes_.push_back(std::move(s));
    return p;
  };
  dontDestroy_ = make("DontDestroyOnLoad", Scene::Kind::DontDestroyOnLoad);
  assets_ = make("Assets", Scene::Kind::Assets);
  active_ = make("Untitled", Scene::Kind::Normal);
}

World::~World() {
  routines_->clear();
  timers_->clear();
  // Objects go without callbacks at shutdown: no game code runs on a dying world.
  for (auto& s : scenes_) {
    auto roots = s->roots_;
    for (GameObject* go : roots) {
      go->destroying_ = true;
      delete go;
    }
  }
}

Scene& World::activeScene() {
  // unloadScene can leave no active scene; an empty one is then made on first demand, with -1 as
  // its build index.
  if (!active_) active_ = &createScene("Untitled", "", -1);
  return *active_;
}

Scene& World::createScene(const std::string& name, const std::string& path, int buildIndex) {
  auto s = std::make_unique<Scene>();
  s->name_ = name;
  s->path_ = path;
  s->buildIndex_ = buildIndex;
  s->handle_ = nextSceneHandle_++;
  Scene* p = s.get();
  scenes_.push_back(std::move(s));
  return *p;
}

void World::unloadScene(Scene& s) {
  // The two built-in scenes are never unloaded.
  if (s.kind_ != Scene::Kind::Normal) return;
  // Cleared before the objects go, so loadedScenes() already omits this scene in their OnDisable
  // and OnDestroy.
  s.loaded_ = false;
  // A copy, because destroyNow takes each root out of roots_ while the loop runs.
  auto roots = s.roots_;
  for (GameObject* go : roots) destroyNow(go);
  if (active_ == &s) active_ = nullptr;
  scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(), [&](auto& p) { return p.get() == &s; }),
                scenes_.end());
  if (!active_) {
    // There is no break, so the last normal scene in the list becomes active: with A and B left,
    // in that order, it is B. With none left, active_ stays null.
    for (auto& p : scenes_)
      if (p->kind_ == Scene::Kind::Normal) active_ = p.get();
  }
}

std::vector<Scene*> World::loadedScenes() const {
  std::vector<Scene*> out;
  for (auto& s : scenes_)
    if (s->kind_ == Scene::Kind::Normal && s->loaded_) out.push_back(s.get());
  return out;
}

void World::addRoot(GameObject* go, Scene& s) {
  go->scene_ = &s;
  s.roots_.push_back(go);
}

void World::removeRoot(GameObject* go) {
  if (!go->scene_) return;
  auto& r = go->scene_->roots_;
  r.erase(std::remove(r.begin(), r.end(), go), r.end());
}

void World::moveToScene(GameObject* root, Scene& target) {
  // Detaching puts the object among the roots of its present scene, so removeRoot must still
  // follow before it joins the target.
  if (root->transform().parent()) root->transform().SetParent(nullptr, true);
  removeRoot(root);
  addRoot(root, target);
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    g->scene_ = &target;
    for (Transform* ch : g->transform().children()) stack.push_back(ch->gameObject());
  }
  // A root's activity depends on its scene's kind: moving into the assets scene deactivates the
  // tree, and moving out can wake it.
  refreshActive(root);
}

// --- life cycle --------------------------------------------------------------

void World::onAttached(Component* c) {
  // The component remembers its index, so destruction can clear its slot without a search.
  c->behaviourSlot_ = behaviours_.size();
  if (!c->seq_) c->seq_ = nextSeq_++;
  behaviours_.push_back(c);
  GameObject* go = c->gameObject_;
  // Parts of an unbuilt object get no callbacks yet; finishBuild delivers them once the whole tree
  // is there.
  if (!go->built_ || !go->activeInHierarchy_) return;
  if (!c->awoken_) {
    // Set before the call, so that an Awake which toggles activity or enabling cannot be run a
    // second time.
    c->awoken_ = true;
    c->Awake();
  }
  if (c->enabled_ && !c->destroying_ && go->activeInHierarchy_ && !c->enableCalled_) {
    setLive(c, true);
    c->OnEnable();
  }
}

void World::awakenAndEnable(GameObject* go) {
  // Components may add or destroy others from their callbacks: walk a snapshot.
  std::vector<Ref<Component>> comps;
  for (auto& c : go->components_) comps.emplace_back(c.get());
  for (auto& r : comps) {
    Component* c = r.get();
    if (!c || c->destroying_ || !go->activeInHierarchy_) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
    }
    // Awake may have destroyed the component, so the reference is read again before anything in it
    // is touched.
    c = r.get();
    if (c && c->enabled_ && !c->enableCalled_ && !c->destroying_ && go->activeInHierarchy_) {
      setLive(c, true);
      c->OnEnable();
    }
  }
}

// Handles this one object only; refreshActive does the descent to the children. Routines stop here
// even for components that were not enabled, while timers are left running.
void World::disableTree(GameObject* go) {
  std::vector<Ref<Component>> comps;
  for (auto& c : go->components_) comps.emplace_back(c.get());
  for (auto& r : comps) {
    Component* c = r.get();
    if (!c) continue;
    routines_->stopOwner(c);
    if (c->enableCalled_) {
      setLive(c, false);
      c->OnDisable();
    }
  }
}

void World::refreshActive(GameObject* go) {
  if (!go) return;
  Transform* p = go->transform().parent();
  // A root has no parent to ask and counts as active unless its scene holds assets, so objects
  // there never get activation callbacks.
  bool parentActive = p ? p->gameObject()->activeInHierarchy_
                        : (go->scene_ && go->scene_->kind_ != Scene::Kind::Assets);
  bool now = parentActive && go->activeSelf_ && !go->destroying_;
  // Children depend on this flag and their own state only, so when it is unchanged nothing below
  // needs a visit.
  if (now == go->activeInHierarchy_) return;
  go->activeInHierarchy_ = now;
  // The callbacks may delete the object; the reference tells whether its children can still be
  // walked.
  Ref<GameObject> self(go);
  if (go->built_) {
    if (now)
      awakenAndEnable(go);
    else
      disableTree(go);
  }
  if (!self) return;
  std::vector<Ref<GameObject>> kids;
  for (Transform* ch : go->transform().children()) kids.emplace_back(ch->gameObject());
  for (auto& k : kids)
    if (GameObject* g = k.get()) refreshActive(g);
}

// While built_ is false, refreshActive still updates the activity flag but makes no callbacks, and
// runStart passes the components over.
void World::markUnbuilt(GameObject* root) {
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    g->built_ = false;
    for (Transform* ch : g->transform().children()) stack.push_back(ch->gameObject());
  }
}

void World::finishBuild(GameObject* root) {
  // Breadth of the whole tree is marked built first so that Awake of a parent
  // can reach its children's components, then callbacks run parent first.
  std::vector<GameObject*> order{root};
  for (size_t i = 0; i < order.size(); ++i) {
    order[i]->built_ = true;
    for (Transform* ch : order[i]->transform().children()) order.push_back(ch->gameObject());
  }
  std::vector<Ref<GameObject>> refs(order.begin(), order.end());
  for (auto& r : refs)
    if (GameObject* g = r.get(); g && g->activeInHierarchy_) awakenAndEnable(g);
}

void World::onEnabledChanged(Component* c) {
  GameObject* go = c->gameObject_;
  if (!go || !go->built_ || !go->activeInHierarchy_ || c->destroying_) return;
  // enableCalled_ records which callback was delivered last, so setting the same enabled value
  // again does nothing.
  if (c->enabled_ && !c->enableCalled_) {
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
    }
    setLive(c, true);
    c->OnEnable();
  } else if (!c->enabled_ && c->enableCalled_) {
    setLive(c, false);
    c->OnDisable();
  }
}

void World::destroyLater(Object* o, float delaySeconds) {
  if (!o) return;
  o->destroyPending_ = true;
  // The delay counts game time and stands still while timeScale is 0. At 12 s a delay of 3 falls
  // due at 15; no delay gives 0, which the next flush already finds due.
  doomed_.push_back({Ref<Object>(o), delaySeconds > 0 ? Time::time + delaySeconds : 0.0});
}

void World::stopOwned(Component* c) {
  routines_->stopOwner(c);
  timers_->cancel(c, nullptr);
}

void World::destroyComponentNow(Component* c) {
  if (c->destroying_) return;
  c->destroying_ = true;
  stopOwned(c);
  if (c->enableCalled_) {
    setLive(c, false);
    c->OnDisable();
  }
  // A component that never woke gets no OnDestroy, so the two calls stay paired.
  if (c->awoken_) c->OnDestroy();
  stopOwned(c);  // its OnDestroy may have started something
  // Passes hold plain pointers, so the entry must be cleared before the component is freed.
  leavePasses(c);
  if (GameObject* go = c->gameObject_; go && c->hearsVisibility_ && --go->visibilityListeners_ == 0 &&
                                        !go->destroying_ && GameObject::onVisibilityListenersChanged)
    GameObject::onVisibilityListenersChanged(*go);
  if (c->behaviourSlot_ < behaviours_.size() && behaviours_[c->behaviourSlot_] == c) {
    behaviours_[c->behaviourSlot_] = nullptr;
    ++holes_;
  }
}

void World::destroyNow(Object* o) {
  if (!o) return;
  if (auto* c = dynamic_cast<Component*>(o)) {
    GameObject* go = c->gameObject_;
    // Every object needs its Transform for the tree links, so it cannot be removed alone.
    if (dynamic_cast<Transform*>(c) == &go->transform()) {
      Log::Error("Cannot destroy the Transform of '{0}'; destroy the object instead", go->name);
      return;
    }
    if (c->destroying_) return;
    destroyComponentNow(c);
    auto& list = go->components_;
    // Searched only now, because the callbacks above may have changed the list and moved the
    // component.
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].get() == c) {
        list.erase(list.begin() + static_cast<long>(i));
        break;
      }
    return;
  }
  auto* go = dynamic_cast<GameObject*>(o);
  if (!go || go->destroying_) return;
  // Every object of the subtree, parents first.
  std::vector<GameObject*> order{go};
  for (size_t i = 0; i < order.size(); ++i) {
    // The whole subtree is marked before the first callback, so a nested destroyNow on any object
    // in it returns at once. The list grows while it is walked, which gives parents before
    // children.
    order[i]->destroying_ = true;
    for (Transform* ch : order[i]->transform().children()) order.push_back(ch->gameObject());
  }
  // Two rounds: every OnDisable in the subtree runs before the first OnDestroy.
  for (GameObject* g : order) {
    for (auto& c : g->components_) {
      Component* cp = c.get();
      stopOwned(cp);
      if (cp->enableCalled_) {
        setLive(cp, false);
        cp->OnDisable();
      }
    }
  }
  for (GameObject* g : order) {
    // The size is read again at each step, so components added by an OnDestroy are torn down too.
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component* cp = g->components_[i].get();
      if (cp->destroying_) continue;
      cp->destroying_ = true;
      if (cp->awoken_) cp->OnDestroy();
      stopOwned(cp);
      leavePasses(cp);
      if (cp->behaviourSlot_ < behaviours_.size() && behaviours_[cp->behaviourSlot_] == cp) {
        behaviours_[cp->behaviourSlot_] = nullptr;
        ++holes_;
      }
    }
    g->activeInHierarchy_ = false;
  }
  if (Transform* p = go->transform().parent()) {
    auto& sib = p->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), &go->transform()), sib.end());
    go->transform().parent_ = nullptr;
  } else {
    removeRoot(go);
  }
  delete go;  // deletes the children with it
}

// --- frame steps -------------------------------------------------------------

void World::setLive(Component* c, bool live) {
  // A child's Transform wakes with its parent before it is attached: its place comes first.
  if (!c->seq_) c->seq_ = nextSeq_++;
  // A component that has not started joins the start pass only, and runStart moves it on. One that
  // is enabled again later goes straight to the run passes, so Start is not repeated.
  c->enableCalled_ = live;
  if (!live) {
    leavePasses(c);
  } else if (!c->started_) {
    passAdd(kStartPass, c);
  } else {
    joinRunPasses(c);
  }
}

void World::joinRunPasses(Component* c) {
  // A skip bit marks a callback found to be the default one, so enabling the component again does
  // not bring the empty call back.
  if (!(c->skip_ & Component::kSkipFixed)) passAdd(kFixedPass, c);
  if (!(c->skip_ & Component::kSkipUpdate)) passAdd(kUpdatePass, c);
  if (!(c->skip_ & Component::kSkipLate)) passAdd(kLatePass, c);
}

void World::leavePasses(Component* c) {
  for (int p = 0; p < kPassCount && c->passes_; ++p)
    if (c->passes_ & (1u << p)) passRemove(p, c);
}

namespace {
// Binary search by sequence number. Holes keep their number, so the list stays sorted with them in
// it.
template <class V>
auto FindSeq(V& items, uint64_t seq) {
  return std::lower_bound(items.begin(), items.end(), seq, [](const auto& e, uint64_t s) { return e.seq < s; });
}
}  // namespace

void World::passAdd(int pass, Component* c) {
  const uint8_t bit = static_cast<uint8_t>(1u << pass);
  if (c->passes_ & bit) return;
  c->passes_ |= bit;
  PassList& L = passes_[pass];
  // Nearly always the newest component: the end of the list.
  if (L.items.empty() || L.items.back().seq < c->seq_) {
    L.items.push_back({c->seq_, c});
    return;
  }
  auto it = FindSeq(L.items, c->seq_);
  if (it != L.items.end() && it->seq == c->seq_) {
    // Its own hole, left earlier in this pass: filled in place, so a pass that already went
    // by does not call it again.
    it->c = c;
    --L.holes;
    return;
  }
  const size_t at = static_cast<size_t>(it - L.items.begin());
  L.items.insert(it, {c->seq_, c});
  // An insertion at or before the running index shifts the current entry up by one, and the index
  // follows so that entry is not called twice. With the cursor at 5, inserting at 3 moves it to 6;
  // inserting at 6 leaves it, and the newcomer is still reached in this pass.
  if (L.cursor && at <= *L.cursor) ++*L.cursor;
}

void World::passRemove(int pass, Component* c) {
  const uint8_t bit = static_cast<uint8_t>(1u << pass);
  if (!(c->passes_ & bit)) return;
  c->passes_ &= static_cast<uint8_t>(~bit);
  PassList& L = passes_[pass];
  auto it = FindSeq(L.items, c->seq_);
  if (it == L.items.end() || it->c != c) return;
  // Blanked, not erased: erasing would shift later entries under a running pass and make it miss
  // one.
  it->c = nullptr;
  ++L.holes;
}

template <class F>
void World::runPass(int pass, uint8_t skipBit, F&& call) {
  PassList& L = passes_[pass];
  size_t i = 0;
  size_t* outer = L.cursor;  // a frame run from inside a callback (tests) nests
  L.cursor = &i;
  // The size is checked at every step, so components appended by a callback are called in this
  // same pass.
  for (; i < L.items.size(); ++i) {
    Component* c = L.items[i].c;
    if (!c || !c->isActiveAndEnabled()) continue;
    // Kept to recognise the entry after the call. A destroyed component has its entry blanked, so
    // comparing the pointer comes before reading its skip_.
    const uint64_t seq = L.items[i].seq;
    call(c);
    // The default callback marked itself: it never runs again.
    if (skipBit && i < L.items.size() && L.items[i].seq == seq && L.items[i].c == c && (c->skip_ & skipBit))
      passRemove(pass, c);
  }
  L.cursor = outer;
  // Only the outermost run compacts, since a nested one would move entries under the outer index.
  if (!outer && L.holes) {
    L.items.erase(std::remove_if(L.items.begin(), L.items.end(), [](const PassEntry& e) { return !e.c; }),
                  L.items.end());
    L.holes = 0;
  }
}

size_t World::passSize(int pass) const {
  if (pass < 0 || pass >= kPassCount) return 0;
  return passes_[pass].items.size() - passes_[pass].holes;
}

void World::runFixedUpdate() {
  runPass(kFixedPass, Component::kSkipFixed, [](Component* c) { c->FixedUpdate(); });
}

void World::runStart() {
  // Components created by a Start are started in the same pass.
  runPass(kStartPass, 0, [this](Component* c) {
    if (c->started_ || c->destroying_) {
      passRemove(kStartPass, c);
      return;
    }
    // Left in the list, so the next start pass tries it again.
    if (!c->gameObject_->built_) return;
    c->started_ = true;
    passRemove(kStartPass, c);
    // Joined before Start runs, so that a Start which disables or destroys the component also
    // takes it out of these passes.
    joinRunPasses(c);
    c->Start();
  });
}

void World::runUpdate() {
  runPass(kUpdatePass, Component::kSkipUpdate, [](Component* c) { c->Update(); });
}

void World::runLateUpdate() {
  runPass(kLatePass, Component::kSkipLate, [](Component* c) { c->LateUpdate(); });
}

void World::flushDestroyed() {
  // Destroy() calls made by OnDestroy callbacks are handled in the same flush.
  for (int pass = 0; pass < 16 && !doomed_.empty(); ++pass) {
    std::vector<Doomed> now, later;
    for (auto& d : doomed_) (d.due <= Time::time ? now : later).push_back(d);
    // The queue is replaced before anything is destroyed, so requests made by callbacks collect
    // for the next round. After 16 rounds the rest wait for the next flush.
    doomed_ = std::move(later);
    if (now.empty()) break;
    for (auto& d : now)
      if (Object* o = d.target.get()) destroyNow(o);
  }
  // Compacts only when more than a quarter of the slots are holes: 65 holes trigger it in a list
  // of 259, but not of 260.
  if (holes_ > 64 && holes_ * 4 > behaviours_.size()) {
    size_t w = 0;
    for (size_t r = 0; r < behaviours_.size(); ++r)
      if (Component* c = behaviours_[r]) {
        // The stored index must move with the component, or its destruction would miss its slot.
        c->behaviourSlot_ = w;
        behaviours_[w++] = c;
      }
    behaviours_.resize(w);
    holes_ = 0;
  }
}

}  // namespace engine
