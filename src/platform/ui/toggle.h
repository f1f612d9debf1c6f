// Toggle: an on/off switch with a check-mark graphic; ToggleGroup: keeps at
// most one (or, without allowSwitchOff, exactly one) of its toggles on.
#pragma once

#include <vector>

#include "platform/ui/selectable.h"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  Ref<Graphic> graphic;       // the check mark: drawn only while on
  BoundEvent onValueChanged;  // passes the new state (bool)

  bool isOn() const { return isOn_; }
  // Changes the state and raises onValueChanged when it changed. A group
  // without allowSwitchOff keeps its last toggle on.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  ToggleGroup* group() const { return group_.get(); }
  void SetGroup(ToggleGroup* g);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;

  static void describe(Describer<Toggle>& d);

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ShowGraphic();
  bool isOn_ = true;
  Ref<ToggleGroup> group_;
};

class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;

  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;  // those on
  void SetAllTogglesOff(bool notify = true);
  // Turns every other toggle of the group off.
  void NotifyToggleOn(Toggle* t, bool notify = true);
  void RegisterToggle(Toggle* t);
  void UnregisterToggle(Toggle* t);
  // Without allowSwitchOff: switches the first toggle on if none is, and
  // leaves only the first on if several are.
  void EnsureValidState();

  void Start() override;
  static void describe(Describer<ToggleGroup>& d);

 private:
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
