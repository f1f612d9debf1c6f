// The backend without a window: no drawing, no devices. Frames advance by a
// fixed frame time, and real time advances by the same amount, so a run is
// exact and repeatable (tests, automation, servers, benchmarks).
#pragma once

#include "platform/core/engine.h"
#include "platform/input/gamepads.h"

namespace engine {

class HeadlessBackend : public Backend {
 public:
  // s of real time per frame (default 1/60 s)
  double frameTime = 1.0 / 60.0;

  const char* name() const override { return "headless"; }
  // Pads (a script's virtual one) are the only devices here.
  bool pollEvents() override;
  bool headless() const override { return true; }
  VirtualPad* virtualPad() override { return &pad_; }

  // Runs frames until `seconds` of real time have passed or the game quits.
  // Returns the number of frames run.
  int runFor(double seconds);
  // Runs exactly `frames` frames (stops early if the game quits).
  int runFrames(int frames);

 private:
  HubVirtualPad pad_;
};

}  // namespace engine
