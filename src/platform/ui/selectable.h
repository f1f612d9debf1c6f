// Selectable: the base of every widget the player operates (buttons,
// toggles, sliders, drop-downs, input fields): interactable flag, state
// colours on a target graphic, and menu navigation. Button: a click event.
#pragma once

#include <functional>
#include <string>

#include "platform/core/component.h"
#include "platform/scene/bound_event.h"
#include "platform/scene/describe.h"
#include "platform/ui/canvas.h"
#include "platform/ui/events.h"

namespace engine {

class Graphic;

// Colours multiplied into the target graphic for each state.
struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};  // pointer over it
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1};  // current selection of the event system
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1;  // scales every state colour (clamped at 1 when drawn)
  static void describe(Describer<ColorBlock>& d);
};

class Selectable;

// How menu navigation leaves this widget. Automatic picks the nearest
// interactable widget in the pressed direction (by rectangle centres);
// Horizontal and Vertical do the same along one axis only; Explicit follows
// the four references.
struct Navigation {
  enum class Mode { None, Horizontal, Vertical, Automatic, Explicit };
  Mode mode = Mode::Automatic;
  Ref<Selectable> selectOnUp, selectOnDown, selectOnLeft, selectOnRight;
  static void describe(Describer<Navigation>& d);
};

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IMoveHandler {
 public:
  enum class Transition { None, ColorTint };
  enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

  bool interactable = true;
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;  // default: the graphic on the same object
  Navigation navigation;

  void SetInteractable(bool v);
  // Interactable, enabled, active and not switched off by a CanvasGroup.
  bool IsInteractable() const;
  State currentState() const;
  bool isPointerInside() const { return pointerInside_; }
  bool isPointerDown() const { return pointerDown_; }
  // Makes this the event system's current selection.
  void Select();
  bool isSelected() const;

  // Where navigation goes from here (null: nowhere).
  virtual Selectable* FindSelectableOnLeft();
  virtual Selectable* FindSelectableOnRight();
  virtual Selectable* FindSelectableOnUp();
  virtual Selectable* FindSelectableOnDown();
  // Nearest interactable selectable in `dir` (screen axes, +y up).
  Selectable* FindSelectable(Vec2 dir);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnSelect(BaseEventData& e) override;
  void OnDeselect(BaseEventData& e) override;
  void OnMove(AxisEventData& e) override;

  static void describe(Describer<Selectable>& d);

 protected:
  // Shows the current state on the target graphic.
  void ApplyState();

 private:
  bool pointerInside_ = false;
  mutable CanvasGroup::Above groupsAbove_;  // asked every frame by the state colours
  bool pointerDown_ = false;
};

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  BoundEvent onClick;

  // Raises onClick when the button is active and interactable.
  void Press();
  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;

  static void describe(Describer<Button>& d);
};

// A listener of a widget event that receives its value typed:
//   AddValueListener<float>(slider->onValueChanged, this, [this](float v) { ... });
template <class T>
Subscription AddValueListener(BoundEvent& ev, Object* owner, std::function<void(T)> fn) {
  return ev.listeners.Add(owner, [fn = std::move(fn)](const CallArg& a) { fn(detail::ArgTraits<T>::get(a)); });
}
template <class T>
Subscription AddValueListener(BoundEvent& ev, std::function<void(T)> fn) {
  return AddValueListener<T>(ev, nullptr, std::move(fn));
}

}  // namespace engine
