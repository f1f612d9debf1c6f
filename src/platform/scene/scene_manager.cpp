/*
 * Carries a scene load from request to finished scene. LoadSceneAsync queues an operation;
 * ProcessLoads later hands it to Complete, which LoadSceneNow calls directly. Complete reads the
 * file into a new scene, drops the old scenes in Single mode, finishes the objects and fires
 * sceneLoaded. The queue and the build list, read on first use, share one static State.
 */
#include "platform/scene/scene_manager.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/scene/loader.h"
#include "platform/scene/resources.h"

namespace engine {

namespace {
struct State {
  bool listLoaded = false;
  std::vector<std::string> build;
  std::vector<std::shared_ptr<AsyncOperation>> pending;
};
State& state() {
  static State s;
  return s;
}

void LoadBuildList() {
  State& s = state();
  if (s.listLoaded) return;
  // Set before reading, so a missing or malformed file is logged once and not retried on each
  // lookup; ReloadBuildList and Reset clear the flag.
  s.listLoaded = true;
  s.build.clear();
  std::string file = Resources::ContentRoot() + "/scenes/build.json";
  std::ifstream in(file);
  if (!in) {
    Log::Error("{0}: cannot open the build list", file);
    return;
  }
  try {
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, true, true);
    // Entries read before a bad one stay: ["a", 5, "b"] leaves just "a".
    for (auto& e : doc.at("scenes")) s.build.push_back(e.get<std::string>());
  } catch (const std::exception& e) {
    Log::Error("{0}: bad build list: {1}", file, e.what());
  }
}

bool Complete(AsyncOperation& op) {
  World& w = World::get();
  std::string path = SceneManager::ScenePath(op.sceneName);
  if (path.empty()) {
    Log::Error("Scene '{0}' is not in the build list and has no file", op.sceneName);
    return false;
  }
  // The new scene is filled beside the old ones, so a faulty file costs this scene alone and what
  // was loaded stays.
  Scene& scene = w.createScene(op.sceneName, path, SceneManager::BuildIndexOf(op.sceneName));
  std::vector<GameObject*> roots;
  if (!SceneLoader::LoadSceneFile(path, scene, roots)) {
    w.unloadScene(scene);
    return false;
  }
  if (op.mode == LoadSceneMode::Single) {
    for (Scene* old : w.loadedScenes()) {
      if (old == &scene) continue;
      SceneManager::sceneUnloaded().Invoke(*old);
      w.unloadScene(*old);
    }
    w.setActiveScene(scene);
  }
  // Comes after the unloading above, so in Single mode the new scene is already the active one
  // when its objects are finished.
  for (GameObject* r : roots) w.finishBuild(r);
  SceneManager::sceneLoaded().Invoke(scene, op.mode);
  return true;
}
}  // namespace

const std::vector<std::string>& SceneManager::buildList() {
  LoadBuildList();
  return state().build;
}

void SceneManager::ReloadBuildList() {
  state().listLoaded = false;
  LoadBuildList();
}

int SceneManager::BuildIndexOf(const std::string& name) {
  auto& b = buildList();
  for (size_t i = 0; i < b.size(); ++i)
    if (b[i] == name) return static_cast<int>(i);
  // A scene with a file but no entry in the list still loads, with index -1.
  return -1;
}

std::string SceneManager::ScenePath(const std::string& name) {
  // A name must be a plain file name in the scenes folder: "a/b" and "a..b" both give an empty
  // path, the same answer as a missing file.
  if (name.empty() || name.find("..") != std::string::npos || name.find('/') != std::string::npos) return {};
  std::string p = Resources::ContentRoot() + "/scenes/" + name + ".json";
  std::error_code ec;
  return std::filesystem::exists(p, ec) ? p : std::string();
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  auto op = std::make_shared<AsyncOperation>();
  op->sceneName = name;
  op->mode = mode;
  op->requestedFrame = Time::frameCount;
  state().pending.push_back(op);
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
  auto& b = buildList();
  if (buildIndex < 0 || buildIndex >= static_cast<int>(b.size())) {
    Log::Error("No scene with build index {0}", buildIndex);
    // Already done and not queued, so ProcessLoads won't fire `completed` for it; callers have to
    // check `failed`.
    auto op = std::make_shared<AsyncOperation>();
    op->isDone = true;
    op->failed = true;
    return op;
  }
  return LoadSceneAsync(b[static_cast<size_t>(buildIndex)], mode);
}

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) { LoadSceneAsync(name, mode); }
void SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) { LoadSceneAsync(buildIndex, mode); }

Scene* SceneManager::LoadSceneNow(const std::string& name, LoadSceneMode mode) {
  AsyncOperation op;
  op.sceneName = name;
  op.mode = mode;
  if (!Complete(op)) return nullptr;
  return GetSceneByName(name);
}

void SceneManager::UnloadScene(const std::string& name) {
  if (Scene* s = GetSceneByName(name)) {
    sceneUnloaded().Invoke(*s);
    World::get().unloadScene(*s);
  }
}

void SceneManager::ProcessLoads() {
  auto& pending = state().pending;
  if (pending.empty()) return;
  // Requests of this frame wait for the next one; held activations stay queued.
  std::vector<std::shared_ptr<AsyncOperation>> keep;
  // Emptied first, since handlers run below may request loads, which push to this same vector
  // during the loop.
  auto list = std::move(pending);
  pending.clear();
  for (auto& op : list) {
    // A request from frame 10 is kept while frameCount is 10 and is due at 11.
    if (op->requestedFrame >= Time::frameCount) {
      keep.push_back(op);
      continue;
    }
    if (!op->allowSceneActivation) {
      // The scene file has not been read yet: the whole load runs in a later pass, once activation
      // is allowed.
      op->progress = 0.9f;
      keep.push_back(op);
      continue;
    }
    // A failed load also ends with progress 1, isDone and the event, so waiting code is released;
    // `failed` tells the two apart.
    op->failed = !Complete(*op);
    op->progress = 1;
    op->isDone = true;
    op->completed.Invoke(*op);
  }
  // Loads requested while completing others go after the kept ones.
  keep.insert(keep.end(), pending.begin(), pending.end());
  pending = std::move(keep);
}

Scene& SceneManager::GetActiveScene() { return World::get().activeScene(); }

bool SceneManager::SetActiveScene(Scene& s) {
  if (s.kind() != Scene::Kind::Normal) return false;
  World::get().setActiveScene(s);
  return true;
}

Scene* SceneManager::GetSceneByName(const std::string& name) {
  for (Scene* s : World::get().loadedScenes())
    if (s->name() == name) return s;
  return nullptr;
}

int SceneManager::sceneCount() { return static_cast<int>(World::get().loadedScenes().size()); }

Scene* SceneManager::GetSceneAt(int i) {
  auto s = World::get().loadedScenes();
  return i >= 0 && i < static_cast<int>(s.size()) ? s[static_cast<size_t>(i)] : nullptr;
}

Event<Scene&, LoadSceneMode>& SceneManager::sceneLoaded() {
  static Event<Scene&, LoadSceneMode> e;
  return e;
}

Event<Scene&>& SceneManager::sceneUnloaded() {
  static Event<Scene&> e;
  return e;
}

void SceneManager::Reset() {
  // Operations dropped here never become done. Event listeners stay registered.
  state().pending.clear();
  state().listLoaded = false;
}

}  // namespace engine
