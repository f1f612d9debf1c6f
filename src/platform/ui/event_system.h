// EventSystem: one per scene. It owns the current selection and, in its
// Update, turns input into UI events:
// - pointers (the mouse, or the touches when any are down) are raycast
//   against the graphics of the canvases, topmost first; press and release
//   on the same object is a click; pointer enter/exit drive highlights;
//   moving a pressed pointer drags (scroll views, sliders);
// - the navigation axes move the selection (explicit links or the nearest
//   widget in that direction), first at once, then after repeatDelay
//   seconds every 1/inputActionsPerSecond seconds of real time while held;
// - the submit button clicks the selected button or toggle; the cancel
//   button goes to the selected object and raises onCancel.
// The axis and button names are the Input names and may be changed at run
// time (gamepad mappings do). A selection whose object has become inactive
// is dropped, so code that waits for "nothing selected" can take over.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/scene/bound_event.h"
#include "platform/ui/events.h"

namespace engine {

template <class T>
class Describer;

class EventSystem : public Component {
 public:
  Ref<GameObject> firstSelected;  // selected when the system starts, and by the first move with nothing selected
  bool sendNavigationEvents = true;
  int pixelDragThreshold = 10;  // pixels a press must move before it drags
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  std::string submitButton = "Submit";
  std::string cancelButton = "Cancel";
  float inputActionsPerSecond = 10;  // navigation repeat rate while held
  float repeatDelay = 0.5f;          // s of real time before the first repeat
  // Raised when the cancel button goes down (with the selected object, or none).
  BoundEvent onCancel;

  // The enabled event system (the first enabled one), or null.
  static EventSystem* current();

  GameObject* currentSelectedGameObject() const { return selected_.get(); }
  // Deselects the old object (OnDeselect) and selects the new (OnSelect).
  void SetSelectedGameObject(GameObject* go);
  bool alreadySelecting() const { return selecting_; }
  // Whether the pointer (-1 the mouse, else a finger id) is over a UI graphic.
  bool IsPointerOverGameObject(int pointerId = -1) const;

  // Every raycast-target graphic under `screenPixel` (origin lower-left),
  // topmost first. Works without an event system in the scene.
  static std::vector<RaycastResult> RaycastAll(Vec2 screenPixel);
  // Performs the click a pointer would on `go` (press, release and click
  // through its handlers, selecting it on the way) without raycasting: for
  // automation and tests. False, with the reason in `why`, when nothing
  // took the click (inactive, switched off by a canvas group, no handler,
  // not interactable).
  static bool Click(GameObject* go, std::string* why = nullptr);

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  static void describe(Describer<EventSystem>& d);

 private:
  void ProcessPointer(PointerEventData& p, bool pressed, bool released, bool isMouse);
  void ProcessPress(PointerEventData& p, GameObject* over, bool pressed, bool released);
  void ProcessDrag(PointerEventData& p);
  void HandleEnterExit(PointerEventData& p, GameObject* newEnter);
  void DeselectIfSelectionChanged(GameObject* over);
  bool SendUpdateSelected();
  bool SendMove();
  void SendSubmitCancel();
  PointerEventData& pointer(int id);

  Ref<GameObject> selected_;
  bool selecting_ = false;
  std::map<int, PointerEventData> pointers_;
  bool mousePositionKnown_ = false;
  // Whether the mouse has shown itself here: off the origin, pressed or scrolled. Until then no
  // one is pointing (a headless run reports a mouse that never moves) and the UI is not raycast
  // under it; a window's cursor is somewhere on the screen from the first frame.
  bool mouseSeen_ = false;
  bool mouseInPlay();
  // Navigation repeat.
  int consecutiveMoves_ = 0;
  double prevActionTime_ = -1e9;
  Vec2 lastMove_;
  MoveDirection lastFrameDir_ = MoveDirection::None;
};

}  // namespace engine
