// The base every sound player of a scene derives from, so race code can start a cue and wait for
// its length without knowing the player (the players live in the settings folder).
#pragma once

#include "platform/core/component.h"

namespace engine {
template <class T>
class Describer;
}

class SoundPlayer : public engine::Component {
 public:
  // Plays clip `id` (the last one when out of range) at the player's own volume factor.
  virtual void PlayClip(int id, float Vol) {}
  // s, length of the clip now chosen (0 without one).
  virtual float ClipLength() const { return 0; }
  static void describe(engine::Describer<SoundPlayer>& d) {}
};
