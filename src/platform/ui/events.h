// The UI event vocabulary: what the EventSystem tells widgets (and any game
// component that wants it) about pointers, selection and menu navigation.
// A component takes part by also deriving from one of the handler
// interfaces below; only active and enabled components receive events.
//
//   struct Popup : Component, IPointerClickHandler {
//     void OnPointerClick(PointerEventData& e) override { Close(); }
//   };
#pragma once

#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace engine {

class EventSystem;
class Graphic;
class Canvas;

// One graphic under a screen point.
struct RaycastResult {
  GameObject* gameObject = nullptr;  // the graphic's object
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;  // its root canvas
  int sortingOrder = 0;      // the root canvas's sorting order
  int depth = 0;             // draw index: higher is drawn later (on top)
  Vec2 screenPosition;       // pixels, origin lower-left
};

struct BaseEventData {
  EventSystem* eventSystem = nullptr;
  // A handler sets this to stop the event system from acting further on the event.
  bool used = false;
  void Use() { used = true; }
};

enum class PointerButton { Left, Right, Middle };

// Pointer ids: the mouse is -1; touches use their finger id (0, 1, ...).
struct PointerEventData : BaseEventData {
  int pointerId = -1;
  PointerButton button = PointerButton::Left;
  Vec2 position;                         // pixels, origin lower-left
  Vec2 delta;                            // pixels since the last frame
  Vec2 pressPosition;                    // pixels, where the press began
  Vec2 scrollDelta;                      // wheel notches this frame, +y away from the user
  Ref<GameObject> pointerEnter;          // the object the pointer is over
  Ref<GameObject> pointerPress;          // the object that took the press (and may get the click)
  Ref<GameObject> rawPointerPress;       // the object hit when the press began
  Ref<GameObject> pointerDrag;           // the object being dragged
  std::vector<Ref<GameObject>> hovered;  // pointerEnter and the parents that were told of the entry
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  bool eligibleForClick = false;
  bool dragging = false;
  // Whether the drag waits for the pointer to move the event system's
  // pixelDragThreshold (sliders start at once).
  bool useDragThreshold = true;
};

enum class MoveDirection { Left, Up, Right, Down, None };

struct AxisEventData : BaseEventData {
  MoveDirection moveDir = MoveDirection::None;
  Vec2 moveVector;  // raw axis values, -1..1
};

// --- handler interfaces ---------------------------------------------------
// Each interface is a plain abstract base; a component derives from any number of them.
#define CS_UI_HANDLER(Name, Method, Data) \
  struct Name {                           \
    virtual ~Name() = default;            \
    virtual void Method(Data& e) = 0;     \
  };
CS_UI_HANDLER(IPointerEnterHandler, OnPointerEnter, PointerEventData)
CS_UI_HANDLER(IPointerExitHandler, OnPointerExit, PointerEventData)
CS_UI_HANDLER(IPointerDownHandler, OnPointerDown, PointerEventData)
CS_UI_HANDLER(IPointerUpHandler, OnPointerUp, PointerEventData)
// A press and a release on the same object, without a drag in between.
CS_UI_HANDLER(IPointerClickHandler, OnPointerClick, PointerEventData)
// Sent on press to the object that would be dragged, before any movement.
CS_UI_HANDLER(IInitializePotentialDragHandler, OnInitializePotentialDrag, PointerEventData)
CS_UI_HANDLER(IBeginDragHandler, OnBeginDrag, PointerEventData)
CS_UI_HANDLER(IDragHandler, OnDrag, PointerEventData)
CS_UI_HANDLER(IEndDragHandler, OnEndDrag, PointerEventData)
CS_UI_HANDLER(IScrollHandler, OnScroll, PointerEventData)
CS_UI_HANDLER(ISelectHandler, OnSelect, BaseEventData)
CS_UI_HANDLER(IDeselectHandler, OnDeselect, BaseEventData)
// Every frame while the object is the current selection.
CS_UI_HANDLER(IUpdateSelectedHandler, OnUpdateSelected, BaseEventData)
CS_UI_HANDLER(IMoveHandler, OnMove, AxisEventData)
CS_UI_HANDLER(ISubmitHandler, OnSubmit, BaseEventData)
CS_UI_HANDLER(ICancelHandler, OnCancel, BaseEventData)
#undef CS_UI_HANDLER

// --- dispatch ----------------------------------------------------------------
namespace ui_events {

// Calls `fn` on every active, enabled component of `go` that implements H
// (handlers may add or destroy components meanwhile). True if one did.
template <class H, class F>
bool Execute(GameObject* go, F&& fn) {
  if (!go || !go->activeInHierarchy()) return false;
  std::vector<Ref<Component>> comps;
  for (auto& c : go->components())
    if (dynamic_cast<H*>(c.get())) comps.emplace_back(c.get());
  bool any = false;
  for (auto& r : comps) {
    Component* c = r.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    if (H* h = dynamic_cast<H*>(c)) {
      any = true;
      fn(*h);
    }
  }
  return any;
}

template <class H>
bool CanHandle(const GameObject* go) {
  if (!go || !go->activeInHierarchy()) return false;
  for (auto& c : go->components())
    if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) return true;
  return false;
}

// The first object from `go` up through its parents that handles H.
template <class H>
GameObject* GetEventHandler(GameObject* go) {
  for (GameObject* g = go; g; g = g->transform().parent() ? g->transform().parent()->gameObject() : nullptr)
    if (CanHandle<H>(g)) return g;
  return nullptr;
}

// Executes on the first object up the hierarchy that handles H; returns it.
template <class H, class F>
GameObject* ExecuteHierarchy(GameObject* go, F&& fn) {
  GameObject* target = GetEventHandler<H>(go);
  if (target) Execute<H>(target, fn);
  return target;
}

}  // namespace ui_events
}  // namespace engine
