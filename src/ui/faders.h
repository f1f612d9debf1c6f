// Screen faders and the colour and alpha animations of single images.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Image;
}  // namespace engine

// A fade-in overlay other code shows on demand; hidden when it starts.
class Fade_In : public engine::Component {
 public:
  static inline engine::Ref<Fade_In> Instance;
  engine::Ref<engine::GameObject> Fader_In;  // the overlay

  void Fade_In_Now();
  void Start() override;
  void OnDestroy() override;
  static void describe(engine::Describer<Fade_In>& d);
};

// Shows its overlay for 1 s of game time when it starts and when asked.
class Fade_Out : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Fader_Out;

  void Fade_Out_Now();
  void Start() override;
  static void describe(engine::Describer<Fade_Out>& d);
};

// The car-selection fader: shown for 1 s of game time when asked.
class Fade_Shop : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Fader_Car_Selection;

  void Fade_Shop_now();
  static void describe(engine::Describer<Fade_Shop>& d);
};

// Shows `overlay`, waits 1 s of game time, hides it.
engine::Routine ShowForOneSecond(engine::Ref<engine::GameObject> overlay);

// Fades an image in from transparent each time its object becomes active. The rate is per
// frame (fillRate x 0.001 alpha per frame), not per second.
class AlphaFade : public engine::Component {
 public:
  engine::Ref<engine::Image> alphaImage;
  engine::Color tempColor;  // working copy of the image colour
  int fillRate = 10;        // thousandths of alpha added per frame
  bool fadeIn = true;       // kept for the scene data; the fade always runs in
  bool skipFirst = false;   // the first activation shows the image as it is

  void StartFade();
  void OnEnable() override;
  void Update() override;
  static void describe(engine::Describer<AlphaFade>& d);
};

// Blends an image from Color1 to Color2 over `time` seconds of real time, then removes itself,
// or with PingPong runs back and forth for ever. A frame of more than 1 s (a hitch) is skipped.
class UIImageColorLerp : public engine::Component {
 public:
  engine::Color Color1 = engine::Color::white();
  engine::Color Color2 = engine::Color::white();
  float time = 1;  // s of real time per pass; <= 0 jumps to Color2
  bool PingPong = false;
  bool NotLerp = false;  // jump to the end colour when the time is up instead of blending
  engine::Color c1, c2;  // the pass being run
  float t = 0;           // s into the pass
  engine::Ref<engine::Image> img;

  void Start() override;
  void OnEnable() override;
  void Update() override;
  static void describe(engine::Describer<UIImageColorLerp>& d);

 private:
  void Restart();
};
