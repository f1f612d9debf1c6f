// Watching a listed player's run: lives across the load of the event's track (the online screen
// goes with the garage), then removes the player's car, hides the race HUD and the car controls,
// opens the replay controls, hands the camera over, silences the race and plays the ghost.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

class OnlineWatch : public engine::Component {
 public:
  static inline engine::Ref<OnlineWatch> Instance;
  // The watched ghost has been shown to its last sample.
  bool ended = false;
  int playedSamples = 0;  // samples the ghost has moved through

  // Creates the watcher (kept across loads) for the load that follows.
  static OnlineWatch* Begin();

  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine Watch();
};
