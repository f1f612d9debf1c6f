// The start-up splash's loading bar: fills its image over the start-up wait, so the first
// seconds of the game show progress instead of a still picture.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Image;
}  // namespace engine

class SplashProgress : public engine::Component {
 public:
  engine::Ref<engine::Image> Bar;  // a Filled image; its fill goes from 0 to 1
  float Seconds = 3;               // s of real time the bar takes (the start-up wait)

  void Start() override;
  void Update() override;
  static void describe(engine::Describer<SplashProgress>& d);

 private:
  double started_ = 0;  // s, real time at Start
};
