/*
 * Applies the main camera's image effects by copying the finished view into a texture and drawing
 * it back through full-screen passes. With motion blur on, a blend pass first mixes the copy with
 * the previous result, held in two history pictures that swap roles each frame. The lens pass then
 * writes the outcome into the scene's framebuffer. Programs and pictures are made when an effect
 * first needs them. init must run before apply, since it makes the vertex array the passes draw
 * with.
 */
#include "platform/backend/sdl/post_effects.h"

#include <algorithm>
#include <cmath>

#include "platform/backend/sdl/gl_common.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/camera_effects.h"

namespace engine {

namespace {

// One triangle that covers the screen; no vertex buffer needed.
const char* kFullScreenVs = R"(#version 330 core
out vec2 uv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  uv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// `keep` is the previous picture's share: 0 shows the current view alone, 0.8 leaves four fifths
// of the old one.
const char* kBlendFs = R"(#version 330 core
in vec2 uv;
uniform sampler2D current;
uniform sampler2D previous;
uniform float keep;
out vec4 colour;
void main() {
  colour = vec4(mix(texture(current, uv).rgb, texture(previous, uv).rgb, keep), 1.0);
}
)";

// Vignette and chromatic aberration in one pass; with intensity and aberration 0 it copies.
const char* kLensFs = R"(#version 330 core
in vec2 uv;
uniform sampler2D source;
uniform float aspect;      // width / height
uniform float intensity;
uniform float smoothness;
uniform float roundness;
uniform float aberration;  // fraction of the width at the corners
uniform vec3 edgeColour;
out vec4 colour;
void main() {
  vec2 d = uv - 0.5;
  vec2 shape = mix(vec2(1.0), vec2(aspect, 1.0), roundness);
  float r = length(d * shape) / length(0.5 * shape);  // 0 centre, 1 corner
  vec2 shift = d / 0.7071 * aberration * r * vec2(1.0, aspect);
  vec3 c = vec3(texture(source, uv + shift).r, texture(source, uv).g, texture(source, uv - shift).b);
  float fade = smoothstep(1.0 - smoothness, 1.0 + 0.25 * smoothness, r);
  colour = vec4(mix(c, edgeColour, intensity * fade), 1.0);
}
)";

// Existing names are kept and just get new storage, so resizing does not leak. The contents are
// undefined afterwards, and the framebuffer is left bound.
void MakeTarget(GLuint& fbo, GLuint& tex, int w, int h) {
  if (!fbo) glGenFramebuffers(1, &fbo);
  if (!tex) glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  SetClampedLinear();
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
}

// `program` must be the one in use, because glUniform1i writes to the current program.
void BindTexture(GLuint program, const char* name, int unit, GLuint tex) {
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, tex);
  glUniform1i(glGetUniformLocation(program, name), unit);
}

}  // namespace

bool PostEffects::init(std::string& error) {
  // Built now so a driver that cannot build them fails at start with the reason, then let go
  // until a camera turns an effect on: most views run none, and a software driver holds about
  // a megabyte for each linked program.
  if (!buildPrograms(error)) return false;
  releasePrograms();
  glGenVertexArrays(1, &vao_);
  return true;
}

// Builds just what is missing. If the second program fails, the first is kept, and a later call
// starts from there.
bool PostEffects::buildPrograms(std::string& error) {
  if (!blend_) blend_ = BuildProgram(kFullScreenVs, kBlendFs, error);
  if (!blend_) return false;
  if (!lens_) lens_ = BuildProgram(kFullScreenVs, kLensFs, error);
  return lens_ != 0;
}

void PostEffects::releasePrograms() {
  if (blend_) glDeleteProgram(blend_);
  if (lens_) glDeleteProgram(lens_);
  blend_ = lens_ = 0;
}

// Clearing programsFailed_ lets the effects be tried again after another init.
void PostEffects::shutdown() {
  release();
  releasePrograms();
  if (vao_) glDeleteVertexArrays(1, &vao_);
  vao_ = 0;
  programsFailed_ = false;
}

void PostEffects::release() {
  releaseHistory();
  if (resolved_.fbo) glDeleteFramebuffers(1, &resolved_.fbo);
  if (resolved_.tex) glDeleteTextures(1, &resolved_.tex);
  resolved_ = {};
  w_ = h_ = 0;
}

void PostEffects::releaseHistory() {
  for (Target* t : {&history_[0], &history_[1]}) {
    if (t->fbo) glDeleteFramebuffers(1, &t->fbo);
    if (t->tex) glDeleteTextures(1, &t->tex);
    *t = {};
  }
  historyW_ = historyH_ = 0;
  historyValid_ = false;
}

// Sizes the view's copy and the history separately, as the history exists just while blur is on.
// New history storage holds no picture yet, so it is marked invalid.
void PostEffects::ensureSize(int w, int h, bool history) {
  if (w != w_ || h != h_) {
    MakeTarget(resolved_.fbo, resolved_.tex, w, h);
    w_ = w;
    h_ = h;
  }
  if (!history) {
    if (historyW_) releaseHistory();
  } else if (w != historyW_ || h != historyH_) {
    for (Target* t : {&history_[0], &history_[1]}) MakeTarget(t->fbo, t->tex, w, h);
    historyW_ = w;
    historyH_ = h;
    historyValid_ = false;
  }
  // MakeTarget leaves its own framebuffer bound; this undoes that.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Takes its viewport from w_ and h_, so ensureSize has to run first. A core profile refuses to
// draw without a VAO, even when the shader reads no vertex attributes.
void PostEffects::drawInto(GLuint fbo) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, w_, h_);
  glBindVertexArray(vao_);
  {
    DriverClock::Scope inDriver;
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
}

// On return `sceneFbo` is bound with a viewport of w x h if a pass ran. Depth, blend, cull and
// depth-write states are put back as they were.
void PostEffects::apply(GLuint sceneFbo, int w, int h, float realDelta) {
  const Camera* cam = Camera::main();
  if (cam && cam->targetTexture) cam = nullptr;  // it does not draw to the screen
  const VignetteAndChromaticAberration* lens = VignetteAndChromaticAberration::On(cam);
  const CameraMotionBlur* blur = CameraMotionBlur::On(cam);
  // A picture from another camera, or from before a pause in the effect, is not the previous
  // frame: blending it in would smear a stale view over the new one.
  if (!blur || cam != lastCamera_ || realDelta > 0.25f) historyValid_ = false;
  lastCamera_ = cam;
  if (!blur && historyW_) releaseHistory();
  if (!lens && !blur) return;
  if (!blend_ || !lens_) {
    if (programsFailed_) return;
    std::string error;
    if (!buildPrograms(error)) {
      // Logged once: the picture goes out without its effects rather than not at all.
      programsFailed_ = true;
      Log::Error("Camera effects off: {0}", error);
      return;
    }
  }

  ensureSize(w, h, blur != nullptr);
  // The blit resolves a multisampled view into a plain texture the shaders can sample. It also
  // avoids reading `sceneFbo` while drawing into it.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_.fbo);
  {
    DriverClock::Scope inDriver;
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }

  const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST), blending = glIsEnabled(GL_BLEND),
                  culling = glIsEnabled(GL_CULL_FACE);
  GLboolean depthWrite = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);

  GLuint picture = resolved_.tex;
  if (blur) {
    // The pass reads one history picture and writes the other, since sampling the texture being
    // drawn into is undefined.
    const int next = 1 - current_;
    // The same trail length in seconds whatever the frame rate.
    const float amount = std::clamp(blur->blurAmount, 0.f, 0.95f);
    // The amount is the share kept per 1/60 s. With 0.8, a 60 Hz frame keeps 0.8 and a 30 Hz frame
    // 0.8 squared, 0.64, so both fade equally in a second. With no valid history it is 0, which
    // hides the undefined old picture.
    const float keep = historyValid_ ? std::pow(amount, std::max(realDelta, 1e-3f) * 60.f) : 0.f;
    glUseProgram(blend_);
    BindTexture(blend_, "current", 0, resolved_.tex);
    BindTexture(blend_, "previous", 1, history_[current_].tex);
    glUniform1f(glGetUniformLocation(blend_, "keep"), keep);
    drawInto(history_[next].fbo);
    current_ = next;
    historyValid_ = true;
    picture = history_[current_].tex;
  }

  // Runs for blur alone too, because it is the step that brings the picture back to `sceneFbo`;
  // without a lens effect the zeros make it a plain copy.
  glUseProgram(lens_);
  BindTexture(lens_, "source", 0, picture);
  glUniform1f(glGetUniformLocation(lens_, "aspect"), static_cast<float>(w) / static_cast<float>(std::max(1, h)));
  glUniform1f(glGetUniformLocation(lens_, "intensity"), lens ? std::clamp(lens->intensity, 0.f, 1.f) : 0.f);
  // The lower limit keeps the two edges of the shader's smoothstep apart; equal edges are
  // undefined in GLSL.
  glUniform1f(glGetUniformLocation(lens_, "smoothness"), lens ? std::clamp(lens->smoothness, 0.01f, 1.f) : 0.5f);
  glUniform1f(glGetUniformLocation(lens_, "roundness"), lens ? std::clamp(lens->roundness, 0.f, 1.f) : 1.f);
  glUniform1f(glGetUniformLocation(lens_, "aberration"), lens ? std::max(lens->chromaticAberration, 0.f) : 0.f);
  const Color c = lens ? lens->color : Color{0, 0, 0, 1};
  glUniform3f(glGetUniformLocation(lens_, "edgeColour"), c.r, c.g, c.b);
  drawInto(sceneFbo);

  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  glUseProgram(0);
  glDepthMask(depthWrite);
  if (depthTest) glEnable(GL_DEPTH_TEST);
  if (blending) glEnable(GL_BLEND);
  if (culling) glEnable(GL_CULL_FACE);
}

}  // namespace engine
