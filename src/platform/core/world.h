// Engine-internal: the one world of objects, scenes and the per-frame lists.
// Game code uses the free functions of objects.h and the members of
// GameObject / Component instead.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace engine {

class RoutineScheduler;
class TimerList;

class World {
 public:
  static World& get();
  // Destroys every object and scene and starts afresh (tests, shutdown).
  static void Reset();

  Scene& activeScene();
  void setActiveScene(Scene& s) { active_ = &s; }
  Scene& createScene(const std::string& name, const std::string& path, int buildIndex);
  // Destroys the scene's objects at once and forgets the scene.
  void unloadScene(Scene& s);
  std::vector<Scene*> loadedScenes() const;  // normal scenes, load order
  Scene& dontDestroyScene() { return *dontDestroy_; }
  Scene& assetScene() { return *assets_; }

  // A new object; unbuilt objects get no callbacks until finishBuild.
  GameObject* newObject(std::string name, bool rect, Transform* parent, Scene* scene, bool built);
  // Gives an unbuilt object that has nothing but its transform a Transform or a RectTransform
  // (a template's root made before its file is read).
  void retypeTransform(GameObject* go, bool rect);

  // --- life cycle ---
  void onAttached(Component* c);
  // Called by loaders when a tree is complete: callbacks start for it.
  void finishBuild(GameObject* root);
  void markUnbuilt(GameObject* root);
  void refreshActive(GameObject* go);
  void onEnabledChanged(Component* c);
  void destroyLater(Object* o, float delaySeconds);
  void destroyNow(Object* o);
  void moveToScene(GameObject* root, Scene& target);
  void addRoot(GameObject* go, Scene& s);
  void removeRoot(GameObject* go);

  // --- frame steps (see docs/frame-order.md) ---
  void runFixedUpdate();
  void runStart();
  void runUpdate();
  void runLateUpdate();
  void flushDestroyed();
  template <class F>
  void forEachActiveComponent(F&& f) {
    size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i)
      if (Component* c = behaviours_[i]; c && c->started_ && c->isActiveAndEnabled()) f(c);
  }

  // The per-frame passes; passSize counts the components a pass would visit (tests).
  enum Pass : uint8_t { kStartPass, kFixedPass, kUpdatePass, kLatePass, kPassCount };
  size_t passSize(int pass) const;

  RoutineScheduler& routines() { return *routines_; }
  TimerList& timers() { return *timers_; }
  const std::vector<Component*>& allComponents() const { return behaviours_; }

  World();
  ~World();

 private:
  void destroyComponentNow(Component* c);
  void awakenAndEnable(GameObject* go);
  void disableTree(GameObject* go);
  void stopOwned(Component* c);

  // The per-frame passes visit only the components that are live (OnEnable ran, OnDisable has
  // not) and have work there: a component joins when it goes live, leaves when it goes dormant
  // or is destroyed, and leaves a pass for good once its default (empty) callback ran. Entries
  // stay in creation order; removals leave holes that are closed after the pass.
  struct PassEntry {
    uint64_t seq;
    Component* c;  // null: a hole
  };
  struct PassList {
    std::vector<PassEntry> items;
    size_t holes = 0;
    size_t* cursor = nullptr;  // the entry being called while the pass runs
  };
  void setLive(Component* c, bool live);
  void joinRunPasses(Component* c);
  void leavePasses(Component* c);
  void passAdd(int pass, Component* c);
  void passRemove(int pass, Component* c);
  template <class F>
  void runPass(int pass, uint8_t skipBit, F&& call);

  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* active_ = nullptr;
  Scene* dontDestroy_ = nullptr;
  Scene* assets_ = nullptr;
  int nextSceneHandle_ = 1;
  std::vector<Component*> behaviours_;  // every component, holes while iterating
  size_t holes_ = 0;
  PassList passes_[kPassCount];
  uint64_t nextSeq_ = 1;
  struct Doomed {
    Ref<Object> target;
    double due;  // game time; 0 = end of this frame
  };
  std::vector<Doomed> doomed_;
  std::unique_ptr<RoutineScheduler> routines_;
  std::unique_ptr<TimerList> timers_;
};

}  // namespace engine
