// ScrollRect: a viewport over a larger content rectangle, moved by dragging
// and the mouse wheel, with simple inertia. The content is kept covering the
// viewport (Elastic behaves as Clamped: there is no overshoot spring).
#pragma once

#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/ui/selectable.h"

namespace engine {

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // default: this object's rectangle
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Clamped;
  bool inertia = true;
  // Fraction of the speed left after one second of coasting.
  float decelerationRate = 0.135f;
  float scrollSensitivity = 30;  // canvas units per wheel notch
  Vec2 velocity;                 // canvas units per second

  // 0..1 per axis: 0 shows the left / bottom end of the content, 1 the right / top end.
  Vec2 normalizedPosition();
  void SetNormalizedPosition(Vec2 p);
  float horizontalNormalizedPosition() { return normalizedPosition().x; }
  float verticalNormalizedPosition() { return normalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float x);
  void SetVerticalNormalizedPosition(float y);
  void StopMovement() { velocity = {}; }
  bool dragging() const { return dragging_; }

  // Raised when the content moved (its new normalized position).
  Event<Vec2> onValueChanged;

  void LateUpdate() override;
  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;

  static void describe(Describer<ScrollRect>& d);

 private:
  RectTransform* view() const;
  // Moves the content by `canvasDelta` (canvas units), clamped; returns the
  // part of the move that clamping took away.
  Vec2 MoveContent(Vec2 canvasDelta);
  void GetBounds(Rect& viewRect, Rect& contentRect) const;
  bool dragging_ = false;
  Vec2 dragStartPointer;  // screen pixels
  Vec2 dragStartContent;  // content anchored position
  Vec2 lastContentPos_;
  bool haveLast_ = false;
};

}  // namespace engine
