// The gamepad service's connection event, declared below every game folder: the service (input/)
// raises it and the garage lists (which must not depend on input/) subscribe.
#pragma once

#include "platform/core/event.h"

struct GamePadEvents {
  static inline engine::Event<> OnGamePadConnect;  // a gamepad was connected
};
