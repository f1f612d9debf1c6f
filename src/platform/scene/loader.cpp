/*
 * Builds game objects from the JSON of scene and template files. The text is parsed to a tree,
 * BuildObject walks it recursively and creates objects, transforms, components and children, and
 * references between objects are kept aside until the whole tree exists. A FileContext goes
 * through all the steps: it counts errors, knows the object and field being read, and holds the
 * roots and the deferred references. Faults do not stop the walk, so one load can report many of
 * them, but a single one makes the load fail and its objects are taken down again.
 */
#include "platform/scene/loader.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/scene/codec.h"
#include "platform/scene/json_text.h"
#include "platform/scene/resources.h"
#include "platform/system/content_faults.h"

namespace engine {

namespace {

// Result of the latest load, shared by all entry points. Each of them sets it anew, and while
// objects are built the count is kept in the FileContext, so a load nested inside another does not
// mix into the outer count.
int gLastErrors = 0;
constexpr int kMaxObjectNesting = 256;

// A reference waiting for its target. The object path and field are stored with it because the
// context has moved on by the time a failure can be reported. `assign` returns an error text,
// empty on success.
struct Deferred {
  std::string path;
  std::function<std::string(GameObject*)> assign;
  std::string objectPath;
  std::string field;
};

class FileContext : public LoadContext {
 public:
  explicit FileContext(std::string label) : label_(std::move(label)) {}
  // Composes the message from the label, the object path and the field path, leaving out the parts
  // that are empty, and counts it. The count is what later makes the load fail.
  void error(const std::string& message) override {
    ++errors;
    std::string where = objectPath_.empty() ? label_ : label_ + ": " + objectPath_;
    std::string field = fieldPath();
    if (!field.empty()) where += ": " + field;
    Log::Error("{0}: {1}", where, message);
  }
  void deferRef(const std::string& path, std::function<std::string(GameObject*)> assign) override {
    deferred.push_back({path, std::move(assign), objectPath_, fieldPath()});
  }
  GameObject* resource(const std::string& path) override {
    GameObject* t = Resources::LoadTemplate(path);
    if (!t) error("no resource \"" + path + "\"");
    return t;
  }
  GameObject* templateReference(const std::string& path) override {
    GameObject* t = Resources::Reference(path);
    if (!t) error("no resource \"" + path + "\"");
    return t;
  }

  // Splits at the first slash: "Car/Wheel/Tire" looks for a root named Car and then for
  // "Wheel/Tire" below it. When several roots share the name, the search goes on to the next one
  // if the rest is not found. Returns null when nothing matches.
  GameObject* findPath(const std::string& path) const {
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    for (GameObject* r : roots) {
      if (r->name != first) continue;
      Transform* t = rest.empty() ? &r->transform() : r->transform().Find(rest);
      if (t) return t->gameObject();
    }
    // A template's references may leave out the name of its one root.
    if (roots.size() == 1)
      if (Transform* t = roots[0]->transform().Find(path)) return t->gameObject();
    return nullptr;
  }

  // Must run after all objects are built, since a reference may point to an object that comes
  // later in the file.
  void resolve() {
    for (auto& d : deferred) {
      objectPath_ = d.objectPath;
      GameObject* target = findPath(d.path);
      std::string saved = d.field;
      std::string err = target ? d.assign(target) : "dangling reference \"" + d.path + "\"";
      // Logged directly and not through error(), because fieldPath() would give the current field
      // stack and not the field where the reference stood.
      if (!err.empty()) {
        ++errors;
        Log::Error("{0}: {1}: {2}: {3}", label_, d.objectPath, saved, err);
      }
    }
    deferred.clear();
  }

  void setPath(std::string path) {
    objectPath_ = std::move(path);
  }

  int errors = 0;
  int depth = 0;  // objects open in BuildObject
  std::vector<Deferred> deferred;
  std::vector<GameObject*> roots;

 private:
  std::string label_;
  std::string objectPath_;
};

// Pushes a field name for the length of a scope. The destructor pops it on early returns too, so
// later messages do not carry a stale field.
struct FieldGuard {
  LoadContext& ctx;
  FieldGuard(LoadContext& c, const std::string& n) : ctx(c) { ctx.pushField(n); }
  ~FieldGuard() { ctx.popField(); }
};

bool ReadVec2(const Json& j, Vec2& v, FileContext& ctx, const char* name) {
  FieldGuard g(ctx, name);
  // Success is judged by whether the error count grew, as the codec reports faults through the
  // context.
  int before = ctx.errors;
  Codec<Vec2>::read(j, v, ctx);
  return ctx.errors == before;
}

// Sets both anchors and the pivot from a named preset; an unknown name is reported and leaves the
// rectangle as it was.
void ApplyAnchorPreset(const std::string& preset, RectTransform& rt, FileContext& ctx) {
  struct P { const char* name; Vec2 min, max; };
  static const P presets[] = {
      {"center", {0.5f, 0.5f}, {0.5f, 0.5f}}, {"stretch", {0, 0}, {1, 1}},
      {"top", {0.5f, 1}, {0.5f, 1}},          {"bottom", {0.5f, 0}, {0.5f, 0}},
      {"left", {0, 0.5f}, {0, 0.5f}},         {"right", {1, 0.5f}, {1, 0.5f}},
      {"top-left", {0, 1}, {0, 1}},           {"top-right", {1, 1}, {1, 1}},
      {"bottom-left", {0, 0}, {0, 0}},        {"bottom-right", {1, 0}, {1, 0}},
      {"top-stretch", {0, 1}, {1, 1}},        {"bottom-stretch", {0, 0}, {1, 0}},
      {"left-stretch", {0, 0}, {0, 1}},       {"right-stretch", {1, 0}, {1, 1}},
  };
  for (auto& p : presets)
    if (preset == p.name) {
      rt.anchorMin = p.min;
      rt.anchorMax = p.max;
      // A corner or edge preset pins the rectangle by that side.
      rt.pivot = {p.min.x == p.max.x ? p.min.x : 0.5f, p.min.y == p.max.y ? p.min.y : 0.5f};
      return;
    }
  ctx.error("unknown anchor preset \"" + preset + "\"");
}

// Serves both "transform" and "rect". The anchor, pivot, pos and size members are accepted only
// for "rect" on a RectTransform; elsewhere they end in the unknown-member error. Members that are
// absent keep their present value, which matters for clones of a template.
void ReadTransform(const Json& j, Transform& t, FileContext& ctx, bool rect) {
  FieldGuard g(ctx, rect ? "rect" : "transform");
  if (!j.is_object()) return ctx.error("expected an object");
  auto* rt = dynamic_cast<RectTransform*>(&t);
  if (rect && rt) {
    // The preset comes first so explicit anchors and pivot can refine it.
    if (auto it = j.find("anchor"); it != j.end()) {
      if (it->is_string()) ApplyAnchorPreset(it->get<std::string>(), *rt, ctx);
      else ctx.error("\"anchor\" must be a preset name");
    }
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k == "position") {
      FieldGuard f(ctx, k);
      Codec<Vec3>::read(*it, t.localPosition, ctx);
    } else if (k == "rotation") {
      FieldGuard f(ctx, k);
      Codec<Quat>::read(*it, t.localRotation, ctx);
    } else if (k == "scale") {
      FieldGuard f(ctx, k);
      Codec<Vec3>::read(*it, t.localScale, ctx);
    } else if (rect && rt && k == "anchor") {
      // Already applied above; without this branch it would be reported as unknown.
      continue;
    } else if (rect && rt && k == "anchorMin") {
      ReadVec2(*it, rt->anchorMin, ctx, "anchorMin");
    } else if (rect && rt && k == "anchorMax") {
      ReadVec2(*it, rt->anchorMax, ctx, "anchorMax");
    } else if (rect && rt && k == "pivot") {
      ReadVec2(*it, rt->pivot, ctx, "pivot");
    } else if (rect && rt && k == "pos") {
      ReadVec2(*it, rt->anchoredPosition, ctx, "pos");
    } else if (rect && rt && k == "size") {
      ReadVec2(*it, rt->sizeDelta, ctx, "size");
    } else {
      FieldGuard f(ctx, k);
      ctx.error("unknown transform member");
    }
  }
}

// Adds one component and fills its fields by name through the registered TypeInfo. Fields the file
// does not mention keep what the new component started with.
void ReadComponent(const Json& j, GameObject* go, FileContext& ctx, size_t index) {
  FieldGuard g(ctx, "components[" + std::to_string(index) + "]");
  if (!j.is_object()) return ctx.error("expected an object with \"type\"");
  auto typeIt = j.find("type");
  if (typeIt == j.end() || !typeIt->is_string()) return ctx.error("component without \"type\"");
  std::string typeName = typeIt->get<std::string>();
  const TypeInfo* type = TypeRegistry::Find(typeName);
  if (!type || !type->create) return ctx.error("unknown component type " + typeName);
  Component* c = nullptr;
  // Checked before AddComponent, so an object cannot get a second transform this way.
  if (typeName == "Transform" || typeName == "RectTransform") {
    return ctx.error("the transform is given by \"transform\" or \"rect\", not as a component");
  }
  c = go->AddComponent(*type);
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "type") continue;
    // Belongs to the component itself and is not a described field, so it is handled before the
    // field search.
    if (it.key() == "enabled") {
      FieldGuard f(ctx, "enabled");
      bool en = true;
      Codec<bool>::read(*it, en, ctx);
      c->SetEnabled(en);
      continue;
    }
    const FieldInfo* field = nullptr;
    const TypeInfo* owner = nullptr;
    // Searches from the type itself up through its bases, so a derived field hides a base field of
    // the same name. The inner break leaves only one list; `!field` in the outer condition ends
    // the climb.
    for (const TypeInfo* t = type; t && !field; t = t->base)
      for (auto& f : t->fields)
        if (f.name == it.key()) {
          field = &f;
          owner = t;
          break;
        }
    FieldGuard f(ctx, it.key());
    if (!field) {
      ctx.error("unknown field of " + typeName);
      continue;
    }
    // The owner, which may be a base of the component's type, converts the pointer, because its
    // field functions expect the address of exactly that class.
    field->read(*it, owner->self(c), ctx);
  }
}

GameObject* BuildObject(const Json& j, Transform* parent, Scene& scene, FileContext& ctx, const std::string& parentPath,
                        size_t index, GameObject* into = nullptr);

void BuildChildren(const Json& j, GameObject* go, Scene& scene, FileContext& ctx, const std::string& path) {
  if (!j.is_array()) {
    FieldGuard g(ctx, "children");
    return ctx.error("expected an array");
  }
  for (size_t i = 0; i < j.size(); ++i) BuildObject(j[i], &go->transform(), scene, ctx, path, i);
}

// `into`: an existing, empty root that becomes the object (a template read on first use).
GameObject* BuildObject(const Json& j, Transform* parent, Scene& scene, FileContext& ctx, const std::string& parentPath,
                        size_t index, GameObject* into) {
  // Names the object by position, such as "Car/[2]", for errors found before its name is known.
  std::string fallback = parentPath.empty() ? "[" + std::to_string(index) + "]"
                                            : parentPath + "/[" + std::to_string(index) + "]";
  if (!j.is_object()) {
    ctx.setPath(fallback);
    ctx.error("expected an object");
    return nullptr;
  }
  std::string name = "GameObject";
  if (auto it = j.find("name"); it != j.end()) {
    if (it->is_string()) name = it->get<std::string>();
    else {
      ctx.setPath(fallback);
      ctx.error("\"name\" must be a string");
    }
  }
  std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  // Children nest by recursion here; a file this deep is a fault, not a stack to exhaust.
  if (++ctx.depth > kMaxObjectNesting) {
    --ctx.depth;
    ctx.setPath(path);
    ctx.error("objects nested deeper than " + std::to_string(kMaxObjectNesting) + " levels");
    return nullptr;
  }
  struct DepthGuard {
    FileContext& c;
    ~DepthGuard() { --c.depth; }
  } depthGuard{ctx};
  World& w = World::get();
  GameObject* go = nullptr;
  if (auto it = j.find("template"); it != j.end()) {
    ctx.setPath(path);
    if (!it->is_string()) {
      ctx.error("\"template\" must be a resource path");
      return nullptr;
    }
    GameObject* asset = Resources::LoadTemplate(it->get<std::string>());
    if (!asset) {
      ctx.error("no template \"" + it->get<std::string>() + "\"");
      return nullptr;
    }
    // Only a root is handed the scene; a child passes its parent instead.
    go = into ? CloneTreeInto(asset, *into) : CloneTree(asset, parent, parent ? nullptr : &scene);
    if (!go) return nullptr;
    // Without a "name" of its own the clone keeps the template's name, and the path has to follow
    // it so that messages of this object and its children name the right one.
    if (j.contains("name")) go->name = name;
    else path = parentPath.empty() ? go->name : parentPath + "/" + go->name;
  } else {
    bool rect = j.contains("rect");
    if (into) {
      go = into;
      go->name = name;
      // The existing root was made before the file was read, so the kind of its transform is
      // settled only now, by whether "rect" is present.
      w.retypeTransform(go, rect);
    } else {
      go = w.newObject(name, rect, parent, parent ? nullptr : &scene, false);
    }
  }
  // Only parentless objects are listed. findPath starts its search from these, and Discard takes
  // down a failed load through them.
  if (!parent) ctx.roots.push_back(go);
  ctx.setPath(path);
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    ctx.setPath(path);
    // Name and template are already used up. Components and children wait until after the loop, so
    // that the object's own settings are in place first, whatever the order of the members in the
    // file.
    if (k == "name" || k == "template" || k == "components" || k == "children") continue;
    if (k == "active") {
      FieldGuard g(ctx, k);
      bool a = true;
      Codec<bool>::read(*it, a, ctx);
      go->SetActive(a);
    } else if (k == "tag") {
      FieldGuard g(ctx, k);
      Codec<std::string>::read(*it, go->tag, ctx);
    } else if (k == "layer") {
      FieldGuard g(ctx, k);
      Codec<int>::read(*it, go->layer, ctx);
      // The value is already stored at this point; the error still makes the whole load fail.
      if (go->layer < 0 || go->layer > 31) ctx.error("layer must be 0..31");
    } else if (k == "transform") {
      ReadTransform(*it, go->transform(), ctx, false);
    } else if (k == "rect") {
      // Concerns clones: the other branch above asks for a RectTransform whenever "rect" is
      // present, while a template's root may have a plain transform.
      if (!go->rectTransform()) {
        FieldGuard g(ctx, k);
        ctx.error("\"rect\" on an object without a RectTransform");
      } else {
        ReadTransform(*it, go->transform(), ctx, true);
      }
    } else {
      FieldGuard g(ctx, k);
      ctx.error("unknown object member");
    }
  }
  if (auto it = j.find("components"); it != j.end()) {
    if (!it->is_array()) {
      FieldGuard g(ctx, "components");
      ctx.error("expected an array");
    } else {
      for (size_t i = 0; i < it->size(); ++i) {
        ctx.setPath(path);
        ReadComponent((*it)[i], go, ctx, i);
      }
    }
  }
  // Last, because building children moves the context's path on to them.
  if (auto it = j.find("children"); it != j.end()) BuildChildren(*it, go, scene, ctx, path);
  return go;
}

void Discard(std::vector<GameObject*>& roots) {
  for (GameObject* r : roots) World::get().destroyNow(r);
  roots.clear();
}

// Takes back what a faulty file put into a root that others already hold.
void Empty(GameObject* root) {
  World& w = World::get();
  // A copy, since destroying a child changes the list it is in.
  std::vector<Transform*> kids = root->transform().children();
  for (Transform* ch : kids) w.destroyNow(ch->gameObject());
  std::vector<Component*> comps;
  for (auto& c : root->components())
    if (c.get() != &root->transform()) comps.push_back(c.get());
  // In reverse, so that components added later go before the ones they were added after.
  for (auto it = comps.rbegin(); it != comps.rend(); ++it) w.destroyNow(*it);
}

// The whole file in one read: the JSON parser runs far faster over a string than over a
// stream it has to pull characters from one at a time.
bool ReadText(const std::string& filePath, std::string& text) {
  std::FILE* f = std::fopen(filePath.c_str(), "rb");
  if (!f) return false;
  text.clear();
  char buf[1 << 16];
  // Reads in blocks of 65536 bytes until fread returns 0. That happens at the end of the file and
  // on a failure alike, which is why ferror is asked afterwards.
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// Adds to gLastErrors and does not set it, so callers zero it first. After a false return `doc` is
// not to be used.
bool ParseFile(const std::string& filePath, Json& doc) {
  std::string text;
  if (!ReadText(filePath, text)) {
    Log::Error("{0}: cannot open", filePath);
    ++gLastErrors;
    return false;
  }
  try {
    ParseJsonText(text, doc);
  } catch (const std::exception& e) {
    const std::string line = filePath + ": not valid JSON: " + JsonParseErrorText(e.what());
    Log::Error("{0}", line);
    NoteContentFault(line);
    ++gLastErrors;
    return false;
  }
  return true;
}

}  // namespace

int SceneLoader::lastErrorCount() { return gLastErrors; }

bool SceneLoader::BuildObjects(const Json& objects, const std::string& label, Scene& scene, Transform* parent,
                               std::vector<GameObject*>& roots) {
  FileContext ctx(label);
  if (!objects.is_array()) {
    ctx.error("\"objects\" must be an array");
    gLastErrors = ctx.errors;
    return false;
  }
  // Return values are ignored on purpose of reporting: a failed object has counted its error, and
  // its siblings are still read.
  for (size_t i = 0; i < objects.size(); ++i) BuildObject(objects[i], parent, scene, ctx, "", i);
  // Runs even after errors, so dangling references are reported in the same load as the other
  // faults.
  ctx.resolve();
  gLastErrors = ctx.errors;
  if (ctx.errors > 0) {
    // All or nothing: the objects that did succeed are destroyed too, and the caller's `roots` is
    // left untouched.
    Discard(ctx.roots);
    return false;
  }
  roots = ctx.roots;
  return true;
}

bool SceneLoader::LoadSceneText(const std::string& text, const std::string& label, Scene& scene,
                                std::vector<GameObject*>& roots) {
  gLastErrors = 0;
  Json doc;
  try {
    ParseJsonText(text, doc);
  } catch (const std::exception& e) {
    const std::string line = label + ": not valid JSON: " + JsonParseErrorText(e.what());
    Log::Error("{0}", line);
    NoteContentFault(line);
    gLastErrors = 1;
    return false;
  }
  if (!doc.is_object() || !doc.contains("objects")) {
    Log::Error("{0}: a scene file is an object with \"objects\"", label);
    gLastErrors = 1;
    return false;
  }
  // "name" is accepted but not read here. Any other extra member fails the load before an object
  // is created, which catches a misspelt key early.
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "objects" && it.key() != "name") {
      Log::Error("{0}: unknown scene member \"{1}\"", label, it.key());
      gLastErrors = 1;
      return false;
    }
  return BuildObjects(doc["objects"], label, scene, nullptr, roots);
}

bool SceneLoader::LoadSceneFile(const std::string& filePath, Scene& scene, std::vector<GameObject*>& roots) {
  gLastErrors = 0;
  std::string text;
  if (!ReadText(filePath, text)) {
    Log::Error("{0}: cannot open", filePath);
    gLastErrors = 1;
    return false;
  }
  return LoadSceneText(text, filePath, scene, roots);
}

// Fills a root that already exists, so pointers to it stay valid whether the load succeeds or not.
// The root must belong to a scene, since its scene() is dereferenced.
bool SceneLoader::LoadTemplateInto(const std::string& filePath, GameObject& root) {
  gLastErrors = 0;
  Json doc;
  if (!ParseFile(filePath, doc)) return false;
  FileContext ctx(filePath);
  BuildObject(doc, nullptr, *root.scene(), ctx, "", 0, &root);
  ctx.resolve();
  gLastErrors = ctx.errors;
  if (ctx.errors == 0) return true;
  // The root is emptied and not destroyed, because others may already refer to it.
  Empty(&root);
  return false;
}

GameObject* SceneLoader::LoadTemplateFile(const std::string& filePath, Scene& scene) {
  gLastErrors = 0;
  Json doc;
  if (!ParseFile(filePath, doc)) return nullptr;
  std::vector<GameObject*> roots;
  // Wrapped in a list of one so that a template takes the same path as a scene, with its resolving
  // and discarding. On success the single object is the only root.
  Json list = Json::array();
  list.push_back(std::move(doc));  // a copy of a big template costs as much as its parse
  if (!BuildObjects(list, filePath, scene, nullptr, roots) || roots.empty()) return nullptr;
  return roots.front();
}

}  // namespace engine
