/*
 * Keeps the interaction state of a widget, shows it as a tint on a graphic and moves the selection
 * between widgets. Pointer and selection events change flags or the event system's selection and
 * then call ApplyState, which derives the state afresh through currentState; LateUpdate repeats
 * this each frame. The selection itself lives in the EventSystem, not here. Move events pick a
 * neighbour by explicit link or by a search over the other widgets' screen positions, and Button
 * adds a click action on top.
 */
#include "platform/ui/selectable.h"

#include <limits>

#include "platform/core/objects.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"

namespace engine {

void ColorBlock::describe(Describer<ColorBlock>& d) {
  d.field("normalColor", &ColorBlock::normalColor)
      .field("highlightedColor", &ColorBlock::highlightedColor, "pointer over it")
      .field("pressedColor", &ColorBlock::pressedColor)
      .field("selectedColor", &ColorBlock::selectedColor, "the event system's current selection")
      .field("disabledColor", &ColorBlock::disabledColor)
      .field("colorMultiplier", &ColorBlock::colorMultiplier);
}

void Navigation::describe(Describer<Navigation>& d) {
  d.field("mode", &Navigation::mode, "None, Horizontal, Vertical, Automatic or Explicit")
      .field("selectOnUp", &Navigation::selectOnUp)
      .field("selectOnDown", &Navigation::selectOnDown)
      .field("selectOnLeft", &Navigation::selectOnLeft)
      .field("selectOnRight", &Navigation::selectOnRight);
}

// --- Selectable ---------------------------------------------------------------------

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() { ApplyState(); }

void Selectable::OnDisable() {
  // Otherwise a widget disabled while hovered or pressed could come back in that state, though the
  // pointer has long since left or been released.
  pointerInside_ = pointerDown_ = false;
  ApplyState();
}

// State colours follow changes made directly to `interactable` or to a canvas group.
void Selectable::LateUpdate() { ApplyState(); }

void Selectable::SetInteractable(bool v) {
  interactable = v;
  // Drops the selection so that it does not stay on a widget that cannot be used. Writing the
  // interactable field directly skips this step; LateUpdate then only updates the colour.
  if (!v && isSelected())
    if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(nullptr);
  ApplyState();
}

bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && groupsAbove_.AllowsInteraction(gameObject());
}

bool Selectable::isSelected() const {
  EventSystem* es = EventSystem::current();
  return es && es->currentSelectedGameObject() == gameObject();
}

Selectable::State Selectable::currentState() const {
  // The order sets the priority. A press usually selects the widget too, so Pressed is tested
  // before Selected, or its colour would be hidden; a selected widget keeps the selected colour
  // while the pointer is over it.
  if (!IsInteractable()) return State::Disabled;
  if (pointerDown_) return State::Pressed;
  if (isSelected()) return State::Selected;
  if (pointerInside_) return State::Highlighted;
  return State::Normal;
}

void Selectable::ApplyState() {
  Graphic* g = targetGraphic.get();
  if (!g) return;
  if (transition != Transition::ColorTint) {
    // Clears a tint left over from when the transition was ColorTint.
    g->stateTint = Color::white();
    return;
  }
  Color c = colors.normalColor;
  switch (currentState()) {
    case State::Normal:
      c = colors.normalColor;
      break;
    case State::Highlighted:
      c = colors.highlightedColor;
      break;
    case State::Pressed:
      c = colors.pressedColor;
      break;
    case State::Selected:
      c = colors.selectedColor;
      break;
    case State::Disabled:
      c = colors.disabledColor;
      break;
  }
  // Alpha is scaled as well and nothing is capped here: alpha 0.5 with a multiplier of 2 becomes
  // 1.
  float m = colors.colorMultiplier;
  g->stateTint = {c.r * m, c.g * m, c.b * m, c.a * m};
}

void Selectable::Select() {
  // A call made while the event system is already changing the selection is dropped rather than
  // nested.
  if (EventSystem* es = EventSystem::current(); es && !es->alreadySelecting()) es->SetSelectedGameObject(gameObject());
}

Selectable* Selectable::FindSelectable(Vec2 dir) {
  RectTransform* rt = gameObject()->rectTransform();
  if (!rt) return nullptr;
  Vec2 from = rt->screenRect().center();
  Selectable* best = nullptr;
  float bestScore = -std::numeric_limits<float>::infinity();
  for (Selectable* s : FindObjectsOfType<Selectable>()) {
    if (s == this || !s->IsInteractable() || s->navigation.mode == Navigation::Mode::None) continue;
    RectTransform* ort = s->gameObject()->rectTransform();
    if (!ort) continue;
    Vec2 v = ort->screenRect().center() - from;
    float dot = Vec2::Dot(dir, v);
    // Rejects targets behind or exactly sideways, and one with the same centre, for which the
    // division below would be by zero.
    if (dot <= 0) continue;
    // Favours targets straight ahead and near: cos(angle) / distance.
    float score = dot / Vec2::Dot(v, v);
    // For direction (1, 0), a target at offset (100, 0) scores 100 / 10000 = 0.01 and one at (100,
    // 100) scores 100 / 20000 = 0.005, so the straight one wins. On a tie the first one found
    // stays.
    if (score > bestScore) {
      bestScore = score;
      best = s;
    }
  }
  return best;
}

namespace {
Selectable* Follow(const Ref<Selectable>& r) {
  Selectable* s = r.get();
  // An explicit link that is empty or leads to a widget that is not interactable gives no target;
  // the search is not tried instead.
  return s && s->IsInteractable() ? s : nullptr;
}
}  // namespace

// Explicit uses the link alone, Automatic and Horizontal search along x, and Vertical and None
// give no target. The other three directions work alike, with Vertical in place of Horizontal for
// up (+y) and down (-y).
Selectable* Selectable::FindSelectableOnLeft() {
  using M = Navigation::Mode;
  if (navigation.mode == M::Explicit) return Follow(navigation.selectOnLeft);
  if (navigation.mode == M::Automatic || navigation.mode == M::Horizontal) return FindSelectable({-1, 0});
  return nullptr;
}
Selectable* Selectable::FindSelectableOnRight() {
  using M = Navigation::Mode;
  if (navigation.mode == M::Explicit) return Follow(navigation.selectOnRight);
  if (navigation.mode == M::Automatic || navigation.mode == M::Horizontal) return FindSelectable({1, 0});
  return nullptr;
}
Selectable* Selectable::FindSelectableOnUp() {
  using M = Navigation::Mode;
  if (navigation.mode == M::Explicit) return Follow(navigation.selectOnUp);
  if (navigation.mode == M::Automatic || navigation.mode == M::Vertical) return FindSelectable({0, 1});
  return nullptr;
}
Selectable* Selectable::FindSelectableOnDown() {
  using M = Navigation::Mode;
  if (navigation.mode == M::Explicit) return Follow(navigation.selectOnDown);
  if (navigation.mode == M::Automatic || navigation.mode == M::Vertical) return FindSelectable({0, -1});
  return nullptr;
}

void Selectable::OnMove(AxisEventData& e) {
  Selectable* next = nullptr;
  switch (e.moveDir) {
    case MoveDirection::Left:
      next = FindSelectableOnLeft();
      break;
    case MoveDirection::Right:
      next = FindSelectableOnRight();
      break;
    case MoveDirection::Up:
      next = FindSelectableOnUp();
      break;
    case MoveDirection::Down:
      next = FindSelectableOnDown();
      break;
    case MoveDirection::None:
      break;
  }
  // The event is marked used only when there is a widget to move to; otherwise the selection stays
  // where it is.
  if (next && e.eventSystem) {
    e.eventSystem->SetSelectedGameObject(next->gameObject());
    e.Use();
  }
}

void Selectable::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  ApplyState();
}
void Selectable::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
  ApplyState();
}
void Selectable::OnPointerDown(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  // Pressing a widget selects it, so keys and the gamepad carry on from there.
  if (IsInteractable() && navigation.mode != Navigation::Mode::None) Select();
  // Set even when the widget is not interactable: currentState tests Disabled first, so the
  // pressed colour stays hidden.
  pointerDown_ = true;
  ApplyState();
}
void Selectable::OnPointerUp(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  pointerDown_ = false;
  ApplyState();
}
void Selectable::OnSelect(BaseEventData&) { ApplyState(); }
void Selectable::OnDeselect(BaseEventData&) { ApplyState(); }

void Selectable::describe(Describer<Selectable>& d) {
  d.field("interactable", &Selectable::interactable)
      .field("transition", &Selectable::transition, "None or ColorTint")
      .field("colors", &Selectable::colors, "state colours: normalColor, highlightedColor, ...")
      .field("targetGraphic", &Selectable::targetGraphic, "default: the graphic on the same object")
      .field("navigation", &Selectable::navigation, "{mode, selectOnUp/Down/Left/Right}");
  d.method("SetInteractable", &Selectable::SetInteractable).method("Select", &Selectable::Select);
}

// --- Button -----------------------------------------------------------------------------

void Button::Press() {
  // Clicks, submits and direct calls all come through here, so this one check covers them all.
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  Press();
}

void Button::OnSubmit(BaseEventData&) { Press(); }

void Button::describe(Describer<Button>& d) {
  d.field("onClick", &Button::onClick, "calls made on a click");
  d.method("Press", &Button::Press);
}

}  // namespace engine
