/*
 * Builds the back-to-front list of graphics, works out how canvas groups combine for an object,
 * and converts between screen pixels and anchored positions. Canvases enter a shared list when
 * enabled and leave it when disabled or destroyed; CollectDrawList turns that list into the set of
 * branches worth walking. Walk goes down from the scene roots and carries the root canvas, clip
 * and raycast state along, while the CanvasGroup questions go up from a single object and stop at
 * a group that ignores its parents.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/scene/describe.h"
#include "platform/ui/graphic.h"

namespace engine {

namespace {
GameObject* ParentObject(const GameObject* go) {
  Transform* p = go->transform().parent();
  return p ? p->gameObject() : nullptr;
}

// Rectangles that do not meet give a zero size, not a negative one: x spans 0..10 and 20..30 give
// x0 = 20 and x1 = 10, so the width is max(0, -10) = 0.
Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

std::vector<Canvas*>& LiveCanvases() {
  static auto* v = new std::vector<Canvas*>();  // never freed: components may leave it during exit
  return *v;
}

struct Walk {
  // Root canvases are visited whole one after the other, so each one's items
  // are contiguous and in tree order.
  std::vector<DrawItem> items;
  // The live canvases and every object above one: outside a canvas the walk enters only these,
  // so the rest of a scene (a track's thousands of objects) costs nothing.
  std::vector<const GameObject*> towardCanvas;

  bool leadsToCanvas(const GameObject* go) const {
    return std::find(towardCanvas.begin(), towardCanvas.end(), go) != towardCanvas.end();
  }

  // The root, clip and flags are passed by value, so what a mask or group changes here reaches the
  // children of this object but not its siblings.
  void visit(GameObject* go, Canvas* root, Rect clip, bool clipped, bool raycasts) {
    if (!go->activeInHierarchy()) return;
    if (!root && !leadsToCanvas(go)) return;
    // One pass over the components, in their order, for what GetComponent and GetComponents
    // would find: the first canvas and mask, every group and graphic.
    Canvas* canvas = nullptr;
    RectMask2D* mask = nullptr;
    bool anyGraphic = false;
    for (const auto& c : go->components()) {
      Component* k = c.get();
      if (!canvas && detail::IsA<Canvas>(k)) canvas = detail::AsA<Canvas>(k);
      if (!mask && detail::IsA<RectMask2D>(k)) mask = detail::AsA<RectMask2D>(k);
      if (detail::IsA<CanvasGroup>(k)) {
        auto* g = detail::AsA<CanvasGroup>(k);
        if (g->isActiveAndEnabled()) {
          // The inherited answer is dropped before the group's own flag is applied, so a group
          // that ignores its parents can still switch raycasts off itself.
          if (g->ignoreParentGroups) raycasts = true;
          raycasts = raycasts && g->blocksRaycasts;
        }
      }
      anyGraphic = anyGraphic || detail::IsA<Graphic>(k);
    }
    // A canvas nested in another leaves `root` alone, so its graphics are sorted by the outer
    // canvas's order.
    if (!root && canvas && canvas->isActiveAndEnabled()) root = canvas;
    if (mask && !mask->isActiveAndEnabled()) mask = nullptr;
    RectTransform* rect = go->rectTransform();
    if (root && rect && anyGraphic) {
      // The cast gives null for no mask and for a plain RectMask2D, so only a Mask can hide its
      // graphic. The hidden graphic still goes into the list, where it can take pointer hits.
      auto* m = dynamic_cast<Mask*>(mask);
      bool hidden = m && !m->showMaskGraphic;
      for (const auto& c : go->components())
        if (detail::IsA<Graphic>(c.get()))
          if (auto* gr = detail::AsA<Graphic>(c.get()); gr->isActiveAndEnabled())
            items.push_back({gr, root, clip, clipped, raycasts, hidden});
    }
    // The clip is narrowed after this object's own graphics were added: a mask cuts its children,
    // not itself. `clipped` tells an empty clip from having none.
    if (mask && rect) {
      Rect r = rect->screenRect();
      clip = clipped ? Intersect(clip, r) : r;
      clipped = true;
    }
    for (Transform* ch : go->transform().children()) visit(ch->gameObject(), root, clip, clipped, raycasts);
  }
};
}  // namespace

// --- Canvas ---------------------------------------------------------------------

float Canvas::scaleFactor() const { return Display::uiScale(); }

const std::vector<Canvas*>& Canvas::live() { return LiveCanvases(); }
void Canvas::OnEnable() {
  auto& v = LiveCanvases();
  if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}
void Canvas::OnDisable() { std::erase(LiveCanvases(), this); }
// Erases again in case the canvas is still listed, so that no dangling pointer stays behind;
// erasing an absent entry does nothing.
Canvas::~Canvas() { std::erase(LiveCanvases(), this); }

// Climbs to the very top and keeps the last canvas met, without asking whether it is enabled.
Canvas* Canvas::rootCanvas() {
  Canvas* top = this;
  for (GameObject* g = ParentObject(gameObject()); g; g = ParentObject(g))
    if (auto* c = g->GetComponent<Canvas>()) top = c;
  return top;
}

void Canvas::describe(Describer<Canvas>& d) {
  d.field("sortingOrder", &Canvas::sortingOrder, "higher orders draw on top")
      .field("renderMode", &Canvas::renderMode, "ScreenSpaceOverlay");
}

// --- CanvasGroup --------------------------------------------------------------------

namespace {
// Calls `f` with each group on `g`, in component order, without gathering them into a list.
template <class F>
void EachGroup(const GameObject* g, F&& f) {
  for (const auto& c : g->components())
    if (detail::IsA<CanvasGroup>(c.get())) f(detail::AsA<CanvasGroup>(c.get()));
}
}  // namespace

// Clamps each alpha before multiplying: 0.5 on the object and 0.5 on its parent give 0.25. A group
// that ignores its parents ends the climb only after all groups on the same object have counted.
float CanvasGroup::EffectiveAlpha(const GameObject* go) {
  if (liveCount() == 0) return 1;
  float a = 1;
  for (const GameObject* g = go; g; g = ParentObject(g)) {
    bool stop = false;
    EachGroup(g, [&](CanvasGroup* cg) {
      if (cg->enabled()) {
        a *= std::clamp(cg->alpha, 0.f, 1.f);
        stop |= cg->ignoreParentGroups;
      }
    });
    if (stop) break;
  }
  return a;
}

bool CanvasGroup::AllowsInteraction(const GameObject* go) {
  if (liveCount() == 0) return true;
  for (const GameObject* g = go; g; g = ParentObject(g)) {
    bool stop = false, allowed = true;
    EachGroup(g, [&](CanvasGroup* cg) {
      if (cg->enabled()) {
        allowed = allowed && cg->interactable;
        stop |= cg->ignoreParentGroups;
      }
    });
    // The refusal is tested before `stop`, so a group that ignores its parents still has its own
    // say.
    if (!allowed) return false;
    if (stop) break;
  }
  return true;
}

bool CanvasGroup::Above::AllowsInteraction(const GameObject* go) {
  if (liveCount() == 0) return true;
  size_t n = 0;
  // An unchanged epoch means no group was made or destroyed since, so the remembered pointers are
  // still good. epoch_ starts at 0 and the census at 1, which makes the first call gather the
  // groups.
  bool same = epoch_ == Census::epoch;
  for (const GameObject* g = go; g; g = ParentObject(g), ++n)
    if (same && (n >= chain_.size() || chain_[n] != g)) same = false;
  // The length test catches a chain that became shorter: with button, panel, canvas remembered and
  // only button, panel left, each step matches but n is 2 against 3.
  if (!same || n != chain_.size()) {
    chain_.clear();
    groups_.clear();
    for (const GameObject* g = go; g; g = ParentObject(g)) {
      // The level is the chain's length before the object is added: 0 for `go`, 1 for its parent.
      // Groups of one object therefore share a level and lie side by side.
      EachGroup(g, [&](CanvasGroup* cg) { groups_.emplace_back(static_cast<uint32_t>(chain_.size()), cg); });
      chain_.push_back(g);
    }
    epoch_ = Census::epoch;
  }
  // The walk of CanvasGroup::AllowsInteraction, over the groups remembered.
  for (size_t i = 0; i < groups_.size();) {
    const uint32_t level = groups_[i].first;
    bool stop = false, allowed = true;
    for (; i < groups_.size() && groups_[i].first == level; ++i) {
      const CanvasGroup* cg = groups_[i].second;
      if (cg->enabled()) {
        allowed = allowed && cg->interactable;
        stop |= cg->ignoreParentGroups;
      }
    }
    if (!allowed) return false;
    if (stop) break;
  }
  return true;
}

bool CanvasGroup::AllowsRaycasts(const GameObject* go) {
  if (liveCount() == 0) return true;
  for (const GameObject* g = go; g; g = ParentObject(g)) {
    bool stop = false, allowed = true;
    EachGroup(g, [&](CanvasGroup* cg) {
      if (cg->enabled()) {
        allowed = allowed && cg->blocksRaycasts;
        stop |= cg->ignoreParentGroups;
      }
    });
    if (!allowed) return false;
    if (stop) break;
  }
  return true;
}

void CanvasGroup::describe(Describer<CanvasGroup>& d) {
  d.field("alpha", &CanvasGroup::alpha, "0..1, multiplies the subtree")
      .field("interactable", &CanvasGroup::interactable)
      .field("blocksRaycasts", &CanvasGroup::blocksRaycasts, "false lets pointers through")
      .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
  d.method("SetAlpha", &CanvasGroup::SetAlpha);
}

void Mask::describe(Describer<Mask>& d) { d.field("showMaskGraphic", &Mask::showMaskGraphic); }

// --- draw list --------------------------------------------------------------------------

std::vector<DrawItem> CollectDrawList() {
  Walk w;
  // Stops climbing at an ancestor already recorded, because everything above it was recorded with
  // it.
  for (Canvas* c : LiveCanvases())
    for (const GameObject* g = c->gameObject(); g && !w.leadsToCanvas(g); g = ParentObject(g)) w.towardCanvas.push_back(g);
  World& world = World::get();
  std::vector<Scene*> scenes = world.loadedScenes();
  scenes.push_back(&world.dontDestroyScene());
  for (Scene* s : scenes) {
    auto roots = s->GetRootGameObjects();
    for (GameObject* r : roots) w.visit(r, nullptr, {}, false, true);
  }
  // The sort must be stable: canvases A, B, C with orders 1, 0, 1 come out as B, A, C, each with
  // its items still together in tree order.
  std::stable_sort(w.items.begin(), w.items.end(), [](const DrawItem& a, const DrawItem& b) {
    return a.canvas->sortingOrder < b.canvas->sortingOrder;
  });
  // The explicit move avoids a copy, since a member of a local object is not moved by a plain
  // return.
  return std::move(w.items);
}

// --- positions ----------------------------------------------------------------------------

Vec2 LocalToCanvasScale(const RectTransform& rt) {
  auto* parent = dynamic_cast<RectTransform*>(rt.parent());
  if (!parent) return {1, 1};
  // Compares the parent's size on the canvas with its own: 200 canvas units for a size of 100
  // gives 2. A side without extent counts as 1, which avoids dividing by zero.
  Rect pr = parent->canvasRect();
  Vec2 ps = parent->size();
  return {ps.x > 0 ? pr.width / ps.x : 1.f, ps.y > 0 ? pr.height / ps.y : 1.f};
}

Vec2 UiScreenPosition(const RectTransform& rt) {
  Rect r = rt.screenRect();
  return {r.x + r.width * rt.pivot.x, r.y + r.height * rt.pivot.y};
}

// Shifts the anchored position by the missing pixels divided by the pixels per local unit. With a
// local scale of 1 and a UI scale of 1.5, 30 pixels to the right add 20 units. An axis scaled to
// almost nothing is left where it is.
void SetUiScreenPosition(RectTransform& rt, Vec2 pixels) {
  Vec2 now = UiScreenPosition(rt);
  Vec2 k = LocalToCanvasScale(rt);
  float s = Display::uiScale();
  auto safe = [](float v, float d) { return std::fabs(d) > 1e-9f ? v / d : 0.f; };
  rt.anchoredPosition.x += safe(pixels.x - now.x, k.x * s);
  rt.anchoredPosition.y += safe(pixels.y - now.y, k.y * s);
}

}  // namespace engine
