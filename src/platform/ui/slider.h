// Slider: a value between minValue and maxValue set by dragging, clicking
// along the bar or the navigation keys; moves its fill and handle rectangles.
#pragma once

#include "platform/ui/selectable.h"

namespace engine {

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;  // values snap to integers
  Direction direction = Direction::LeftToRight;
  // Stretched from the start of its parent to the value (or, for a Filled
  // image, filled by the value).
  Ref<RectTransform> fillRect;
  // Placed at the value along its parent.
  Ref<RectTransform> handleRect;
  BoundEvent onValueChanged;  // passes the new value (float)

  float value() const { return value_; }
  // Clamps (and rounds with wholeNumbers); raises onValueChanged when it changed.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float t);
  // Changes the range, re-clamping the value (and raising onValueChanged if that moved it).
  void SetRange(float min, float max);
  // Places the fill and handle for the current value.
  void UpdateVisuals();

  Selectable* FindSelectableOnLeft() override;
  Selectable* FindSelectableOnRight() override;
  Selectable* FindSelectableOnUp() override;
  Selectable* FindSelectableOnDown() override;

  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;
  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnMove(AxisEventData& e) override;

  static void describe(Describer<Slider>& d);

 private:
  float Clamp(float v) const;
  void Set(float v, bool notify);
  bool horizontal() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft; }
  bool reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
  float step() const;
  void SetFromPointer(Vec2 screenPixel);
  float value_ = 0;
};

}  // namespace engine
