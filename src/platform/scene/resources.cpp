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

// Templates being read, outermost first: one that asks for itself (through its own "template",
// a {"res": ...} field, or other templates) would recurse without end.
std::vector<std::string>& loading() {
  static std::vector<std::string> l;
  return l;
}

// Refuses a template already being read, or one nested too deep; else false.
bool Refused(const std::string& path, const std::string& key) {
  auto chain = [&] {
    std::string out;
    for (const std::string& name : loading()) out += name + " -> ";
    return out + path;
  };
  for (const std::string& name : loading())
    if (Normalize(name) == key) {
      Log::Error("Resources: template cycle: {0}", chain());
      return true;
    }
  if (loading().size() >= kMaxTemplateNesting) {
    Log::Error("Resources: templates nested deeper than {0}: {1}", kMaxTemplateNesting, chain());
    return true;
  }
  return false;
}

// Roots handed out by Reference whose files are not read yet.
struct Unread {
  Ref<GameObject> root;
  std::string path, key, file;
};
std::unordered_map<const GameObject*, Unread>& unread() {
  static std::unordered_map<const GameObject*, Unread> u;
  return u;
}

// Templates whose files turned out faulty on first use.
std::vector<Ref<GameObject>>& failed() {
  static std::vector<Ref<GameObject>> f;
  return f;
}
bool Failed(const GameObject* root) {
  for (const Ref<GameObject>& r : failed())
    if (r.get() == root) return true;
  return false;
}

// The cached root of `key`, dropping an entry whose object went away; else null.
GameObject* Cached(const std::string& key) {
  auto& cache = templates();
  auto it = cache.find(key);
  if (it == cache.end()) return nullptr;
  if (GameObject* g = it->second.get()) return g;
  cache.erase(it);
  return nullptr;
}

// The template file for `path`, or empty (logged) when there is none.
std::string TemplateFile(const std::string& path) {
  std::string file = FileFor(path, {".json"});
  if (file.empty()) Log::Error("Resources: no template \"{0}\" under {1}/resources", path, root());
  return file;
}
}  // namespace

GameObject* Resources::LoadTemplate(const std::string& path) {
  std::string key = Normalize(path);
  if (GameObject* g = Cached(key)) return Ready(g) ? g : nullptr;
  std::string file = TemplateFile(path);
  if (file.empty() || Refused(path, key)) return nullptr;
  loading().push_back(path);
  World& w = World::get();
  GameObject* t = SceneLoader::LoadTemplateFile(file, w.assetScene());
  loading().pop_back();
  if (!t) return nullptr;
  w.finishBuild(t);  // assets never become active: no callbacks run
  templates()[key] = Ref<GameObject>(t);
  return t;
}

GameObject* Resources::Reference(const std::string& path) {
  std::string key = Normalize(path);
  if (GameObject* g = Cached(key)) return g;
  std::string file = TemplateFile(path);
  // A template naming itself in a field would be built inside its own reading.
  if (file.empty() || Refused(path, key)) return nullptr;
  std::string name = path.substr(path.find_last_of('/') + 1);  // until the file says otherwise
  GameObject* shell = World::get().newObject(name, false, nullptr, &World::get().assetScene(), false);
  templates()[key] = Ref<GameObject>(shell);
  unread()[shell] = {Ref<GameObject>(shell), path, key, file};
  return shell;
}

bool Resources::Ready(const GameObject* root) {
  auto& pending = unread();
  if (pending.empty() && failed().empty()) return true;
  auto it = pending.find(root);
  if (it == pending.end()) return !Failed(root);
  GameObject* shell = it->second.root.get();
  if (shell != root) {  // an object of an earlier world at the same address
    pending.erase(it);
    return true;
  }
  Unread u = std::move(it->second);
  pending.erase(it);
  loading().push_back(u.path);
  const bool ok = SceneLoader::LoadTemplateInto(u.file, *shell);
  loading().pop_back();
  World::get().finishBuild(shell);  // assets never become active: no callbacks run
  if (!ok) {
    // Held by fields all the same: it stays, empty, and copies of it fail.
    templates().erase(u.key);
    failed().push_back(Ref<GameObject>(shell));
    return false;
  }
  return true;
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
  unread().clear();
  failed().clear();
  index() = Index{};
}

}  // namespace engine
