/*
 * Keeps an on/off state, shows it through the alpha of a graphic, and lets a group of such
 * switches hold one another in check. Clicks, submits and calls end in Toggle::Set, which deals
 * with the group before raising its event; the group in turn calls Set on its other members. Group
 * rules see only registered toggles, and a toggle registers when enabled or when given a group
 * while active.
 */
#include "platform/ui/toggle.h"

#include <algorithm>

#include "platform/ui/graphic.h"

namespace engine {

// --- Toggle -----------------------------------------------------------------------

void Toggle::Awake() {
  Selectable::Awake();
  ShowGraphic();
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (ToggleGroup* g = group_.get()) {
    g->RegisterToggle(this);
    if (isOn_) g->NotifyToggleOn(this);
  }
  ShowGraphic();
}

void Toggle::OnDisable() {
  // A disabled toggle keeps its state but no longer counts as the one that is on.
  if (ToggleGroup* g = group_.get()) g->UnregisterToggle(this);
  Selectable::OnDisable();
}

void Toggle::SetGroup(ToggleGroup* g) {
  if (ToggleGroup* old = group_.get()) old->UnregisterToggle(this);
  group_ = g;
  // An inactive toggle only stores the group; OnEnable registers it later.
  if (g && isActiveAndEnabled()) {
    g->RegisterToggle(this);
    if (isOn_) g->NotifyToggleOn(this);
  }
}

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic.get()) g->fadeAlpha = isOn_ ? 1.f : 0.f;
}

void Toggle::Set(bool on, bool notify) {
  if (isOn_ == on) return;
  // Written before the group is consulted: with A on and B being switched on, A's own Set(false)
  // finds B on and may go off, so A's event comes before B's.
  isOn_ = on;
  ToggleGroup* g = group_.get();
  if (g && g->isActiveAndEnabled() && isActiveAndEnabled()) {
    // The last toggle of a group that must keep one on cannot switch off.
    if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
      bool wasTurnedBack = !isOn_;
      isOn_ = true;
      g->NotifyToggleOn(this, notify);
      if (wasTurnedBack) {
        // No event is raised here, as the state ended where it began.
        ShowGraphic();
        return;
      }
    }
  }
  ShowGraphic();
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  if (isActiveAndEnabled() && IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::OnSubmit(BaseEventData&) {
  if (isActiveAndEnabled() && IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::describe(Describer<Toggle>& d) {
  d.field("isOn", &Toggle::isOn_)
      .field("graphic", &Toggle::graphic, "check mark, drawn while on")
      .field("group", &Toggle::group_, "ToggleGroup keeping one on")
      .field("onValueChanged", &Toggle::onValueChanged, "calls with the new state (bool)");
  d.method("SetIsOn", &Toggle::SetIsOn);
}

// --- ToggleGroup ---------------------------------------------------------------------

void ToggleGroup::RegisterToggle(Toggle* t) {
  for (auto& r : toggles_)
    if (r == t) return;
  toggles_.emplace_back(t);
}

void ToggleGroup::UnregisterToggle(Toggle* t) {
  // Also drops references that have gone null.
  toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(), [&](const Ref<Toggle>& r) { return !r || r == t; }),
                 toggles_.end());
}

bool ToggleGroup::AnyTogglesOn() const {
  for (auto& r : toggles_)
    if (Toggle* t = r.get(); t && t->isOn()) return true;
  return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (auto& r : toggles_)
    if (Toggle* t = r.get(); t && t->isOn()) out.push_back(t);
  return out;
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool notify) {
  // Set raises events whose listeners may add or remove toggles, so the loop runs over a copy.
  auto snapshot = toggles_;
  for (auto& r : snapshot)
    if (Toggle* t = r.get(); t && t != on) t->Set(false, notify);
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  bool keep = allowSwitchOff;
  // Without this the last toggle of an active group would switch itself back on in Set.
  allowSwitchOff = true;
  auto snapshot = toggles_;
  for (auto& r : snapshot)
    if (Toggle* t = r.get()) t->Set(false, notify);
  allowSwitchOff = keep;
}

void ToggleGroup::EnsureValidState() {
  if (allowSwitchOff) return;
  std::vector<Toggle*> on = ActiveToggles();
  if (on.empty()) {
    for (auto& r : toggles_)
      if (Toggle* t = r.get()) {
        // The loop ends right after this call, since a listener may have changed toggles_
        // meanwhile.
        t->SetIsOn(true);
        return;
      }
  } else if (on.size() > 1) {
    NotifyToggleOn(on.front());
  }
}

void ToggleGroup::Start() { EnsureValidState(); }

void ToggleGroup::describe(Describer<ToggleGroup>& d) {
  d.field("allowSwitchOff", &ToggleGroup::allowSwitchOff, "false: one toggle is always on");
}

}  // namespace engine
