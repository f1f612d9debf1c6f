// Scene loading by name or build index from content/scenes/build.json
// (index 0 is the start-up scene, 1 the main menu). Loads are asynchronous:
// the request returns an operation that completes at the end of a later
// frame, when the new scene's objects wake and the loaded event fires.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/scene.h"

namespace engine {

enum class LoadSceneMode { Single, Additive };

class AsyncOperation {
 public:
  bool isDone = false;
  float progress = 0;  // 0..1; stops at 0.9 while activation is held back
  bool allowSceneActivation = true;
  Event<AsyncOperation&> completed;
  std::string sceneName;
  LoadSceneMode mode = LoadSceneMode::Single;
  bool failed = false;
  int requestedFrame = 0;
};

class SceneManager {
 public:
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                        LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  // Same as the asynchronous form; the scene appears at the end of the next frame.
  static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  static void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  // Loads at once (start-up, tests). Returns the scene, or null on failure.
  static Scene* LoadSceneNow(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  static void UnloadScene(const std::string& name);

  static Scene& GetActiveScene();
  static bool SetActiveScene(Scene& s);
  static Scene* GetSceneByName(const std::string& name);
  static int sceneCount();
  static Scene* GetSceneAt(int i);

  // Build list.
  static const std::vector<std::string>& buildList();
  static int BuildIndexOf(const std::string& name);
  static std::string ScenePath(const std::string& name);
  static void ReloadBuildList();

  // (scene, mode) once a scene has become active.
  static Event<Scene&, LoadSceneMode>& sceneLoaded();
  static Event<Scene&>& sceneUnloaded();

  // Engine: completes due loads (end of frame).
  static void ProcessLoads();
  static void Reset();
};

}  // namespace engine
