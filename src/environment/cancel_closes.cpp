#include "environment/cancel_closes.h"

#include <algorithm>

#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/scene/describe.h"
#include "platform/ui/selectable.h"

bool CancelCloses::TakesCancel() {
  if (closedOnFrame_ == engine::Time::frameCount) return true;
  std::erase_if(open_, [](const engine::Ref<CancelCloses>& r) { return !r; });
  return !open_.empty();
}

void CancelCloses::OnEnable() { open_.push_back(engine::Ref<CancelCloses>(this)); }

void CancelCloses::OnDisable() {
  std::erase_if(open_, [this](const engine::Ref<CancelCloses>& r) { return !r || r.get() == this; });
  // Closed on this frame's press by its own keys (a menu's Escape on its resume button) before
  // the menus behind had their turn: they must still leave the press alone.
  if (engine::Input::GetButtonDown("Cancel")) closedOnFrame_ = engine::Time::frameCount;
}

void CancelCloses::Update() {
  if (!engine::Input::GetButtonDown("Cancel") || closedOnFrame_ == engine::Time::frameCount) return;
  engine::Button* close = CloseButton.get();
  if (!close || !close->gameObject()->activeInHierarchy() || !close->IsInteractable()) return;
  // Two pop-ups open at once: only the one opened last answers.
  if (!open_.empty() && open_.back().get() != this) return;
  closedOnFrame_ = engine::Time::frameCount;
  close->Press();
}

void CancelCloses::describe(engine::Describer<CancelCloses>& d) {
  d.field("CloseButton", &CancelCloses::CloseButton, "button Escape presses");
}
