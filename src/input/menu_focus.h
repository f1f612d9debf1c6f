// Menus the keyboard and the pad can always enter: with nothing (usable) selected, the first
// arrow, stick or d-pad push selects the visible widget nearest the top-left corner, and Tab
// (Shift+Tab) steps through the visible widgets in reading order. A selection that left the screen or was
// switched off is dropped, so Enter never clicks what the player cannot see; so is any selection
// while a race runs (its clock going), when the keys and the pad belong to the car.
#pragma once

namespace engine {
class Selectable;
class EventSystem;
}  // namespace engine

namespace menu_focus {
// The widget a first push selects: the visible one nearest the screen's top-left corner.
engine::Selectable* First();
// Once per frame, after the event system has moved (the service's LateUpdate).
void Update();
// Whether `s` can be the selection: active, interactable and its centre on the screen.
bool Usable(const engine::Selectable* s);
// The visible widget `step` places from `from` in reading order (top rows first, left to right),
// wrapping round; the first one when `from` is null.
engine::Selectable* Step(const engine::Selectable* from, int step);
}  // namespace menu_focus
