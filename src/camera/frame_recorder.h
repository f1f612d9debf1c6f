// A developer's tool (`--record-frames N`): records N frames of the camera it sits on with a
// transparent background, for trailers and store art. Each frame is drawn twice, over black and
// over white, with the game clock stopped; the two give each pixel's coverage.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {
template <class T>
class Describer;
class Camera;
}  // namespace engine

class s : public engine::Component {
 public:
  std::string folderBaseName = "Screenshots";  // under the pictures folder, numbered when taken
  int frameRate = 24;                          // game frames per second of the recording
  int framesToCapture = 24;
  std::string folderName;                      // where this recording goes
  int videoFrame = 0;                          // frames written so far
  bool done = false;

  // The colour and coverage of a pixel drawn over black and over white (RGBA8 each); a pixel
  // that shows the background fully comes out transparent.
  static void Unmix(const unsigned char* black, const unsigned char* white, unsigned char* out);

  void Start() override;
  void OnDestroy() override;
  static void describe(engine::Describer<s>& d);

 private:
  engine::Routine Record();
  engine::Camera* main_ = nullptr;
  float savedScale_ = 1;
};

// Puts a recorder of `frames` frames on the main camera of the first scene after start-up.
void InstallFrameRecorder(int frames);
