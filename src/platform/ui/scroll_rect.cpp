/*
 * Moves a content rectangle behind a viewport in response to dragging, the wheel and calls from
 * code. The handlers shift the content or set drag state; LateUpdate does the coasting, measures
 * the speed during a drag and raises onValueChanged, so moves made in any of these ways are
 * noticed in one place. MoveContent does the clamping, on bounds from GetBounds.
 */
#include "platform/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/time.h"
#include "platform/ui/canvas.h"

namespace engine {

namespace {
float& Axis(Vec2& v, int a) { return a == 0 ? v.x : v.y; }
float Min(const Rect& r, int a) { return a == 0 ? r.x : r.y; }
float Size(const Rect& r, int a) { return a == 0 ? r.width : r.height; }
}  // namespace

RectTransform* ScrollRect::view() const {
  if (RectTransform* v = viewport.get()) return v;
  return gameObject()->rectTransform();
}

// Canvas-unit rectangles. Content smaller than the view counts as the view's
// size around the content's pivot, so it stays put instead of sliding.
void ScrollRect::GetBounds(Rect& v, Rect& c) const {
  v = view() ? view()->canvasRect() : Rect{};
  RectTransform* ct = content.get();
  c = ct ? ct->canvasRect() : v;
  Vec2 pivot = ct ? ct->pivot : Vec2{0.5f, 0.5f};
  if (c.width < v.width) {
    c.x -= (v.width - c.width) * pivot.x;
    c.width = v.width;
  }
  // Content 40 high at y 60, in a view 100 high at y 0 and with its pivot at the top (1), becomes
  // y 0 and height 100. No gap remains, so clamping leaves it at the top.
  if (c.height < v.height) {
    c.y -= (v.height - c.height) * pivot.y;
    c.height = v.height;
  }
}

Vec2 ScrollRect::MoveContent(Vec2 delta) {
  RectTransform* ct = content.get();
  if (!ct) return {};
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  Rect v, c;
  GetBounds(v, c);
  c.x += delta.x;
  c.y += delta.y;
  Vec2 offset;
  if (movementType != MovementType::Unrestricted) {
    for (int a = 0; a < 2; ++a) {
      if ((a == 0 && !horizontal) || (a == 1 && !vertical)) continue;
      // Each is the shift that lines up one edge with the view's. With view 0..100 and content
      // moved by 70 from -50..150 to 20..220, minOffset is -20, so the net move is 50 and the
      // content ends at 0..200. Since the content counts as no smaller than the view, only one
      // edge can show a gap.
      float minOffset = Min(v, a) - Min(c, a);
      float maxOffset = (Min(v, a) + Size(v, a)) - (Min(c, a) + Size(c, a));
      if (minOffset < -0.001f)
        Axis(offset, a) = minOffset;
      else if (maxOffset > 0.001f)
        Axis(offset, a) = maxOffset;
    }
  }
  Vec2 total = delta + offset;
  Vec2 k = LocalToCanvasScale(*ct);
  if (total.x != 0 && k.x != 0) ct->anchoredPosition.x += total.x / k.x;
  if (total.y != 0 && k.y != 0) ct->anchoredPosition.y += total.y / k.y;
  return offset;
}

Vec2 ScrollRect::normalizedPosition() {
  Rect v, c;
  GetBounds(v, c);
  Vec2 out;
  for (int a = 0; a < 2; ++a) {
    float hidden = Size(c, a) - Size(v, a);
    // Content of 300 in a view of 100 hides 200; with its low edge 50 below the view's the result
    // is 0.25. With nothing hidden there is no range to divide by, so the answer is 1 or 0.
    Axis(out, a) = hidden <= 0.001f ? (Min(v, a) > Min(c, a) ? 1.f : 0.f) : (Min(v, a) - Min(c, a)) / hidden;
  }
  return out;
}

// Inverse of normalizedPosition. It does not look at the horizontal and vertical flags, so code
// can place an axis that dragging cannot move, and it clears the velocity so that coasting does
// not carry the content on.
void ScrollRect::SetNormalizedPosition(Vec2 p) {
  RectTransform* ct = content.get();
  if (!ct) return;
  Rect v, c;
  GetBounds(v, c);
  Vec2 delta;
  for (int a = 0; a < 2; ++a) {
    float t = Axis(p, a);
    if (movementType != MovementType::Unrestricted) t = Mathf::Clamp01(t);
    float hidden = std::max(0.f, Size(c, a) - Size(v, a));
    Axis(delta, a) = (Min(v, a) - t * hidden) - Min(c, a);
  }
  Vec2 k = LocalToCanvasScale(*ct);
  if (k.x != 0) ct->anchoredPosition.x += delta.x / k.x;
  if (k.y != 0) ct->anchoredPosition.y += delta.y / k.y;
  velocity = {};
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, normalizedPosition().y}); }
void ScrollRect::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({normalizedPosition().x, y}); }

void ScrollRect::LateUpdate() {
  RectTransform* ct = content.get();
  if (!ct) return;
  float dt = Time::unscaledDeltaTime;
  if (!dragging_) {
    Vec2 step = inertia ? velocity * dt : Vec2{};
    // Called even for a zero step, so content is clamped again after it or the view changed size.
    Vec2 clamped = MoveContent(step);
    for (int a = 0; a < 2; ++a) {
      float& vel = Axis(velocity, a);
      // The power makes the slowdown independent of the frame rate: at 0.135 a speed of 400 falls
      // to about 147 in half a second, however many frames that takes.
      vel *= std::pow(decelerationRate, dt);
      if (std::fabs(vel) < 1 || Axis(clamped, a) != 0) vel = 0;
    }
    if (!inertia) velocity = {};
  }
  Rect now = ct->canvasRect();
  Vec2 pos{now.x, now.y};
  if (dragging_ && inertia && dt > 0 && haveLast_) {
    Vec2 instant = (pos - lastContentPos_) / dt;
    // Blending evens out jerky frames: dt 0.02 gives t = 0.2, so one frame measured at 500 raises
    // the velocity from 0 to 100.
    float t = std::min(1.f, dt * 10);
    velocity = velocity + (instant - velocity) * t;
  }
  if (haveLast_ && (pos.x != lastContentPos_.x || pos.y != lastContentPos_.y))
    onValueChanged.Invoke(normalizedPosition());
  lastContentPos_ = pos;
  haveLast_ = true;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
  if (e.button == PointerButton::Left) velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left || !content) return;
  dragging_ = true;
  // From where the press began, so the content stays under the finger.
  dragStartPointer = e.pressPosition;
  dragStartContent = content->anchoredPosition;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  RectTransform* ct = content.get();
  if (!dragging_ || !ct) return;
  // Where the content would be if it followed the pointer exactly, then clamped.
  Vec2 k = LocalToCanvasScale(*ct);
  // Pointer positions are in pixels: 60 pixels at a UI scale of 2 are 30 canvas units.
  float s = Display::uiScale();
  Vec2 moved = (e.position - dragStartPointer) / s;
  Vec2 target = dragStartContent;
  if (horizontal && k.x != 0) target.x += moved.x / k.x;
  if (vertical && k.y != 0) target.y += moved.y / k.y;
  // Set from the drag's start each time, so movement lost to clamping does not add up; the zero
  // move then only clamps.
  ct->anchoredPosition = target;
  MoveContent({});
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
  if (e.button == PointerButton::Left) dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
  Vec2 d = e.scrollDelta;
  // A wheel turned away from the user shows what is above: the content moves down.
  d.y = -d.y;
  // With one axis enabled the stronger wheel direction drives it, so a sideways wheel still
  // scrolls a vertical list.
  if (vertical && !horizontal) {
    if (std::fabs(d.x) > std::fabs(d.y)) d.y = d.x;
    d.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::fabs(d.y) > std::fabs(d.x)) d.x = d.y;
    d.y = 0;
  }
  MoveContent(d * scrollSensitivity);
  velocity = {};
}

void ScrollRect::describe(Describer<ScrollRect>& d) {
  d.field("content", &ScrollRect::content)
      .field("viewport", &ScrollRect::viewport, "default: this rectangle")
      .field("horizontal", &ScrollRect::horizontal)
      .field("vertical", &ScrollRect::vertical)
      .field("movementType", &ScrollRect::movementType, "Unrestricted, Elastic (as Clamped) or Clamped")
      .field("inertia", &ScrollRect::inertia)
      .field("decelerationRate", &ScrollRect::decelerationRate, "speed fraction left after 1 s")
      .field("scrollSensitivity", &ScrollRect::scrollSensitivity, "canvas units per wheel notch");
  d.method("SetHorizontalNormalizedPosition", &ScrollRect::SetHorizontalNormalizedPosition)
      .method("SetVerticalNormalizedPosition", &ScrollRect::SetVerticalNormalizedPosition);
}

}  // namespace engine
