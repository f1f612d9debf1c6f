// The on-screen control layout editor, opened from the pause menu: a drag handle over every
// control shown, "Default" back to the designed places, and on closing the places saved for
// the control scheme in use (the other schemes keep theirs).
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/events.h"

namespace engine {
template <class T>
class Describer;
class RectTransform;
class CanvasGroup;
}

class UIPositionSetting : public engine::Component {
 public:
  engine::Ref<engine::GameObject> UiPosControlPref;  // template of a drag handle

  void Close();
  void DefaultPos();
  static void SetDefaultPos();
  // Every control to the place saved for the current scheme (after a scheme change).
  static void SettingPos();

  void Start() override;
  void OnDestroy() override;
  static void describe(engine::Describer<UIPositionSetting>& d);

 private:
  // The controls stop taking the pointer while their handles are dragged over them.
  engine::Ref<engine::CanvasGroup> controlsGroup_;
  bool controlsBlocked_ = true;
};

class UIPosControl : public engine::Component, public engine::IDragHandler {
 public:
  engine::Ref<engine::RectTransform> UiPos;  // the control it moves
  engine::Ref<engine::GameObject> UI;        // the control element's object

  void OnDrag(engine::PointerEventData& e) override;
  void Update() override;
  static void describe(engine::Describer<UIPosControl>& d);
};
