// A loaded scene: a named set of root objects. Besides the scenes of the
// build list there are two special ones: the scene of objects kept with
// DontDestroyOnLoad, and the asset scene holding loaded templates (never
// active, never called back; Instantiate copies out of it).
#pragma once

#include <string>
#include <vector>

namespace engine {

class GameObject;

class Scene {
 public:
  enum class Kind { Normal, DontDestroyOnLoad, Assets };

  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }
  int buildIndex() const { return buildIndex_; }
  int handle() const { return handle_; }
  Kind kind() const { return kind_; }
  bool isLoaded() const { return loaded_; }
  const std::vector<GameObject*>& GetRootGameObjects() const { return roots_; }
  int rootCount() const { return static_cast<int>(roots_.size()); }

 private:
  friend class World;
  friend class GameObject;
  friend class Transform;
  std::string name_;
  std::string path_;
  int buildIndex_ = -1;
  int handle_ = 0;
  Kind kind_ = Kind::Normal;
  bool loaded_ = true;
  std::vector<GameObject*> roots_;
};

}  // namespace engine
