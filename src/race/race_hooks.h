// What the track scene tells the layers above it (recorder, ghost, online screens) and asks of
// them. Absent subscribers mean the feature is absent.
#pragma once

#include <functional>

#include "platform/core/event.h"

struct RaceHooks {
  static inline engine::Event<> OnCarSpawned;  // the car is placed; a loaded ghost gets ready
  static inline engine::Event<> OnRunStart;    // the start counter ran out: ghost plays, recording starts
  static inline engine::Event<> OnFinish;      // the run ended and the results screen opened
  static inline engine::Event<> OnHudEnd;      // the HUD is going: the recorder goes with it
  // The recorder's lane: 1 in races, 0 otherwise, or a loaded ghost's lane. Null: that default.
  static inline std::function<int()> Side;
  // The ghost's score of an online race. Null: 0.
  static inline std::function<int()> GhostScore;
};
