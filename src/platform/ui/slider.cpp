/*
 * Turns pointer positions, navigation keys and direct calls into one clamped number and shows it
 * by moving the anchors of two rectangles. Once awake, changes pass through Set, which clamps,
 * drops repeats, stores, redraws and then raises the event. Presses and drags arrive as a share of
 * the bar, key moves as a step added to the value. LateUpdate repeats the clamp, so limits written
 * straight into the public fields take effect too.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/graphic.h"

namespace engine {

float Slider::Clamp(float v) const {
  // The ends are sorted because std::clamp is undefined when its low bound exceeds its high one; a
  // range of 10 to 0 clamps like 0 to 10.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

float Slider::step() const { return wholeNumbers ? 1.f : (maxValue - minValue) * 0.1f; }

float Slider::normalizedValue() const {
  if (std::fabs(maxValue - minValue) < 1e-6f) return 0;
  return Mathf::InverseLerp(minValue, maxValue, value_);
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * Mathf::Clamp01(t)); }

void Slider::Set(float v, bool notify) {
  float nv = Clamp(v);
  if (nv == value_) return;
  // Stored before the event is raised, so a listener reading value() sees the new number, and one
  // that sets the same number again stops at the test above.
  value_ = nv;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::SetRange(float min, float max) {
  minValue = min;
  maxValue = max;
  Set(value_, true);
  // Set returns early when the value stays put, yet its place on the bar may have moved: 5 is
  // halfway along 0 to 10 but a quarter along 0 to 20.
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  int axis = horizontal() ? 0 : 1;
  float t = normalizedValue();
  auto setAxis = [axis](Vec2& v, float x) { (axis == 0 ? v.x : v.y) = x; };
  if (RectTransform* fill = fillRect.get()) {
    Vec2 amin{0, 0}, amax{1, 1};
    Image* img = fill->gameObject()->GetComponent<Image>();
    if (img && img->type == ImageType::Filled) {
      img->SetFillAmount(t);
    } else if (reversed()) {
      // With t at 0.25 a reversed fill spans 0.75 to 1, a normal one 0 to 0.25.
      setAxis(amin, 1 - t);
    } else {
      setAxis(amax, t);
    }
    fill->anchorMin = amin;
    fill->anchorMax = amax;
  }
  if (RectTransform* handle = handleRect.get()) {
    Vec2 amin{0, 0}, amax{1, 1};
    setAxis(amin, reversed() ? 1 - t : t);
    setAxis(amax, reversed() ? 1 - t : t);
    handle->anchorMin = amin;
    handle->anchorMax = amax;
  }
}

void Slider::Awake() {
  Selectable::Awake();
  // Assigned directly rather than through Set, so start-up raises no event.
  value_ = Clamp(value_);
  UpdateVisuals();
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

void Slider::LateUpdate() {
  Selectable::LateUpdate();
  // minValue / maxValue may have been changed directly.
  float c = Clamp(value_);
  if (c != value_) Set(c, true);
}

void Slider::SetFromPointer(Vec2 p) {
  // The bar is the area the handle (or the fill) slides in.
  RectTransform* area = nullptr;
  if (RectTransform* h = handleRect.get()) area = dynamic_cast<RectTransform*>(h->parent());
  if (!area)
    if (RectTransform* f = fillRect.get()) area = dynamic_cast<RectTransform*>(f->parent());
  if (!area) area = gameObject()->rectTransform();
  if (!area) return;
  Rect r = area->screenRect();
  // A bar starting at x 100 and 200 wide gives 0.25 for a pointer at 150, or 0.75 once reversed; a
  // bar without size gives 0 instead of dividing by zero.
  float t = horizontal() ? (r.width > 0 ? (p.x - r.x) / r.width : 0) : (r.height > 0 ? (p.y - r.y) / r.height : 0);
  t = Mathf::Clamp01(t);
  if (reversed()) t = 1 - t;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  SetFromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  SetFromPointer(e.position);
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

// Along its own axis the keys move the value; across it they navigate.
void Slider::OnMove(AxisEventData& e) {
  float s = reversed() ? -step() : step();
  float delta = 0;
  if (IsInteractable()) {
    switch (e.moveDir) {
      case MoveDirection::Left:
        // A neighbour on this side wins over the value. In Automatic mode the overrides below
        // report none along the slider's axis, so the key moves the value; an Explicit link makes
        // it navigate.
        delta = horizontal() && !FindSelectableOnLeft() ? -s : 0;
        break;
      case MoveDirection::Right:
        delta = horizontal() && !FindSelectableOnRight() ? s : 0;
        break;
      case MoveDirection::Down:
        delta = !horizontal() && !FindSelectableOnDown() ? -s : 0;
        break;
      case MoveDirection::Up:
        delta = !horizontal() && !FindSelectableOnUp() ? s : 0;
        break;
      case MoveDirection::None:
        break;
    }
  }
  if (delta == 0) return Selectable::OnMove(e);
  // At the end of the range this changes nothing, but the event is still used up, so the key does
  // not navigate away.
  SetValue(value_ + delta);
  e.Use();
}

Selectable* Slider::FindSelectableOnLeft() {
  if (navigation.mode == Navigation::Mode::Automatic && horizontal()) return nullptr;
  return Selectable::FindSelectableOnLeft();
}
Selectable* Slider::FindSelectableOnRight() {
  if (navigation.mode == Navigation::Mode::Automatic && horizontal()) return nullptr;
  return Selectable::FindSelectableOnRight();
}
Selectable* Slider::FindSelectableOnUp() {
  if (navigation.mode == Navigation::Mode::Automatic && !horizontal()) return nullptr;
  return Selectable::FindSelectableOnUp();
}
Selectable* Slider::FindSelectableOnDown() {
  if (navigation.mode == Navigation::Mode::Automatic && !horizontal()) return nullptr;
  return Selectable::FindSelectableOnDown();
}

void Slider::describe(Describer<Slider>& d) {
  d.field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .field("wholeNumbers", &Slider::wholeNumbers, "values snap to integers")
      .field("value", &Slider::value_)
      .field("direction", &Slider::direction, "LeftToRight, RightToLeft, BottomToTop, TopToBottom")
      .field("fillRect", &Slider::fillRect)
      .field("handleRect", &Slider::handleRect)
      .field("onValueChanged", &Slider::onValueChanged, "calls with the new value (float)");
  d.method("SetValue", &Slider::SetValue);
}

}  // namespace engine
