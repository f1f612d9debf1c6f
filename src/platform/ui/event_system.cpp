/*
 * Turns mouse, touch and navigation input into event calls on UI objects, and holds the current
 * selection. Each frame the current system updates the selected object, then raycasts each pointer
 * against the draw list and passes the hit through enter/exit, press and drag handling. Navigation
 * comes last and is skipped when the selected object has used the frame's event. State per pointer
 * lives in pointers_ from press to release, so the steps depend on what earlier frames stored
 * there. Click sends a press and release to a given object without real input.
 */
#include "platform/ui/event_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/scene/describe.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

namespace engine {

using namespace ui_events;

namespace {
// Enabled event systems in the order they were enabled; the first is current.
std::vector<Ref<EventSystem>>& Systems() {
  static std::vector<Ref<EventSystem>> s;
  return s;
}

GameObject* ParentOf(GameObject* go) {
  Transform* p = go ? go->transform().parent() : nullptr;
  return p ? p->gameObject() : nullptr;
}

MoveDirection DirectionOf(Vec2 v, float deadZone) {
  // Compares squares to save a root. With a dead zone of 0.6, (0.5, 0.3) gives 0.34 < 0.36 and no
  // direction, while (0.5, 0.4) gives 0.41 and Right. Equal components count as vertical.
  if (Vec2::Dot(v, v) < deadZone * deadZone) return MoveDirection::None;
  if (std::fabs(v.x) > std::fabs(v.y)) return v.x > 0 ? MoveDirection::Right : MoveDirection::Left;
  return v.y > 0 ? MoveDirection::Up : MoveDirection::Down;
}

bool Contains(const std::vector<Ref<GameObject>>& list, GameObject* go) {
  for (auto& r : list)
    if (r.get() == go) return true;
  return false;
}
}  // namespace

EventSystem* EventSystem::current() {
  auto& s = Systems();
  // References to destroyed systems are dropped first, because the loop below dereferences each
  // entry.
  s.erase(std::remove_if(s.begin(), s.end(), [](const Ref<EventSystem>& r) { return !r; }), s.end());
  for (auto& r : s)
    if (r->isActiveAndEnabled()) return r.get();
  return nullptr;
}

// A system enabled again joins at the end of the list, behind those that stayed enabled.
void EventSystem::OnEnable() {
  auto& s = Systems();
  if (std::find(s.begin(), s.end(), Ref<EventSystem>(this)) == s.end()) s.emplace_back(this);
}

void EventSystem::OnDisable() {
  auto& s = Systems();
  s.erase(std::remove(s.begin(), s.end(), Ref<EventSystem>(this)), s.end());
  // Pointers left hanging would keep widgets highlighted or pressed.
  for (auto& [id, p] : pointers_) HandleEnterExit(p, nullptr);
  // A press or drag in progress is dropped with its pointer, so no up, click or end-drag event
  // follows.
  pointers_.clear();
}

void EventSystem::Start() {
  // Keeps a selection that was made before Start.
  if (!selected_ && firstSelected) SetSelectedGameObject(firstSelected.get());
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
  // Selecting from inside OnSelect or OnDeselect is refused; a nested change would leave the outer
  // call sending events for an outdated selection.
  if (selecting_) {
    Log::Error("EventSystem: a selection was asked for while another one is being made");
    return;
  }
  if (selected_.get() == go) return;
  selecting_ = true;
  BaseEventData e;
  e.eventSystem = this;
  GameObject* old = selected_.get();
  Execute<IDeselectHandler>(old, [&](IDeselectHandler& h) { h.OnDeselect(e); });
  // Changed between the two calls: OnDeselect still finds the old object selected, OnSelect
  // already finds the new one.
  selected_ = go;
  Execute<ISelectHandler>(go, [&](ISelectHandler& h) { h.OnSelect(e); });
  selecting_ = false;
}

// The mouse has id -1. A finger that lifted has no entry any more and gives false.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it != pointers_.end() && it->second.pointerEnter;
}

PointerEventData& EventSystem::pointer(int id) {
  auto [it, fresh] = pointers_.try_emplace(id);
  if (fresh) it->second.pointerId = id;
  it->second.eventSystem = this;
  // The data is reused from frame to frame, so the mark left by an earlier event has to be
  // cleared.
  it->second.used = false;
  return it->second;
}

// --- raycasts and clicks ------------------------------------------------------------

std::vector<RaycastResult> EventSystem::RaycastAll(Vec2 p) {
  std::vector<DrawItem> list = CollectDrawList();
  std::vector<RaycastResult> out;
  // The draw list runs back to front, so walking it from the end puts the topmost hit first. The
  // test comes before the decrement: three items visit 2, 1, 0, and an empty list visits nothing.
  for (size_t i = list.size(); i-- > 0;) {
    const DrawItem& d = list[i];
    Graphic* g = d.graphic;
    if (!g->raycastTarget || !d.blocksRaycasts) continue;
    if (d.clipped && !d.clip.Contains(p)) continue;
    if (!g->Raycast(p)) continue;
    RaycastResult r;
    r.gameObject = g->gameObject();
    r.graphic = g;
    r.canvas = d.canvas;
    r.sortingOrder = d.canvas->sortingOrder;
    // The index in the draw list: a higher depth was painted later.
    r.depth = static_cast<int>(i);
    r.screenPosition = p;
    out.push_back(r);
  }
  return out;
}

// Refuses with a reason in `why` before any event is sent. It uses its own event data, so the
// hover and press state of real pointers is untouched, and it does not ask what is drawn over the
// object.
bool EventSystem::Click(GameObject* go, std::string* why) {
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (!go) return fail("no object");
  if (!go->activeInHierarchy()) return fail("the object is inactive");
  if (!CanvasGroup::AllowsRaycasts(go)) return fail("a CanvasGroup above it lets pointers through");
  GameObject* clickTarget = GetEventHandler<IPointerClickHandler>(go);
  GameObject* downTarget = GetEventHandler<IPointerDownHandler>(go);
  GameObject* taker = clickTarget ? clickTarget : downTarget;
  if (!taker) return fail("nothing there takes a click");
  if (auto* s = taker->GetComponent<Selectable>(); s && !s->IsInteractable()) return fail("it is not interactable");

  EventSystem* es = current();
  PointerEventData e;
  e.eventSystem = es;
  e.pointerId = -1;
  if (RectTransform* rt = go->rectTransform()) e.position = e.pressPosition = rt->screenRect().center();
  e.pointerEnter = go;
  e.rawPointerPress = go;
  e.eligibleForClick = true;
  if (es) es->DeselectIfSelectionChanged(go);
  GameObject* press = ExecuteHierarchy<IPointerDownHandler>(go, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
  if (!press) press = clickTarget;
  e.pointerPress = press;
  Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
  // As with a real pointer, the click goes out only if the object that took the press is also the
  // click handler. A separate press handler below a button gets down and up, and the button gets
  // no click.
  if (clickTarget && press == clickTarget)
    Execute<IPointerClickHandler>(clickTarget, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
  return true;
}

// --- pointers --------------------------------------------------------------------

void EventSystem::DeselectIfSelectionChanged(GameObject* over) {
  // Pressing a child of the selected object keeps the selection; pressing elsewhere, or on
  // nothing, clears it. This only clears, and runs before the press event so that a handler
  // selecting itself is not undone.
  GameObject* selectable = GetEventHandler<ISelectHandler>(over);
  if (selectable != selected_.get()) SetSelectedGameObject(nullptr);
}

void EventSystem::HandleEnterExit(PointerEventData& p, GameObject* newEnter) {
  // Compares the old and new chains of object and parents, and tells only those that differ.
  // Moving from one button to another in the same panel sends an exit and an enter to the buttons
  // and nothing to the panel.
  std::vector<Ref<GameObject>> chain;
  for (GameObject* g = newEnter; g; g = ParentOf(g)) chain.emplace_back(g);
  // Works on a copy of references, since a handler may destroy objects on the way; those are then
  // skipped.
  auto old = p.hovered;
  for (auto& r : old)
    if (GameObject* g = r.get(); g && !Contains(chain, g))
      Execute<IPointerExitHandler>(g, [&](IPointerExitHandler& h) { h.OnPointerExit(p); });
  p.pointerEnter = newEnter;
  for (auto& r : chain)
    if (GameObject* g = r.get(); g && !Contains(old, g))
      Execute<IPointerEnterHandler>(g, [&](IPointerEnterHandler& h) { h.OnPointerEnter(p); });
  p.hovered = std::move(chain);
}

// A press and release within one frame set both flags, so both blocks run and the click still
// comes through.
void EventSystem::ProcessPress(PointerEventData& p, GameObject* over, bool pressed, bool released) {
  if (pressed) {
    p.eligibleForClick = true;
    p.delta = {};
    p.dragging = false;
    p.useDragThreshold = true;
    p.pressPosition = p.position;
    p.pointerPressRaycast = p.pointerCurrentRaycast;
    DeselectIfSelectionChanged(over);
    GameObject* press =
        ExecuteHierarchy<IPointerDownHandler>(over, [&](IPointerDownHandler& h) { h.OnPointerDown(p); });
    // An object that takes clicks but not presses is remembered too; otherwise the release would
    // have nothing to compare with.
    if (!press) press = GetEventHandler<IPointerClickHandler>(over);
    p.pointerPress = press;
    p.rawPointerPress = over;
    // The drag target may differ from the press target: for a button inside a scroll view, the
    // button takes the press and the view the drag.
    p.pointerDrag = GetEventHandler<IDragHandler>(over);
    if (GameObject* d = p.pointerDrag.get())
      Execute<IInitializePotentialDragHandler>(
          d, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(p); });
  }
  if (released) {
    GameObject* press = p.pointerPress.get();
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(p); });
    GameObject* clickHandler = GetEventHandler<IPointerClickHandler>(over);
    // The handler is looked up from what is under the pointer now. Sliding off a button before
    // letting go gives it the up event but no click.
    if (press && press == clickHandler && p.eligibleForClick)
      Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(p); });
    p.eligibleForClick = false;
    p.pointerPress.reset();
    p.rawPointerPress.reset();
    if (GameObject* d = p.pointerDrag.get(); d && p.dragging)
      Execute<IEndDragHandler>(d, [&](IEndDragHandler& h) { h.OnEndDrag(p); });
    p.dragging = false;
    p.pointerDrag.reset();
  }
}

void EventSystem::ProcessDrag(PointerEventData& p) {
  GameObject* drag = p.pointerDrag.get();
  if (!drag || (p.delta.x == 0 && p.delta.y == 0)) return;
  if (!p.dragging) {
    Vec2 moved = p.position - p.pressPosition;
    // Measured from where the press began, not per frame: with a threshold of 10 pixels, steps of
    // 4 start the drag on the third (12). A handler can clear useDragThreshold in
    // OnInitializePotentialDrag to start at once.
    if (p.useDragThreshold && moved.length() < static_cast<float>(pixelDragThreshold)) return;
    Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(p); });
    p.dragging = true;
  }
  // A drag takes the press away from a button under the pointer: no click at the end.
  if (GameObject* press = p.pointerPress.get(); press && press != drag) {
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(p); });
    p.eligibleForClick = false;
    p.pointerPress.reset();
    p.rawPointerPress.reset();
  }
  // Read again, because the begin or up handlers above may have destroyed the object.
  if (GameObject* d = p.pointerDrag.get()) Execute<IDragHandler>(d, [&](IDragHandler& h) { h.OnDrag(p); });
}

void EventSystem::ProcessPointer(PointerEventData& p, bool pressed, bool released, bool isMouse) {
  std::vector<RaycastResult> hits = RaycastAll(p.position);
  p.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
  GameObject* over = p.pointerCurrentRaycast.gameObject;
  // A finger enters what it touches when it lands and leaves when it lifts.
  if (pressed && !isMouse) HandleEnterExit(p, over);
  ProcessPress(p, over, pressed, released);
  // A lifted finger is over nothing, so it leaves the whole chain. The mouse stays where it is and
  // goes on to update its hover.
  if (released && !isMouse) {
    HandleEnterExit(p, nullptr);
    return;
  }
  HandleEnterExit(p, over);
  if (!released) ProcessDrag(p);
}

// --- navigation ---------------------------------------------------------------------

bool EventSystem::SendUpdateSelected() {
  GameObject* sel = selected_.get();
  if (!sel) return false;
  BaseEventData e;
  e.eventSystem = this;
  Execute<IUpdateSelectedHandler>(sel, [&](IUpdateSelectedHandler& h) { h.OnUpdateSelected(e); });
  // A selected widget that uses the event keeps this frame's keys from moving the selection,
  // submitting or cancelling.
  return e.used;
}

bool EventSystem::SendMove() {
  Vec2 mv{Input::GetAxisRaw(horizontalAxis), Input::GetAxisRaw(verticalAxis)};
  MoveDirection dir = DirectionOf(mv, 0.6f);
  // A fresh press (or a turn to another direction) always moves; a held one
  // repeats, first after repeatDelay.
  bool fresh = dir != lastFrameDir_;
  lastFrameDir_ = dir;
  if (dir == MoveDirection::None) {
    consecutiveMoves_ = 0;
    return false;
  }
  double now = Time::unscaledTime;
  bool similar = Vec2::Dot(mv, lastMove_) > 0;
  bool allow = fresh;
  if (!allow) {
    // With a delay of 0.5 s and 10 actions per second, a held direction moves at 0, 0.5, 0.6 and
    // 0.7 s. The lower bound avoids dividing by zero, and the small margin below absorbs rounding.
    double wait = similar && consecutiveMoves_ == 1 ? repeatDelay : 1.0 / std::max(0.001f, inputActionsPerSecond);
    allow = now > prevActionTime_ + wait - 1e-6;
  }
  if (!allow) return false;
  AxisEventData e;
  e.eventSystem = this;
  e.moveVector = mv;
  e.moveDir = dir;
  if (GameObject* sel = selected_.get()) {
    Execute<IMoveHandler>(sel, [&](IMoveHandler& h) { h.OnMove(e); });
  } else if (GameObject* first = firstSelected.get(); first && first->activeInHierarchy()) {
    // Nothing selected yet: the first move lands on the designated start.
    SetSelectedGameObject(first);
    // Marks the frame as used, so a submit pressed at the same moment does not trigger the object
    // just selected.
    e.Use();
  }
  // A fresh press or a turn starts the count at 1 again, which brings back the longer first delay.
  if (!similar || fresh) consecutiveMoves_ = 0;
  ++consecutiveMoves_;
  prevActionTime_ = now;
  lastMove_ = mv;
  return e.used;
}

void EventSystem::SendSubmitCancel() {
  BaseEventData e;
  e.eventSystem = this;
  GameObject* sel = selected_.get();
  if (Input::GetButtonDown(submitButton) && sel)
    Execute<ISubmitHandler>(sel, [&](ISubmitHandler& h) { h.OnSubmit(e); });
  if (Input::GetButtonDown(cancelButton)) {
    // Read again, since the submit handler may have changed the selection. onCancel is raised even
    // with nothing selected.
    sel = selected_.get();
    if (sel) Execute<ICancelHandler>(sel, [&](ICancelHandler& h) { h.OnCancel(e); });
    onCancel.Invoke(Ref<GameObject>(sel));
  }
}

// Until the mouse has shown a position other than (0, 0), a scroll or a left button, it is not
// processed, so an idle one does not hover over whatever lies in that corner. Once seen, it stays
// in play.
bool EventSystem::mouseInPlay() {
  if (!mouseSeen_) {
    const Vec2 pos = Input::mousePosition(), scroll = Input::mouseScrollDelta();
    mouseSeen_ = pos.x != 0 || pos.y != 0 || scroll.x != 0 || scroll.y != 0 || Input::GetMouseButton(0) ||
                 Input::GetMouseButtonDown(0) || Input::GetMouseButtonUp(0);
  }
  return mouseSeen_;
}

void EventSystem::Update() {
  // Only the current system acts, so a second one in an additive scene stays quiet.
  if (current() != this) return;
  // Done before anything is sent, so a hidden object receives no update, move or submit.
  if (GameObject* sel = selected_.get(); sel && !sel->activeInHierarchy()) SetSelectedGameObject(nullptr);
  bool used = SendUpdateSelected();

  int touches = Input::touchCount();
  // While a finger is down or lifting, the mouse is not read at all.
  if (touches > 0) {
    std::vector<int> lifted;
    for (int i = 0; i < touches; ++i) {
      Touch t = Input::GetTouch(i);
      PointerEventData& p = pointer(t.fingerId);
      bool pressed = t.phase == TouchPhase::Began;
      bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
      // Taken before the stored position is overwritten. A landing finger has no earlier position
      // to compare with, so its delta is zero.
      p.delta = pressed ? Vec2{} : t.position - p.position;
      p.position = t.position;
      p.button = PointerButton::Left;
      ProcessPointer(p, pressed, released, false);
      if (released) lifted.push_back(t.fingerId);
    }
    // Removed after the loop, so a later touch with the same id starts with new data.
    for (int id : lifted) pointers_.erase(id);
  } else if (Input::mousePresent() && mouseInPlay()) {
    PointerEventData& p = pointer(-1);
    Vec2 pos = Input::mousePosition();
    p.delta = mousePositionKnown_ ? pos - p.position : Vec2{};
    p.position = pos;
    mousePositionKnown_ = true;
    p.button = PointerButton::Left;
    // Cleared first, so the enter, press and drag handlers do not see the scroll of an earlier
    // frame.
    p.scrollDelta = {};
    ProcessPointer(p, Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0), true);
    Vec2 scroll = Input::mouseScrollDelta();
    if (scroll.x != 0 || scroll.y != 0) {
      p.scrollDelta = scroll;
      ExecuteHierarchy<IScrollHandler>(p.pointerCurrentRaycast.gameObject, [&](IScrollHandler& h) { h.OnScroll(p); });
    }
  }

  if (sendNavigationEvents) {
    // A move that was used also holds back submit and cancel for this frame.
    if (!used) used = SendMove();
    if (!used) SendSubmitCancel();
  }
}

void EventSystem::describe(Describer<EventSystem>& d) {
  d.field("firstSelected", &EventSystem::firstSelected, "selected at start")
      .field("sendNavigationEvents", &EventSystem::sendNavigationEvents)
      .field("pixelDragThreshold", &EventSystem::pixelDragThreshold, "pixels")
      .field("horizontalAxis", &EventSystem::horizontalAxis)
      .field("verticalAxis", &EventSystem::verticalAxis)
      .field("submitButton", &EventSystem::submitButton)
      .field("cancelButton", &EventSystem::cancelButton)
      .field("inputActionsPerSecond", &EventSystem::inputActionsPerSecond, "navigation repeats per second")
      .field("repeatDelay", &EventSystem::repeatDelay, "s before navigation repeats")
      .field("onCancel", &EventSystem::onCancel, "calls when the cancel button goes down (object)");
}

}  // namespace engine
