// Loading by path from content/resources/, matched without regard to letter
// case ("torvane_cars/car_id_3" finds "Torvane_Cars/Car_ID_3.json").
// Templates are loaded once into the asset scene and copied by Instantiate.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

class GameObject;

class Resources {
 public:
  // The template at `path` (no extension), or null with an error logged.
  static GameObject* LoadTemplate(const std::string& path);
  static GameObject* Load(const std::string& path) { return LoadTemplate(path); }
  // The template at `path` for a field that keeps it to copy later ({"res": ...}): its root at
  // once, its file read when it is first used (Instantiate, LoadTemplate, Ready), so templates a
  // run never copies cost nothing. Null with an error logged when there is no such file.
  static GameObject* Reference(const std::string& path);
  // Reads the file of a template that Reference gave out and that nothing has used yet. False
  // when that file is faulty (logged; the template stays empty); true for any other object.
  static bool Ready(const GameObject* root);
  // Whether a template or other resource file exists (no error).
  static bool Exists(const std::string& path);
  // The file of a non-template resource (sound, texture), by path without
  // extension and a list of accepted extensions; "" when missing.
  static std::string FindFile(const std::string& path, const std::vector<std::string>& extensions);
  // Resource paths (no extension) below a folder, sorted.
  static std::vector<std::string> List(const std::string& folder);

  // The content folder (scenes, resources, sounds, texts).
  static const std::string& ContentRoot();
  static void SetContentRoot(const std::string& dir);

  // Drops caches nobody holds (decoded files); templates stay loaded because
  // references to them may be held anywhere.
  static void UnloadUnusedAssets();
  static void AddCachePurger(std::function<void()> purge);
  // Forgets every loaded template (tests, shutdown).
  static void Reset();
};

}  // namespace engine
