// The desktop's virtual pointer: the pad's stick moves it over the menus and the pad's submit
// clicks the button under it. The real mouse pointer stays visible and works beside it; the
// virtual one shows only while the pad moves it. Switched on by the pause menus and off when
// they close and when a scene load begins.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Button;
}

class MouseCursor : public engine::Component {
 public:
  static inline engine::Ref<MouseCursor> Instance;

  engine::Ref<engine::GameObject> Active, Idile;  // pointer pictures: over a button, elsewhere
  bool HideOnIdile = true;   // hide the pictures after IdleSeconds without a move
  float IdleSeconds = 5;     // s of real time
  bool isOn = true;
  float Speed = 50;          // pixels per frame at full stick
  float DeadZone = 0.2f;     // stick values nearer rest than this do not move it
  engine::Vec3 mpos;         // where it is drawn (pixels, origin lower-left)
  float dt = 0;              // s since it last moved
  engine::Vec3 CurMousePos;  // where it points (pixels, origin lower-left)
  engine::Ref<engine::Button> CurrentButton;  // the button under it
  bool BtnClick = false;     // that button was clicked already

  void UpdateCursor();
  void SetOn(bool on);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  static void describe(engine::Describer<MouseCursor>& d);

 private:
  void ShowPictures(bool active, bool idle);
  bool shown_ = false;  // the pad has moved it since it was last hidden
  engine::Subscription cursorSwitch_;
};
