// Internal to the window backend: the main camera's image effects (vignette with chromatic
// aberration, motion blur), applied to the 3D view before the interface is drawn over it.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace engine {

class Camera;

class PostEffects {
 public:
  bool init(std::string& error);
  void shutdown();
  // Runs the effects the main camera has switched on over `sceneFbo` (w x h pixels, may be
  // multisampled); does nothing when none is on. `realDelta` is the frame's real seconds.
  void apply(GLuint sceneFbo, int w, int h, float realDelta);

 private:
  struct Target {
    GLuint fbo = 0, tex = 0;
  };
  // The copy of the view at w x h, and with `history` the two pictures motion blur keeps
  // (freed again while blur is off: they are two more screens of memory).
  void ensureSize(int w, int h, bool history);
  void release();
  void releaseHistory();
  void drawInto(GLuint fbo);
  // The two programs, built on first use and kept from then on.
  bool buildPrograms(std::string& error);
  void releasePrograms();

  GLuint vao_ = 0, blend_ = 0, lens_ = 0;
  Target resolved_, history_[2];
  int w_ = 0, h_ = 0;
  int historyW_ = 0, historyH_ = 0;  // size of history_, 0 while not made
  int current_ = 0;           // history_ written last
  bool historyValid_ = false; // history_[current_] holds the previous blurred picture
  bool programsFailed_ = false; // a rebuild failed: the effects stay off, the reason logged once
  const Camera* lastCamera_ = nullptr;
};

}  // namespace engine
