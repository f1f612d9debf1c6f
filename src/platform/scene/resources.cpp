#include "platform/scene/resources.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/scene/loader.h"
#include "platform/system/paths.h"

namespace fs = std::filesystem;

namespace engine {

namespace {
std::string& root() {
  static std::string r = ContentDir().string();
  return r;
}

struct Index {
  bool built = false;
  // lower-case path without extension -> files with that stem
  std::unordered_map<std::string, std::vector<std::string>> files;
};
Index& index() {
  static Index i;
  return i;
}
std::unordered_map<std::string, Ref<GameObject>>& templates() {
  static std::unordered_map<std::string, Ref<GameObject>> t;
  return t;
}
std::vector<std::function<void()>>& purgers() {
  static std::vector<std::function<void()>> p;
  return p;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string Normalize(std::string p) {
  std::replace(p.begin(), p.end(), '\\', '/');
  while (!p.empty() && p.front() == '/') p.erase(p.begin());
  return Lower(p);
}

void BuildIndex() {
  Index& idx = index();
  if (idx.built) return;
  idx.built = true;
  fs::path base = fs::path(root()) / "resources";
  std::error_code ec;
  if (!fs::is_directory(base, ec)) return;
  for (auto it = fs::recursive_directory_iterator(base, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (!it->is_regular_file()) continue;
    // The walk's paths are `base` joined with the rest: no need to ask the file system
    // (fs::relative resolves both paths on disk, a dozen system calls and more per file).
    fs::path rel = it->path().lexically_relative(base);
    std::string stem = (rel.parent_path() / rel.stem()).generic_string();
    idx.files[Lower(stem)].push_back(it->path().string());
  }
}

std::string FileFor(const std::string& path, const std::vector<std::string>& exts) {
  BuildIndex();
  auto it = index().files.find(Normalize(path));
  if (it == index().files.end()) return {};
  for (const std::string& f : it->second) {
    std::string ext = Lower(fs::path(f).extension().string());
    for (auto& e : exts)
      if (ext == Lower(e)) return f;
  }
  return {};
}
}  // namespace

const std::string& Resources::ContentRoot() { return root(); }

void Resources::SetContentRoot(const std::string& dir) {
  root() = dir;
  index() = Index{};
}

namespace {
constexpr size_t kMaxTemplateNesting = 256;
}  // namespace

GameObject* Resources::LoadTemplate(const std::string& path) {
  std::string key = Normalize(path);
  auto& cache = templates();
  if (auto it = cache.find(key); it != cache.end()) {
    if (GameObject* g = it->second.get()) return g;
    cache.erase(it);
  }
  std::string file = FileFor(path, {".json"});
  if (file.empty()) {
    Log::Error("Resources: no template \"{0}\" under {1}/resources", path, root());
    return nullptr;
  }
  // Templates being loaded, outermost first: one that asks for itself (through its own
  // "template", a {"res": ...} field, or other templates) would recurse without end.
  static std::vector<std::string> loading;
  auto chain = [&] {
    std::string out;
    for (const std::string& name : loading) out += name + " -> ";
    return out + path;
  };
  for (const std::string& name : loading)
    if (Normalize(name) == key) {
      Log::Error("Resources: template cycle: {0}", chain());
      return nullptr;
    }
  if (loading.size() >= kMaxTemplateNesting) {
    Log::Error("Resources: templates nested deeper than {0}: {1}", kMaxTemplateNesting, chain());
    return nullptr;
  }
  loading.push_back(path);
  World& w = World::get();
  GameObject* t = SceneLoader::LoadTemplateFile(file, w.assetScene());
  loading.pop_back();
  if (!t) return nullptr;
  w.finishBuild(t);  // assets never become active: no callbacks run
  cache[key] = Ref<GameObject>(t);
  return t;
}

bool Resources::Exists(const std::string& path) {
  BuildIndex();
  return index().files.count(Normalize(path)) > 0;
}

std::string Resources::FindFile(const std::string& path, const std::vector<std::string>& extensions) {
  return FileFor(path, extensions);
}

std::vector<std::string> Resources::List(const std::string& folder) {
  BuildIndex();
  std::string prefix = Normalize(folder);
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  std::vector<std::string> out;
  fs::path base = fs::path(root()) / "resources";
  for (auto& [k, files] : index().files)
    if (k.rfind(prefix, 0) == 0) {
      fs::path rel = fs::path(files.front()).lexically_relative(base);
      out.push_back((rel.parent_path() / rel.stem()).generic_string());
    }
  std::sort(out.begin(), out.end());
  return out;
}

void Resources::UnloadUnusedAssets() {
  for (auto& p : purgers()) p();
}

void Resources::AddCachePurger(std::function<void()> purge) { purgers().push_back(std::move(purge)); }

void Resources::Reset() {
  templates().clear();
  index() = Index{};
}

}  // namespace engine
