// Building objects from scene and template files (JSON under content/).
// A file is checked whole: every fault (unknown component type, unknown
// field, wrong value type, dangling reference) is logged on its own line
// naming the file, the object path and the field, and nothing of a faulty
// file is kept.
#pragma once

#include <string>
#include <vector>

#include "platform/core/reflect.h"

namespace engine {

class GameObject;
class Scene;
class Transform;

class SceneLoader {
 public:
  // A scene file: {"objects": [ ... ]}. The roots go into `scene`, built but
  // not yet started: call World::finishBuild on each when the scene becomes
  // active. Returns false (and keeps nothing) on any fault.
  static bool LoadSceneFile(const std::string& filePath, Scene& scene, std::vector<GameObject*>& roots);
  // A template file: one object at the top. Unbuilt result, or null.
  static GameObject* LoadTemplateFile(const std::string& filePath, Scene& scene);
  // The same into `root`, an empty unbuilt object that becomes the file's top object (its
  // transform takes the file's kind). On a fault `root` is left empty and false returned.
  static bool LoadTemplateInto(const std::string& filePath, GameObject& root);
  // The same from text (tests, tools). `label` names the source in messages.
  static bool LoadSceneText(const std::string& text, const std::string& label, Scene& scene,
                            std::vector<GameObject*>& roots);
  static bool BuildObjects(const Json& objects, const std::string& label, Scene& scene, Transform* parent,
                           std::vector<GameObject*>& roots);
  // Number of faults reported by the last load (tests).
  static int lastErrorCount();
};

// Copies a tree; the copy is unbuilt (no callbacks yet) under `parent` or at
// the root of `scene`.
GameObject* CloneTree(const GameObject* original, Transform* parent, Scene* scene);
// The same with `root`, an empty object, as the copy of `original`.
GameObject* CloneTreeInto(const GameObject* original, GameObject& root);

}  // namespace engine
