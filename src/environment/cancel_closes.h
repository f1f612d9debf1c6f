// A pop-up panel that Escape (or the pad's back) closes: Cancel presses its close button, and
// the menus behind it leave the key alone while it is open, so one press never closes the panel
// and goes back a page behind it too.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Button;
}  // namespace engine

class CancelCloses : public engine::Component {
 public:
  // Pressed by Cancel; none: the panel closes on its own keys and only holds the press.
  engine::Ref<engine::Button> CloseButton;

  // Whether a pop-up takes this frame's Cancel: one is open, or one closed on it this frame.
  static bool TakesCancel();

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  static void describe(engine::Describer<CancelCloses>& d);

 private:
  static inline std::vector<engine::Ref<CancelCloses>> open_;
  static inline int closedOnFrame_ = -1;
};
