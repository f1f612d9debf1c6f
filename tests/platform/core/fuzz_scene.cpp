// The scene and template loader on any text: it validates the whole file and reports faults;
// it never crashes, overflows its stack on deep nesting or loops on templates that include
// themselves. Objects that load are built (their components wake) and destroyed again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/world.h"
#include "platform/scene/loader.h"
#include "platform/scene/resources.h"
#include "platform/ui/register_ui.h"

namespace {

// A content folder with a few templates the inputs can name, two of them a cycle.
void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  engine::Log::SetEcho(false);
  engine::RegisterUiTypes();
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / "cs-fuzz-scene";
  fs::create_directories(root / "resources/Fuzz");
  std::ofstream(root / "resources/Fuzz/Panel.json")
      << R"({"name": "Panel", "rect": {"anchor": "stretch"}, "components": [{"type": "Image"}],
             "children": [{"name": "Label", "rect": {}, "components": [{"type": "Text", "text": "hi"}]}]})";
  std::ofstream(root / "resources/Fuzz/A.json") << R"({"name": "A", "children": [{"template": "Fuzz/B"}]})";
  std::ofstream(root / "resources/Fuzz/B.json") << R"({"name": "B", "children": [{"template": "Fuzz/A"}]})";
  engine::Resources::SetContentRoot(root.string());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  const std::string text(reinterpret_cast<const char*>(data), size);
  engine::World& w = engine::World::get();
  std::vector<engine::GameObject*> roots;
  if (engine::SceneLoader::LoadSceneText(text, "fuzz", w.activeScene(), roots)) {
    for (engine::GameObject* r : roots) w.finishBuild(r);
    for (engine::GameObject* r : roots) engine::DestroyImmediate(r);
  }
  return 0;
}
